// The program's message boxes and input box, answered as a user would.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/i18n/Catalogue.h"
#include "ui/QtDialogs.h"
#include "ui/support/ModalAnswerer.h"
#include "ui/support/QStringPrinter.h"

namespace {

TEST(QtDialogs, MessageBoxesShowTheirIconTitleAndText) {
  ui::QtDialogs dialogs;
  struct Case {
    const char* what;
    // Only question() gives an answer, so the other two are wrapped to return true and all four
    // cases fit one table.
    std::function<bool()> show;
    QMessageBox::StandardButton press;
    QMessageBox::Icon icon;
    bool result;
  };
  const std::vector<Case> cases = {
      {"information",
       [&] {
         dialogs.information("Texto no encontrado", "");
         return true;
       },
       QMessageBox::Ok, QMessageBox::Information, true},
      {"stop",
       [&] {
         dialogs.stop("Texto no encontrado", "");
         return true;
       },
       QMessageBox::Ok, QMessageBox::Critical, true},
      {"question answered Yes",
       [&] {
         // The literal is split because a hex escape takes in every hex digit that follows:
         // unsplit, the A of "Ana" would become part of the number.
         return dialogs.question(
             "\xBF"
             "Ana?",
             "Es este?");
       },
       QMessageBox::Yes, QMessageBox::Question, true},
      {"question answered No",
       [&] {
         return dialogs.question(
             "\xBF"
             "Ana?",
             "Es este?");
       },
       QMessageBox::No, QMessageBox::Question, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uitest::BoxSeen seen;
    uitest::ModalAnswerer answers;
    // Queued before show() is called, since the box is modal and show() returns only once it has
    // been pressed.
    answers.answerBox(c.press, &seen);
    EXPECT_EQ(c.show(), c.result);
    EXPECT_EQ(seen.icon, c.icon);
  }
  uitest::BoxSeen seen;
  uitest::ModalAnswerer answers;
  // Asked once more for the text and title alone; the result was checked in the cases above.
  answers.answerBox(QMessageBox::Yes, &seen);
  dialogs.question(
      "\xBF"
      "Ana?",
      "Es este?");
  // The byte 0xBF on its own is not valid UTF-8. It has to arrive as ¿, so the box must decode the
  // program's single-byte text.
  EXPECT_EQ(seen.text, QString::fromUtf8("¿Ana?"));
  EXPECT_EQ(seen.title, QStringLiteral("Es este?"));
}

// A folder name or a table's bytes in the text are shown as they are, never read as markup.
TEST(QtDialogs, MessageBoxesShowTheirTextAsPlainText) {
  ui::QtDialogs dialogs;
  // The same text goes through all three boxes. It holds a tag and an entity, either of which
  // would change or vanish if it were read as markup.
  const std::vector<std::function<void()>> shows = {
      [&] { dialogs.information("/datos/<script>x<&amp;>/", "<b>t</b>"); },
      [&] { dialogs.stop("/datos/<script>x<&amp;>/", "<b>t</b>"); },
      [&] { dialogs.question("/datos/<script>x<&amp;>/", "<b>t</b>"); },
  };
  for (const auto& show : shows) {
    uitest::BoxSeen seen;
    uitest::ModalAnswerer answers;
    // Picked by type rather than by object name, so that one action serves all three kinds of box.
    answers.on([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
               [&](QWidget* w) {
                 auto* box = qobject_cast<QMessageBox*>(w);
                 seen = {box->icon(), box->windowTitle(), box->text(), box->textFormat()};
                 // done() closes the box without needing an Ok button, so it works for the
                 // question as well.
                 box->done(QMessageBox::Ok);
               },
               QStringLiteral("message box"));
    show();
    EXPECT_EQ(seen.text, QStringLiteral("/datos/<script>x<&amp;>/"));
    // text() returns the string as it was set, whichever way it is drawn, so the format is what
    // proves that the tag is shown literally.
    EXPECT_EQ(seen.textFormat, Qt::PlainText);
    EXPECT_EQ(seen.title, QStringLiteral("<b>t</b>"));
  }
}

TEST(QtDialogs, YesAndNoAreCaptionedInTheInterfaceLanguage) {
  struct Case {
    const char* language;
    QString yes, no;
  };
  const std::vector<Case> cases = {
      {"sp_SP", QString::fromUtf8("Sí"), QStringLiteral("No")},
      {"eu_EU", QStringLiteral("Bai"), QStringLiteral("Ez")},
  };
  // One object serves both languages, so the captions have to be looked up when a box is shown and
  // not when the object is made.
  ui::QtDialogs dialogs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    app::setLanguage(c.language, RANKDESK_BINARY_DIR);
    QString yes, no;
    uitest::ModalAnswerer answers;
    answers.on([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
               [&](QWidget* w) {
                 auto* box = qobject_cast<QMessageBox*>(w);
                 // The buttons are found by role and read while the box is open; the box lives
                 // only as long as question() is running.
                 yes = box->button(QMessageBox::Yes)->text();
                 no = box->button(QMessageBox::No)->text();
                 box->button(QMessageBox::No)->click();
               },
               QStringLiteral("question"));
    EXPECT_FALSE(
        dialogs.question("\xBF"
                         "Ana?",
                         "Es este?"));
    EXPECT_EQ(yes, c.yes);
    EXPECT_EQ(no, c.no);
  }
  // Put back because the language is shared by every test in the run.
  app::setLanguage("en_US");
}

TEST(QtDialogs, InputBoxReturnsTheTypedTextOrNothingWhenCancelled) {
  ui::QtDialogs dialogs;
  struct Case {
    const char* button;
    std::string result;
  };
  // The result is in single bytes: ñ comes back as 0xF1, so "12ñ" is 3 bytes and not the 4 of
  // UTF-8. Cancel gives an empty string, not the offered "5".
  for (const Case& c : std::vector<Case>{{"btnAceptar", "12\xF1"}, {"btnCancelar", ""}}) {
    SCOPED_TRACE(c.button);
    QString title;
    uitest::ModalAnswerer answers;
    answers.onNamed("InputBox", [&](QWidget* box) {
      title = box->windowTitle();
      auto* edit = box->findChild<QLineEdit*>("txtInput");
      // Removes the offered "5" first, so that only the inserted text can be returned.
      edit->clear();
      edit->insert(QString::fromUtf8("12ñ"));  // typed: key clicks carry ASCII only
      box->findChild<QPushButton*>(c.button)->click();
    });
    EXPECT_EQ(dialogs.input("N\xFAmero de jugadores a imprimir", "\xA1Introduzca...!", "5"),
              c.result);
    // The title is the second argument; the first is the prompt and the third the text offered.
    EXPECT_EQ(title, QString::fromUtf8("¡Introduzca...!"));
  }
}

}  // namespace
