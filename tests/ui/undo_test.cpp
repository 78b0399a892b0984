// Taking back the corrections of this run: Ctrl+Z and "&Deshacer la última corrección" under
// "&Jugadores", most recent first, each written back with its index, the player selected.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ui/Browse.h"
#include "ui/support/ListWindow.h"
#include "ui/support/ModalAnswerer.h"
#include "ui/support/QStringPrinter.h"
#include "xbase/text/Text.h"

namespace {

using uitest::doubleClickCell;
using uitest::ListWindow;

// Edits one cell as a user does: double click, type over the text, Enter.
void edit(ListWindow& w, int row, int column, const QString& typed) {
  uitest::ModalAnswerer answers;
  answers.onNamed("CellEditor", [&](QWidget* editor) {
    auto* box = editor->findChild<QLineEdit*>("edtCell");
    box->selectAll();
    if (!typed.isNull()) QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
  });
  doubleClickCell(w.grid(), row, column);
  EXPECT_TRUE(answers.done());
}

// A shortcut reaches only the active window; the editors just closed were active before it.
void pressCtrlZ(ListWindow& w) {
  w.window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window()));
  QTest::keyClick(&w.grid(), Qt::Key_Z, Qt::ControlModifier);
}

TEST(Undo, EditsAreTakenBackMostRecentFirstAndTheOrderFollows) {
  ListWindow w;
  QAction* undo = w.child<QAction>("mnuDeshacer");
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->text(), QString::fromUtf8("&Deshacer la última corrección"));
  EXPECT_EQ(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_FALSE(undo->isEnabled()) << "nothing to take back yet";
  const std::uint32_t current = w.players().recNo();
  const std::vector<std::string> namesBefore = w.names();

  edit(w, 2, 1, "Aaa, Zoe");  // Etxeberria (record 5): a key of the name order
  ASSERT_EQ(w.names().front(), "Aaa, Zoe");
  edit(w, 1, 2, QString());  // Alonso's category, Enter without a change: nothing to undo
  edit(w, 4, 4, "1750");     // Ugarte (record 7), Elo 1700
  ASSERT_EQ(w.onDisk(7, "ELO"), " 1750");
  EXPECT_TRUE(undo->isEnabled());

  pressCtrlZ(w);
  EXPECT_EQ(w.onDisk(7, "ELO"), " 1700");
  EXPECT_EQ(w.onDisk(5, "JUG"), "Aaa, Zoe" + std::string(22, ' ')) << "one edit at a time";
  EXPECT_EQ(w.grid().value(), 7u);
  EXPECT_TRUE(undo->isEnabled());

  undo->trigger();
  EXPECT_EQ(w.onDisk(5, "JUG"), "Etxeberria, Eneko" + std::string(13, ' '));
  EXPECT_EQ(w.names(), namesBefore) << "the name order follows the name taken back";
  EXPECT_EQ(w.grid().value(), 5u);
  EXPECT_EQ(w.selectedName(), "Etxeberria, Eneko");
  EXPECT_EQ(xbase::rTrim(w.onDisk(2, "CAT")), "1");
  EXPECT_EQ(w.players().recNo(), current) << "the table's own record does not move";
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_EQ(w.window().focusWidget(), &w.grid());

  pressCtrlZ(w);  // nothing left: nothing happens
  EXPECT_EQ(w.onDisk(5, "JUG"), "Etxeberria, Eneko" + std::string(13, ' '));
  EXPECT_EQ(w.onDisk(7, "ELO"), " 1700");
}

TEST(Undo, AMemoIsWrittenBackWholeAndThePlayerSelected) {
  ListWindow w(uitest::samplePlayers(), uitest::sampleClubs(), testlists::FedField::Memo);
  auto memo = [&](std::uint32_t recNo) {
    w.grid().setValue(recNo);
    return w.grid().rowWindow().fieldValue(w.grid().rowWindow().selectedRow(), 8).text();
  };
  ASSERT_EQ(memo(2), "ESP");
  uitest::ModalAnswerer answers;
  answers.onNamed("InputBox", [&](QWidget* box) {
    auto* text = box->findChild<QLineEdit*>("txtInput");
    text->selectAll();
    QTest::keyClicks(text, "Euskadiko Xake Federazioa");
    box->findChild<QPushButton*>("btnAceptar")->click();
  });
  doubleClickCell(w.grid(), 0, 8);
  ASSERT_TRUE(answers.done());
  ASSERT_EQ(memo(2), "Euskadiko Xake Federazioa");
  w.grid().setValue(7);  // the user has moved on to another player

  w.child<QAction>("mnuDeshacer")->trigger();
  EXPECT_EQ(w.grid().value(), 2u);
  EXPECT_EQ(memo(2), "ESP");
  EXPECT_FALSE(w.child<QAction>("mnuDeshacer")->isEnabled());
}

}  // namespace
