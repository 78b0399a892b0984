// The statistics window through its real widgets: opened from "Listados", the charts holding
// the list's bars, the tables beside them, Cerrar and Escape, and the charts saved as PNG.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

#include "data/FilterCondition.h"
#include "data/support/StatisticsList.h"
#include "ui/ChartWidget.h"
#include "ui/StatisticsWindow.h"
#include "ui/support/ListWindow.h"
#include "ui/support/ModalAnswerer.h"
#include "ui/support/QStringPrinter.h"

namespace {

using uitest::ListWindow;

// The two lists run in step: labels[i] names the bar whose height is values[i].
struct Bars {
  QStringList labels;
  QList<qreal> values;
};

// Reads the marks the chart draws from, not its pixels. A missing chart gives empty lists, so the
// comparison fails instead of the test crashing.
Bars barsOf(QWidget* window, const char* chart) {
  auto* widget = window->findChild<ui::ChartWidget*>(QString::fromLatin1(chart));
  if (widget == nullptr) return {};
  Bars out;
  for (const report::ChartMark& m : widget->drawing().marks) {
    out.labels << QString::fromLatin1(m.label.c_str());
    out.values << m.value;
  }
  return out;
}

// Texts of column c, counted from 0, top row first. A missing table gives an empty list; every
// cell of the column must hold an item, since item() returns null for one that has none.
QStringList column(QWidget* window, const char* table, int c) {
  QStringList out;
  auto* grid = window->findChild<QTableWidget*>(QString::fromLatin1(table));
  if (grid == nullptr) return out;
  for (int r = 0; r < grid->rowCount(); ++r) out << grid->item(r, c)->text();
  return out;
}

class StatisticsWindowTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so a filter set in one test does not reach the
  // next.
  ListWindow w{testlists::statisticsPlayers(), testlists::statisticsClubs()};
};

