// The start-up tests need the program's own QApplication for the whole run, on Qt's offscreen
// platform: its notify() is the outermost catch the failure tests go through.
#include <gtest/gtest.h>

#include "main/Application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  app::startup::Application application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
