// The windows under Windows' own frames: the window rectangle Windows keeps for each of them,
// title bar and borders included, has the window's outer size and stands where it should.
#include <gtest/gtest.h>
#include <windows.h>

#include <QScreen>
#include <QTest>

#include "main/LanguageWindow.h"
#include "ui/FilterDialog.h"
#include "ui/support/ListWindow.h"
#include "ui/support/QStringPrinter.h"

// GoogleTest prints a rectangle as x,y widthxheight.
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace {

HWND handle(const QWidget* window) { return reinterpret_cast<HWND>(window->winId()); }

QRect windowRect(const QWidget* window) {
  RECT r{};
  if (!GetWindowRect(handle(window), &r)) return {};
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

QRect clientRect(const QWidget* window) {
  RECT r{};
  POINT origin{0, 0};
  if (!GetClientRect(handle(window), &r) || !ClientToScreen(handle(window), &origin)) return {};
  return QRect(origin.x, origin.y, r.right, r.bottom);
}

QRect centred(const QWidget* window, QSize outer) {
  const QRect area = window->screen()->availableGeometry();
  return QRect(QPoint(area.x() + (area.width() - outer.width()) / 2,
                      area.y() + (area.height() - outer.height()) / 2),
               outer);
}

// Waits until the window is shown with its frame where it should be, then checks that a frame
// surrounds its client area and that Qt agrees where that area lies.
void expectOuterGeometry(const QWidget* window, const QRect& expected) {
  const std::string name = window->objectName().toStdString();
  (void)QTest::qWaitFor([&] { return window->isVisible() && windowRect(window) == expected; },
                        10000);
  EXPECT_EQ(windowRect(window), expected) << name;
  // A frame does surround the client area, on every side.
  const QRect client = clientRect(window);
  EXPECT_TRUE(expected.contains(client) && client.left() > expected.left() &&
              client.top() > expected.top() && client.right() < expected.right() &&
              client.bottom() < expected.bottom())
      << name << ": client area " << testing::PrintToString(client) << " in "
      << testing::PrintToString(windowRect(window));
  // Qt places the client area where Windows has it. (Its frameGeometry leaves out the resize
  // borders, which Windows 10 draws invisibly: not the window's size.)
  EXPECT_EQ(window->geometry(), client) << name;
}

void expectNoMinimizeOrMaximizeBox(const QWidget* window) {
  const LONG_PTR style = GetWindowLongPtrW(handle(window), GWL_STYLE);
  EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0) << window->objectName().toStdString();
  EXPECT_NE(style & WS_CAPTION, 0) << window->objectName().toStdString();
}

TEST(WindowsFrames, LanguageWindowHasItsOuterSizeCentred) {
  app::startup::LanguageWindow window("", [](int) {});
  window.show();
  expectOuterGeometry(&window, centred(&window, QSize(250, 200)));
  expectNoMinimizeOrMaximizeBox(&window);
}

TEST(WindowsFrames, ListWindowAndFilterDialogHaveTheirOuterSizesAndPlaces) {
  uitest::ListWindow list;
  ui::FrmLista& frmLista = list.window();
  expectOuterGeometry(&frmLista, centred(&frmLista, QSize(680, 310)));
  expectNoMinimizeOrMaximizeBox(&frmLista);

  ui::FilterDialog dialog(list.state(), &frmLista);
  dialog.show();
  expectOuterGeometry(&dialog, QRect(235, 140, 309, 310));
  expectNoMinimizeOrMaximizeBox(&dialog);
  dialog.done(0);
}

}  // namespace
