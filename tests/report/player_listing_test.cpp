#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/FilterCondition.h"
#include "data/Tables.h"
#include "data/support/ListTables.h"
#include "report/PlayerListing.h"
#include "support/FileBytes.h"
#include "xbase/base/FileFaults.h"
#include "xbase/base/OsFile.h"

namespace {

using testlists::Player;

// Keeps what the code asks to open, in call order. URLs get the prefix "url ", so a page opened
// through the wrong call cannot equal the plain path a test expects.
class RecordingShell : public app::Shell {
 public:
  void openDocument(const std::string& path) override { opened.push_back(path); }
  void openUrl(const std::string& url) override { opened.push_back("url " + url); }
  std::vector<std::string> opened;
};

// Answers at once so that no test waits for a user. information() and stop() both add to shown, so
// a test sees that a message came and its text, but not which of the two kinds it was.
class ScriptedDialogs : public app::Dialogs {
 public:
  void information(const std::string& text, const std::string&) override { shown.push_back(text); }
  void stop(const std::string& text, const std::string&) override { shown.push_back(text); }
  bool question(const std::string&, const std::string&) override { return false; }
  std::string input(const std::string& prompt, const std::string& title,
                    const std::string& initial) override {
    // Joining the three arguments with "|" lets one string comparison check prompt, title and
    // preset value together.
    asked.push_back(prompt + "|" + title + "|" + initial);
    return answer;
  }
  std::string answer;
  std::vector<std::string> asked;
  std::vector<std::string> shown;
};

const std::string kCrLf = "\r\n";
// The title text must equal the listTitle set in SetUp(). The string ends with the header row's
// <TR> already open, and headerRow() supplies the cells and the closing tag.
const std::string kHead =
    "<HTML><HEAD><TITLE>Lista & <Elo></TITLE><style> body{ font-family: sans-serif;"
    "background-color: #ffffff;font-size: 75%;color: #000000;}h1{font-family: sans-serif;"
    "font-size: 150%;color: #0000cc;font-weight: bold;background-color: #f0f0f0;}h2{"
    "font-family: sans-serif;font-size: 100%;color: #0000cc;font-weight: bold;"
    "background-color: #f0f0f0;}</style></HEAD><BODY>\r\n"
    "<H1 Align=Center>Lista & <Elo></H1><H2 Align=Center>Lista de jugadores</H2><BR>\r\n"
    "<FONT FACE=\"Arial\" SIZE=\"1\"><TABLE border=1 align=\"center\" cellspacing=0><TR>\r\n";
const std::string kEnd = "</TABLE></BODY></HTML>";

std::string header(const std::string& label) {
  return "<TD align=center><font size=\"1\"><B>" + label + "</B></TD>" + kCrLf;
}
std::string left(const std::string& text) {
  return "<TD align=left><font size=\"1\">" + text + "</TD>" + kCrLf;
}
std::string right(const std::string& text) {
  return "<TD align=right><font size=\"1\">" + text + "</TD>" + kCrLf;
}

// No line break follows the closing </TR>: the first player's <TR>, or kEnd when there are no
// players, comes directly after it.
std::string headerRow(bool numbered) {
  std::string row = numbered ? header("#") : "";
  for (const char* label : {"LIC", "JUGADOR", "CLUB", "CAT", "PROV", "PARTIDAS", "+-ELO", "ELO"}) {
    row += header(label);
  }
  return row + "</TR>";
}

// Rows of the fixture's visible players in name order: cells as stored (padded to the field
// widths LIC 6, JUG 30, club name 20, CAT 3, PROV 2), escaped, numbers in 3, 4 and 4.
std::string blanks(std::size_t n) { return std::string(n, ' '); }

// Padding is counted on the stored text, before escaping: ZUBIRI & <JON> has 14 characters and so
// gets 16 blanks, however long its entities are. A number too wide for its column turns into
// asterisks, as B0003 shows with 1000 in 3 places and -1000 and 10000 in 4. Its club code XX has
// no record in the clubs table, which gives a blank name. K0002 and the deleted B0004 are written
// by SetUp() but expected in no listing.
const std::vector<std::string> kRows = {
    left("B0003 ") + left("ARRIETA &quot;MIKEL&quot;" + blanks(15)) + left(blanks(20)) +
        left("M  ") + left("G ") + right("***") + right("****") + right("****"),
    left("B0005 ") + left("BARRENA, ANE" + blanks(18)) + left("A&lt;B &amp; C&gt;" + blanks(12)) +
        left("F  ") + left("N ") + right("  0") + right("  25") + right(" 999"),
    left("B0006 ") + left("MENDIA, UNAI" + blanks(18)) + left("UNO" + blanks(17)) + left("1  ") +
        left("B ") + right(" 12") + right("   0") + right("1801"),
    left("B0001 ") + left("ZUBIRI &amp; &lt;JON&gt;" + blanks(16)) + left("UNO" + blanks(17)) +
        left("2  ") + left("B ") + right("  7") + right(" -12") + right("2150"),
};

std::string fullListing(const std::vector<std::string>& rows) {
  std::string page = kHead + headerRow(false);
  for (const std::string& row : rows) page += "<TR>" + kCrLf + row + "</TR>" + kCrLf;
  return page + kEnd;
}

// Expected page of the numbered listing, with the row number right-aligned in 10 places: row 1 is
// nine blanks and "1". count indexes kRows unchecked, so it must not exceed the 4 rows there.
std::string numbered(std::size_t count) {
  std::string page = kHead + headerRow(true);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i + 1);
    page +=
        "<TR>" + kCrLf + right(std::string(10 - n.size(), ' ') + n) + kRows[i] + "</TR>" + kCrLf;
  }
  return page + kEnd;
}

