// The window tests of the Windows build: Qt's own Windows platform, on a desktop (under Wine,
// one that scripts/windows-tests starts).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
