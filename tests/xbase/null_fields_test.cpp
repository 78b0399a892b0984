// Visual FoxPro nullable fields: a null reads as a null value, the _NullFlags system field stays
// hidden, a written value clears its null flag, and a tag on a nullable field keeps the null
// marker before each key.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/FileBytes.h"
#include "support/NullableTable.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"
#include "xbase/cdx/CdxCursor.h"
#include "xbase/cdx/CdxFormat.h"
#include "xbase/text/NumberText.h"

namespace xbase {
namespace {

using testing_support::TempFolder;

using ::rankdesk::testing::fileBytes;

// The _NullFlags byte of a record, read straight from the file.
int nullFlagsOf(const std::string& path, std::uint32_t recNo) {
  // Byte 8 is the low half of the header length and byte 9 the high half; the casts to unsigned
  // keep a byte of 0x80 or more from turning negative. Records are 20 bytes and numbered from 1,
  // and the flags are the last byte of each: for record 2 that is header + 39. The file is read
  // while the table is still open, so a written flag must already have reached it when writeField
  // returns.
  const std::string b = fileBytes(path);
  const int header = static_cast<unsigned char>(b[8]) | static_cast<unsigned char>(b[9]) << 8;
  return static_cast<unsigned char>(b[static_cast<std::size_t>(header) + recNo * 20 - 1]);
}

// Each test calls open first, which writes a fresh table and leaves a_ on it; until then a_ is
// null.
class NullFieldsTest : public ::testing::Test {
 protected:
  void open(bool withIndex) {
    testing::writeNullableTable(path_, withIndex);
    a_ = ws_.use(path_, "p");
    ASSERT_NE(a_, nullptr);
  }
  // The order of these members matters: path_ is built from dir_, and ws_, declared later, is
  // destroyed before the folder its files are in.
  TempFolder dir_;
  std::string path_ = dir_.file("p.dbf");
  Workspace ws_;
  WorkArea* a_ = nullptr;
};

TEST_F(NullFieldsTest, NullsReadAsNullsAndTheFlagsFieldIsHidden) {
  open(false);
  ASSERT_EQ(a_->fields().size(), 3u);
  EXPECT_EQ(a_->fields()[2].name, "CLUB");
  EXPECT_EQ(a_->fieldIndex("_NullFlags"), -1);
  struct Expect {
    std::uint32_t recNo;
    bool nameNull, eloNull;
  };
  // Only record 2 has a null name and only record 3 a null elo. Record 4 is reached here by
  // number, though the walks in tag order further down do not return it.
  for (const Expect& e : {Expect{1, false, false}, Expect{2, true, false}, Expect{3, false, true},
                          Expect{4, false, false}}) {
    SCOPED_TRACE(e.recNo);
    a_->goTo(e.recNo);
    EXPECT_EQ(a_->field("name").isNull(), e.nameNull);
    EXPECT_EQ(a_->field("elo").isNull(), e.eloNull);
    EXPECT_FALSE(a_->field("club").isNull());
    EXPECT_EQ(a_->compile("name")->evaluate().isNull(), e.nameNull);
    EXPECT_EQ(a_->compile("elo")->evaluate().isNull(), e.eloNull);
  }
  // A null keeps the type of its field: the name is still character, with empty text, and elo is
  // still a number, shown as blanks in the field's width of 4.
  a_->goTo(2);
  EXPECT_TRUE(a_->field("name").isCharacter());
  EXPECT_EQ(a_->field("name").text(), "");
  a_->goTo(3);
  const Value elo = a_->field("elo");
  EXPECT_TRUE(elo.isNumber());
  EXPECT_EQ(numberText(elo), "    ");
  EXPECT_EQ(a_->field("name").text(), "BEA       ");

  a_->appendBlank();
  EXPECT_FALSE(a_->field("name").isNull());
  EXPECT_FALSE(a_->field("elo").isNull());
}

// Operators and functions over a null give null; iif(), empty(), .and. and .or. do not pass
// it on. A null condition is not true.
TEST_F(NullFieldsTest, NullsPassThroughExpressions) {
  open(false);
  struct Case {
    const char* text;
    std::uint32_t recNo;
    bool null;
  };
  // Several expressions run on a record with the null and on one without, so that a result that is
  // always null would fail too. The null may stand on either side of an operator, as in name+club
  // and trim(club)+name.
  const Case cases[] = {
      {"elo+1", 3, true},           {"elo+1", 1, false},          {"-elo", 3, true},
      {"str(elo,4)", 3, true},      {"upper(name)", 2, true},     {"upper(name)", 1, false},
      {"name+club", 2, true},       {"trim(club)+name", 2, true}, {"elo>2000", 3, true},
      {".not. elo>2000", 3, true},  {"iif(elo>0,1,2)", 3, false}, {"empty(name)", 2, false},
      {"elo>0 .or. .t.", 3, false}, {"club", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " on " << c.recNo);
    a_->goTo(c.recNo);
    ExpressionPtr e = a_->compile(c.text);
    EXPECT_EQ(e->evaluate().isNull(), c.null);
    // This applies to elo>2000 and its .not. on record 3: both are null, so neither counts as
    // true, and negating a null condition does not select the record.
    if (e->type() == ValueType::Logical && c.null) {
      EXPECT_FALSE(e->test());
    }
  }
}

TEST_F(NullFieldsTest, WritingAValueClearsOnlyItsFlag) {
  open(false);
  a_->goTo(2);
  // Record 2 starts with only the name's bit set, so the byte must stay 0x01 after this write and
  // drop to 0x00 once the name is written.
  a_->writeField(a_->fieldIndex("elo"), Value::number(1950, 4));  // a field that was not null
  EXPECT_EQ(nullFlagsOf(path_, 2), 0x01);
  a_->writeField(a_->fieldIndex("name"), Value::character("CARMEN"));
  EXPECT_FALSE(a_->field("name").isNull());
  EXPECT_EQ(nullFlagsOf(path_, 2), 0x00);
  a_->goTo(3);
  a_->writeField(a_->fieldIndex("elo"), Value::number(2000, 4));
  EXPECT_EQ(a_->field("elo").number(), 2000);
  EXPECT_EQ(nullFlagsOf(path_, 3), 0x00);
  // Record 1 was never written, so its byte shows that the writes stayed within their own records.
  EXPECT_EQ(nullFlagsOf(path_, 1), 0x00);
}

TEST_F(NullFieldsTest, TagsOnNullableFieldsKeepTheNullMarker) {
  open(true);
  a_->setOrder("name");
  auto walk = [&] {
    std::vector<std::uint32_t> order;
    for (a_->goTop(); !a_->eof(); a_->skip(1)) order.push_back(a_->recNo());
    return order;
  };
  EXPECT_EQ(walk(), (std::vector<std::uint32_t>{2, 1, 3}));  // the null first
  // The caller passes the bare text without the marker: "BE" still finds the key of "BEA", which
  // is stored with a marker byte in front.
  EXPECT_EQ(a_->seek(Value::character("BE"), false), SeekResult::Found);
  EXPECT_EQ(a_->recNo(), 3u);
  EXPECT_EQ(a_->seek(Value::character("ANA"), false), SeekResult::Found);
  EXPECT_EQ(a_->recNo(), 1u);

  a_->goTo(2);
  // Losing its null moves record 2 from the front of the order to the end, after ANA and BEA, so
  // the old key must go as the new one is added.
  a_->writeField(a_->fieldIndex("name"), Value::character("CARMEN"));
  EXPECT_EQ(walk(), (std::vector<std::uint32_t>{1, 3, 2}));
  EXPECT_EQ(a_->seek(Value::character("CAR"), false), SeekResult::Found);
  EXPECT_EQ(a_->recNo(), 2u);
  // The area is closed first, and the index is then opened on its own to look at the stored keys.
  ws_.closeAll();

  auto file = CdxFile::open(dir_.file("p.cdx"), false, &collationRank());
  CdxTag* tag = file->tag("NAME");
  ASSERT_NE(tag, nullptr);
  EXPECT_TRUE(tag->rules().nullMarker());
  EXPECT_EQ(tag->verify(), "");
  std::vector<std::string> keys;
  // The cursor goes over the tag's own keys instead of the area's records; record 4 has none here.
  CdxCursor c(*tag);
  for (bool ok = c.first(); ok; ok = c.next()) keys.emplace_back(c.key());
  // Each literal is split after \x80 because A, B and C are hex digits and would otherwise be read
  // as part of the escape.
  EXPECT_EQ(keys, (std::vector<std::string>{"\x80"
                                            "ANA       ",
                                            "\x80"
                                            "BEA       ",
                                            "\x80"
                                            "CARMEN    "}));
}

// Tags we build on a key that may be null carry the marker too; others do not.
TEST_F(NullFieldsTest, TagsBuiltOnNullableKeysGetTheMarker) {
  open(false);
  a_->createTag("", "uname", "upper(name)");
  a_->createTag("", "club", "club");
  std::vector<std::uint32_t> order;
  a_->setOrder("uname");
  for (a_->goTop(); !a_->eof(); a_->skip(1)) order.push_back(a_->recNo());
  EXPECT_EQ(order, (std::vector<std::uint32_t>{2, 1, 3}));
  EXPECT_EQ(a_->seek(Value::character("BEA"), false), SeekResult::Found);
  EXPECT_EQ(a_->recNo(), 3u);
  ws_.closeAll();
  auto file = CdxFile::open(dir_.file("p.cdx"), false, &collationRank());
  CdxTag* uname = file->tag("UNAME");
  EXPECT_NE(uname->header().options & CdxFormat::kOptNullable, 0);
  // The marker adds one byte to the name's 10, while the key on club keeps the plain field width
  // of 4.
  EXPECT_EQ(uname->header().keyLength, 11);
  CdxTag* club = file->tag("CLUB");
  EXPECT_EQ(club->header().options & CdxFormat::kOptNullable, 0);
  EXPECT_EQ(club->header().keyLength, 4);
}

}  // namespace
}  // namespace xbase