using ::rankdesk::testing::fileBytes;

class PlayerListingTest : public ::testing::Test {
 protected:
  // The table files must exist and state.dataFolder must be set before openTables() runs. The
  // records are deliberately not in name order, so a listing in record order would not match
  // kRows.
  void SetUp() override {
    testlists::writePlayers(dir.path(),
                            {{.lic = "B0001",
                              .jug = "ZUBIRI & <JON>",
                              .club = "C1",
                              .elo = 2150,
                              .nPar = 7,
                              .varElo = -12,
                              .cat = "2"},
                             {.lic = "K0002", .jug = "ARANA, KOLDO", .club = "C1"},
                             {.lic = "B0003",
                              .jug = "ARRIETA \"MIKEL\"",
                              .club = "XX",
                              .elo = 10000,
                              .nPar = 1000,
                              .varElo = -1000,
                              .prov = "G",
                              .cat = "M"},
                             {.lic = "B0004", .jug = "BORRADO, ENE", .club = "C1", .deleted = true},
                             {.lic = "B0005",
                              .jug = "BARRENA, ANE",
                              .club = "C2",
                              .elo = 999,
                              .nPar = 0,
                              .varElo = 25,
                              .sexo = "M",
                              .prov = "N",
                              .cat = "F"},
                             {.lic = "B0006",
                              .jug = "MENDIA, UNAI",
                              .club = "C1",
                              .elo = 1801,
                              .nPar = 12,
                              .varElo = 0}});
    testlists::writeClubs(dir.path(), {{"C1", "UNO"}, {"C2", "A<B & C>"}});
    state.dataFolder = dir.path();
    state.listTitle = "Lista & <Elo>";
    data::openTables(ws, state);
  }
  // Runs before the members are destroyed, so the tables are closed while their folder still
  // exists.
  void TearDown() override { ws.closeAll(); }

  std::string page() { return fileBytes(dir.file(report::kListingFile)); }
  // The spelling of the path expected in shell.opened and in messages, which the tests compare as
  // text.
  std::string pagePath() const {
    return (std::filesystem::path(dir.path()) / report::kListingFile).string();
  }

  testlists::TempFolder dir;
  // Must stay declared after dir: members are initialised in declaration order, so dir.path() is
  // ready here, and destroyed in reverse, so this goes before the folder does.
  testlists::CurrentFolder here{dir.path()};
  xbase::Workspace ws;
  app::ModuleState state;
  ScriptedDialogs dialogs;
  RecordingShell shell;
};

