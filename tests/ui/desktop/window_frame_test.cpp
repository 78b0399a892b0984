// The windows on a real desktop, under a window manager: outer sizes and positions with the
// frame included, the boxes of the title bar asked for, and titles that stay empty.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QScreen>
#include <QTest>

#include "main/LanguageWindow.h"
#include "ui/FilterDialog.h"
#include "ui/QtDialogs.h"
#include "ui/desktop/support/X11.h"
#include "ui/support/ListWindow.h"
#include "ui/support/ModalAnswerer.h"
#include "ui/support/QStringPrinter.h"

namespace {

// Motif hint bits (functions, decorations) a window without those boxes must not ask for.
constexpr unsigned kFunctionMinimize = 0x8, kFunctionMaximize = 0x10;
constexpr unsigned kDecorMinimize = 0x20, kDecorMaximize = 0x40;

QRect centred(const QWidget* window, QSize outer) {
  const QRect area = window->screen()->availableGeometry();
  return QRect(QPoint(area.x() + (area.width() - outer.width()) / 2,
                      area.y() + (area.height() - outer.height()) / 2),
               outer);
}

// Waits until the window manager has framed and placed the window where it should be.
void expectOuterGeometry(const QWidget* window, const QRect& expected) {
  // A time-out shows in the checks below, with what the window manager did instead.
  (void)QTest::qWaitFor(
      [&] { return desktoptest::framed(window) && desktoptest::outerGeometry(window) == expected; },
      10000);
  EXPECT_TRUE(desktoptest::framed(window)) << window->objectName().toStdString();
  EXPECT_EQ(desktoptest::outerGeometry(window), expected) << window->objectName().toStdString();
  // The window manager does frame it: the client area is smaller than the outer size.
  EXPECT_LT(window->height(), expected.height()) << window->objectName().toStdString();
}

void expectNoMinimizeOrMaximizeAskedFor(const QWidget* window) {
  const std::vector<unsigned> hints = desktoptest::motifHints(window);
  ASSERT_EQ(hints.size(), 3u) << window->objectName().toStdString();
  EXPECT_EQ(hints[1] & (kFunctionMinimize | kFunctionMaximize), 0u)
      << window->objectName().toStdString();
  EXPECT_EQ(hints[2] & (kDecorMinimize | kDecorMaximize), 0u) << window->objectName().toStdString();
}

TEST(Desktop, LanguageWindowHasItsOuterSizeCentredAndCannotBeResizedOrMaximized) {
  app::startup::LanguageWindow window("", [](int) {});
  window.show();
  expectOuterGeometry(&window, centred(&window, QSize(250, 200)));
  expectNoMinimizeOrMaximizeAskedFor(&window);
  (void)QTest::qWaitFor(
      [&] { return !desktoptest::atomListProperty(&window, "_NET_WM_ALLOWED_ACTIONS").isEmpty(); },
      10000);
  const QStringList actions = desktoptest::atomListProperty(&window, "_NET_WM_ALLOWED_ACTIONS");
  EXPECT_TRUE(actions.contains("_NET_WM_ACTION_CLOSE")) << actions.join(' ').toStdString();
  for (const char* refused :
       {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"}) {
    EXPECT_FALSE(actions.contains(refused)) << refused;
  }
  EXPECT_EQ(desktoptest::textProperty(&window, "_NET_WM_NAME"), QString())
      << "no settings file: the title is empty";
}

TEST(Desktop, ListWindowAndFilterDialogHaveTheirOuterSizesAndPlaces) {
  uitest::ListWindow list;
  ui::FrmLista& frmLista = list.window();
  expectOuterGeometry(&frmLista, centred(&frmLista, QSize(680, 310)));
  expectNoMinimizeOrMaximizeAskedFor(&frmLista);
  EXPECT_EQ(desktoptest::textProperty(&frmLista, "_NET_WM_NAME"), QStringLiteral("Lista Elo ZKF"));

  ui::FilterDialog dialog(list.state(), &frmLista);
  dialog.show();
  expectOuterGeometry(&dialog, QRect(235, 140, 309, 310));
  expectNoMinimizeOrMaximizeAskedFor(&dialog);
  dialog.done(0);
}

TEST(Desktop, MessageBoxTitlesAreExactlyTheGivenOnes) {
  ui::QtDialogs dialogs;
  struct Case {
    const char* title;
    QString shown;
  };
  for (const Case& c : std::vector<Case>{{"", QString()}, {"Program Error", "Program Error"}}) {
    SCOPED_TRACE(c.title);
    std::optional<QString> name, visible;
    uitest::ModalAnswerer answers;
    answers.on(
        [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
        [&](QWidget* box) {
          // The window manager names the title bar once it manages the box.
          (void)QTest::qWaitFor(
              [&] { return desktoptest::textProperty(box, "_NET_WM_VISIBLE_NAME").has_value(); },
              10000);
          name = desktoptest::textProperty(box, "_NET_WM_NAME");
          visible = desktoptest::textProperty(box, "_NET_WM_VISIBLE_NAME");
          qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
        },
        QStringLiteral("message box"));
    dialogs.information("Texto no encontrado", c.title);
    EXPECT_EQ(name.value_or("(none)"), c.shown.isNull() ? QString("") : c.shown);
    EXPECT_EQ(visible.value_or("(none)"), c.shown.isNull() ? QString("") : c.shown);
  }
}

}  // namespace
