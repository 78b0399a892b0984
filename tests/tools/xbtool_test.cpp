// The built xbtool program, run in a temporary folder on copies of tables written by another
// engine and on small tables made here: what it prints, its exit code and its messages, in a
// UTF-8 terminal unless a case says otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/codepage/TerminalText.h"
#include "support/CodePageCases.h"
#include "support/FileBytes.h"
#include "support/Fixtures.h"
#include "support/TempFolder.h"
#include "xbase/cdx/CdxFile.h"
#include "xbase/cdx/CdxFormat.h"
#include "xbase/dbf/DbfTable.h"
#include "xbase/support/NullableTable.h"
#include "xbase/support/SmallTables.h"
#include "xbase/text/CodePage.h"
#include "xbase/text/DateText.h"

namespace xbtool {
namespace {

namespace fs = std::filesystem;

// What one run of the tool left behind. The code stays -1 unless the shell that ran the command
// ended by a normal exit, so -1 can never match an exit code a case expects.
struct Outcome {
  int code = -1;
  std::string out, err;
};

// One command line and what it must give. The name only labels a failure. stdout is compared
// whole, while stderr needs to contain just a fragment. The locale comes last with a default, so a
// case leaves it out unless it is about the character set.
struct Case {
  const char* name;
  std::vector<std::string> args;
  int code;
  std::string out;          // the whole of stdout
  std::string errContains;  // empty: stderr stays empty
  std::string locale = "C.UTF-8";
};

// The folder belongs to the fixture object, and gtest makes a new one for each test, so tests
// share no files. Within one test the files persist from run to run, and many case lists rely on
// that: an early case builds an index that later ones read.
class XbtoolTest : public ::testing::Test {
 protected:
  // Copies the fixture files from/<name> into the folder, writable.
  void copyForeign(const fs::path& from, const std::vector<std::string>& names) {
    for (const std::string& n : names) {
      // Only the last part of the name is kept, so "odd/INVENT.DBF" lands in the folder as
      // INVENT.DBF. Two fixtures with the same file name would overwrite each other.
      const fs::path to = fs::path(dir_.path()) / fs::path(n).filename();
      fs::copy_file(from / n, to, fs::copy_options::overwrite_existing);
      // A copy takes over the permissions of its source. Where the fixtures are read-only, the
      // copy would be too, and a command that has to open it for writing would fail for the wrong
      // reason.
      fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
    }
  }

  // Runs xbtool inside the folder, so that the file names it prints are the short ones.
  Outcome run(const std::vector<std::string>& args, const std::string& locale = "C.UTF-8") const {
    // Each part stands in single quotes, so the shell passes double quotes, blanks, parentheses
    // and bytes above 0x7F to the tool unchanged. An argument must therefore hold no single quote
    // itself. LC_ALL overrides the other locale variables of the environment, which makes the
    // terminal's character set the one the case names.
    std::string command =
        "cd '" + dir_.path() + "' && LC_ALL='" + locale + "' '" RANKDESK_XBTOOL "'";
    for (const std::string& a : args) command += " '" + a + "'";
    // Both streams go to files in the test's own folder and are replaced at each run. A test must
    // not use out.txt or err.txt as names for its own files.
    command += " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    Outcome o;
    // std::system returns a wait status, not an exit code. It has to be unpacked first: an exit
    // code of 1 usually arrives as 256.
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = read("out.txt");
    o.err = read("err.txt");
    return o;
  }

  std::string read(const std::string& name) const {
    return ::rankdesk::testing::fileBytes(dir_.file(name));
  }
  void write(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and a
    // command run next sees the whole file. Binary mode and truncation make the file exactly these
    // bytes, also when it was longer before.
    std::ofstream(dir_.file(name), std::ios::binary | std::ios::trunc) << bytes;
  }

  // Runs the cases in the order given, in the same folder, so a case may depend on what the ones
  // before it wrote. The checks are EXPECTs: a failed case does not stop the rest, and one early
  // failure can bring others with it.
  void expectCases(const std::vector<Case>& cases) const {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const Outcome o = run(c.args, c.locale);
      EXPECT_EQ(o.code, c.code) << o.err;
      EXPECT_EQ(o.out, c.out);
      // An empty fragment is a strict demand, not a missing one: any warning on stderr fails the
      // case, even when stdout and the exit code are right.
      if (c.errContains.empty()) {
        EXPECT_EQ(o.err, "");
      } else {
        EXPECT_NE(o.err.find(c.errContains), std::string::npos) << o.err;
      }
    }
  }