TEST_F(StatisticsWindowTest, ListadosOpensTheChartsOfTheListAndEscapeClosesThem) {
  uitest::ModalAnswerer answers;
  bool seen = false;
  // Runs inside trigger() below, while the window's own event loop is turning, so the locals
  // captured by reference are still alive.
  answers.onNamed("frmEstadisticas", [&](QWidget* window) {
    seen = true;
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Estad\u00EDsticas de la lista"));
    EXPECT_TRUE(window->isModal());
    const Bars histogram = barsOf(window, "chtHistograma");
    // One bar per 100 Elo points, with empty classes kept as 0: bar 0 is 1000, bar 6 is 1600-1699
    // and bar 13 is 1000 + 13 * 100 = 2300. The bars add up to the 14 players of grdResumen.
    EXPECT_EQ(histogram.values, (QList<qreal>{1, 0, 1, 0, 1, 1, 3, 2, 1, 2, 0, 1, 0, 1}));
    EXPECT_EQ(histogram.labels.value(0), QStringLiteral("1000"));
    EXPECT_EQ(histogram.labels.value(13), QStringLiteral("2300"));
    const Bars provinces = barsOf(window, "chtProvincias");
    EXPECT_EQ(provinces.values, (QList<qreal>{1, 7, 2, 1, 1, 1, 1}));
    EXPECT_EQ(provinces.labels.value(1), QStringLiteral("Bizkaia"));
    EXPECT_EQ(barsOf(window, "chtSexos").values, (QList<qreal>{4, 9, 1}));
    EXPECT_EQ(barsOf(window, "chtCategorias").values.size(), 10);  // by this year's ages
    const Bars clubs = barsOf(window, "chtClubesJugadores");
    // The last name checks that & and < reach the label as they are, not escaped.
    EXPECT_EQ(clubs.labels, (QStringList{"UNO", "DOS", "A&B <3>"}));
    EXPECT_EQ(clubs.values, (QList<qreal>{6, 5, 1}));
    // The tables beside the charts, and those without one.
    EXPECT_EQ(column(window, "grdHistograma", 0).value(6), QStringLiteral("1600-1699"));
    // Spanish number format: a dot for thousands and a comma for decimals.
    EXPECT_EQ(column(window, "grdResumen", 1), (QStringList{"14", "1.691,7", "1.700,0", "2.300"}));
    EXPECT_EQ(column(window, "grdClubesElo", 2), (QStringList{"1.846,8", "1.670,0"}));
    EXPECT_EQ(column(window, "grdSubidas", 1).value(0), QStringLiteral("MENDI"));
    EXPECT_EQ(column(window, "grdSubidas", 5).value(0), QStringLiteral("+40"));
    // Every table shows all its rows; only the window scrolls.
    for (QTableWidget* table : window->findChildren<QTableWidget*>()) {
      SCOPED_TRACE(table->objectName().toStdString());
      int rows = 0;
      for (int r = 0; r < table->rowCount(); ++r) rows += table->rowHeight(r);
      // The viewport is at least as high as all rows together, so none is cut off.
      EXPECT_GE(table->viewport()->height(), rows);
      EXPECT_EQ(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    // trigger() returns only once the window has closed, so this key also lets the test go on.
    QTest::keyClick(window, Qt::Key_Escape);
  });
  w.child<QAction>("mnuEstadisticas")->trigger();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(answers.done());
}

TEST_F(StatisticsWindowTest, TheChartsFollowTheFilterInForceAndCerrarCloses) {
  // The filter is applied straight to the tables, without its dialog, and before the window opens.
  // The histogram then shrinks from 14 classes to the two that hold the remaining players.
  data::applyPlayerFilter(w.workspace(), w.state(), data::FilterChoices{.province = 'G'});
  uitest::ModalAnswerer answers;
  answers.onNamed("frmEstadisticas", [&](QWidget* window) {
    EXPECT_EQ(barsOf(window, "chtHistograma").values, (QList<qreal>{1, 1}));
    EXPECT_EQ(column(window, "grdResumen", 1).value(0), QStringLiteral("2"));
    window->findChild<QPushButton*>(QStringLiteral("btnCerrar"))->click();
  });
  w.child<QAction>("mnuEstadisticas")->trigger();
  EXPECT_TRUE(answers.done());
}

TEST_F(StatisticsWindowTest, TheChartsAreSavedAsOnePngAndAFailureIsTold) {
  const QString saved = QString::fromStdString(w.folder() + "/charts.png");
  // The folder "none" is never created, so writing there fails.
  const QString unwritable = QString::fromStdString(w.folder() + "/none/charts.png");
  uitest::BoxSeen box;
  uitest::BoxSeen refusal;
  uitest::ModalAnswerer answers;
  // Queues the answer to the next save dialog. Call it before the click, because the click does
  // not return until that dialog has closed.
  const auto saveAs = [&](const QString& path) {
    // path is copied, since the step runs after saveAs has returned.
    answers.onNamed("dlgGuardarPng", [path](QWidget* dialog) {
      auto* files = static_cast<QFileDialog*>(dialog);
      EXPECT_EQ(files->selectedFiles().value(0).section('/', -1),
                QStringLiteral("EstadisticasZKF.png"));
      files->selectFile(path);
      // accept() is protected in QFileDialog but public in QDialog; being virtual, it still runs
      // the file dialog's version.
      static_cast<QDialog*>(files)->accept();  // as its Save button does
    });
  };
  // Kept outside the step because the image is measured after the window has gone.
  QSize cell;
  answers.onNamed("frmEstadisticas", [&](QWidget* window) {
    for (ui::ChartWidget* chart : window->findChildren<ui::ChartWidget*>())
      cell = cell.expandedTo(chart->size());
    auto* button = window->findChild<QPushButton*>(QStringLiteral("btnGuardarPng"));
    saveAs(saved);
    button->click();
    saveAs(unwritable);
    // The failed save opens a message box after the file dialog, within the same click, so both
    // answers are queued first, in that order.
    answers.answerBox(QMessageBox::Ok, &box);
    button->click();
    // close() is answered with a message box and leaves the window open; Escape is what ends it.
    answers.answerBox(QMessageBox::Ok, &refusal);
    window->close();  // the close box, refused
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window, Qt::Key_Escape);
  });
  w.child<QAction>("mnuEstadisticas")->trigger();
  EXPECT_TRUE(answers.done());

  const QImage image(saved);

  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(cell.width() * 2, cell.height() * 3));  // five, two abreast
  int blue = 0;
  // Looks at every third pixel both ways, one in nine, so 100 hits stand for roughly 900 blue
  // pixels.
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3)
      blue += image.pixelColor(x, y) == QColor(0x33, 0x66, 0xcc);
  }
  EXPECT_GT(blue, 100);  // the bars are drawn
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_TRUE(box.text.startsWith(QStringLiteral("No se pudo guardar el fichero ")));
  EXPECT_TRUE(box.text.endsWith(QStringLiteral("none/charts.png")));
  EXPECT_EQ(refusal.text, QStringLiteral("Close not allowed"));
}

}  // namespace
