// dBase tables: creating, opening, locking, reading and writing fields, and damaged files.
#include <errno.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/FileBytes.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/Failure.h"
#include "xbase/base/OsFile.h"
#include "xbase/dbf/DbfTable.h"

namespace xbase {
namespace {

using testing_support::TempFolder;

using ::rankdesk::testing::fileBytes;

// Replaces the whole file. Binary mode keeps line ends and the end mark as they are on every
// platform, and the stream closes at the end of the statement, so the file can be opened right
// after.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs op and returns the failure it raised (kind Argument with subcode -1 when none).
template <typename Op>
Failure failureOf(Op op) {
  // Only failures that are thrown get here. One that the default handler lets pass would look like
  // none at all, so tests of such failures first set a handler that throws.
  try {
    op();
  } catch (const FailureError& e) {
    return e.failure();
  }
  Failure none;
  none.subcode = -1;
  return none;
}

// Tests name these fields by position, 0 for NAME to 4 for WOMAN, so their order matters. The
// lengths add up to 29, and the deletion mark makes a record of 30 bytes.
const std::vector<FieldInfo> kFields = {
    {"NAME", 'C', 10, 0}, {"ELO", 'N', 4, 0},   {"RATE", 'N', 6, 2},
    {"BORN", 'D', 8, 0},  {"WOMAN", 'L', 1, 0},
};

class DbfTableTest : public ::testing::Test {
 protected:
  TempFolder dir;
  // Must stay below dir, which it uses while the members are being initialised.
  std::string path = dir.file("t.dbf");
  void SetUp() override { ASSERT_TRUE(DbfTable::create(path, kFields)); }
};

TEST_F(DbfTableTest, CreatedTableRoundTripsEveryFieldType) {
  auto t = DbfTable::open(dir.file("t"));  // ".dbf" is added
  ASSERT_TRUE(t);
  EXPECT_EQ(t->version(), 0x03);
  EXPECT_EQ(t->recCount(), 0u);
  EXPECT_EQ(t->recordLength(), 1u + 10 + 4 + 6 + 8 + 1);
  ASSERT_EQ(t->appendBlank(), 1u);
  const Date born = Date::fromYmd(1990, 7, 4);
  EXPECT_TRUE(t->writeField(1, 0, Value::character("Ana")));
  EXPECT_TRUE(t->writeField(1, 1, Value::number(2105)));
  // Has more decimals than the field keeps, so it is stored rounded to two and reads back as
  // -3.46.
  EXPECT_TRUE(t->writeField(1, 2, Value::number(-3.456)));
  EXPECT_TRUE(t->writeField(1, 3, Value::date(born)));
  EXPECT_TRUE(t->writeField(1, 4, Value::logical(true)));
  t.reset();

  t = DbfTable::open(path);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->recCount(), 1u);
  const std::uint8_t* r = t->record(1);
  // Text comes back padded with blanks to the full ten characters of the field.
  EXPECT_EQ(t->fieldValue(r, 0).text(), "Ana       ");
  EXPECT_EQ(t->fieldValue(r, 1).number(), 2105);
  EXPECT_EQ(t->fieldValue(r, 1).width(), 4);
  EXPECT_DOUBLE_EQ(t->fieldValue(r, 2).number(), -3.46);
  EXPECT_EQ(t->fieldValue(r, 2).decimals(), 2);
  EXPECT_EQ(t->fieldValue(r, 3).date(), born);
  EXPECT_TRUE(t->fieldValue(r, 4).logical());
  EXPECT_EQ(fileBytes(path).back(), '\x1A');
}

// The blank record can be read while the table has no records. A blank number reads as 0 but keeps
// the decimals of its field, and a blank logical reads as false.
TEST_F(DbfTableTest, BlankRecordReadsBlankValues) {
  auto t = DbfTable::open(path);
  ASSERT_TRUE(t);
  const std::uint8_t* r = t->blankRecord();
  EXPECT_EQ(t->fieldValue(r, 0).text(), std::string(10, ' '));
  EXPECT_EQ(t->fieldValue(r, 1).number(), 0);
  EXPECT_EQ(t->fieldValue(r, 2).decimals(), 2);
  EXPECT_TRUE(t->fieldValue(r, 3).date().empty());
  EXPECT_FALSE(t->fieldValue(r, 4).logical());
}

// Other programs store a logical field as T/t/F/f, Y/y/N/n or a blank (not yet set).
TEST(DbfTableLogical, EveryStoredLetterReadsAsItsValue) {
  TempFolder dir;
  const std::string path = dir.file("l.dbf");
  ASSERT_TRUE(DbfTable::create(path, {{"OK", 'L', 1, 0}}));
  const std::string letters = "TtYyFfNn ?";
  {
    auto t = DbfTable::open(path);
    ASSERT_TRUE(t);
    // One record for each letter. The table is closed at the end of this block, before the letters
    // are patched into the file.
    for (std::size_t i = 0; i < letters.size(); ++i) t->appendBlank();
  }
  std::string bytes = fileBytes(path);
  const std::size_t headerLength = 32 + 32 + 1;  // one field descriptor and the terminator
  // A record is two bytes here, the deletion mark and the letter. With a header of 65 bytes the
  // first letter goes to offset 66, the next to 68 and the tenth to 84.
  for (std::size_t i = 0; i < letters.size(); ++i) bytes[headerLength + 2 * i + 1] = letters[i];
  writeFile(path, bytes);

  auto t = DbfTable::open(path);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->recCount(), letters.size());
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const Value v = t->fieldValue(t->record(static_cast<std::uint32_t>(i + 1)), 0);
    EXPECT_TRUE(v.isLogical()) << letters[i];
    // Only the first four letters, T, t, Y and y, mean true. The blank and the question mark read
    // as false, yet still as logical values.
    EXPECT_EQ(v.logical(), i < 4) << '"' << letters[i] << '"';
  }
}