  testing_support::TempFolder dir_;
};

TEST_F(XbtoolTest, InspectsTablesOfAnotherEngine) {
  RANKDESK_FIXTURE_DIR(foreign, "foreign");
  // PEOPLE needs its .FPT as well, because its last field is a memo: the text "New Customer" lives
  // in that file and not in the .DBF.
  copyForeign(foreign, {"SAMPLE.DBF", "SAMPLE.CDX", "DBF.DBF", "DBF.CDX", "PEOPLE.DBF",
                        "PEOPLE.CDX", "PEOPLE.FPT"});
  // The info figures can be worked out: three fields give a header of 32 + 3 * 32 + 1 = 129 bytes,
  // and a record is the deletion mark plus 10 + 10 + 8 = 29. A missed seek ends one past the last
  // record, so 4 in a table of 3. With --soft it stops on the next key instead: sample4 stops on
  // sample5, record 3, and age 36 on 37, record 2. Failures in the data or the expression exit
  // with 1, a wrong command line with 2.
  expectCases({
      {"InfoHeaderAndFields",
       {"info", "SAMPLE.DBF"},
       0,
       "file\tSAMPLE.DBF\nversion\t0x03\nupdated\t07-07-1995\nrecords\t3\nheader length\t129\n"
       "record length\t29\nflags\t1\nfields\t3\n"
       "FIELD1\tC\t10\t0\nFIELD2\tC\t10\t0\nDATE\tD\t8\t0\n",
       ""},
      {"RecordsHideDeleted",
       {"records", "DBF.DBF"},
       0,
       "joy\nmark\nkeith\nlesley\nned\nvinny\n\n",
       ""},
      {"RecordsWithDeletedMarkThem",
       {"records", "DBF.DBF", "--deleted"},
       0,
       "*\tjane\n\tjoy\n\tmark\n\tkeith\n\tlesley\n\tned\n\tvinny\n\t\n",
       ""},
      {"RecordsOfEveryType",
       {"records", "PEOPLE.DBF"},
       0,
       "Sarah\tWebber\t132-43 St.\t35\t12-02-1960\tT\t147.99\tNew Customer\n"
       "John\tAlbridge\t1232-76 Ave.\t37\t23-10-1958\tF\t98.99\t\n",
       ""},
      {"EvalFirstVisibleRecord", {"eval", "DBF.DBF", "recno()"}, 0, "2\n", ""},
      {"EvalAll",
       {"eval", "SAMPLE.DBF", "upper(field1)+\"|\"+dtos(date)", "--all"},
       0,
       "1\tSAMPLE1   |19950707\n2\tSAMPLE3   |19950707\n3\tSAMPLE5   |19950707\n",
       ""},
      {"EvalMemoAndNumbers",
       {"eval", "PEOPLE.DBF", "str(amount,8,2)+iif(married,\"y\",\"n\")+comment", "--all"},
       0,
       "1\t  147.99yNew Customer\n2\t   98.99n\n",
       ""},
      {"TagsWithForCondition",
       {"tags", "DBF.DBF"},
       0,
       "DBF_NAME\tname\t.NOT.DELETED()\tC\t10\t7\tDBF.CDX\n",
       ""},
      {"KeysInTagOrder",
       {"keys", "DBF.DBF", "dbf_name"},
       0,
       "8\t\n2\tjoy\n4\tkeith\n5\tlesley\n3\tmark\n6\tned\n7\tvinny\n",
       ""},
      {"KeysOfDates", {"keys", "PEOPLE.DBF", "PPL_BRTH"}, 0, "2\t23-10-1958\n1\t12-02-1960\n", ""},
      {"SeekFound", {"seek", "SAMPLE.DBF", "field1", "sample3"}, 0, "found\t2\n", ""},
      {"SeekPrefixFound", {"seek", "SAMPLE.DBF", "field1", "sam"}, 0, "found\t1\n", ""},
      {"SeekMissedEndsAtEof", {"seek", "SAMPLE.DBF", "field1", "sample4"}, 0, "not found\t4\n", ""},
      {"SoftSeekStopsOnNext",
       {"seek", "SAMPLE.DBF", "field1", "sample4", "--soft"},
       0,
       "not found\t3\n",
       ""},
      {"SoftSeekPastLastEndsAtEof",
       {"seek", "SAMPLE.DBF", "field1", "zzz", "--soft"},
       0,
       "not found\t4\n",
       ""},
      {"SeekNumber", {"seek", "PEOPLE.DBF", "ppl_age", "36", "--soft"}, 0, "not found\t2\n", ""},
      {"SeekDate", {"seek", "PEOPLE.DBF", "ppl_brth", "12-02-1960"}, 0, "found\t1\n", ""},
      {"CheckConsistent",
       {"check", "PEOPLE.DBF"},
       0,
       "PPL_ADDR\tok\t2\nPPL_AGE\tok\t2\nPPL_AMNT\tok\t2\nPPL_BRTH\tok\t2\nPPL_NAME\tok\t2\n",
       ""},
      {"CheckForConditionLeavesDeletedOut", {"check", "DBF.DBF"}, 0, "DBF_NAME\tok\t7\n", ""},
      {"UnknownTag", {"keys", "SAMPLE.DBF", "nosuch"}, 1, "", "no tag nosuch"},
      {"UnknownField", {"eval", "SAMPLE.DBF", "nofield"}, 1, "", "No existe la variable: nofield"},
      {"SyntaxError", {"eval", "SAMPLE.DBF", "field1+"}, 1, "", "Error de sintaxis: field1+"},
      {"MissingTable", {"info", "NONE.DBF"}, 1, "", "NONE.DBF"},
      {"UnknownCommand", {"frob"}, 2, "", "unknown command frob"},
      {"WrongUsage",
       {"seek", "SAMPLE.DBF", "field1"},
       2,
       "",
       "usage: xbtool seek T.dbf TAG VALUE [--soft]\n"},
  });
}

TEST_F(XbtoolTest, CheckNamesTheFaultOfStaleIndexes) {
  RANKDESK_FIXTURE_DIR(foreign, "foreign");
  copyForeign(foreign, {"odd/INVENT.DBF", "odd/INVENT.CDX", "odd/TEST.DBF", "odd/TEST.CDX"});
  // The two faults leave by different ways. A key that disagrees with its record is a finding,
  // printed on stdout with stderr empty. A key expression that cannot be worked out on the table
  // stops the command, so stdout is empty and the message on stderr names the index. Both exit
  // with 1.
  expectCases({
      {"EntryAgainstItsRecord",
       {"check", "INVENT.DBF"},
       1,
       "ITEM\tbad\tINVENT.CDX\tpage 0xa00: entry 1: record 4 key \"123\", expected record 2 key "
       "\"gadget\"\n",
       ""},
      {"KeyOfAFieldTheTableLacks", {"check", "TEST.DBF"}, 1, "", "TEST.CDX"},
  });
}

// Each case damages fresh copies of SAMPLE.DBF and SAMPLE.CDX, saved as S.DBF and S.CDX.
TEST_F(XbtoolTest, DamagedCopiesEndInAFailureNamingTheFile) {
  RANKDESK_FIXTURE_DIR(foreign, "foreign");
  // The messages hold accented letters, so they too are converted for the terminal. Here the o
  // with an accent is the two bytes C3 B3; the case with --raw expects the single byte F3.
  const std::string corrupt = "Se detect\xC3\xB3 corrupci\xC3\xB3n: ";
  using Damage = std::function<void(std::string & dbf, std::string & cdx)>;
  // Each damage edits the bytes in memory and is written out afterwards. The replacements keep the
  // length, so every offset stays valid: "sample3" and "aaaaaa3" are both 7 bytes, and a page is
  // swapped for 512 bytes of 0xFF. Such a page yields a 16-bit key length of 65535, which is the
  // number the message quotes. After the record change aaaaaa3 sorts first, so check expects
  // record 2 where the index still has sample1.
  const struct {
    const char* name;
    Damage damage;
    Case run;
  } cases[] = {
      {"RecordChangedBehindTheIndex",
       [](std::string& dbf, std::string&) { dbf.replace(dbf.find("sample3"), 7, "aaaaaa3"); },
       {"",
        {"check", "S.DBF"},
        1,
        "FIELD1\tbad\tS.CDX\tpage 0xa00: entry 1: record 1 key \"sample1\", expected record 2 "
        "key \"aaaaaa3\"\n",
        ""}},
      {"IndexCutAfterItsHeader",
       [](std::string&, std::string& cdx) { cdx.resize(1024); },
       {"", {"check", "S.DBF"}, 1, "", corrupt + "S.CDX; page 0x0 offset 0: file size 1024"}},
      {"IndexPageOverwritten",
       [](std::string&, std::string& cdx) { cdx.replace(1024, 512, std::string(512, '\xFF')); },
       {"",
        {"tags", "S.DBF"},
        1,
        "",
        corrupt + "S.CDX; page 0x400 offset 12: key length 65535 in the header of tag FIELD1"}},
      {"LeafOverwritten",
       [](std::string&, std::string& cdx) { cdx.replace(0xA00, 512, std::string(512, '\xFF')); },
       {"", {"keys", "S.DBF", "field1"}, 1, "", corrupt + "S.CDX; tag FIELD1; page 0xa00 offset "}},
      {"StoredInTheTablesCodePageWithRaw",
       [](std::string&, std::string& cdx) { cdx.resize(1024); },
       {"", {"check", "S.DBF", "--raw"}, 1, "", "Se detect\xF3 corrupci\xF3n: S.CDX"}},
      {"TableCutInItsHeader",
       [](std::string& dbf, std::string&) { dbf.resize(40); },
       {"", {"records", "S.DBF"}, 1, "", corrupt + "S.DBF"}},
      {"NotATable",
       [](std::string& dbf, std::string&) { dbf = "hello\n"; },
       {"", {"info", "S.DBF"}, 1, "", corrupt + "S.DBF"}},
  };
  copyForeign(foreign, {"SAMPLE.DBF", "SAMPLE.CDX"});
  const std::string dbf = read("SAMPLE.DBF"), cdx = read("SAMPLE.CDX");
  // The damages count on real content. In an empty table the search for "sample3" would find
  // nothing, and the replace would throw instead of failing with a clear message.
  ASSERT_FALSE(dbf.empty());
  ASSERT_FALSE(cdx.empty());
  for (const auto& c : cases) {
    // Fresh copies for each case keep one damage from adding to the next.
    std::string d = dbf, x = cdx;
    c.damage(d, x);
    write("S.DBF", d);
    write("S.CDX", x);
    // The table is const and its cases carry an empty name, so a copy is made to receive the name
    // that the failure trace shows.
    Case run = c.run;
    run.name = c.name;
    expectCases({run});
  }
}

// A tag directory whose root lost its key count reads as no tag at all: that is damage in the
// tag directory, never "no index"; and no tag is added to the file.
TEST_F(XbtoolTest, ADirectoryThatLostItsKeyCountIsDamageNeverNoIndex) {
  xbase::testing::makePlayers(dir_.file("p.dbf"),
                              {{"000001", "Arana", 2100, "DON"}, {"000002", "Mendi", 1650, "BIL"}});
  // The index has to exist and be sound first, so that the bytes changed below are the only
  // damage. Its file also supplies the root position.
  expectCases({{"Index", {"index", "p.dbf", "lic=lic"}, 0, "lic\t2\n", ""}});
  std::string cdx = read("p.cdx");
  // The first four bytes of the index file hold the offset of the directory's root page, low byte
  // first. The damage goes to that page and not to the page of the tag lic.
  const std::uint32_t root = xbase::getLe32(reinterpret_cast<const std::uint8_t*>(cdx.data()));
  // The key count is a 16-bit number, so both of its bytes are cleared.
  cdx[root + xbase::CdxFormat::kNodeKeyCount] = 0;
  cdx[root + xbase::CdxFormat::kNodeKeyCount + 1] = 0;
  write("p.cdx", cdx);
  expectCases({
      {"Check", {"check", "p.dbf"}, 1, "", " in the tag directory"},
      {"Tags", {"tags", "p.dbf"}, 1, "", "Se detect\xC3\xB3 corrupci\xC3\xB3n: p.cdx"},
      {"AddingATag", {"index", "p.dbf", "elo=elo"}, 1, "", " in the tag directory"},
  });
  // The whole file is compared after all three commands, so it also covers the index command,
  // which had to fail before writing anything. EXPECT_TRUE keeps the binary content out of a
  // failure report.
  EXPECT_TRUE(read("p.cdx") == cdx) << "the damaged file was changed";
}

TEST_F(XbtoolTest, BuildsTagsOnATableMadeHere) {
  // Record 2 is marked deleted and holds a lower-case name, which lets one table show both the
  // skipping of deleted records and the effect of upper() on the keys. Records 1 and 3 bracket the
  // two players who share 1800.
  xbase::testing::makePlayers(dir_.file("p.dbf"), {{"000003", "Zubia", 1800, "BIL"},
                                                   {"000001", "arana", 2100, "DON", true},
                                                   {"000002", "Mendi", 1650, "BIL"},
                                                   {"000004", "Etxe", 1800, "VIT"}});
  // The order matters: the first two cases build the four tags the others read. None of the tags
  // has a FOR condition, so the deleted record 2 has a key in each and the counts are 4. The seek
  // for lic 000001 still misses, because it passes over that record, and ends at 4 + 1 = 5. The
  // soft seek for 1700 falls between 1650 and 1800 and stops on the first 1800, record 1.
  expectCases({
      {"Index",
       {"index", "p.dbf", "lic=lic", "elo=elo", "jug=upper(jug)"},
       0,
       "lic\t4\nelo\t4\njug\t4\n",
       ""},
      // The key's width is taken from the blank record, where this key is the whole field.
      {"KeyWidthFromTheBlankRecord",
       {"index", "p.dbf", "two=iif(empty(jug),jug,left(jug,2))"},
       0,
       "two\t4\n",
       ""},
      // Tag names are kept upper-case, in name order, as the index file's directory holds them.
      {"Tags",
       {"tags", "p.dbf"},
       0,
       "ELO\telo\t\tN\t8\t4\tp.cdx\nJUG\tupper(jug)\t\tC\t12\t4\tp.cdx\n"
       "LIC\tlic\t\tC\t6\t4\tp.cdx\n"
       "TWO\tiif(empty(jug),jug,left(jug,2))\t\tC\t12\t4\tp.cdx\n",
       ""},
      {"NumberKeysAscendingTiesInRecordOrder",
       {"keys", "p.dbf", "elo"},
       0,
       "3\t1650\n1\t1800\n4\t1800\n2\t2100\n",
       ""},
      {"KeysOfAnExpression",
       {"keys", "p.dbf", "JUG"},
       0,
       "2\tARANA\n4\tETXE\n3\tMENDI\n1\tZUBIA\n",
       ""},
      {"SeekNumber", {"seek", "p.dbf", "elo", "1800"}, 0, "found\t1\n", ""},
      {"SeekSkipsDeletedKey", {"seek", "p.dbf", "lic", "000001"}, 0, "not found\t5\n", ""},
      {"SoftSeekNumber", {"seek", "p.dbf", "elo", "1700", "--soft"}, 0, "not found\t1\n", ""},
      {"Check", {"check", "p.dbf"}, 0, "ELO\tok\t4\nJUG\tok\t4\nLIC\tok\t4\nTWO\tok\t4\n", ""},
      {"RecordsWithDeleted",
       {"records", "p.dbf", "--deleted"},
       0,
       "\t000003\tZubia\t1800\tBIL\t\t\n*\t000001\tarana\t2100\tDON\t\t\n"
       "\t000002\tMendi\t1650\tBIL\t\t\n\t000004\tEtxe\t1800\tVIT\t\t\n",
       ""},
      {"IndexWithoutExpression",
       {"index", "p.dbf", "bad="},
       2,
       "",
       "xbtool: NAME=EXPR expected: bad=\nusage: xbtool index T.dbf NAME=EXPR ...\n"},
      {"IndexOnUnknownField", {"index", "p.dbf", "bad=nofield"}, 1, "", "nofield"},
  });
}

// A tag an earlier build kept in collation order without recording it is checked against the
// byte order its header declares: check names it for a rebuild, and reindex mends it.
TEST_F(XbtoolTest, CheckReportsATagInAnOrderItsHeaderDoesNotDeclare) {
  // The second name is what tells the two orders apart. Its first byte, 0xC1, lies above 'Z'
  // (0x5A), so byte order puts it after ZUBIA, while the collation puts it before. With plain
  // ASCII names both orders could agree and check would find nothing.
  xbase::testing::makePlayers(dir_.file("p.dbf"), {{"000001", "Zubia", 1800, "BIL"},
                                                   {"000002", "\xC1lvarez", 2100, "DON"},
                                                   {"000003", "Arana", 1650, "BIL"}});
  ASSERT_EQ(run({"index", "p.dbf", "jug=upper(jug)"}).code, 0);
  std::uint32_t header = 0;
  {
    // The index is opened only to learn where the tag's header lies. The inner block closes it
    // before the raw edit below, so no open index object is at work on the file while its bytes
    // change.
    auto file = xbase::CdxFile::open(dir_.file("p.cdx"), false, &xbase::collationRank());
    header = file->tag("JUG")->headerOffset();
  }
  {
    // Opening for both reading and writing keeps the present content; opening for output alone
    // would empty the file.
    std::fstream io(dir_.file("p.cdx"), std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(header + xbase::CdxFormat::kHdrCollation);
    // Clearing the collation field makes the header declare plain byte order, while the keys stay
    // where the collation put them. That is exactly the state check has to recognise.
    const std::string zeros(xbase::CdxFormat::kCollationSize, '\0');
    io.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }
  const Outcome o = run({"check", "p.dbf"});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.out.find("JUG\tbad\tp.cdx\t"), std::string::npos) << o.out;
  // Only the telling parts of the line are looked for: which build the tag comes from and which
  // command mends it. The rest of the wording is free to change.
  EXPECT_NE(o.out.find("earlier Rankdesk build"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("xbtool reindex"), std::string::npos) << o.out;
  // Reindex writes the keys and the declared order anew together, so the check that follows finds
  // the two in agreement with all 3 keys.
  ASSERT_EQ(run({"reindex", "p.dbf"}).code, 0);
  const Outcome after = run({"check", "p.dbf"});
  EXPECT_EQ(after.code, 0) << after.out;
  EXPECT_EQ(after.out, "JUG\tok\t3\n");
}

// A leaf in the form earlier builds wrote: the second key repeats the blank that ends the first
// ("GARCIA", then "GARCIA LO" counting 7 duplicates). It reads as before, and check names it.
TEST_F(XbtoolTest, CheckReportsLeavesInTheFormEarlierBuildsWrote) {
  xbase::testing::makePlayers(dir_.file("p.dbf"), {{"000001", "GARCIA", 1800, "BIL"},
                                                   {"000002", "GARCIA LO", 2100, "DON"}});
  ASSERT_EQ(run({"index", "p.dbf", "jug=jug"}).code, 0);
  // The freshly built leaf must pass first. Otherwise the fault reported later could come from
  // somewhere other than the edit.
  EXPECT_EQ(run({"check", "p.dbf"}).out, "JUG\tok\t2\n");
  std::uint32_t root = 0;
  {
    auto file = xbase::CdxFile::open(dir_.file("p.cdx"), false, &xbase::collationRank());
    // Two short keys fit on one page, so the tag's root is itself the leaf to be edited.
    root = file->tag("JUG")->header().root;
  }
  {
    // Key length 12: key infos of 3 bytes, 16 record bits, 4 duplicate and 4 trail bits.
    std::fstream io(dir_.file("p.cdx"), std::ios::binary | std::ios::in | std::ios::out);
    std::string page(512, '\0');
    io.seekg(root);
    io.read(page.data(), 512);
    ASSERT_EQ(page[23], 3);
    // Byte 29 is the last byte of the second key info: the infos begin at 24 and take 3 bytes
    // each. Its low four bits count the duplicates and its high four the trailing blanks. GARCIA
    // LO shares 6 bytes with GARCIA and ends in 3 blanks, hence 0x36. These asserts stop the test
    // if the layout ever differs, before bytes with another meaning are changed.
    ASSERT_EQ(static_cast<unsigned char>(page[29]), 0x36) << "duplicates 6, trail 3";
    // Key text is stacked from the end of the page: GARCIA fills 506 to 511, and the 12 - 6 - 3 =
    // 3 new bytes of the second key lie just below, at 503 to 505.
    ASSERT_EQ(page.substr(503, 3), " LO");
    // With 7 duplicates the blank comes from the padding of the first key, so only the 12 - 7 - 3
    // = 2 bytes "LO" are stored. They already stand at 504 and 505, so byte 503 falls free and is
    // cleared.
    page[29] = 0x37;
    page[503] = '\0';
    // The free space was 512 - 24 - 2 * 3 - 9 = 473 bytes, 0x1D9. Adding one to its low byte gives
    // 0xDA without a carry, so the high byte can stay as it is.
    page[12] = static_cast<char>(page[12] + 1);  // one byte more is free
    io.seekp(root);
    io.write(page.data(), 512);
  }
  // The keys decode to the same text as before, since the borrowed blank is the one that was
  // stored. The form alone is at fault, which is why keys succeeds where check reports the tag.
  EXPECT_EQ(run({"keys", "p.dbf", "jug"}).out, "1\tGARCIA\n2\tGARCIA LO\n");
  const Outcome o = run({"check", "p.dbf"});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.out.find("JUG\tbad\tp.cdx\t"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("repeat the blanks"), std::string::npos) << o.out;
  ASSERT_EQ(run({"reindex", "p.dbf"}).code, 0);
  EXPECT_EQ(run({"check", "p.dbf"}).out, "JUG\tok\t2\n");
}

TEST_F(XbtoolTest, EveryCommandPrintsItsUsageOnAWrongCommandLine) {
  xbase::testing::makePlayers(dir_.file("p.dbf"), {{"000001", "Arana", 2100, "BIL"}});
  // The table mixes too few arguments, too many, and a right count with an unknown option such as
  // --hard. An empty NAME counts as a wrong command line too. Each usage text stands here without
  // its common beginning, which the loop adds.
  const struct {
    std::vector<std::string> args;
    std::string usage;
  } cases[] = {
      {{"check"}, "check T.dbf"},
      {{"check", "p.dbf", "extra"}, "check T.dbf"},
      {{"keys", "p.dbf"}, "keys T.dbf TAG [I.cdx]"},
      {{"keys", "p.dbf", "lic", "p.cdx", "extra"}, "keys T.dbf TAG [I.cdx]"},
      {{"seek", "p.dbf", "lic"}, "seek T.dbf TAG VALUE [--soft]"},
      {{"seek", "p.dbf", "lic", "1", "--hard"}, "seek T.dbf TAG VALUE [--soft]"},
      {{"eval", "p.dbf"}, "eval T.dbf EXPR [--all]"},
      {{"eval", "p.dbf", "lic", "--every"}, "eval T.dbf EXPR [--all]"},
      {{"index", "p.dbf"}, "index T.dbf NAME=EXPR ..."},
      {{"index", "p.dbf", "=lic"}, "index T.dbf NAME=EXPR ..."},
      {{"records"}, "records T.dbf [--deleted]"},
      {{"records", "p.dbf", "p.dbf"}, "records T.dbf [--deleted]"},
      {{"info"}, "info T.dbf"},
      {{"tags", "p.dbf", "p.cdx", "extra"}, "tags T.dbf [I.cdx]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " with " + std::to_string(c.args.size() - 1) + " arguments");
    const Outcome o = run(c.args);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.out, "");
    // Searching backwards from position 0 can only match at the very start, so this asks that
    // stderr begin with the program's name. The usage line may come anywhere after it.
    EXPECT_EQ(o.err.rfind("xbtool: ", 0), 0u) << o.err;
    EXPECT_NE(o.err.find("usage: xbtool " + c.usage + "\n"), std::string::npos) << o.err;
  }
  // These lines name no valid command, so there is no single command's usage to expect. They have
  // a loop of their own also because the trace above reads args[0], which an empty command line
  // lacks. --raw alone is an option without a command.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--bogus"}, {"frob"}, {"--raw"}}) {
    const Outcome o = run(args);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err.rfind("xbtool: ", 0), 0u) << o.err;
  }
  // Asked for, the usage goes to stdout.
  const Outcome help = run({"seek", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, "usage: xbtool seek T.dbf TAG VALUE [--soft]\n");
  const Outcome none = run({});
  EXPECT_EQ(none.code, 2);
  EXPECT_NE(none.err.find("usage: xbtool [--raw] <command>"), std::string::npos) << none.err;
}

// RANKDESK_VERSION is a string literal joined to its neighbours at compile time, so the expected
// line follows the build's version by itself and needs no edit when that changes.
TEST_F(XbtoolTest, VersionIsTheProjectsVersion) {
  const Outcome o = run({"--version"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, "xbtool " RANKDESK_VERSION "\n");
}

TEST_F(XbtoolTest, EveryFailureSaysWhatFailed) {
  xbase::testing::makePlayers(dir_.file("p.dbf"), {{"000001", "Arana", 2100, "BIL"}});
  fs::create_directory(dir_.file("folder.dbf"));
  xbase::testing::makePlayers(dir_.file("q.dbf"), {{"000001", "Arana", 2100, "BIL"}});
  // Here the table opens well and only the index path is bad. That separates a missing index,
  // which is a normal answer with exit code 0, from one that is present but cannot be opened.
  fs::create_directory(dir_.file("q.cdx"));
  expectCases({
      {"NoIndex", {"check", "p.dbf"}, 0, "no index\n", ""},
      {"IndexIsAFolder", {"check", "q.dbf"}, 1, "", "Error de apertura: q.cdx (DOS Error 5)"},
      {"TableIsAFolder",
       {"info", "folder.dbf"},
       1,
       "",
       "Error de apertura: folder.dbf (DOS Error 5)"},
      {"TableIsAFolderToo", {"records", "folder.dbf"}, 1, "", "folder.dbf (DOS Error 5)"},
      {"MissingTable", {"records", "none.dbf"}, 1, "", "none.dbf (DOS Error 2)"},
      {"NoSuchTag", {"seek", "p.dbf", "nosuch", "x"}, 1, "", "xbtool: no tag nosuch\n"},
  });

  // Held by another program: this process holds the lock the tool would take.
  const int fd = ::open(dir_.file("p.dbf").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // The lock belongs to this open file, and the tool opens the table separately, so the two
  // conflict. LOCK_NB makes the call fail at once rather than wait if the lock is taken. The
  // descriptor has to stay open through the cases below, as closing it lets go of the lock.
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  expectCases({
      {"HeldInfo", {"info", "p.dbf"}, 1, "", "Error de apertura: p.dbf (DOS Error 32)"},
      {"HeldRecords", {"records", "p.dbf"}, 1, "", "Error de apertura: p.dbf (DOS Error 32)"},
  });
  ::close(fd);
}

// Names as the federation's tables hold them, in Windows-1252.
TEST_F(XbtoolTest, TextsGoToAndFromTheTerminalInItsCharacterSet) {
  // The names cover three situations: a letter inside the name, a letter that opens it, and the
  // byte 0x80. In Windows-1252 that byte is the euro sign, which takes three bytes in UTF-8, so a
  // conversion that only knew Latin-1 would show here.
  xbase::testing::makePlayers(dir_.file("p.dbf"), {{"000001", "MU\xD1OZ ANA", 2100, "BIL"},
                                                   {"000002", "\xC1LVAREZ LUIS", 1800, "DON"},
                                                   {"000003", "ARANA \x80", 1700, "VIT"}});
  const std::string munoz = "MU\xC3\x91OZ ANA", alvarez = "\xC3\x81LVAREZ LUIS";
  const std::string euro = "ARANA \xE2\x82\xAC";
  // Text is converted on the way in as well as out, so a value typed in UTF-8 must fit the table's
  // code page; a letter it lacks, or a cut UTF-8 sequence, is a wrong command line and exits with
  // 2. The eval case compares by prefix, so "MUÑOZ" equals the stored MUÑOZ ANA. Some literals are
  // split before the letter d because the compiler would otherwise read it as one more hex digit
  // of the escape.
  expectCases({
      {"Index", {"index", "p.dbf", "jug=upper(jug)"}, 0, "jug\t3\n", ""},
      {"Records",
       {"records", "p.dbf"},
       0,
       "000001\t" + munoz + "\t2100\tBIL\t\t\n000002\t" + alvarez + "\t1800\tDON\t\t\n000003\t" +
           euro + "\t1700\tVIT\t\t\n",
       ""},
      {"RecordsRaw",
       {"--raw", "records", "p.dbf"},
       0,
       "000001\tMU\xD1OZ ANA\t2100\tBIL\t\t\n000002\t\xC1LVAREZ LUIS\t1800\tDON\t\t\n"
       "000003\tARANA \x80\t1700\tVIT\t\t\n",
       ""},
      {"Keys",
       {"keys", "p.dbf", "jug"},
       0,
       "3\t" + euro + "\n2\t" + alvarez + "\n1\t" + munoz + "\n",
       ""},
      {"SeekAccentedPrefix", {"seek", "p.dbf", "jug", "\xC3\x81LV", "--soft"}, 0, "found\t2\n", ""},
      {"SeekStoredBytesWithRaw", {"seek", "p.dbf", "jug", "MU\xD1", "--raw"}, 0, "found\t1\n", ""},
      {"EvalConstant",
       {"eval", "p.dbf", "jug = \"MU\xC3\x91OZ\"", "--all"},
       0,
       "1\tT\n2\tF\n3\tF\n",
       ""},
      {"ValueTheCodePageCannotHold",
       {"seek", "p.dbf", "jug",
        "\xC5\x81\xC3\xB3"
        "d\xC5\xBA"},
       2,
       "",
       "xbtool: VALUE \"\xC5\x81\xC3\xB3"
       "d\xC5\xBA\" holds a character"},
      {"ExpressionTheCodePageCannotHold",
       {"eval", "p.dbf", "jug = \"\xC5\x81\""},
       2,
       "",
       "xbtool: EXPR \"jug = \"\xC5\x81\"\" holds a character"},
      {"MalformedUtf8", {"seek", "p.dbf", "jug", "\xC3"}, 2, "", "VALUE"},
      // The C locale names no character set beyond ASCII: bytes pass unchanged.
      {"CLocalePassesBytes",
       {"seek", "p.dbf", "jug", "\xC1LV", "--soft"},
       0,
       "found\t2\n",
       "",
       "C"},
  });
}

// The other engine's player list, with accented names: the terminal's text finds what the
// stored bytes find, and the names come back in the terminal's set.
TEST_F(XbtoolTest, AccentedNamesOfTheOtherEnginesPlayerList) {
  RANKDESK_FIXTURE_DIR(byteorder, "foreign/byteorder");
  copyForeign(byteorder, {"listaelo.dbf", "listaelo.cdx"});
  // The two runs are the same search typed in two ways: once as the terminal's UTF-8, once as the
  // stored bytes with --raw. Seek prints only a result and a record number, no names, so the two
  // outputs can be compared directly.
  for (const char* prefix : {"\xC3\x81LV", "ZUBI", "MU\xC3\x91"}) {
    SCOPED_TRACE(prefix);
    const Outcome utf8 = run({"seek", "listaelo.dbf", "jug", prefix, "--soft"});
    const Outcome raw =
        run({"seek", "listaelo.dbf", "jug", *app::TerminalText::named("UTF-8").toCp1252(prefix),
             "--soft", "--raw"});
    EXPECT_EQ(utf8.code, 0) << utf8.err;
    EXPECT_EQ(utf8.out, raw.out);
  }
  // A UTF-8 prefix finds the first name that begins with it in the stored bytes.
  EXPECT_EQ(run({"seek", "listaelo.dbf", "jug", "\xC3\x81LV", "--soft"}).out, "found\t931\n");
  const Outcome records = run({"records", "listaelo.dbf"});
  // The tabs on both sides make this match a whole field, so a name with stray bytes before or
  // after it would not pass.
  EXPECT_NE(records.out.find("\t\xC3\x81lvarez Agirre, Eneko\t"), std::string::npos);
  const Outcome rawRecords = run({"records", "listaelo.dbf", "--raw"});
  EXPECT_NE(rawRecords.out.find("\t\xC1lvarez Agirre, Eneko\t"), std::string::npos);
}

// Its tags check as that engine wrote them: byte order, and upper() changing a to z only.
TEST_F(XbtoolTest, TheOtherEnginesByteOrderedTagsCheck) {
  RANKDESK_FIXTURE_DIR(byteorder, "foreign/byteorder");
  copyForeign(byteorder, {"listaelo.dbf", "listaelo.cdx"});
  expectCases({{"Check",
                {"check", "listaelo.dbf"},
                0,
                "ELO\tok\t2000\nJUG\tok\t2000\nLIC\tok\t2000\nNPAR\tok\t2000\n",
                ""}});
}

// Visual FoxPro nulls: shown as .NULL., the hidden _NullFlags never listed, and the tag on a
// nullable field checks with its null marker.
TEST_F(XbtoolTest, NullableFieldsOfVisualFoxPro) {
  xbase::testing::writeNullableTable(dir_.file("p.dbf"), true);
  // The hidden field is left out of the list but still takes its room. The header is 32 + 4 * 32 +
  // 1 = 161 bytes plus the 263 that Visual FoxPro reserves behind the fields, 424 in all. The
  // record is 1 + 10 + 4 + 4 and one byte of null flags, 20.
  expectCases({
      {"InfoListsTheUsersFields",
       {"info", "p.dbf"},
       0,
       "file\tp.dbf\nversion\t0x30\nupdated\t" +
           xbase::dateText(xbase::Date::fromYmd(xbase::testing::kNullableTableYear,
                                                xbase::testing::kNullableTableMonth,
                                                xbase::testing::kNullableTableDay)) +
           "\nrecords\t3\nheader length\t424\n"
           "record length\t20\nflags\t1\nfields\t3\n"
           "NAME\tC\t10\t0\nELO\tN\t4\t0\nCLUB\tC\t4\t0\n",
       ""},
      {"RecordsShowNulls",
       {"records", "p.dbf"},
       0,
       "ANA\t2100\tC1\n.NULL.\t1900\tC2\nBEA\t.NULL.\tC1\n",
       ""},
      {"EvalShowsNull", {"eval", "p.dbf", "elo", "--all"}, 0, "1\t2100\n2\t1900\n3\t.NULL.\n", ""},
      {"CheckWithTheNullMarker", {"check", "p.dbf"}, 0, "NAME\tok\t3\n", ""},
  });
}

// The edit commands: each edit one change of the table and every tag of its own index file.
class XbtoolEditTest : public XbtoolTest {
 protected:
  void SetUp() override {
    xbase::testing::makePlayers(dir_.file("p.dbf"), {{"000001", "Arana", 2100, "BIL"},
                                                     {"000002", "Zubia", 1800, "DON"},
                                                     {"000003", "Mendi", 1950, "BIL"}});
    // The second tag's key is worked out from the field, so 2100 is kept as 2900 and 1800 as 3200,
    // and the highest player comes first. An edit that forgot to recompute the expression would
    // leave a wrong key for check to find. A failure here ends the setup, and gtest then skips the
    // test's body.
    ASSERT_EQ(run({"index", "p.dbf", "jug=upper(Jug)", "elo=5000-elo"}).code, 0);
  }
  // Shows deleted records with their marks, so comparing two of these texts also notices a change
  // that touched nothing but a mark.
  std::string records() const { return run({"records", "p.dbf", "--deleted"}).out; }
};

TEST_F(XbtoolEditTest, SetAppendDeleteAndRecallKeepEveryTagInStep) {
  // The cases build on one another. Append answers with the new record's number, 4. Record 1 is
  // deleted and recalled, so it ends unmarked, while record 3 stays deleted and yet keeps its
  // keys, which is why both tags count 4. The renamed record 2 has moved between BEA and MENDI in
  // the tag.
  expectCases({
      {"Set", {"set", "p.dbf", "2", "Jug=Ibáñez", "ELO=2250", "fecha_ult=03-04-2005"}, 0, "", ""},
      {"Append", {"append", "p.dbf", "Lic=000004", "Jug=Bea", "ELO=1700"}, 0, "4\n", ""},
      {"Delete", {"delete", "p.dbf", "1"}, 0, "", ""},
      {"Recall", {"recall", "p.dbf", "1"}, 0, "", ""},
      {"Delete3", {"delete", "p.dbf", "3"}, 0, "", ""},
      {"Check", {"check", "p.dbf"}, 0, "ELO\tok\t4\nJUG\tok\t4\n", ""},
      {"Keys", {"keys", "p.dbf", "jug"}, 0, "1\tARANA\n4\tBEA\n2\tIBÁÑEZ\n3\tMENDI\n", ""},
  });
  EXPECT_EQ(records(),
            "\t000001\tArana\t2100\tBIL\t\t\n"
            "\t000002\tIbáñez\t2250\tDON\t03-04-2005\t\n"
            "*\t000003\tMendi\t1950\tBIL\t\t\n"
            "\t000004\tBea\t1700\t\t\t\n");
}

TEST_F(XbtoolEditTest, ABadEditSaysWhyAndChangesNothing) {
  const std::string before = records();
  const std::string index = read("p.cdx");
  // In the TooWide case the first value is good and only the second fails. Jug must then keep its
  // old text as well, since an edit is stored whole or not at all. The table has records 1 to 3,
  // so 4 and 0 test both ends of the range. Only the case without values is a matter of usage and
  // exits with 2.
  expectCases({
      {"UnknownField", {"set", "p.dbf", "1", "Nope=1"}, 1, "", "xbtool: unknown field Nope\n"},
      {"TooWide", {"set", "p.dbf", "1", "Jug=Ok", "ELO=12345"}, 1, "", "does not fit"},
      {"TextTooLong", {"set", "p.dbf", "1", "Lic=1234567"}, 1, "", "do not fit"},
      {"NotANumber", {"set", "p.dbf", "1", "ELO=12a"}, 1, "", "not a number: 12a"},
      {"NotADate", {"set", "p.dbf", "1", "fecha_ult=31-02-2005"}, 1, "", "not a date"},
      {"OutOfRange", {"set", "p.dbf", "4", "ELO=1"}, 1, "", "out of range"},
      {"RecordZero", {"delete", "p.dbf", "0"}, 1, "", "out of range"},
      {"CodePage", {"append", "p.dbf", "Jug=Łukasz"}, 1, "", "cannot hold"},
      {"NoValues", {"set", "p.dbf", "1"}, 2, "", "usage: xbtool set"},
  });
  EXPECT_EQ(records(), before);
  // The index is compared byte by byte, so even a rewrite that left the same keys would be
  // noticed.
  EXPECT_EQ(read("p.cdx"), index);
}

// A journal that cannot be played back (one of an earlier version) is set aside: the command
// runs on the table as it is, and one line on stderr names the journal's new name.
TEST_F(XbtoolEditTest, AJournalSetAsideIsOneLineOnStderr) {
  const std::string before = records();
  // The name, the table's plus "-journal", is what makes the tool look at this file when it opens
  // p.dbf. Its 48 bytes cannot be played back.
  write("p.dbf-journal", std::string("RDJRNL01") + std::string(40, 'x'));
  const Outcome o = run({"records", "p.dbf", "--deleted"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, before);
  EXPECT_EQ(o.err.rfind("xbtool: El diario de cambios de ", 0), 0u) << o.err;
  EXPECT_NE(o.err.find("versión anterior"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("p.dbf-journal.stale-"), std::string::npos) << o.err;
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_FALSE(fs::exists(dir_.file("p.dbf-journal")));
  // The first run renamed the journal, so a second one finds nothing to report and has to be
  // silent.
  EXPECT_EQ(run({"records", "p.dbf", "--deleted"}).err, "") << "told once";
}

TEST_F(XbtoolEditTest, ApplyConfirmsEachEditAndStopsAtABadLineNamingIt) {
  write("edits.txt",
        "set\t1\tJug=Uno\r\n"
        "\n"
        "append\tLic=000009\tJug=Dos\tELO=1600\n"
        "delete\t2\n"
        "set\t3\tJug=Nunca\tELO=x\n"
        "recall\t2\n");
  const Outcome o = run({"apply", "p.dbf", "edits.txt"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, "ok\t1\nok\t3\nok\t4\n");
  EXPECT_EQ(o.err, "xbtool: line 5: ELO: not a number: x\n");
  EXPECT_EQ(records(),
            "\t000001\tUno\t2100\tBIL\t\t\n"
            "*\t000002\tZubia\t1800\tDON\t\t\n"
            "\t000003\tMendi\t1950\tBIL\t\t\n"
            "\t000009\tDos\t1600\t\t\t\n");
  EXPECT_EQ(run({"check", "p.dbf"}).code, 0);
  write("bad.txt", "rename\t1\n");
  EXPECT_EQ(run({"apply", "p.dbf", "bad.txt"}).err,
            "xbtool: line 1: unknown edit \"rename\": set, append, delete or recall\n");
}

// kill -9 while apply runs, just after it confirmed edit k: the next open finds every
// confirmed edit, the one in flight whole or absent, and every tag in step.
TEST_F(XbtoolEditTest, KilledWhileApplyingKeepsEveryConfirmedEdit) {
  std::string edits;
  constexpr int kEdits = 40;
  for (int i = 1; i <= kEdits; ++i) {
    // Edit i goes to record i % 3 + 1 and writes its own number into both fields, so the table
    // itself tells which edit reached each record last, and a name from one edit beside an ELO
    // from another can be seen.
    edits += "set\t" + std::to_string(i % 3 + 1) + "\tJug=Name" + std::to_string(i) +
             "\tELO=" + std::to_string(1000 + i) + "\n";
  }
  write("edits.txt", edits);
  const std::string original = dir_.file("original");
  fs::create_directory(original);
  // The index is saved together with the table. Each round must start from a pair that agrees, as
  // the previous round ended at an unknown edit.
  for (const char* f : {"p.dbf", "p.cdx"}) fs::copy_file(dir_.file(f), original + "/" + f);
  for (const int k : {1, 7, 20}) {
    SCOPED_TRACE("killed after ok " + std::to_string(k));
    for (const char* f : {"p.dbf", "p.cdx"}) {
      fs::copy_file(original + "/" + f, dir_.file(f), fs::copy_options::overwrite_existing);
    }
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The tool is started directly, without the shell that run() uses, so that the signal reaches
    // the tool itself and its confirmations can be read while it works.
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(pipeFds[1], 1);
      ::close(pipeFds[0]);
      // The child leaves through _exit, so a failed start does not run gtest's cleanup a second
      // time or return into the loop below.
      if (::chdir(dir_.path().c_str()) != 0) ::_exit(127);
      ::execl(RANKDESK_XBTOOL, RANKDESK_XBTOOL, "apply", "p.dbf", "edits.txt", nullptr);
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string seen;
    // The line end belongs to the text looked for: without it "ok 1" would already match in "ok
    // 10".
    const std::string wanted = "ok\t" + std::to_string(k) + "\n";
    char buffer[256];
    // What has been read is gathered and searched as a whole, since one read may end in the middle
    // of a line. A result of 0 or less means the tool ended or the pipe failed. The parent closed
    // its own writing end above; with that still open, the end would never be reported and this
    // loop could hang.
    while (seen.find(wanted) == std::string::npos) {
      const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<std::size_t>(n));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(pipeFds[0]);
    ASSERT_NE(seen.find(wanted), std::string::npos) << seen;
    // This is the first open after the kill, so any recovery happens in this run, and the records
    // read below are those it left.
    EXPECT_EQ(run({"check", "p.dbf"}).code, 0) << run({"check", "p.dbf"}).out;
    // Record r holds the last edit made to it; the edits done are 1..d for some d >= k.
    const std::string out = run({"records", "p.dbf"}).out;
    int done = -1;
    // The tool may have gone past edit k before the signal arrived, so every possible end from k
    // on is tried. After 7 edits, for example, record 2 holds edit 7, record 3 edit 5 and record 1
    // edit 6. A half-written edit matches none of these states.
    for (int d = k; d <= kEdits && done < 0; ++d) {
      std::string expected;
      for (int r = 1; r <= 3; ++r) {
        // Zero means that no edit has reached this record yet, so its starting values are
        // expected. With d = 1 only record 2 has changed.
        int last = 0;
        for (int i = 1; i <= d; ++i) {
          if (i % 3 + 1 == r) last = i;
        }
        const char* lic[] = {"000001", "000002", "000003"};
        const char* name[] = {"Arana", "Zubia", "Mendi"};
        const char* elo[] = {"2100", "1800", "1950"};
        const char* club[] = {"BIL", "DON", "BIL"};
        expected += std::string(lic[r - 1]) + "\t" +
                    (last ? "Name" + std::to_string(last) : std::string(name[r - 1])) + "\t" +
                    (last ? std::to_string(1000 + last) : std::string(elo[r - 1])) + "\t" +
                    club[r - 1] + "\t\t\n";
      }
      if (out == expected) done = d;
    }
    // If no state matched, done is still -1 and this fails, showing the records as they were
    // found.
    EXPECT_GE(done, k) << out;
  }
}

TEST_F(XbtoolEditTest, ReindexRebuildsADamagedIndexFromTheTagsItCanStillRead) {
  // Each tag's root page wiped: the tag headers, and so the definitions, are still there.
  std::string index = read("p.cdx");
  {
    auto file = xbase::CdxFile::open(dir_.file("p.cdx"), false, &xbase::collationRank());
    for (const char* tag : {"jug", "elo"}) {
      // The root positions come from the open index, but the wiping is done on the bytes in
      // memory. They are written back only after the block has closed the file.
      index.replace(file->tag(tag)->header().root, 512, std::string(512, '\xFF'));
    }
  }
  write("p.cdx", index);
  // The damage must be noticed before the repair, or the reindex below would prove nothing.
  EXPECT_NE(run({"check", "p.dbf"}).code, 0);
  expectCases({
      {"FromTheFile", {"reindex", "p.dbf"}, 0, "ELO\t3\nJUG\t3\n", ""},
      {"Check", {"check", "p.dbf"}, 0, "ELO\tok\t3\nJUG\tok\t3\n", ""},
  });
  // An index file of no bytes is damage and not "no index", so even a listing of the records
  // refuses to go on. The definitions went with the content, so reindex has to be given them, and
  // the new file then holds just the tag named there.
  write("p.cdx", "");
  expectCases({
      {"EmptyIsDamage", {"records", "p.dbf"}, 1, "", "Se detect"},
      {"NothingToRead", {"reindex", "p.dbf"}, 1, "", "give them as NAME=EXPR"},
      {"Given", {"reindex", "p.dbf", "lic=Lic"}, 0, "LIC\t3\n", ""},
      {"CheckGiven", {"check", "p.dbf"}, 0, "LIC\tok\t3\n", ""},
  });
}

// A table marked with a code page, a table of cases per code page: the records reach the
// terminal as the code page's letters, an edit, a seek and an expression typed in them take the
// table's bytes, and a character the code page cannot hold is refused naming the field and the
// code page.
class XbtoolCodePageTest : public XbtoolTest,
                           public ::testing::WithParamInterface<::rankdesk::testing::CodePageCase> {
 protected:
  void SetUp() override {
    const auto& c = GetParam();
    xbase::Workspace::createTable(dir_.file("p.dbf"), {{"JUG", 'C', 20, 0}});
    {
      // The block closes the table before the header is changed below, so nothing the workspace
      // still has to write can come after that change. The work area is reached through the
      // workspace and must not be used beyond it.
      xbase::Workspace ws;
      xbase::WorkArea* a = ws.use(dir_.file("p.dbf"), "p");
      a->appendBlank();
      a->writeField(0, xbase::Value::character(c.stored));
    }
    std::fstream io(dir_.file("p.dbf"), std::ios::binary | std::ios::in | std::ios::out);
    // Byte 29 of a .DBF header is the code page mark. It is set afterwards, on the finished file,
    // so the stored bytes are put in just as the case gives them.
    io.seekp(29);
    io.put(static_cast<char>(c.mark));
  }
  // The record's JUG as the file holds it.
  std::string stored() const {
    const std::string b = read("p.dbf");
    // Bytes 8 and 9 hold the header's length, low byte first: 0x41 0x00 would be 65. The record
    // starts there with its deletion mark, hence the + 1, and JUG is its only field, 20 bytes
    // wide. The casts keep a byte above 0x7F from turning negative.
    const std::size_t header = static_cast<unsigned char>(b[8]) |
                               static_cast<std::size_t>(static_cast<unsigned char>(b[9])) << 8;
    return b.substr(header + 1, 20);
  }
};

TEST_P(XbtoolCodePageTest, TextsReachTheTerminalAsTheCodePagesLetters) {
  const auto& c = GetParam();
  // The order matters again: the seeks use the tag built just before them, on the text already
  // edited. The X and Y in front tell the two edits apart, so the last listing can only come from
  // the raw one. That one puts in bytes and is read back as letters, which shows both ways meet in
  // the same stored text.
  expectCases({
      {"Records", {"records", "p.dbf"}, 0, c.utf8 + "\n", ""},
      // --raw: the bytes as the table stores them, both ways.
      {"RecordsRaw", {"--raw", "records", "p.dbf"}, 0, c.stored + "\n", ""},
      {"Set", {"set", "p.dbf", "1", "JUG=X " + c.utf8}, 0, "", ""},
      {"RecordsAfterTheEdit", {"records", "p.dbf"}, 0, "X " + c.utf8 + "\n", ""},
      {"Seek", {"index", "p.dbf", "jug=jug"}, 0, "jug\t1\n", ""},
      {"SeekTheLetters", {"seek", "p.dbf", "jug", "X " + c.utf8}, 0, "found\t1\n", ""},
      {"EvalTheLetters", {"eval", "p.dbf", "trim(jug) == \"X " + c.utf8 + "\""}, 0, "T\n", ""},
      {"SeekRaw", {"--raw", "seek", "p.dbf", "jug", "X " + c.stored}, 0, "found\t1\n", ""},
      {"SetRaw", {"--raw", "set", "p.dbf", "1", "JUG=Y " + c.stored}, 0, "", ""},
      {"RecordsAfterTheRawEdit", {"records", "p.dbf"}, 0, "Y " + c.utf8 + "\n", ""},
  });
  std::string want = "Y " + c.stored;
  // The file pads a character field with blanks to its full width, so the expected text needs the
  // same padding.
  want.resize(20, ' ');
  EXPECT_EQ(stored(), want);
  // A case that names no missing character has no refusal to test.
  if (c.lacked.empty()) return;
  const Outcome o = run({"set", "p.dbf", "1", "JUG=A" + c.lacked});
  // The refusal exits with 1 here, as with other values an edit cannot store, whereas a seek value
  // or an expression the code page cannot hold exits with 2.
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find(std::to_string(c.number)), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("JUG"), std::string::npos) << o.err;
  EXPECT_EQ(stored(), want) << "a refused edit stores nothing";
}

// The name of each case becomes part of the test's name. gtest wants these unique and made of
// letters, digits and underscores only, so a new entry in the table has to keep to that.
INSTANTIATE_TEST_SUITE_P(Cases, XbtoolCodePageTest,
                         ::testing::ValuesIn(::rankdesk::testing::kCodePageCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace xbtool
