// The main window with the keyboard alone: Return on buttons, access keys in every menu, the
// orders from the menu, the link in the Tab order, and the cell editor's keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "app/i18n/Catalogue.h"
#include "ui/AccessKeys.h"
#include "ui/FrmLista.h"
#include "ui/support/ListWindow.h"
#include "ui/support/ModalAnswerer.h"
#include "ui/support/QStringPrinter.h"

namespace {

using uitest::ListWindow;

// The letter "&" marks, lower case; empty when none.
QString accessKey(const QString& caption) {
  // The loop stops one short of the end because a mark needs a letter after it. The size is
  // signed, so an empty caption simply skips the loop.
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&') && caption[i + 1] != QLatin1Char('&')) {
      // Lower case, because Alt with a letter works the same for either case: "&F" and "&f" would
      // clash.
      return caption.mid(i + 1, 1).toLower();
    }
  }
  return {};
}

// A letter has to be unique only among the items shown together, so each call starts its own list
// and a submenu is checked by a call of its own.
void expectKeysUnique(QMenu* menu) {
  // The traces nest with the recursion, so a failure names the whole path of menus down to the
  // item.
  SCOPED_TRACE(menu->title().toStdString());
  QStringList keys;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    const QString key = accessKey(a->text());
    EXPECT_FALSE(key.isEmpty()) << a->text().toStdString();
    EXPECT_FALSE(keys.contains(key)) << a->text().toStdString();
    keys << key;
    if (a->menu() != nullptr) expectKeysUnique(a->menu());
  }
}

TEST(Keyboard, EveryMenuItemHasAnAccessKeyOfItsOwnInBothLanguages) {
  for (const char* language : {"sp_SP", "eu_EU"}) {
    SCOPED_TRACE(language);
    // The language is set before the window is built, so the menus are created with that
    // language's captions.
    app::setLanguage(language, RANKDESK_BINARY_DIR);
    ListWindow w;
    auto* bar = w.window().findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    for (QAction* popup : bar->actions()) expectKeysUnique(popup->menu());
  }
  // The language belongs to the whole process, so it is put back for the tests that run after this
  // one.
  app::setLanguage("en_US");
}

// The taken letters are passed by reference and grow from call to call, so the order of the calls
// matters. With "ec" taken, "Exportar la lista" cannot use E and takes the l of its second word.
// In "Cat" the C is taken and no other word begins, so the a inside it is used.
TEST(Keyboard, AccessKeysGoToTheFirstFreeLetterAWordsFirstBeforeAnyOther) {
  QString taken = QStringLiteral("ec");
  EXPECT_EQ(ui::withAccessKey(QStringLiteral("Exportar la lista"), taken),
            QStringLiteral("Exportar &la lista"));
  EXPECT_EQ(ui::withAccessKey(QStringLiteral("Cat"), taken), QStringLiteral("C&at"));
  // A caption that has its mark already is left alone, but its letter still counts as taken.
  EXPECT_EQ(ui::withAccessKey(QStringLiteral("Ver &todos"), taken), QStringLiteral("Ver &todos"));
  EXPECT_EQ(taken, QStringLiteral("ecla") + QStringLiteral("t"));
  QString full = QStringLiteral("ab");
  // Both letters are taken, so the caption comes back without a mark.
  EXPECT_EQ(ui::withAccessKey(QStringLiteral("ba"), full), QStringLiteral("ba"));
}

