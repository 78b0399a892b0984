// Reading a character field in place: whenever the area offers a text without building a
// value, it is exactly the text field() gives, on every record, past the end and inside a change
// whose writes are not in the file yet; texts the record does not hold as they are (another
// code page, a nullable field, not a character field) are left to field().
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/NullableTable.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"

namespace xbase {
namespace {

using testing_support::TempFolder;

// Every field of the current record: in place exactly when expected, and then as field() reads.
void expectInPlaceAsField(const WorkArea& a, const std::vector<bool>& inPlace) {
  for (int i = 0; i < static_cast<int>(a.fields().size()); ++i) {
    SCOPED_TRACE(a.fields()[static_cast<std::size_t>(i)].name);
    std::string_view text;
    ASSERT_EQ(a.textInPlace(i, text), inPlace[static_cast<std::size_t>(i)]);
    if (inPlace[static_cast<std::size_t>(i)]) {
      EXPECT_EQ(std::string(text), a.field(i).text());
    }
  }
}

TEST(TextInPlaceTest, GivesWhatFieldGivesOnEveryRecordPastTheEndAndInAChange) {
  TempFolder dir;
  const std::string path = dir.file("t.dbf");
  Workspace::createTable(path, {{"NAME", 'C', 12, 0}, {"ELO", 'N', 4, 0}, {"BORN", 'D', 8, 0}});
  Workspace ws;
  WorkArea* a = ws.use(path, "t");
  for (const char* name : {"ANA", "", "\xD1O\xD1O ZUBI", "123456789012"}) {
    a->appendBlank();
    a->writeField(0, Value::character(name));
    a->writeField(1, Value::number(2000));
  }
  const std::vector<bool> expected = {true, false, false};
  for (a->goTop(); !a->eof(); a->skip(1)) {
    SCOPED_TRACE(a->recNo());
    expectInPlaceAsField(*a, expected);
  }
  {
    SCOPED_TRACE("past the end");
    expectInPlaceAsField(*a, expected);
  }
  std::string_view text;
  EXPECT_FALSE(a->textInPlace(3, text)) << "no such field";
  EXPECT_FALSE(a->textInPlace(-1, text));
  a->goTo(2);
  a->changeAtomically([&] {
    a->writeField(0, Value::character("WITHIN"));
    SCOPED_TRACE("a write not yet in the file");
    expectInPlaceAsField(*a, expected);
  });
  expectInPlaceAsField(*a, expected);
  EXPECT_EQ(a->field(0).text(), "WITHIN      ");
}

TEST(TextInPlaceTest, LeavesNullableFieldsAndOtherCodePagesToField) {
  TempFolder dir;
  const std::string nullable = dir.file("n.dbf");
  testing::writeNullableTable(nullable, false);
  const std::string dos = dir.file("d.dbf");
  Workspace::createTable(dos, {{"NAME", 'C', 8, 0}});
  {
    Workspace ws;
    ws.use(dos, "d")->appendBlank();
  }
  {
    std::fstream io(dos, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(29);
    io.put(static_cast<char>(0x02));  // code page 850
  }
  Workspace ws;
  WorkArea* n = ws.use(nullable, "n");
  for (n->goTop(); !n->eof(); n->skip(1)) {
    SCOPED_TRACE(n->recNo());
    expectInPlaceAsField(*n, {false, false, true});  // NAME (nullable), ELO, CLUB
  }
  WorkArea* d = ws.use(dos, "d");
  d->goTop();
  expectInPlaceAsField(*d, {false});
}

}  // namespace
}  // namespace xbase
