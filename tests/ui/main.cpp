// The window tests need one QApplication for the whole run, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/ReturnKey.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::pressFocusedButtonsWithReturn();  // as the program does at start
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