TEST_F(DbfTableTest, ValuesThatDoNotFitAreRefusedAndNothingIsStored) {
  auto t = DbfTable::open(path);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->appendBlank(), 1u);
  ASSERT_TRUE(t->writeField(1, 1, Value::number(1500)));
  const std::string before = fileBytes(path);
  struct Case {
    int field;
    Value v;
    FailureKind kind;
  };
  // Width counts sign and decimals: -1000 needs five characters where ELO has four, and 1000 in
  // RATE becomes 1000.00, seven characters in a field of six. The last two cases have the wrong
  // type for their field.
  const Case cases[] = {
      {0, Value::character("ABCDEFGHIJK"), FailureKind::DataWidth},
      {1, Value::number(10000), FailureKind::DataWidth},
      {1, Value::number(-1000), FailureKind::DataWidth},
      {2, Value::number(1000), FailureKind::DataWidth},
      {1, Value::character("12"), FailureKind::DataType},
      {3, Value::number(1), FailureKind::DataType},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf([&] { t->writeField(1, c.field, c.v); }).kind, c.kind) << c.field;
  }
  // Compares the whole file, header included, so a refused write may not touch even the date of
  // the table.
  EXPECT_EQ(fileBytes(path), before);
}

TEST_F(DbfTableTest, HeaderDateAndStructuralFlag) {
  auto t = DbfTable::open(path);
  ASSERT_TRUE(t);
  t->setLastUpdate(Date::fromYmd(2001, 2, 3));
  EXPECT_EQ(t->lastUpdate(), Date::fromYmd(2001, 2, 3));
  EXPECT_EQ(t->tableFlags(), 0);
  t->setTableFlags(1);
  ASSERT_EQ(t->appendBlank(), 1u);  // a write dates the table today
  // Taken before the write and compared together with today() after it, so the test also holds
  // when midnight passes in between.
  const Date before = today();
  ASSERT_TRUE(t->writeField(1, 0, Value::character("x")));
  // Closes the table before its bytes are read, so that the file holds everything written.
  t.reset();
  const std::string bytes = fileBytes(path);
  EXPECT_EQ(bytes[28], 1);
  // Bytes 1 to 3 are year, month and day. The year needs the cast where char is signed: from 2028
  // on it is 128 or more and would read as negative.
  const Date written =
      Date::fromYmd(1900 + static_cast<unsigned char>(bytes[1]), bytes[2], bytes[3]);
  EXPECT_TRUE(written == before || written == today());
}

