// The tests on a real desktop: the X11 platform, under a window manager that
// scripts/desktop-session has started; they wait for it to announce itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <iostream>

#include "ui/ReturnKey.h"
#include "ui/desktop/support/X11.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  ui::pressFocusedButtonsWithReturn();  // as the program does at start
  ::testing::InitGoogleTest(&argc, argv);
  if (!QTest::qWaitFor([] { return desktoptest::windowManagerRunning(); }, 30000)) {
    std::cerr << "no window manager on " << qgetenv("DISPLAY").constData() << "\n";
    return 1;
  }
  return RUN_ALL_TESTS();
}
