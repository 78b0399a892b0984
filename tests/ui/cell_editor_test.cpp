// The cell editor chosen by field type: what each accepts and the value it hands over.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

#include "ui/CellEditor.h"
#include "ui/support/QStringPrinter.h"

namespace {

using xbase::FieldInfo;
using xbase::Value;

// Each text is typed key by key, and a key the field cannot hold is dropped without stopping those
// after it.
TEST(CellEditor, TextAndNumberBoxesAcceptWhatTheFieldCanHold) {
  // The field as plain literals: a table of FieldInfo draws a false -Wmaybe-uninitialized
  // alarm from g++ 12 in optimised builds.
  struct Field {
    const char* name;
    char type;
    int length, decimals;
  };
  struct Case {
    const char* what;
    Field field;
    Value current;
    QString shown;   // the editor's text when it opens
    QString typed;   // typed over it
    QString result;  // the editor's text afterwards
  };
  // Traced: the seventh letter of "Arantza" exceeds width 6; "-12.5x" loses the point and the x
  // and becomes -125; "12.345" loses its third decimal.
  const Case cases[] = {
      {"character: trailing blanks gone, cut to the width",
       {"JUG", 'C', 6, 0},
       Value::character("Ane   "),
       "Ane",
       "Arantza",
       "Arantz"},
      {"whole number: digits and a sign only",
       {"ELO", 'N', 5, 0},
       Value::number(1900, 5),
       "1900",
       "-12.5x",
       "-125"},
      {"decimals: the field's count after the point",
       {"PTS", 'N', 7, 2},
       Value::number(3.5, 7, 2),
       "3.50",
       "12.345",
       "12.34"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::CellEditor editor(
        FieldInfo{c.field.name, c.field.type, c.field.length, c.field.decimals}, c.current,
        [](const Value&) { return true; }, nullptr);
    // The inner widget has the same name for every field type, so it is the class asked for that
    // tells which kind of box was built.
    auto* edit = editor.findChild<QLineEdit*>("edtCell");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), c.shown);
    // Selects the opening text so that the first key replaces it.
    edit->selectAll();
    QTest::keyClicks(edit, c.typed);
    EXPECT_EQ(edit->text(), c.result);
  }
}

TEST(CellEditor, ValuesCarryTheFieldsType) {
  ui::CellEditor number(
      {"PTS", 'N', 7, 2}, Value::number(3.5, 7, 2), [](const Value&) { return true; }, nullptr);
  const Value n = number.value();
  ASSERT_TRUE(n.isNumber());
  // The number keeps the field's width and decimals, not just its amount.
  EXPECT_EQ(n.number(), 3.5);
  EXPECT_EQ(n.width(), 7);
  EXPECT_EQ(n.decimals(), 2);

  const xbase::Date day = xbase::Date::fromYmd(1990, 3, 5);
  ui::CellEditor date(
      {"FECH_NAC", 'D', 8, 0}, Value::date(day), [](const Value&) { return true; }, nullptr);
  auto* picker = date.findChild<QDateEdit*>("edtCell");
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->date(), QDate(1990, 3, 5));
  EXPECT_EQ(date.value().date(), day);

  // A QDateEdit always holds some date, so an empty one needs its own treatment: left untouched,
  // it must come back empty and not as a real day.
  ui::CellEditor empty(
      {"FECH_NAC", 'D', 8, 0}, Value::date(xbase::Date{}), [](const Value&) { return true; },
      nullptr);
  EXPECT_TRUE(empty.value().date().empty());

  ui::CellEditor logical(
      {"ACTIVO", 'L', 1, 0}, Value::logical(false), [](const Value&) { return true; }, nullptr);
  auto* list = logical.findChild<QComboBox*>("edtCell");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->currentText(), QStringLiteral(".F."));
  // The list has .T. first, so index 0 turns the false value into true.
  list->setCurrentIndex(0);
  EXPECT_EQ(list->currentText(), QStringLiteral(".T."));
  EXPECT_TRUE(logical.value().logical());
}

// The callback decides: true closes the editor as accepted, false leaves it open for another try.
TEST(CellEditor, EnterClosesOnlyWhenTheValueIsTaken) {
  for (bool taken : {true, false}) {
    SCOPED_TRACE(taken);
    int offered = 0;
    ui::CellEditor editor(
        {"ELO", 'N', 5, 0}, Value::number(1, 5),
        [&](const Value&) {
          ++offered;
          return taken;
        },
        nullptr);
    // Shown first, since a window never opened would count as invisible in both cases.
    editor.show();
    QTest::keyClick(editor.findChild<QLineEdit*>("edtCell"), Qt::Key_Return);
    // One Return offers the value once, whether or not it is taken.
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(editor.isVisible(), !taken);
    // When the value is refused nothing has closed the dialog; Rejected is merely the result a
    // QDialog holds until then.
    EXPECT_EQ(editor.result(), taken ? QDialog::Accepted : QDialog::Rejected);
  }
}

}  // namespace