// The year byte as each writer means it: years since 1900 (dBase, and us), or FoxPro's two
// digits, which come back in this century.
TEST_F(DbfTableTest, HeaderYearsOfEveryWriter) {
  struct Case {
    std::uint8_t version;
    std::uint8_t year;
    int expected;
  };
  // In these rows the bytes 0, 11 and 79 count from 2000, and those from 80 up count from 1900,
  // whatever the version: 11 gives 2011 under 0x03 and 0x30 alike, 111 gives 1900 + 111 = 2011,
  // and 255 gives 2155. The values 79 and 80 stand on either side of the change.
  const Case cases[] = {{0x03, 126, 2026}, {0x03, 95, 1995}, {0x03, 80, 1980}, {0x03, 11, 2011},
                        {0x30, 11, 2011},  {0x30, 99, 1999}, {0x30, 0, 2000},  {0x30, 111, 2011},
                        {0xF5, 79, 2079},  {0xF5, 255, 2155}};
  const std::string sound = fileBytes(path);
  for (const Case& c : cases) {
    // Without the casts the bytes would print as characters.
    SCOPED_TRACE(::testing::Message() << int(c.version) << "/" << int(c.year));
    std::string bytes = sound;
    bytes[0] = static_cast<char>(c.version);
    bytes[1] = static_cast<char>(c.year);
    bytes[2] = 5;
    bytes[3] = 20;
    writeFile(path, bytes);
    auto t = DbfTable::open(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->lastUpdate(), Date::fromYmd(c.expected, 5, 20));
  }
}

TEST_F(DbfTableTest, DeletedFlag) {
  auto t = DbfTable::open(path);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->appendBlank(), 1u);
  t->setDeleted(1, true);
  // isDeleted is static and judges by the bytes of the record alone, so the record is fetched
  // again after each change.
  EXPECT_TRUE(DbfTable::isDeleted(t->record(1)));
  t->setDeleted(1, false);
  EXPECT_FALSE(DbfTable::isDeleted(t->record(1)));
}

TEST_F(DbfTableTest, SecondOpenInTheSameProcessIsASharingFailure) {
  auto first = DbfTable::open(path);
  ASSERT_TRUE(first);
  const Failure f = failureOf([&] {
    // This failure may be defaulted, so without a handler that throws, open() would just return
    // null and failureOf would see nothing.
    const FailureHandlerScope raising([](const Failure& f) { throw FailureError(f); });
    DbfTable::open(path);
  });
  EXPECT_EQ(f.kind, FailureKind::Open);
  EXPECT_EQ(f.osCode, oscode::kSharingViolation);
  EXPECT_TRUE(f.mayDefault);
  EXPECT_EQ(f.subsystem, "DBFCDX");
  EXPECT_EQ(f.subcode, 1001);
  EXPECT_EQ(f.fileName, path);
  // The default handler lets it pass: no table, no exception.
  EXPECT_EQ(DbfTable::open(path), nullptr);
}

