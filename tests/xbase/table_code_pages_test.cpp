// Tables marked with another code page: the header's byte decides how texts are read and
// written. A table of cases per code page: what a name is stored as, that it reads back as the
// same letters, that a character the code page lacks has no byte and its refusal names it, and
// that the mark stays as the table's writer left it. Tags on such tables hold the table's own
// bytes, ordered by the collation through the letters.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/CodePageCases.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/Failure.h"
#include "xbase/cdx/CdxCursor.h"
#include "xbase/cdx/CdxFile.h"
#include "xbase/text/TableCodePage.h"

namespace xbase {
namespace {

using ::rankdesk::testing::fileBytes;
using testing_support::TempFolder;

constexpr std::size_t kMarkAt = 29;

// A table of one C(16) field NAME and one C(2) field CLUB, marked with mark, one blank record.
void makeTable(const std::string& path, std::uint8_t mark) {
  Workspace::createTable(path, {{"NAME", 'C', 16, 0}, {"CLUB", 'C', 2, 0}});
  {
    Workspace ws;
    ws.use(path, "t")->appendBlank();
  }
  std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
  io.seekp(kMarkAt);
  io.put(static_cast<char>(mark));
}

// The bytes of the first record's NAME field, straight from the file.
std::string storedName(const std::string& path) {
  const std::string b = fileBytes(path);
  const std::size_t header = static_cast<unsigned char>(b[8]) |
                             static_cast<std::size_t>(static_cast<unsigned char>(b[9])) << 8;
  return b.substr(header + 1, 16);
}

using ::rankdesk::testing::CodePageCase;
using ::rankdesk::testing::kCodePageCases;

// The program's bytes of a text: each character's byte in the code page's pairing (the
// program's own byte for Windows-1252).
std::string programText(const std::u32string& text, const TableCodePage* page) {
  std::string out;
  for (char32_t c : text) {
    const auto& ansi = windows1252Characters();
    std::optional<std::uint8_t> b;
    if (page) b = page->programByte(c);
    for (int p = 0; !page && p < 256; ++p) {
      if (ansi[p] == c) b = static_cast<std::uint8_t>(p);
    }
    EXPECT_TRUE(b.has_value()) << "U+" << std::hex << static_cast<unsigned>(c);
    out += static_cast<char>(b.value_or('?'));
  }
  return out;
}

// The characters the program's bytes of a table's text stand for.
std::u32string charactersOf(const std::string& text, const TableCodePage* page) {
  const auto& chars = page ? page->characters() : windows1252Characters();
  std::u32string out;
  for (char c : text) out += chars[static_cast<std::uint8_t>(c)];
  return out;
}

class TableCodePageTest : public ::testing::TestWithParam<CodePageCase> {
 protected:
  TempFolder dir_;
  std::string path_ = dir_.file("t.dbf");
};

// Every character of the name, those Windows-1252 lacks too, is stored as the table's own byte
// and read back as the same letter; the mark stays as the table's writer left it.
TEST_P(TableCodePageTest, TextsAreStoredAndReadInTheTablesCodePage) {
  const CodePageCase& c = GetParam();
  makeTable(path_, c.mark);
  const TableCodePage* page = TableCodePage::forMark(c.mark);
  EXPECT_EQ(page ? page->number() : 1252, c.number);
  const std::u32string letters = ::rankdesk::testing::characters(c.utf8);
  const std::string text = programText(letters, page);
  {
    Workspace ws;
    WorkArea* a = ws.use(path_, "t");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->codePage(), page);
    a->goTo(1);
    a->writeField(a->fieldIndex("NAME"), Value::character(text));
    EXPECT_EQ(a->field("NAME").text().substr(0, text.size()), text);
  }
  std::string stored = c.stored;
  stored.resize(16, ' ');
  EXPECT_EQ(storedName(path_), stored);
  EXPECT_EQ(static_cast<std::uint8_t>(fileBytes(path_)[kMarkAt]), c.mark)
      << "a table someone else wrote keeps its mark";

