// The rules every window shares: the close refusal, the control font, the icon and the
// Windows-1252 boundary.
#include <gtest/gtest.h>

#include <QDialog>

#include "ui/WindowRules.h"
#include "ui/support/ModalAnswerer.h"
#include "ui/support/QStringPrinter.h"

namespace {

TEST(WindowRules, TextsCrossTheWidgetBoundaryAsWindows1252) {
  struct Case {
    std::string bytes;
    QString text;
  };
  // The literals are split after some escapes because a hex escape takes in every hex digit that
  // follows: unsplit, \xF3 and the d would be read as one number. \x80 and \x9F tell Windows-1252
  // from Latin-1, which has control codes there.
  const std::vector<Case> cases = {
      {"C\xF3"
       "d.ZKF",
       QString::fromUtf8("Cód.ZKF")},
      {"\xBF"
       "Es este?",
       QString::fromUtf8("¿Es este?")},
      {"\x80 \x9F \xD1", QString::fromUtf8("€ Ÿ Ñ")},
      {"", QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::qs(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(ui::cp(c.text), c.bytes) << c.bytes;
  }
  // Characters outside the code page become one question mark each, so this direction alone is
  // checked: the text cannot be recovered.
  EXPECT_EQ(ui::cp(QString::fromUtf8("日本")), "??");
}

TEST(WindowRules, ControlFontAndIcon) {
  EXPECT_EQ(ui::controlFont().family(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(ui::controlFont().pointSize(), 8) << "6 points drawn as that face draws them";
  const QIcon icon = ui::appIcon();
  ASSERT_FALSE(icon.isNull());
  // value(0) gives an invalid size for an empty list, so an icon without sizes fails the
  // comparison instead of reading past the end.
  EXPECT_EQ(icon.availableSizes().value(0), QSize(32, 32));
}

TEST(WindowRules, UserCloseIsRefusedWithAStopBoxButTheProgramMayRelease) {
  QDialog window;
  ui::refuseClose(&window);
  window.show();
  uitest::BoxSeen seen;
  uitest::ModalAnswerer answers;
  answers.answerBox(QMessageBox::Ok, &seen);
  // close() returns false when the close event is ignored, and the window stays visible.
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(answers.done());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.text, QStringLiteral("Close not allowed"));
  EXPECT_TRUE(seen.title.isEmpty());

  window.done(0);
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