TEST_F(PlayerListingTest, FullListingWritesEveryVisiblePlayerAndOpensThePage) {
  // The temporary stream closes at the end of the statement, so the old bytes are on disk before
  // the listing is written. Any tail of them left behind would fail the exact comparison below.
  std::ofstream(dir.file(report::kListingFile)) << std::string(5000, 'x');  // longer old page
  report::writeFullListing(ws, state, dialogs, shell);
  EXPECT_EQ(page(), fullListing(kRows));
  EXPECT_EQ(shell.opened, (std::vector<std::string>{pagePath()}));
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_TRUE(ws.require("listaelo").eof());
}

TEST_F(PlayerListingTest, RowsFollowTheActiveOrderAndFilter) {
  // Highest rating first: 10000, 2150, 1801, 999. The first of these sorts by its stored value
  // although its cell shows only asterisks.
  ws.require("listaelo").setOrder("elo");
  report::writeFullListing(ws, state, dialogs, shell);
  EXPECT_EQ(page(), fullListing({kRows[0], kRows[3], kRows[2], kRows[1]}));

  // Only MENDIA and ZUBIRI have province B among the listed players. They come out in rating
  // order, so the filter must leave the order chosen above in force.
  data::applyPlayerFilter(ws, state, data::FilterChoices{.province = 'B'});
  report::writeFullListing(ws, state, dialogs, shell);
  EXPECT_EQ(page(), fullListing({kRows[3], kRows[2]}));
}

TEST_F(PlayerListingTest, AnEmptyListGivesTheHeaderRowAlone) {
  // No player in the fixture has province I. Both kinds of listing must still write a complete
  // page and open it, hence two entries in shell.opened at the end.
  data::applyPlayerFilter(ws, state, data::FilterChoices{.province = 'I'});
  report::writeFullListing(ws, state, dialogs, shell);
  EXPECT_EQ(page(), fullListing({}));
  dialogs.answer = "100";
  report::writeFirstNListing(ws, state, dialogs, shell);
  EXPECT_EQ(page(), numbered(0));
  EXPECT_EQ(shell.opened.size(), 2u);
}

// A row is written while the count so far is below N, so a fraction rounds up: 2.5 gives rows 1, 2
// and 3, and 0.1 gives one. Reading stops at the first character that cannot belong to the number,
// so "1,5" is 1 and "3abc" is 3. The dot is a decimal point, so "1.000" is 1, not a thousand.
// Negative numbers give no rows.
TEST_F(PlayerListingTest, FirstNListingTakesNFromTheAnswerByTheNumberRule) {
  struct Case {
    std::string answer;
    std::size_t rows;
  };
  // A number too large for the conversion is the largest number: every player.
  const Case cases[] = {
      {"100", 4},
      {"  2  ", 2},
      {"2.5", 3},
      {"3abc", 3},
      {"1,5", 1},
      {"1.000", 1},
      {"-5", 0},
      {"0", 0},
      {"abc", 0},
      {"", 0},
      {"4", 4},
      {"0.1", 1},
      {"1" + std::string(400, '0'), 4},
      {std::string(100000, '9'), 4},
      {"-1" + std::string(400, '0'), 0},
  };
  for (const Case& c : cases) {
    // Cuts the label so that the answer of 100000 digits does not flood a failure report.
    SCOPED_TRACE(c.answer.substr(0, 20));
    dialogs.answer = c.answer;
    // The recorders outlive each turn of the loop; without clearing them, the exact comparisons
    // below would also see the earlier cases.
    dialogs.asked.clear();
    shell.opened.clear();
    report::writeFirstNListing(ws, state, dialogs, shell);
    // The accented characters are single bytes. A hex escape takes in every hex digit that follows
    // it, so a text with a letter from a to f right after one must be split into two literals.
    EXPECT_EQ(
        dialogs.asked,
        (std::vector<std::string>{"N\xFAmero de jugadores a imprimir|\xA1Introduzca...!|100"}));
    EXPECT_EQ(page(), numbered(c.rows));
    EXPECT_EQ(shell.opened, (std::vector<std::string>{pagePath()}));
  }
}

TEST_F(PlayerListingTest, FirstNListingStopsOnTheFirstPlayerNotWritten) {
  dialogs.answer = "2";
  report::writeFirstNListing(ws, state, dialogs, shell);
  // Record numbers follow the order of SetUp()'s list and count the deleted player too, so B0006
  // is record 6.
  EXPECT_EQ(ws.require("listaelo").recNo(), 6u);  // MENDIA, third in name order
}