#ifdef _WIN32
// Windows' locks belong to the handle, as flock's to the open file: a second opener in this
// process stands for another program.
TEST_F(DbfTableTest, TableHeldByAnotherProcessCannotBeOpened) {
  auto holder = DbfTable::open(path);
  ASSERT_TRUE(holder);
  Failure seen;
  {
    // This handler records the failure and returns, which lets open() go on to return null instead
    // of throwing.
    const FailureHandlerScope recording([&](const Failure& f) { seen = f; });
    EXPECT_EQ(DbfTable::open(path), nullptr);
  }
  EXPECT_EQ(seen.osCode, oscode::kSharingViolation);
  EXPECT_TRUE(isQuiet(seen));
  holder.reset();
  EXPECT_TRUE(DbfTable::open(path));  // free again once the holder has closed it
}
#else
TEST_F(DbfTableTest, TableHeldByAnotherProcessCannotBeOpened) {
  // Two pipes keep the processes in step: on ready the child tells whether it got the table, and
  // on done it waits until the parent has tried to open it.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child holds the table until it is told to end. It leaves through _exit, which skips the
  // destructors and exit handlers it has copied from the test process.
  if (child == 0) {
    auto t = DbfTable::open(path);
    char c = t ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(done[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  // Blocks until the child has tried to open the table, so the attempt below cannot come too
  // early.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  Failure seen;
  {
    const FailureHandlerScope recording([&](const Failure& f) { seen = f; });
    EXPECT_EQ(DbfTable::open(path), nullptr);
  }
  EXPECT_EQ(seen.osCode, oscode::kSharingViolation);
  EXPECT_TRUE(isQuiet(seen));
  (void)!::write(done[1], &c, 1);
  // The byte just sent lets the child end. Waiting for it here makes sure that its hold on the
  // table is gone before the last open.
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  EXPECT_TRUE(DbfTable::open(path));  // free again once the other process has ended
}
#endif

TEST_F(DbfTableTest, ReadOnlyFileIsRecordedAsSharingFailure) {
#ifndef _WIN32
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
#endif
  // With the right to write taken away, opening is reported just like a table held elsewhere: a
  // sharing violation that counts as quiet.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  const Failure f = failureOf([&] {
    const FailureHandlerScope raising([](const Failure& f) { throw FailureError(f); });
    DbfTable::open(path);
  });
  EXPECT_EQ(f.osCode, oscode::kSharingViolation);
  EXPECT_TRUE(isQuiet(f));
}

TEST(DbfTableOpen, MissingFileOrFolder) {
  TempFolder dir;
  struct Case {
    std::string path;
    int os;
  };
  // A folder in place of the table is no table, and no table held elsewhere either.
  std::filesystem::create_directory(dir.file("folder.dbf"));
  // The first path lacks only the file, the second the folder too. The third exists but is a
  // folder, which must give access denied and not a sharing violation.
  const Case cases[] = {{dir.file("none"), oscode::kFileNotFound},
                        {dir.file("nofolder/none.dbf"), oscode::kPathNotFound},
                        {dir.file("folder.dbf"), oscode::kAccessDenied}};
  for (const Case& c : cases) {
    // No handler is set here: these failures may not be defaulted, so they are thrown anyway.
    const Failure f = failureOf([&] { DbfTable::open(c.path); });
    EXPECT_EQ(f.kind, FailureKind::Open);
    EXPECT_EQ(f.osCode, c.os);
    EXPECT_FALSE(f.mayDefault);
    // The failure names the completed path, with the extension that the caller left out.
    EXPECT_EQ(f.fileName, DbfTable::tablePath(c.path));
  }
}

// Damaged headers made from a small valid table.
TEST(DbfTableOpen, DamageIsReportedAsCorruptionNamingTheFile) {
  TempFolder dir;
  const std::string good = dir.file("good.dbf");
  // The offsets below rest on this layout: a header of 32 + 2 * 32 + 1 = 97 bytes with its
  // terminator at 96, and records of 1 + 3 + 5 = 9 bytes. Two records and the end mark make 116
  // bytes.
  ASSERT_TRUE(DbfTable::create(good, {{"A", 'C', 3, 0}, {"N", 'N', 5, 1}}));
  {
    auto t = DbfTable::open(good);
    ASSERT_TRUE(t);
    t->appendBlank();
    t->appendBlank();
  }
  const std::string bytes = fileBytes(good);
  // Overwrites bytes in place, so the size of the file stays the same. Patterns with zero bytes
  // must be passed with their length, as a plain literal would end at the first zero.
  auto patched = [&](std::size_t at, std::string with) {
    std::string b = bytes;
    b.replace(at, with.size(), with);
    return b;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each row breaks one thing. A count of 3 needs 97 + 27 = 124 bytes, more than the 116 there
  // are; a header length of 32 leaves no room for the fields; type D on the first field clashes
  // with its length of 3. Cutting 5 bytes leaves 111, short of the 115 where the second record
  // ends.
  const Case cases[] = {
      {"empty", ""},
      {"short", bytes.substr(0, 20)},
      {"version", patched(0, "\x02")},
      {"count beyond end", patched(4, std::string("\x03\x00\x00\x00", 4))},
      {"huge count", patched(4, "\xFF\xFF\xFF\xFF")},
      {"header length small", patched(8, std::string("\x20\x00", 2))},
      {"header length past end", patched(8, std::string("\xFF\x7F", 2))},
      {"no terminator", patched(96, " ")},
      {"record length small", patched(10, std::string("\x03\x00", 2))},
      {"zero field length", patched(32 + 16, std::string("\x00", 1))},
      {"date length", patched(32 + 11, "D")},
      {"truncated records", bytes.substr(0, bytes.size() - 5)},
  };
  for (const Case& c : cases) {
    // Every case uses the same path, so a failed open must not keep the file held, or the next
    // case would meet a sharing failure.
    const std::string path = dir.file(std::string("bad") + ".dbf");
    writeFile(path, c.bytes);
    const Failure f = failureOf([&] { DbfTable::open(path); });
    EXPECT_EQ(f.kind, FailureKind::Corruption) << c.name;
    EXPECT_EQ(f.description, "Se detect\xF3 corrupci\xF3n") << c.name;
    EXPECT_EQ(f.fileName, path) << c.name;
  }
}

TEST(DbfTableMemo, MemoTextsRoundTripAndBadBlocksAreCorruption) {
  TempFolder dir;
  const std::string path = dir.file("m.dbf");
  ASSERT_TRUE(DbfTable::create(path, {{"NAME", 'C', 5, 0}, {"NOTES", 'M', 10, 0}}));
  EXPECT_TRUE(Workspace::fileExists(dir.file("m.fpt")));
  const std::string longText(1000, 'x');
  {
    auto t = DbfTable::open(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->version(), 0x30);
    t->appendBlank();
    t->appendBlank();
    ASSERT_TRUE(t->writeField(1, 1, Value::character("first memo")));
    ASSERT_TRUE(t->writeField(2, 1, Value::character(longText)));
    // Written after the long text of record 2, so the rewrite must replace the memo of record 1
    // and leave the other one whole.
    ASSERT_TRUE(t->writeField(1, 1, Value::character("rewritten")));
  }
  auto t = DbfTable::open(path);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->fieldValue(t->record(1), 1).text(), "rewritten");
  EXPECT_EQ(t->fieldValue(t->record(2), 1).text(), longText);
  EXPECT_EQ(t->fieldValue(t->blankRecord(), 1).text(), "");
  t.reset();

  // A memo reference past the end of the memo file.
  std::string bytes = fileBytes(path);
  // Counts back from the end: the end mark, then two records of 10 bytes, then 6 bytes on, past
  // the deletion mark and NAME. The memo field was declared 10 wide but takes 4 bytes in the
  // record, 1 + 5 + 4 = 10.
  const std::size_t rec1 = bytes.size() - 1 - 2 * 10 + 6;  // field NOTES of record 1
  // The reference is stored low byte first, so these bytes make 65535, far beyond the few texts in
  // the memo file.
  bytes.replace(rec1, 4, std::string("\xFF\xFF\x00\x00", 4));
  writeFile(path, bytes);
  t = DbfTable::open(path);
  ASSERT_TRUE(t);
  // The table itself still opens. The bad reference shows only when the memo is read, and the
  // failure names the memo file, not the table.
  const Failure f = failureOf([&] { t->fieldValue(t->record(1), 1); });
  EXPECT_EQ(f.kind, FailureKind::Corruption);
  EXPECT_EQ(f.fileName, dir.file("m.fpt"));
}

TEST(DbfTableMemo, MissingMemoFileIsAnOpenFailure) {
  TempFolder dir;
  const std::string path = dir.file("m.dbf");
  ASSERT_TRUE(DbfTable::create(path, {{"NOTES", 'M', 10, 0}}));
  std::filesystem::remove(dir.file("m.fpt"));
  // The table is whole, but it cannot be opened without its memo file, and the failure names the
  // file that is absent.
  const Failure f = failureOf([&] { DbfTable::open(path); });
  EXPECT_EQ(f.kind, FailureKind::Open);
  EXPECT_EQ(f.fileName, dir.file("m.fpt"));
}

}  // namespace
}  // namespace xbase

namespace xbase {
namespace {}  // namespace
}  // namespace xbase
