// "Historial del jugador..." and "Cambios respecto a la lista anterior..." through the real
// widgets: the main window over the list in force, two earlier lists beside it, the settings
// file naming the three.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "data/support/ListPeriods.h"
#include "support/FileBytes.h"
#include "ui/ChartWidget.h"
#include "ui/support/ListWindow.h"
#include "ui/support/ModalAnswerer.h"
#include "ui/support/QStringPrinter.h"

namespace {

using uitest::ListWindow;

// Gives the texts of column c from top to bottom. Without the table it returns an empty list, so
// the caller's comparison fails instead of the test crashing.
QStringList column(QWidget* window, int c) {
  QStringList out;
  auto* grid = window->findChild<QTableWidget*>(QStringLiteral("grdHistorial"));
  if (grid == nullptr) return out;
  // item() is null for a cell that was never filled, so c has to be a column with an item in every
  // row.
  for (int r = 0; r < grid->rowCount(); ++r) out << grid->item(r, c)->text();
  return out;
}

// The window is built before SetUp writes the settings file, so the menu commands must read that
// file when they are triggered. That also lets a test replace the file, or remove a list, before
// it triggers a command.
class HistoryWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Creates the lists that the relative paths p1 and p2 in the settings file lead to; the list
    // in force is named by the window's own folder.
    testlists::writePeriods(root.path());
    // The list in force is the window's own, P3's players; P1 and P2 lie in root.
    std::ofstream(root.file("rankdesk.ini"), std::ios::binary)
        << "[LISTA]\r\nLISTA=NOW\r\n[NOW]\r\nPATHFICHS=" << w.folder()
        << "\r\nTITLISTA=Enero 2004\r\nFECHA=01-01-2004\r\n"
           "[P1]\r\nPATHFICHS=p1\r\nTITLISTA=Enero 2003\r\n"
           "[P2]\r\nPATHFICHS=p2\r\nTITLISTA=Julio 2003\r\nFECHA=01-07-2003\r\n";
  }

  ListWindow w{testlists::periods()[2].players};
  testlists::TempFolder root;
  // Built from root's path, so it must be declared after root. Members are destroyed in reverse
  // order, so this one ends while the folder still exists.
  testlists::CurrentFolder here{root.path()};
};

TEST_F(HistoryWindowTest, JugadoresShowsTheSelectedPlayersEloInEveryList) {
  w.grid().setValue(1);  // ARRIETA, JON (1001)
  const std::uint32_t current = w.players().recNo();
  uitest::ModalAnswerer answers;
  // The checks inside the action count for nothing if no window opens, so the flag records that it
  // ran.
  bool seen = false;
  answers.onNamed("frmHistorial", [&](QWidget* window) {
    seen = true;
    EXPECT_TRUE(window->isModal());
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("ARRIETA, JON (1001)")));
    // Oldest list first, with the list in force as the last row; the columns below follow the same
    // order.
    EXPECT_EQ(column(window, 0), (QStringList{"Enero 2003", "Julio 2003", "Enero 2004"}));
    // The settings give P1 no FECHA, so its date does not come from such a line as the other two
    // do.
    EXPECT_EQ(column(window, 1), (QStringList{"15-01-2003", "01-07-2003", "01-01-2004"}));
    EXPECT_EQ(column(window, 2), (QStringList{"1500", "1520", "1550"}));
    EXPECT_EQ(column(window, 3), (QStringList{"10", "14", "20"}));
    auto* chart = window->findChild<ui::ChartWidget*>(QStringLiteral("chtHistorial"));
    ASSERT_NE(chart, nullptr);
    // Asserted before marks[2] is read. Three lists give three marks, and a single line joins
    // them.
    ASSERT_EQ(chart->drawing().marks.size(), 3u);
    EXPECT_EQ(chart->drawing().marks[2].value, 1550);
    EXPECT_EQ(chart->drawing().polylines.size(), 1u);
    // The label for notes exists only when there is something to tell; here every list could be
    // opened.
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblNotas")), nullptr);
    // The window is modal, so it must be closed for trigger() to return.
    QTest::keyClick(window, Qt::Key_Escape);
  });
  w.child<QAction>("mnuHistorial")->trigger();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(w.players().recNo(), current);  // the table was left where it was
}

TEST_F(HistoryWindowTest, AListThatCannotBeOpenedIsNamedUnderTheTable) {
  // SetUp has just written this table; the settings still name P2, so the list is expected but
  // cannot be opened.
  std::filesystem::remove(root.file("p2/listaelo.dbf"));
  w.grid().setValue(3);  // ZUBIA, AMAIA (1005): in P2 and the list in force
  uitest::ModalAnswerer answers;
  answers.onNamed("frmHistorial", [&](QWidget* window) {
    // Only the list in force is left: P2 has lost its table, and the player does not appear in P1.
    EXPECT_EQ(column(window, 2), (QStringList{"1380"}));
    auto* notes = window->findChild<QLabel*>(QStringLiteral("lblNotas"));
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->text().contains(QStringLiteral("P2: no player table in p2")));
    window->findChild<QPushButton*>(QStringLiteral("btnCerrar"))->click();
  });
  w.child<QAction>("mnuHistorial")->trigger();
  EXPECT_TRUE(answers.done());
}

TEST_F(HistoryWindowTest, ListadosWritesAndOpensTheChangesPage) {
  w.child<QAction>("mnuCambios")->trigger();
  // Asserted first because the next line reads element 0.
  ASSERT_EQ(w.shell().documents.size(), 1u);
  const std::string path = w.shell().documents[0];
  EXPECT_EQ(std::filesystem::path(path), std::filesystem::path(root.file("Cambios.htm")));
  const std::string page = rankdesk::testing::fileBytes(path);
  // Offset of a text's first appearance, so a smaller offset means higher on the page. A missing
  // text gives npos, the largest value, and so a missing ZUBIA, MUGIKA or LASA fails when compared
  // with the name after it.
  const auto at = [&](const char* text) { return page.find(text); };
  // Largest gain first, then those added, then those gone.
  ASSERT_NE(at("ARRIETA"), std::string::npos);
  EXPECT_LT(at("ARRIETA"), at("ZUBIA"));
  EXPECT_LT(at("ZUBIA"), at("MUGIKA"));
  EXPECT_LT(at("MUGIKA"), at("LASA"));
  EXPECT_LT(at("LASA"), at("OTEGI"));
  EXPECT_EQ(at("BENGOETXEA"), std::string::npos);  // unchanged
  EXPECT_NE(at(">Alta<"), std::string::npos);
}

TEST_F(HistoryWindowTest, WithoutAnEarlierListTheUserIsTold) {
  // Opening the stream empties the file, so the sections P1 and P2 are gone. Their folders remain,
  // which shows that the settings, not the folders found, decide which lists exist.
  std::ofstream(root.file("rankdesk.ini"), std::ios::binary)
      << "[LISTA]\r\nLISTA=NOW\r\n[NOW]\r\nPATHFICHS=" << w.folder() << "\r\n";
  uitest::ModalAnswerer answers;
  uitest::BoxSeen box;
  answers.answerBox(QMessageBox::Ok, &box);
  w.child<QAction>("mnuCambios")->trigger();
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(box.text, QStringLiteral("No hay una lista anterior a la lista en vigor"));
  // The message takes the place of the page: nothing is handed to the shell.
  EXPECT_TRUE(w.shell().documents.empty());
}

}  // namespace