  Workspace ws;
  WorkArea* a = ws.use(path_, "t");
  a->goTo(1);
  EXPECT_EQ(charactersOf(a->field("NAME").text().substr(0, text.size()), page), letters);
  // Expressions read the same bytes.
  EXPECT_EQ(a->compile("trim(name)")->evaluate().text(), text);
  if (c.lacked.empty()) return;
  const char32_t lacked = ::rankdesk::testing::characters(c.lacked)[0];
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->programByte(lacked).has_value());
  // The refusal names the character (or its code where Windows-1252 lacks it too), the field
  // and the code page.
  const Failure refusal = notInCodePage(lacked, "NAME", page->number());
  EXPECT_EQ(refusal.subcode, code(Subcode::NotInCodePage));
  EXPECT_EQ(refusal.kind, FailureKind::DataType);
  EXPECT_NE(refusal.description.find(std::to_string(c.number)), std::string::npos)
      << refusal.description;
  EXPECT_NE(refusal.description.find("NAME"), std::string::npos);
  const auto held = [](char32_t ch) {
    for (char32_t w : windows1252Characters()) {
      if (w == ch) return true;
    }
    return false;
  };
  if (held(lacked)) {
    EXPECT_NE(refusal.description.find(programText(std::u32string(1, lacked), nullptr)),
              std::string::npos);
  } else {
    EXPECT_NE(refusal.description.find("U+0"), std::string::npos) << refusal.description;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TableCodePageTest, ::testing::ValuesIn(kCodePageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A character Windows-1252 lacks (Cyrillic "Ж", 0xC6 in 1251) reads as a stand-in, and is never
// lost: editing another field of the record leaves its bytes as they were.
TEST(TableCodePageStandInTest, ACharacterTheProgramLacksIsKeptAsItIs) {
  TempFolder dir;
  const std::string path = dir.file("t.dbf");
  makeTable(path, 0xC9);
  {
    std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
    const std::string b = fileBytes(path);
    const std::size_t header = static_cast<unsigned char>(b[8]) |
                               static_cast<std::size_t>(static_cast<unsigned char>(b[9])) << 8;
    io.seekp(static_cast<std::streamoff>(header + 1));
    io.write("\xC6ukov", 5);
  }
  const std::string before = storedName(path);
  Workspace ws;
  WorkArea* a = ws.use(path, "t");
  a->goTo(1);
  const std::string shown = a->field("NAME").text();
  EXPECT_EQ(shown.substr(1, 4), "ukov");
  EXPECT_FALSE(TableCodePage::forMark(0xC9)->holds(static_cast<std::uint8_t>(shown[0])));
  a->writeField(a->fieldIndex("CLUB"), Value::character("C1"));
  ws.closeAll();
  EXPECT_EQ(storedName(path), before);
}

// Every code page maps one to one, and holds at least the plain ASCII characters.
TEST(TableCodePageMapsTest, EveryByteGoesBackUnchanged) {
  for (int number : {437, 850, 852, 1250, 1251}) {
    SCOPED_TRACE(number);
    const TableCodePage* page = TableCodePage::forNumber(number);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TableCodePage::forMark(page->mark()), page);
    for (int b = 0; b < 256; ++b) {
      EXPECT_EQ(page->toTable()[page->toProgram()[b]], b);
      if (b < 128) {
        EXPECT_TRUE(page->holds(static_cast<std::uint8_t>(b)));
      }
    }
  }
  EXPECT_EQ(TableCodePage::forMark(0x00), nullptr);
  EXPECT_EQ(TableCodePage::forMark(0x03), nullptr);
}

// The viewer's tags on a table in code page 850: the keys are the table's bytes, ordered by the
// same collation as the viewer's own tables, through the letters; seeks find them.
TEST(TableCodePageTagsTest, TagsOrderTheLettersByTheCollation) {
  TempFolder dir;
  const std::string path = dir.file("t.dbf");
  Workspace::createTable(path, {{"NAME", 'C', 10, 0}});
  {
    std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(kMarkAt);
    io.put('\x02');
  }
  const std::vector<std::string> names = {
      "\xD1"
      "andu",
      "Oca",
      "Nu\xF1"
      "ez",
      "\xC1lvarez", "Abad"};
  Workspace ws;
  WorkArea* a = ws.use(path, "t");
  for (const std::string& n : names) {
    a->appendBlank();
    a->writeField(0, Value::character(n));
  }
  a->createTag("", "name", "upper(name)");
  a->setOrder("name");
  std::vector<std::uint32_t> order;
  for (a->goTop(); !a->eof(); a->skip(1)) order.push_back(a->recNo());
  // Abad, Álvarez, Nuñez, Ñandu, Oca.
  EXPECT_EQ(order, (std::vector<std::uint32_t>{5, 4, 3, 1, 2}));
  EXPECT_EQ(a->seek(Value::character("NU\xD1"), false), SeekResult::Found);
  EXPECT_EQ(a->recNo(), 3u);
  // An edit moves the record to its place among the letters.
  a->goTo(2);
  a->writeField(0, Value::character("\xC1guila"));
  order.clear();
  for (a->goTop(); !a->eof(); a->skip(1)) order.push_back(a->recNo());
  EXPECT_EQ(order, (std::vector<std::uint32_t>{5, 2, 4, 3, 1}));
  ws.closeAll();

  // The stored keys are the table's bytes: "ÑANDU" as code page 850 writes it.
  auto file = CdxFile::open(dir.file("t.cdx"), false, &TableCodePage::forMark(0x02)->rank());
  CdxTag* tag = file->tag("NAME");
  ASSERT_NE(tag, nullptr);
  tag->setKeyKind(CdxKeyKind::Character, &TableCodePage::forMark(0x02)->toTable());
  EXPECT_EQ(tag->verify(), "");
  CdxCursor c(*tag);
  ASSERT_TRUE(c.last());
  EXPECT_EQ(c.key(),
            "\xA5"
            "ANDU     ");
}

}  // namespace
}  // namespace xbase
