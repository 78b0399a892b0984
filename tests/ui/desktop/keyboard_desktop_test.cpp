// The keyboard on a real desktop, where the window manager gives windows the focus: Return on
// the focused button, the year list from its first item, and the statistics window's one
// scroll area. With RANKDESK_SCREENSHOTS naming a folder, the windows are saved there as PNG
// images to be looked at.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include "app/i18n/Catalogue.h"
#include "data/support/StatisticsList.h"
#include "main/LanguageWindow.h"
#include "ui/AdvancedFilterDialog.h"
#include "ui/FilterDialog.h"
#include "ui/WindowRules.h"
#include "ui/desktop/support/X11.h"
#include "ui/support/ListWindow.h"
#include "ui/support/ModalAnswerer.h"
#include "ui/support/QStringPrinter.h"

namespace {

// The window with its frame, as the screen shows it.
void screenshot(QWidget* window, const std::string& name) {
  // Without the variable the function does nothing, so ordinary runs neither wait nor write.
  const QString folder = qEnvironmentVariable("RANKDESK_SCREENSHOTS");
  if (folder.isEmpty()) return;
  (void)QTest::qWaitFor([&] { return desktoptest::framed(window); }, 10000);
  // Lets pending repaints run once the frame is there, before the picture is taken.
  QCoreApplication::processEvents();
  const QRect outer = desktoptest::outerGeometry(window);
  // Window 0 stands for the whole screen, which is then cut to the outer rectangle; grabbing the
  // widget alone would leave out the frame.
  window->screen()
      ->grabWindow(0, outer.x(), outer.y(), outer.width(), outer.height())
      .save(folder + "/" + QString::fromStdString(name) + ".png");
}

// The window manager grants the focus in its own time, so this waits up to ten seconds. False
// means it never came, and key tests would then prove nothing.
bool activate(QWidget* window) {
  window->activateWindow();
  return QTest::qWaitForWindowActive(window, 10000);
}

TEST(DesktopKeyboard, ReturnAndKeypadEnterPressTheLanguageWindowsFocusedOk) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    // Stays 0 if the key never reaches the button.
    int chosen = 0;
    app::startup::LanguageWindow window("", [&](int n) { chosen = n; });
    window.show();
    ASSERT_TRUE(activate(&window));
    auto* ok = window.findChild<QPushButton*>(QStringLiteral("btnIdioma"));
    ASSERT_NE(ok, nullptr);
    ok->setFocus();
    // The keypad's Enter carries its own modifier on a real keyboard, so the test sends it the
    // same way.
    QTest::keyClick(ok, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    EXPECT_EQ(chosen, 1) << key;
  }
}

TEST(DesktopKeyboard, TheYearListScrollsAndItsFirstDownChoosesTheFirstYear) {
  uitest::ListWindow list;
  ui::FilterDialog dialog(list.state(), &list.window());
  dialog.show();
  ASSERT_TRUE(activate(&dialog));
  auto* years = dialog.findChild<QComboBox*>(QStringLiteral("cbxAnos"));
  years->setFocus();
  // Alt+Down opens the list of a combo box. The popup is a window of its own, so the next keys
  // wait until it is visible and go to its view.
  QTest::keyClick(years, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return years->view()->isVisible(); }, 10000));
  EXPECT_TRUE(years->view()->verticalScrollBar()->isVisible()) << "7 years in 80 pixels";
  QTest::keyClick(years->view(), Qt::Key_Down);
  QTest::keyClick(years->view(), Qt::Key_Return);
  // One Down must choose the first year, 2000, and not pass over it to the second.
  EXPECT_EQ(years->currentText(), QStringLiteral("2000"));
  screenshot(&dialog, "filter-dialog");
  dialog.done(0);
}

TEST(DesktopKeyboard, TheStatisticsWindowScrollsAsOneWithEveryTableWhole) {
  for (const char* language : {"sp_SP", "eu_EU"}) {
    SCOPED_TRACE(language);
    // Set before the windows are built, so that they take their texts in this language.
    app::setLanguage(language, RANKDESK_BINARY_DIR);
    uitest::ListWindow w{testlists::statisticsPlayers(), testlists::statisticsClubs()};
    uitest::ModalAnswerer answers;
    answers.onNamed("frmEstadisticas", [&](QWidget* window) {
      ASSERT_TRUE(activate(window));
      screenshot(window, language);
      screenshot(w.child<QWidget>("frmListaClient")->window(),
                 (std::string("list-") + language).c_str());
      // No table may scroll by itself: each is tall enough for its rows, and the surplus height
      // falls to the one outer area checked below.
      for (QTableWidget* table : window->findChildren<QTableWidget*>()) {
        EXPECT_FALSE(table->verticalScrollBar()->isVisible()) << table->objectName().toStdString();
      }
      auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("scrEstadisticas"));
      ASSERT_NE(scroll, nullptr);
      EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
      // Closes the statistics window, so that the trigger() which opened it can return.
      QTest::keyClick(window, Qt::Key_Escape);
    });
    w.child<QAction>("mnuEstadisticas")->trigger();
    EXPECT_TRUE(answers.done());
  }
  // The language is shared by the whole process, so it is put back for the tests that follow.
  app::setLanguage("en_US");
}

TEST(DesktopKeyboard, EveryTitleFitsItsWindowInBothLanguages) {
  for (const char* language : {"sp_SP", "eu_EU"}) {
    SCOPED_TRACE(language);
    app::setLanguage(language, RANKDESK_BINARY_DIR);
    uitest::ListWindow w;
    ui::AdvancedFilterDialog dialog(w.workspace(), w.window().filter(), &w.window());
    dialog.show();
    ASSERT_TRUE(activate(&dialog));
    // Active comes before the window manager has framed the dialog at its final width.
    (void)QTest::qWaitFor(
        [&] {
          // The result of the wait is ignored: on a timeout the picture is still taken and the
          // check below reports the width found.
          return desktoptest::framed(&dialog) &&
                 desktoptest::outerGeometry(&dialog).width() >= ui::titleWidth(&dialog);
        },
        10000);
    screenshot(&dialog, std::string("advanced-") + language);
    EXPECT_GE(desktoptest::outerGeometry(&dialog).width(), ui::titleWidth(&dialog));
    dialog.done(0);
  }
  app::setLanguage("en_US");
}

}  // namespace
