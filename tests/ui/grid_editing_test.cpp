// In-place editing in the grid: what opens an editor, what Enter and Escape store, the walk
// along a row, the refusal of a number too wide for its field, a player edited out of the
// filter, and memo fields.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "ui/Browse.h"
#include "ui/support/ListWindow.h"
#include "ui/support/ModalAnswerer.h"
#include "ui/support/QStringPrinter.h"
#include "xbase/text/Text.h"

namespace {

using uitest::doubleClickCell;
using uitest::ListWindow;

// Replaces the editor's text and presses key in it.
uitest::ModalAnswerer::Action type(const QString& text, Qt::Key key, QString* initial = nullptr) {
  // The action runs only once an editor opens, after this call has returned, so text and key are
  // captured by copy. The pointer initial is copied too, and the string it points to must live
  // until the editor has been answered.
  return [=](QWidget* editor) {
    auto* edit = editor->findChild<QLineEdit*>("edtCell");
    ASSERT_NE(edit, nullptr);
    // Read before anything is typed, so the caller gets the text the editor opened with.
    if (initial != nullptr) *initial = edit->text();
    edit->selectAll();
    // With all text selected, the first typed character replaces the old text. A null text, as
    // QString() gives, types nothing, so the key acts on the text as it stood.
    if (!text.isNull()) QTest::keyClicks(edit, text);
    QTest::keyClick(edit, key);
  };
}

// The player is followed by record number, since the new name moves its row from 2 to 0.
TEST(CellEdit, EditingANameStoresItOnDiskReordersAndKeepsItSelected) {
  ListWindow w;
  // Noted before the edit, to show later that storing into record 5 left the work area on the
  // record it had before.
  const std::uint32_t current = w.players().recNo();
  QString initial;
  uitest::ModalAnswerer answers;
  // The answer is queued before the double click, because the editor has already come and gone
  // when doubleClickCell returns.
  answers.onNamed("CellEditor", type("Aaa, Zoe", Qt::Key_Return, &initial));
  doubleClickCell(w.grid(), 2, 1);  // Etxeberria, record 5
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(initial, QStringLiteral("Etxeberria, Eneko"));
  // JUG is stored blank-padded to 30 bytes: 8 for the name and 22 blanks.
  EXPECT_EQ(w.onDisk(5, "JUG"), "Aaa, Zoe" + std::string(22, ' '));
  EXPECT_EQ(w.selectedName(), "Aaa, Zoe");
  // The grid's value is the record number, so it stays 5 although the player now stands in row 0.
  EXPECT_EQ(w.grid().value(), 5u);
  EXPECT_EQ(w.grid().rowWindow().selectedRow(), 0);  // first in name order now
  EXPECT_EQ(w.players().recNo(), current);
  EXPECT_EQ(w.window().focusWidget(), &w.grid());
}

// Row 0 shows record 2. The typed "Other" must reach neither the table nor the list, so both are
// read.
TEST(CellEdit, EscapeChangesNothing) {
  ListWindow w;
  uitest::ModalAnswerer answers;
  answers.onNamed("CellEditor", type("Other", Qt::Key_Escape));
  doubleClickCell(w.grid(), 0, 1);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(w.onDisk(2, "JUG"), "Alonso, Ane" + std::string(19, ' '));
  EXPECT_EQ(w.selectedName(), "Alonso, Ane");
}

TEST(CellEdit, LicenceAndClubColumnsOpenNoEditor) {
  ListWindow w;
  for (int column : {0, 6}) {
    uitest::ModalAnswerer watch;
    // Here the queued answer should stay unused; the flag turns an unexpected editor into a
    // failure that names the column.
    bool opened = false;
    watch.onNamed("CellEditor", [&](QWidget* editor) {
      opened = true;
      // An editor that does open is closed again, or the modal dialog would hold up the test.
      static_cast<QDialog*>(editor)->reject();
    });
    doubleClickCell(w.grid(), 0, column);
    EXPECT_FALSE(opened) << column;
    // In the expected case the answer is still waiting at this point, so it is withdrawn before
    // the next column.
    watch.clear();
  }
}

// Six digits go into a field of five. The answers are queued in the order the user meets them: the
// editor, the message box, then the editor once more, which Escape leaves. The second editor shows
// that a refusal lets the user try again.
TEST(CellEdit, ANumberTooWideIsRefusedAndNothingIsStored) {
  ListWindow w;  // ELO is numeric, width 5
  uitest::BoxSeen seen;
  uitest::ModalAnswerer answers;
  answers.onNamed("CellEditor", type("123456", Qt::Key_Return))
      .answerBox(QMessageBox::Ok, &seen)
      .onNamed("CellEditor", type(QString(), Qt::Key_Escape));
  doubleClickCell(w.grid(), 0, 4);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(seen.icon, QMessageBox::Information);
  EXPECT_TRUE(seen.text.contains(QStringLiteral("ELO")));
  // The old value is still there, right-aligned: one blank and four digits make the width of 5.
  EXPECT_EQ(w.onDisk(2, "ELO"), " 1900");
}

// A player table in code page 1251: a letter it cannot hold is refused with a message naming
// the code page, and nothing is stored.
TEST(CellEdit, ALetterTheTablesCodePageLacksIsRefusedNamingIt) {
  ListWindow w(uitest::samplePlayers(), uitest::sampleClubs(), testlists::FedField::Character,
               0xC9);
  // The stored bytes are kept from before the edit, so the last check covers the whole field with
  // its padding.
  const std::string before = w.onDisk(2, "JUG");
  uitest::BoxSeen seen;
  uitest::ModalAnswerer answers;
  answers
      .onNamed("CellEditor",
               [](QWidget* editor) {
                 // Typed as a whole: key clicks carry ASCII only.
                 auto* edit = editor->findChild<QLineEdit*>("edtCell");
                 ASSERT_NE(edit, nullptr);
                 // Code page 1251 has Cyrillic letters where the Western pages have accented ones,
                 // so é has no byte in it, while J, o and s do.
                 edit->setText(QString::fromUtf8("Jos\u00e9"));
                 QTest::keyClick(edit, Qt::Key_Return);
               })
      .answerBox(QMessageBox::Ok, &seen)
      .onNamed("CellEditor", type(QString(), Qt::Key_Escape));
  doubleClickCell(w.grid(), 0, 1);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(seen.icon, QMessageBox::Information);
  EXPECT_TRUE(seen.text.contains(QStringLiteral("1251"))) << seen.text.toStdString();
  EXPECT_TRUE(seen.text.contains(QStringLiteral("JUG"))) << seen.text.toStdString();
  EXPECT_EQ(w.onDisk(2, "JUG"), before);
}

TEST(CellEdit, ANumberThatFitsIsStored) {
  ListWindow w;
  // Selects by record number, not by row; record 2 is the one in row 0 that is edited below.
  w.grid().setValue(2);
  uitest::ModalAnswerer answers;
  answers.onNamed("CellEditor", type("2400", Qt::Key_Return));
  doubleClickCell(w.grid(), 0, 4);
  EXPECT_EQ(w.onDisk(2, "ELO"), " 2400");
  // The disk holds the padded " 2400", while the model must give the new number without its blank.
  EXPECT_EQ(w.grid().model()->data(w.grid().model()->index(0, 4)).toString(), "2400");
}

// Return on the grid opens the selected row's name first; each Return in an editor stores and goes
// on to the next cell. The queue covers a cell kept, a cell changed and a cell escaped, so the
// walk passes columns 1, 2 and 3.
TEST(CellEdit, EnterWalksTheRowsEditableCellsUntilEscape) {
  ListWindow w;
  QString name, cat;
  uitest::ModalAnswerer answers;
  answers
      .onNamed("CellEditor", type(QString(), Qt::Key_Return, &name))  // Jugador, kept
      .onNamed("CellEditor", type("M", Qt::Key_Return, &cat))         // Cat
      .onNamed("CellEditor", type(QString(), Qt::Key_Escape));        // Prov: ends the walk
  QTest::keyClick(&w.grid(), Qt::Key_Return);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(name, QStringLiteral("Alonso, Ane"));
  EXPECT_EQ(cat, QStringLiteral("1"));
  // The change made on the way is stored although the walk ends with Escape; only the cell in
  // which Escape is pressed keeps its old value.
  EXPECT_EQ(xbase::rTrim(w.onDisk(2, "CAT")), "M");
  EXPECT_EQ(xbase::rTrim(w.onDisk(2, "PROV")), "B");
}

// Only players of province "B" pass; a province edited away takes the player out of the list.
void filterByProvinceB(ListWindow& w) {
  xbase::WorkArea& p = w.players();
  // Both halves must hold: the licence does not begin with K, and the province is B. Changing PROV
  // from B to G is therefore enough to drop a player.
  const std::string condition = "left(lic,1)<>\"K\" .and. prov = 'B'";
  // The work area takes the compiled condition together with its source text, so both come from
  // the same string.
  p.setFilter(p.compile(condition), condition);
  // The filter was set on the work area directly, so the grid has to read its rows again.
  w.grid().refresh();
}

TEST(CellEdit, APlayerEditedOutOfTheFilterHandsItsRowToTheNextOneInTheOrder) {
  struct Case {
    std::uint32_t recNo;
    const char* name;
    const char* selectedAfter;  // the next in name order; the one before for the last
  };
  // One player from the middle of the name order, the first and the last. The last has nobody
  // after it, so the selection falls back to the player before.
  const Case cases[] = {{5, "Etxeberria, Eneko", "Ibarra, Iker"},
                        {2, "Alonso, Ane", "Bengoa, Bea"},
                        {1, "Zubia, Jon", "Ugarte, Unai"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new window for each case, because the edit changes the table the next case would start
    // from.
    ListWindow w;
    filterByProvinceB(w);
    w.grid().setValue(c.recNo);
    ASSERT_EQ(w.selectedName(), c.name);
    // Taken while the player is still listed; it is both the row to click and the row the
    // successor should fill.
    const int row = w.grid().rowWindow().selectedRow();
    const std::uint32_t current = w.players().recNo();
    uitest::ModalAnswerer answers;
    answers.onNamed("CellEditor", type("G", Qt::Key_Return));
    doubleClickCell(w.grid(), row, 3);
    EXPECT_TRUE(answers.done());
    // PROV is two bytes wide, so the single letter is stored with one blank.
    EXPECT_EQ(w.onDisk(c.recNo, "PROV"), "G ");
    const std::vector<std::string> names = w.names();
    EXPECT_EQ(std::find(names.begin(), names.end(), c.name), names.end());
    EXPECT_EQ(w.selectedName(), c.selectedAfter);
    // The view's selection and the row window each keep a selected row; after rows have gone, the
    // two must still agree.
    EXPECT_EQ(w.grid().selectionModel()->selectedRows().value(0).row(),
              w.grid().rowWindow().selectedRow());
    // When a player leaves, those below move up, so the successor stands in the same row. Record 1
    // was the last, so its replacement is one row higher and the row number is not compared.
    if (c.recNo != 1) {
      EXPECT_EQ(w.grid().rowWindow().selectedRow(), row);
    }
    EXPECT_EQ(w.players().recNo(), current);
  }
}

TEST(CellEdit, EnterWalkEndsWhenTheEditedPlayerLeavesTheList) {
  ListWindow w;
  filterByProvinceB(w);
  uitest::ModalAnswerer answers;
  answers
      .onNamed("CellEditor", type(QString(), Qt::Key_Return))  // Jugador, kept
      .onNamed("CellEditor", type(QString(), Qt::Key_Return))  // Cat, kept
      .onNamed("CellEditor", type("G", Qt::Key_Return));       // Prov: Alonso leaves
  // The fourth answer is a trap: it is used only if another editor opens after the player has left
  // the list.
  bool another = false;
  answers.onNamed("CellEditor", [&](QWidget* editor) {
    another = true;
    static_cast<QDialog*>(editor)->reject();
  });
  QTest::keyClick(&w.grid(), Qt::Key_Return);
  EXPECT_FALSE(another) << "the walk went on over the next player's cells";
  // The trap should still be waiting here, so it is withdrawn.
  answers.clear();
  EXPECT_EQ(w.selectedName(), "Bengoa, Bea");
  // ELO is the column after Prov, where a walk carried on into the next player's row would have
  // gone.
  EXPECT_EQ(w.onDisk(6, "ELO"), " 2000");
}

// A memo field in a grid column: the cell shows "<Memo>", the input box edits its text, and a
// cancelled input box leaves the memo as it was.
TEST(CellEdit, MemoCellIsEditedInTheInputBoxAndKeptWhenCancelled) {
  ListWindow w(uitest::samplePlayers(), uitest::sampleClubs(), testlists::FedField::Memo);
  const QAbstractItemModel& m = *w.grid().model();
  EXPECT_EQ(m.data(m.index(0, 8)).toString(), QStringLiteral("<Memo>"));
  // The cell shows "<Memo>" whatever the memo holds, so the text is read from the field itself,
  // afresh at each call.
  auto memo = [&] { return w.grid().rowWindow().fieldValue(0, 8).text(); };
  ASSERT_EQ(memo(), "ESP");

  struct Step {
    const char* button;
    QString typed;
    std::string memoAfter;
  };
  // The steps share one window and build on each other: the memo grows from 3 to 25 characters,
  // survives a cancel, then shrinks back to 3. The cancelled step expects the text that the step
  // before it stored.
  const Step steps[] = {
      {"btnAceptar", "Euskadiko Xake Federazioa", "Euskadiko Xake Federazioa"},
      {"btnCancelar", "typed, then cancelled", "Euskadiko Xake Federazioa"},
      {"btnAceptar", "ESP", "ESP"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button);
    // Read before the box opens, since the box must start with this text.
    const std::string before = memo();
    QString title, shown;
    uitest::ModalAnswerer answers;
    answers.onNamed("InputBox", [&](QWidget* box) {
      title = box->windowTitle();
      auto* edit = box->findChild<QLineEdit*>("txtInput");
      shown = edit->text();
      edit->selectAll();
      QTest::keyClicks(edit, s.typed);
      // The object name in the step picks the button, so the same typing is accepted in one step
      // and discarded in another.
      box->findChild<QPushButton*>(s.button)->click();
    });
    doubleClickCell(w.grid(), 0, 8);
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(title, QStringLiteral("Edit Memo"));
    EXPECT_EQ(shown, QString::fromStdString(before));
    EXPECT_EQ(memo(), s.memoAfter);
    EXPECT_EQ(m.data(m.index(0, 8)).toString(), QStringLiteral("<Memo>"));
    // Unlike a new name, a new memo text does not move the player, so the selection stays.
    EXPECT_EQ(w.selectedName(), "Alonso, Ane");
  }
}

}  // namespace