TEST(Keyboard, OrdenarPorReachesEveryColumnAndTheHeaderShowsTheActiveOrder) {
  ListWindow w;
  QHeaderView* header = w.grid().horizontalHeader();
  EXPECT_TRUE(header->isSortIndicatorShown());  // the names, as start-up leaves them
  EXPECT_EQ(header->sortIndicatorSection(), 1);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

  auto* orders = w.child<QAction>("mnuOrdenarPor");
  ASSERT_NE(orders, nullptr);
  ASSERT_NE(orders->menu(), nullptr);
  // One entry for each grid column, so no order needs the mouse.
  EXPECT_EQ(orders->menu()->actions().size(), ui::Browse::kColumns);

  w.child<QAction>("mnuOrden_elo")->trigger();
  EXPECT_EQ(w.players().order(), "ELO");
  EXPECT_EQ(header->sortIndicatorSection(), 4);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  w.child<QAction>("mnuOrden_elo")->trigger();  // an indexed order keeps its direction
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

  // F.Nacim.: the most recent first, then the other way round, by menu or by header.
  w.child<QAction>("mnuOrden_fech_nac")->trigger();
  const std::vector<std::string> first = w.names();
  EXPECT_EQ(header->sortIndicatorSection(), 7);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  // The click goes to the viewport, where a header receives its mouse events. The point lies 5
  // pixels inside column 7 and halfway down; sectionViewportPosition allows for horizontal
  // scrolling.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(7) + 5, header->height() / 2));
  const std::vector<std::string> second = w.names();
  // Read backwards, the second list must equal the first, so the players themselves changed places
  // and not just the arrow.
  EXPECT_EQ(std::vector<std::string>(second.rbegin(), second.rend()), first);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

  // Typing a name switches to the name order, and the header says so.
  QTest::keyClicks(w.child<QLineEdit>("txtBuscar"), "B");
  EXPECT_EQ(header->sortIndicatorSection(), 1);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST(Keyboard, ReturnAndKeypadEnterPressTheFocusedButtonAndSearchFromTheTextBox) {
  ListWindow w;
  auto* button = w.child<QPushButton>("btnBuscarTexto");
  auto* text = w.child<QLineEdit>("txtBuscarTexto");
  // A text that is not found makes every press end in the same message box, and that box is the
  // proof that the search ran.
  text->setText(QStringLiteral("NOSUCH"));
  struct Press {
    const char* what;
    QWidget* target;
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
  };
  // Qt reports the two keys differently: Key_Return from the main block, Key_Enter with the keypad
  // modifier from the keypad. A push button outside a dialog does not answer them by default; main
  // calls ui::pressFocusedButtonsWithReturn() before any test runs.
  const Press presses[] = {
      {"Return on the button", button, Qt::NoModifier, Qt::Key_Return},
      {"keypad Enter on the button", button, Qt::KeypadModifier, Qt::Key_Enter},
      {"Return in the text box", text, Qt::NoModifier, Qt::Key_Return},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.what);
    // Focus is set anew for each press, since the message box of the press before had taken it.
    p.target->setFocus();
    uitest::BoxSeen seen;
    uitest::ModalAnswerer answers;
    answers.answerBox(QMessageBox::Ok, &seen);
    QTest::keyClick(p.target, p.key, p.modifiers);
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(seen.text, QStringLiteral("Texto no encontrado"));
  }
}

TEST(Keyboard, TheLinkFollowsTheButtonInTheTabOrderAndOpensWithReturnOrSpace) {
  ListWindow w;
  auto* button = w.child<QPushButton>("btnBuscarTexto");
  QWidget* link = w.child<QLabel>("lnkAv");
  ASSERT_NE(link, nullptr);
  // The chain is checked first, then a real Tab, which also requires the link to accept focus from
  // the keyboard.
  EXPECT_EQ(button->nextInFocusChain(), link);
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Tab);
  EXPECT_TRUE(link->hasFocus());
  QTest::keyClick(link, Qt::Key_Return);
  QTest::keyClick(link, Qt::Key_Space);
  QTest::keyClick(link, Qt::Key_Enter, Qt::KeypadModifier);
  // One address for each of Return, Space and keypad Enter; the letter after them must leave the
  // count at 3.
  EXPECT_EQ(w.shell().urls.size(), 3u);
  QTest::keyClick(link, Qt::Key_A);
  EXPECT_EQ(w.shell().urls.size(), 3u);
}

TEST(Keyboard, AnAccessKeyInACellEditorClosesItAsEscapeWouldAndTypesNothing) {
  ListWindow w;
  w.grid().setFocus();
  QRect cell;
  QRect viewport;
  int editors = 0;
  uitest::ModalAnswerer answers;
  answers.onNamed("CellEditor", [&](QWidget* editor) {
    // Return would have led on to the next cell, so a count of 1 means the walk stopped at the
    // first editor.
    ++editors;
    // Taken while the editor is open, as it is gone afterwards. A window's geometry is in screen
    // coordinates, so the viewport is mapped to the screen before the two are compared.
    cell = editor->geometry();
    viewport = QRect(w.grid().viewport()->mapToGlobal(QPoint(0, 0)), w.grid().viewport()->size());
    QWidget* box = editor->findChild<QWidget*>(QStringLiteral("edtCell"));
    // Sent to the text box itself, as if typed there: Alt+J must neither add a j to the name nor
    // store it.
    QTest::keyClick(box, Qt::Key_J, Qt::AltModifier);
  });
  QTest::keyClick(&w.grid(), Qt::Key_Return);  // the walk along the row begins
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(editors, 1) << "the walk ends as with Escape";
  EXPECT_EQ(w.onDisk(2, "JUG"), "Alonso, Ane" + std::string(19, ' '));
  // The editor covered its cell exactly, inside the grid's rows.
  const QRect expected = w.grid().visualRect(w.grid().model()->index(0, 1));
  // visualRect is relative to the viewport while the editor's rectangle is on the screen, so only
  // the sizes are compared here.
  EXPECT_EQ(cell.size(), expected.size());
  EXPECT_TRUE(viewport.contains(cell));
}

}  // namespace