TEST_F(PlayerListingTest, EmptyTitleGivesEmptyTitleAndHeading) {
  state.listTitle.clear();
  report::writeFullListing(ws, state, dialogs, shell);
  const std::string text = page();
  // rfind() with position 0 can match only at the very start, which makes this a "begins with"
  // test.
  EXPECT_EQ(text.rfind("<HTML><HEAD><TITLE></TITLE><style>", 0), 0u);
  EXPECT_NE(text.find("<H1 Align=Center></H1><H2 Align=Center>"), std::string::npos);
}

TEST_F(PlayerListingTest, AFileThatCannotBeCreatedIsReportedAndNoOldPageIsOpened) {
  report::writeFullListing(ws, state, dialogs, shell);
  std::filesystem::remove(dir.file(report::kListingFile));
  // A folder bearing the page's name blocks the file on any system, without relying on
  // permissions.
  std::filesystem::create_directory(dir.file(report::kListingFile));  // cannot be created
  shell.opened.clear();
  // The first pass takes the full listing and the second the numbered one, since both must report
  // the failure alike. The answer matters only to the second.
  for (int n = 0; n < 2; ++n) {
    dialogs.shown.clear();
    dialogs.answer = "5";
    if (n == 0) {
      report::writeFullListing(ws, state, dialogs, shell);
    } else {
      report::writeFirstNListing(ws, state, dialogs, shell);
    }
    // Must be an ASSERT: it ends the test before shown[0] is read from an empty list.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].find(pagePath()), std::string::npos) << dialogs.shown[0];
    EXPECT_TRUE(shell.opened.empty());
  }
}

TEST_F(PlayerListingTest, AFailedWriteIsReportedWithItsReason) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no device that is always full";
#endif
  // /dev/full opens normally and refuses the data with "no space left", so the failure arises
  // while writing, not while creating the file.
  const app::Outcome<> written = report::writePlayerListing(ws, state, "/dev/full", std::nullopt);
  EXPECT_FALSE(written);
  EXPECT_FALSE(written.reason().empty());
}

// The menu's listing on a full disk: the earlier page stays as it was (and is not opened as if
// new), nothing part-written is left beside it, and the message names the page with the
// system's code.
TEST_F(PlayerListingTest, AFullDiskLeavesTheEarlierPageAndSaysSo) {
  std::ofstream(dir.file(report::kListingFile)) << "earlier page";
  xbase::FileFaults::arm(xbase::FileFaults::Mode::Full, 1);
  report::writeFullListing(ws, state, dialogs, shell);
  // Arming is a static call not tied to this fixture. It is undone before the checks, because a
  // failing ASSERT leaves the test early and would carry the fault into later tests.
  xbase::FileFaults::disarm();
  EXPECT_EQ(page(), "earlier page");
  EXPECT_FALSE(std::filesystem::exists(pagePath() + ".part"));
  EXPECT_TRUE(shell.opened.empty());
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0], "No se pudo escribir el fichero " + pagePath() +
                                  ": No space left on device (DOS Error 112)");
}

// A page another program holds locked (a viewer showing it) is not replaced: the listing is
// refused with the reason, and neither the page nor a part-written file is left changed.
TEST_F(PlayerListingTest, APageHeldByAnotherProgramIsLeftAsItWas) {
  std::ofstream(dir.file(report::kListingFile)) << "earlier page";
  xbase::OsFile holder;
  // If the file cannot be opened or locked, the test stops here, since the checks below mean
  // nothing without a holder.
  ASSERT_TRUE(holder.openReadOnly(pagePath()));
  ASSERT_TRUE(holder.lockExclusive());
  // Given as a bare name, the page is found through the current folder, which the fixture's here
  // member sets to the same folder that page() reads from.
  const app::Outcome<> written =
      report::writePlayerListing(ws, state, report::kListingFile, std::nullopt);
  EXPECT_FALSE(written);
  EXPECT_EQ(written.reason(), "the file is in use by another program (DOS Error 32)");
  EXPECT_EQ(page(), "earlier page");
  EXPECT_FALSE(std::filesystem::exists(pagePath() + ".part"));
}

}  // namespace
