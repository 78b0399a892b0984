/*
 * Runs the program's top-level command in-process and checks its exit code, its two output streams
 * and the files it leaves. The fixture makes a small list in a temporary folder that is also the
 * current one, so relative names in the settings and on the command line meet there. Expected
 * pages come from calling the viewer's own listing functions on the same tables and are compared
 * byte for byte with what the command wrote. Later tests damage tables, indexes or the disk and
 * require exit code 1 with a message, while a wrong command line must give 2. Tables opened
 * directly by a test are closed before the command opens them or their bytes are read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/AdvancedFilter.h"
#include "data/ColumnOrder.h"
#include "data/FilterCondition.h"
#include "data/Tables.h"
#include "data/support/ListTables.h"
#include "main/HeadlessCommands.h"
#include "main/support/CommandRun.h"
#include "report/CsvListing.h"
#include "report/PlayerListing.h"
#include "support/CodePageCases.h"
#include "support/FileBytes.h"
#include "ui/GridColumns.h"
#include "xbase/cdx/CdxFile.h"
#include "xbase/cdx/CdxFormat.h"
#include "xbase/support/FaultRuns.h"

namespace {

namespace fs = std::filesystem;
using testlists::Player;

// Both calls do nothing, so the menu listing can be produced in a test without starting another
// program to show it.
class NullShell : public app::Shell {
 public:
  void openDocument(const std::string&) override {}
  void openUrl(const std::string&) override {}
};

// Stands in for the user: every input prompt gets the same stored answer, every question gets no,
// and notices are dropped, so nothing waits for a key press.
class AnsweringDialogs : public app::Dialogs {
 public:
  explicit AnsweringDialogs(std::string answer) : answer_(std::move(answer)) {}
  void information(const std::string&, const std::string&) override {}
  void stop(const std::string&, const std::string&) override {}
  bool question(const std::string&, const std::string&) override { return false; }
  std::string input(const std::string&, const std::string&, const std::string&) override {
    return answer_;
  }

 private:
  std::string answer_;
};

using ::rankdesk::testing::fileBytes;

struct Outcome {
  int rc = 0;
  std::string out;
  std::string err;
};

// Runs the command as from a terminal of that set; with none, one that passes bytes unchanged.
Outcome run(std::vector<std::string> args, const char* terminalSet = nullptr) {
  // A null set name means bytes pass unconverted, which is what the tests with plain ASCII
  // arguments use.
  const app::TerminalText terminal =
      terminalSet ? app::TerminalText::named(terminalSet) : app::TerminalText::bytes();
  ::rankdesk::testing::Printed printed;
  const cli::TopLevel top =
      ::rankdesk::testing::runCommand(cli::runTopLevel, std::move(args), printed, terminal);
  // Checked on every run, since a listing, help or refused command line must never go on to open
  // the viewer.
  EXPECT_FALSE(top.startViewer);
  return {top.exitCode, printed.out, printed.err};
}

// The settings name a data folder below the current one, as a federation's set-up would.
class ListingCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(data());
    // The rows cover edge values the filter cases rely on: club C1 is a prefix of C10, the key O'K
    // holds a quote, sexo appears as M and m, nPar and lastYear each have a zero, and one name
    // holds characters that are markup in HTML.
    testlists::writePlayers(
        data(),
        {{.lic = "B1",
          .jug = "ZUBIA & <CO>",
          .club = "C1",
          .elo = 2100,
          .nPar = 4,
          .lastYear = 2004,
          .sexo = "M",
          .prov = "N"},
         {.lic = "K2", .jug = "OCULTO", .club = "C1"},
         {.lic = "B3", .jug = "ARANA", .club = "O'K", .elo = 1900, .nPar = 0, .lastYear = 2001},
         {.lic = "B4",
          .jug = "MENDI",
          .club = "C1",
          .elo = 2300,
          .nPar = 9,
          .lastYear = 0,
          .sexo = "m",
          .prov = "N"},
         {.lic = "B5",
          .jug = "BARRIO",
          .club = "C10",
          .elo = 1700,
          .nPar = 2,
          .lastYear = 2006,
          .prov = "G",
          .deleted = false}});
    testlists::writeClubs(data(), {{"C1", "UNO"}, {"O'K", "OK"}, {"C10", "DIEZ"}});
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a command reads it. PATHFICHS is relative and resolves only because the fixture makes
    // its own folder the current one.
    std::ofstream(dir.file("rankdesk.ini"))
        << "[LISTA]\r\nLISTA=L1\r\n[L1]\r\nPATHFICHS=datos\r\nTITLISTA=Lista <1>\r\n";
  }

  std::string data() const { return dir.file("datos"); }

  // The page the menu command writes with this order and these choices.
  std::string menuListing(const std::string& order, const data::FilterChoices& choices,
                          const std::optional<std::string>& answer) {
    // Works without the settings file: the state is filled by hand, then the tables are opened,
    // the order set and the filter applied, and only then is the page written, because the listing
    // walks the table as these steps left it.
    xbase::Workspace ws;
    app::ModuleState state;
    // These two values must stay equal to PATHFICHS and TITLISTA in the settings written by SetUp,
    // or the expected page would differ from the command's for reasons that have nothing to do
    // with the listing.
    state.dataFolder = "datos";
    state.listTitle = "Lista <1>";
    data::openTables(ws, state);
    ws.require("listaelo").setOrder(order);
    data::applyPlayerFilter(ws, state, choices);
    NullShell shell;
    AnsweringDialogs dialogs(answer.value_or(""));
    // An absent answer and an empty one differ: absent picks the full listing, while any string,
    // even an empty one, picks the first-n listing and is handed to its prompt.
    if (answer) {
      report::writeFirstNListing(ws, state, dialogs, shell);
    } else {
      report::writeFullListing(ws, state, dialogs, shell);
    }
    // Closed before returning, so the command run that follows does not meet tables still held
    // open by this workspace.
    ws.closeAll();
    return fileBytes(dir.file(report::kListingFile));
  }

  // The order of these two members matters: the second is built from the path of the first and is
  // destroyed before it.
  testlists::TempFolder dir;
  testlists::CurrentFolder here{dir.path()};
};

TEST_F(ListingCommandTest, WritesTheSameBytesAsTheMenuListing) {
  // Too large for the conversion: the largest number, so every player.
  const std::string kHuge = "1" + std::string(400, '0');
  // The number has 401 digits, about 1e400, beyond the largest double of about 1.8e308. With five
  // players in the table, 100000 already means all of them, so equal pages show that the huge
  // answer is taken as no limit.
  ASSERT_EQ(menuListing("jug", {}, kHuge), menuListing("jug", {}, "100000"));
  struct Case {
    std::vector<std::string> args;
    std::string order;
    data::FilterChoices choices;
    std::optional<std::string> answer;  // the n-listing's answer; none: full listing
  };
  // Without --order the expected order is jug. Club keys are compared at a width of four: C1
  // becomes "C1" plus two spaces, and "O'K" typed with two trailing spaces loses one. No player
  // has province B, so that case compares pages without players. The answers 2.5 and -5 show that
  // the option takes the same numbers as the prompt.
  const Case cases[] = {
      {{}, "jug", {}, std::nullopt},
      {{"--order", "elo"}, "elo", {}, std::nullopt},
      {{"--order", "lic", "--first", "2"}, "lic", {}, "2"},
      {{"--first", "2.5", "--order", "npar"}, "npar", {}, "2.5"},
      {{"--first", "-5"}, "jug", {}, "-5"},
      {{"--province", "N", "--women"}, "jug", {.province = 'N', .women = true}, std::nullopt},
      {{"--club", "C1"}, "jug", {.clubKey = "C1  "}, std::nullopt},
      {{"--club", "O'K  "}, "jug", {.clubKey = "O'K "}, std::nullopt},
      {{"--since", "2002", "--with-games"},
       "jug",
       {.sinceYear = "2002", .withGames = true},
       std::nullopt},
      {{"--province", "B", "--first", "100"}, "jug", {.province = 'B'}, "100"},
      {{"--first", kHuge}, "jug", {}, kHuge},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    // The menu page goes to the default file name and the command's page to headless.htm, so
    // neither overwrites the other.
    const std::string expected = menuListing(c.order, c.choices, c.answer);
    std::vector<std::string> args = {"listing", "--output", "headless.htm"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome r = run(args);
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(fileBytes(dir.file("headless.htm")), expected);
    // The command prints the full path of the page, though the option gave only a bare name.
    EXPECT_EQ(r.out, (fs::path(dir.path()) / "headless.htm").string() + "\n");
  }
}

// The new options give what the viewer's own functions give under the same order and filter.
TEST_F(ListingCommandTest, NewOptionsEqualTheViewersResults) {
  struct Case {
    std::vector<std::string> args;
    std::string order;
    // Two parts: first the choices of the menu's filter, such as province, club or women, then the
    // further conditions, such as the Elo range, category or name.
    data::ListFilter filter;
    bool csv;
    bool ranked;
  };
  const Case cases[] = {
      {{"--elo-min", "1800", "--elo-max", "2200"},
       "jug",
       {{}, {.eloMin = 1800, .eloMax = 2200}},
       false,
       false},
      {{"--order", "club"}, "club", {}, false, false},
      {{"--order", "prov", "--rank"}, "prov", {}, false, true},
      {{"--format", "csv"}, "jug", {}, true, false},
      {{"--format", "csv", "--rank", "--order", "elo", "--province", "N"},
       "elo",
       {{.province = 'N'}, {}},
       true,
       true},
      {{"--category", "+50", "--year", "2024", "--women"},
       "jug",
       {{.women = true}, {.category = data::AgeCategory::Over50, .referenceYear = 2024}},
       false,
       false},
      {{"--fed", "ESP", "--cat", "1", "--name-contains", "ar", "--format", "html"},
       "jug",
       {{}, {.federation = "ESP", .cat = "1", .nameContains = "ar"}},
       false,
       false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    std::string expected;
    {
      xbase::Workspace ws;
      app::ModuleState state;
      state.dataFolder = "datos";
      state.listTitle = "Lista <1>";
      data::openTables(ws, state);
      data::ColumnOrders orders;
      orders.apply(ws, c.order);
      // The category case gives its own reference year, 2024, on both sides, so its result does
      // not change as the calendar moves on.
      data::applyListFilter(ws, state, c.filter, data::currentYear());
      // Both branches write viewer.out, and the two std::nullopt arguments ask for no limit on the
      // number of players, as no case here uses --first.
      const app::Outcome<> written =
          c.csv ? report::writeCsvListing(ws, ui::gridExportColumns(), "viewer.out", c.ranked,
                                          std::nullopt)
                : report::writePlayerListing(ws, state, "viewer.out", std::nullopt, c.ranked);
      ASSERT_TRUE(written) << written.reason();
      ws.closeAll();
      // Read only after the workspace is closed, and kept in memory because the next case writes
      // viewer.out again.
      expected = fileBytes(dir.file("viewer.out"));
    }
    std::vector<std::string> args = {"listing", "--output", "headless.out"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome r = run(args);
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(fileBytes(dir.file("headless.out")), expected);
  }
}

TEST_F(ListingCommandTest, RankAddsAFirstColumnOfPlaces) {
  // The Elo order puts the highest first, so B4 with 2300 leads and B1 with 2100 comes second.
  ASSERT_EQ(run({"listing", "--rank", "--order", "elo", "--first", "2"}).rc, 0);
  const std::string page = fileBytes(dir.file(report::kListingFile));
  const std::string headers =
      "<TD align=center><font size=\"1\"><B>Pos.</B></TD>\r\n"
      "<TD align=center><font size=\"1\"><B>#</B></TD>\r\n"
      "<TD align=center><font size=\"1\"><B>LIC</B></TD>\r\n";
  EXPECT_NE(page.find(headers), std::string::npos);
  // The place and the row number are both 1 here, each right-aligned in ten characters, and the
  // lic value is padded to six. The padding is part of the page's format, so the match is exact.
  const std::string first =
      "<TR>\r\n<TD align=right><font size=\"1\">         1</TD>\r\n"
      "<TD align=right><font size=\"1\">         1</TD>\r\n"
      "<TD align=left><font size=\"1\">B4    </TD>\r\n";
  EXPECT_NE(page.find(first), std::string::npos) << page;
}

TEST_F(ListingCommandTest, CsvGoesToListaEloByDefault) {
  const Outcome r = run({"listing", "--format", "csv", "--order", "elo"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, dir.file(report::kCsvFile) + "\n");
  const std::string csv = fileBytes(dir.file(report::kCsvFile));
  // The file opens with the UTF-8 byte order mark, which lets spreadsheet programs recognise the
  // encoding.
  EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  // The leading line break pins B4 to the start of a row, and the trailing "B1," shows that 2300
  // comes directly before 2100. The club appears by its name, UNO, not by its key C1.
  EXPECT_NE(csv.find("\r\nB4,MENDI,1,N,2300,9,UNO,,ESP\r\nB1,"), std::string::npos) << csv;
  // Choosing CSV replaces the HTML page; it does not write both.
  EXPECT_FALSE(fs::exists(dir.file(report::kListingFile)));
}

TEST_F(ListingCommandTest, WritesEloZkfInTheCurrentFolderByDefault) {
  const std::string expected = menuListing("jug", {}, std::nullopt);
  // The menu run has just written this very file. Without removing it, the comparison below could
  // pass on the menu's copy even if the command wrote nothing.
  fs::remove(dir.file(report::kListingFile));
  const Outcome r = run({"listing"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, dir.file(report::kListingFile) + "\n");
  EXPECT_EQ(fileBytes(dir.file(report::kListingFile)), expected);
}

TEST_F(ListingCommandTest, RefusesBadArgumentsAndWritesNothing) {
  // Covers values of the wrong form, options given twice, an option without its value, blank
  // values, an unknown option and an unknown command. All must be turned down with 2 and the usage
  // text.
  const std::vector<std::vector<std::string>> cases = {
      {"listing", "--order", "lic+jug"},
      {"listing", "--format", "xls"},
      {"listing", "--elo-min", "x"},
      {"listing", "--category", "sub9"},
      {"listing", "--year", "24"},
      {"listing", "--fed", ""},
      {"listing", "--name-contains", "  "},
      {"listing", "--rank", "--rank"},
      {"listing", "--order"},
      {"listing", "--first", "abc"},
      {"listing", "--first", "12abc"},
      {"listing", "--first", ""},
      {"listing", "--province", "X"},
      {"listing", "--province", "NA"},
      {"listing", "--since", "99"},
      {"listing", "--since", "2000'"},
      {"listing", "--bogus"},
      {"listing", "--women", "--women"},
      {"listing", "--output", ""},
      {"lists"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.back());
    const Outcome r = run(args);
    EXPECT_EQ(r.rc, 2);
    // With a start position of 0, rfind can match only at the very beginning, so this is a test
    // for a prefix. The same idiom is used in later tests.
    EXPECT_EQ(r.err.rfind("rankdesk: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("\nUsage:"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_FALSE(fs::exists(dir.file(report::kListingFile)));
  }
  // A column the table lacks is found on the open tables: a failure, not a wrong command line.
  const Outcome r = run({"listing", "--order", "nosuch"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err,
            "rankdesk: --order needs a column of the grid or a field of the player table: "
            "nosuch\n");
  EXPECT_FALSE(fs::exists(dir.file(report::kListingFile)));
}

TEST_F(ListingCommandTest, AnUnknownClubIsAnErrorThatListsNothing) {
  // C9 is a well-formed key that the club table lacks, so the result is 1 and not the 2 of a wrong
  // command line.
  const Outcome r = run({"listing", "--club", "C9"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("C9"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir.file(report::kListingFile)));
}

TEST_F(ListingCommandTest, AFailureOfTheTablesIsPrintedAndEndsWithOne) {
  fs::remove(fs::path(data()) / "listaelo.dbf");
  const Outcome r = run({"listing"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("listaelo.dbf"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());
}

// A journal beside the player table that cannot be played back is set aside: the listing is
// written from the table as it is, and stderr says so once.
TEST_F(ListingCommandTest, AJournalSetAsideIsSaidOnStderr) {
  std::ofstream(data() + "/listaelo.dbf-journal", std::ios::binary)
      << std::string("RDJRNL01") + std::string(40, 'x');
  const Outcome r = run({"listing"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.err.rfind("El diario de cambios de ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("listaelo.dbf-journal.stale-"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_FALSE(fs::exists(data() + "/listaelo.dbf-journal"));
  // The first run moved the journal away, so the second finds none and has nothing to report.
  EXPECT_EQ(run({"listing"}).err, "");
}

TEST_F(ListingCommandTest, AnOutputThatCannotBeWrittenIsPrintedAndEndsWithOne) {
  const Outcome r = run({"listing", "--output", "no/such/folder/page.htm"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("no/such/folder/page.htm"), std::string::npos) << r.err;
}

TEST_F(ListingCommandTest, RefusesToWriteThePageOverAFileItReads) {
  ASSERT_EQ(run({"listing", "--output", "first.htm"}).rc, 0);  // builds the index files
  // Each name reaches one of the four files by a relative path, some with detours through "." or
  // "..", so comparing the text of the paths would not be enough to notice the clash. The index
  // files exist only because of the listing just above.
  for (const std::string name : {"datos/listaelo.cdx", "datos/../datos/listaelo.dbf",
                                 "./datos/clubs.cdx", "datos/clubs.dbf"}) {
    SCOPED_TRACE(name);
    const std::string before = fileBytes(dir.file(name));
    const Outcome r = run({"listing", "--output", name});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("one of the files the listing reads"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(fileBytes(dir.file(name)), before);
  }
}

// A disk that fills up at any write or sync of a first listing, which builds the index files:
// the listing never aborts; it ends with 0, or with 1 and the first failure alone.
TEST_F(ListingCommandTest, AFullDiskAnywhereEndsInOneFailureNeverAnAbort) {
  // Taken before any listing has run, so the copy holds the tables without the indexes, and a run
  // that starts from it has to build them.
  const std::string fixture = dir.file("fixture");
  fs::copy(data(), fixture);
  const std::string errors = dir.file("errors.txt");
  const int runs = xbase::testing::forEveryFault(
      xbase::FileFaults::Mode::Full, fixture, data(),
      [&] {
        // The run hands its result to the check through this file, not through a captured
        // variable. Removing it first means a run that ends early cannot leave the previous run's
        // result to be read.
        fs::remove(errors);
        const Outcome r = run({"listing", "--output", "page.htm"});
        std::ofstream(errors) << r.rc << '\n' << r.err;
      },
      [&](const xbase::testing::FaultRun& run) {
        SCOPED_TRACE("disk full from write or sync " + std::to_string(run.n));
        // Not killed, and nothing thrown out of the command (which would abort the program).
        ASSERT_EQ(run.end, xbase::testing::RunEnd::Finished) << "signal " << run.signal;
        std::ifstream in(errors);
        // If the file is missing, the extraction fails at once and leaves -1, which then fails the
        // comparison with 1 below instead of passing as success.
        int rc = -1;
        in >> rc;
        // Reading by stream buffer skips no white space, so the text begins with the line break
        // that followed the exit code.
        const std::string err(std::istreambuf_iterator<char>(in), {});
        if (rc == 0) return;
        EXPECT_EQ(rc, 1);
        // Counts every occurrence of either failure text. Exactly one must be found: none would
        // mean a silent failure, and two would mean that a follow-on error was printed after the
        // first.
        std::size_t headlines = 0;
        for (const char* failure : {"Error DBFCDX", "cannot write page.htm: "}) {
          for (std::size_t at = err.find(failure); at != std::string::npos;
               at = err.find(failure, at + 1)) {
            ++headlines;
          }
        }
        EXPECT_EQ(headlines, 1u) << err;
      });
  // Guards against a test that passes because hardly any write or sync was reached.
  EXPECT_GT(runs, 10);
}

// A disk that fills up at any write of the page (the index files already built): the earlier
// page stays as it was, no part-written file is left beside it, and the message names the page
// with the system's code for a full disk. A listing that ends with 0 wrote the whole page.
TEST_F(ListingCommandTest, AFullDiskLeavesTheEarlierPageAndSaysSo) {
  // Many players, so that the page goes to the file in several writes.
  std::vector<Player> players;
  for (int i = 0; i < 400; ++i) {
    players.push_back({.lic = "L" + std::to_string(i), .jug = "JUGADOR " + std::to_string(i)});
  }
  testlists::writePlayers(data(), players);
  // Any index of the five earlier players would not fit the new table. Removing a file that does
  // not exist is no error, so this holds whether or not there was one.
  fs::remove(data() + "/listaelo.cdx");
  ASSERT_EQ(run({"listing", "--output", "first.htm"}).rc, 0);
  // Copied after the listing has built the indexes, the reverse of the test above. Otherwise the
  // disk could fill up during an index write, and the exact message expected below would not hold.
  const std::string fixture = dir.file("fixture");
  fs::copy(data(), fixture);
  const std::string page = dir.file("page.htm");
  const std::string errors = dir.file("errors.txt");
  const std::string earlier = "<HTML>the earlier page</HTML>";
  int failed = 0;
  const int runs = xbase::testing::forEveryFault(
      xbase::FileFaults::Mode::Full, fixture, data(),
      [&] {
        // The page lies outside the data folder, so copying the fixture does not bring it back; it
        // is written anew before each run.
        std::ofstream(page, std::ios::binary) << earlier;
        const Outcome r = run({"listing", "--output", "page.htm"});
        std::ofstream(errors) << r.rc << '\n' << r.err;
      },
      [&](const xbase::testing::FaultRun& run) {
        SCOPED_TRACE("disk full from write " + std::to_string(run.n));
        ASSERT_EQ(run.end, xbase::testing::RunEnd::Finished) << "signal " << run.signal;
        std::ifstream in(errors);
        int rc = -1;
        in >> rc;
        const std::string err(std::istreambuf_iterator<char>(in), {});
        // Checked before the exit code is looked at, because the part file must be gone after
        // success as well as after failure.
        EXPECT_FALSE(fs::exists(page + ".part"));
        if (rc == 0) {
          // The closing tags are the last bytes of the page, so their presence at the end shows
          // that the page was not cut short.
          EXPECT_TRUE(fileBytes(page).ends_with("</TABLE></BODY></HTML>"));
          return;
        }
        ++failed;
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(fileBytes(page), earlier);
        // The first line break is not printed by the command: it is the one written after the exit
        // code in errors.txt.
        EXPECT_EQ(err,
                  "\nrankdesk: cannot write page.htm: No space left on device (DOS Error 112)\n");
      });
  // Just one run may end with 0; every other must have failed on a write of the page.
  EXPECT_EQ(failed, runs - 1);  // every write is one of the page's
  // At least two failing runs show that the page really took several writes, so a failure part of
  // the way through was tried too.
  EXPECT_GE(failed, 2);
}

// The name tag's root leaf with a key count that disagrees with its bytes (the bytes of all
// five keys still there), or an entry naming a record the table lacks: the listing ends with 1
// naming the index file, the tag and the page, and writes no page; it never lists fewer
// players or a blank one.
TEST_F(ListingCommandTest, ADamagedNameTagEndsInOneNamingTheTagAndPage) {
  ASSERT_EQ(run({"listing", "--output", "first.htm"}).rc, 0);  // builds the index files
  const std::string cdx = data() + "/listaelo.cdx";
  // The root is stored as a byte offset into the index file, which is why it can be used directly
  // as a position in the file's bytes below.
  std::uint32_t leaf = 0;
  {
    // The inner block closes the index file before its bytes are read and later overwritten.
    auto file = xbase::CdxFile::open(cdx, false, nullptr);
    leaf = file->tag("JUG")->header().root;
  }
  const std::string sound = fileBytes(cdx);
  using F = xbase::CdxFormat;
  std::vector<std::pair<std::string, std::function<void(std::string&)>>> damages;
  for (const int count : {0, 1, 2, 3, 7}) {
    // Count and offset are captured by value, because the function is called after this loop has
    // ended. The key count takes two bytes, low byte first, so the second is set to 0. Counts 0 to
    // 3 claim fewer than the five keys present, and 7 claims more.
    damages.emplace_back("key count " + std::to_string(count), [count, leaf](std::string& b) {
      b[leaf + F::kNodeKeyCount] = static_cast<char>(count);
      b[leaf + F::kNodeKeyCount + 1] = 0;
    });
  }
  damages.emplace_back("record 4095 of 5", [leaf](std::string& b) {
    // the low 12 bits of the first key info: its record number
    b[leaf + F::kLeafData] = '\xFF';
    // 4095 is 0xFFF: the low byte becomes 0xFF and the low half of the next byte 0x0F, giving 255
    // + 15 * 256 = 4095. The OR keeps the upper half of that byte, which is not part of the record
    // number.
    b[leaf + F::kLeafData + 1] = static_cast<char>(b[leaf + F::kLeafData + 1] | 0x0F);
  });
  for (const auto& [name, damage] : damages) {
    SCOPED_TRACE(name);
    // Each damage is applied to a fresh copy of the sound file, so the cases do not add up.
    std::string damaged = sound;
    damage(damaged);
    std::ofstream(cdx, std::ios::binary) << damaged;
    const Outcome r = run({"listing", "--output", "page.htm"});
    EXPECT_EQ(r.rc, 1);
    // Just large enough: "page 0x" takes 7 characters, a 32-bit offset at most 8 hexadecimal
    // digits, and the terminating null 1. An offset of 1024 gives "page 0x400".
    char page[16];
    std::snprintf(page, sizeof page, "page 0x%x", static_cast<unsigned>(leaf));
    for (const std::string& part : {std::string("listaelo.cdx"), std::string(page),
                                    std::string(" in tag JUG"), std::string("corrupci")}) {
      EXPECT_NE(r.err.find(part), std::string::npos) << part << " in " << r.err;
    }
    // The listing that built the indexes wrote first.htm, so a page.htm could come only from a run
    // on a damaged index.
    EXPECT_FALSE(fs::exists(dir.file("page.htm")));
  }
}

// A damaged index file gets no tag added to it: the tag directory's root with its key count
// lost (it would read as a file without tags), or a file lacking one of the list's tags whose
// other tags are damaged. The listing ends with 1 and the file stays as it was.
TEST_F(ListingCommandTest, NothingIsAddedToADamagedIndexFile) {
  const std::string cdx = data() + "/listaelo.cdx";
  struct Case {
    const char* name;
    // An empty list keeps the index as the listing built it, with its full set of tags.
    std::vector<xbase::TagDefinition> tags;  // of the index file before the damage
    bool directory;                          // the directory's root, else the name tag's root
  };
  const Case cases[] = {
      {"DirectoryRootCountZero", {}, true},
      {"NameTagDamagedAndNparMissing",
       {{"jug", "upper(Jug)", "", false},
        {"lic", "lic", "", false},
        {"elo", "5000-elo", "", false}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left a damaged index behind, and a listing on it would end with 1. With
    // the file gone, the next listing builds a sound one.
    fs::remove(cdx);
    ASSERT_EQ(run({"listing", "--output", "first.htm"}).rc, 0);  // builds the index files
    if (!c.tags.empty()) {
      // Rebuilds the index with only the tags of the case, leaving out npar, so that the listing
      // would have a tag to add. The workspace is closed before the raw bytes are changed.
      xbase::Workspace ws;
      ws.use(data() + "/listaelo.dbf", "listaelo");
      ws.require("listaelo").reindex(c.tags);
      ws.closeAll();
    }
    std::uint32_t node = 0;
    {
      auto file = xbase::CdxFile::open(cdx, false, nullptr);
      // The directory's root offset is read from the file header as a 32-bit little-endian number.
      // The temporary string lives until the end of the full statement, so the pointer into it
      // stays valid while getLe32 reads.
      node = c.directory ? xbase::getLe32(reinterpret_cast<const std::uint8_t*>(
                               fileBytes(cdx).data() + xbase::CdxFormat::kHdrRoot))
                         : file->tag("JUG")->header().root;
    }
    std::string damaged = fileBytes(cdx);
    damaged[node + xbase::CdxFormat::kNodeKeyCount] = 0;
    damaged[node + xbase::CdxFormat::kNodeKeyCount + 1] = 0;
    std::ofstream(cdx, std::ios::binary) << damaged;
    const Outcome r = run({"listing", "--output", "page.htm"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("corrupci"), std::string::npos) << r.err;
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not two whole
    // binary files.
    EXPECT_TRUE(fileBytes(cdx) == damaged) << "the damaged file was changed";
  }
}

// A club key with a letter outside ASCII, typed in a UTF-8 terminal.
TEST_F(ListingCommandTest, TheClubKeyComesInTheTerminalsSet) {
  // A hexadecimal escape takes in all the hex digits that follow it. The E after \xD1 is therefore
  // written as \x45, and the digit 1 is put in a separate literal; "\xD11" would be read as a
  // single escape.
  testlists::writePlayers(data(), {{.lic = "B1",
                                    .jug = "IBA\xD1\x45Z",
                                    .club = "\xD1"
                                            "1"},
                                   {.lic = "B2", .jug = "ARANA", .club = "C1"}});
  testlists::writeClubs(data(), {{"\xD1"
                                  "1",
                                  "\xD1OKI"},
                                 {"C1", "UNO"}});
  const std::string utf8Key =
      "\xC3\x91"
      "1";
  // The terminal sends Ñ as the two bytes C3 91, and the key in the table holds it as the single
  // byte D1. The player is found only if the argument is converted.
  const Outcome r = run({"listing", "--club", utf8Key, "--output", "club.htm"}, "UTF-8");
  EXPECT_EQ(r.rc, 0) << r.err;
  const std::string page = fileBytes(dir.file("club.htm"));
  EXPECT_NE(page.find("IBA\xD1\x45Z"), std::string::npos);  // the page keeps the tables' bytes
  EXPECT_EQ(page.find("ARANA"), std::string::npos);

  // With --raw the argument is taken byte for byte even in a UTF-8 terminal, so the table's own
  // byte D1 finds the same club and gives the same page.
  const Outcome raw = run({"listing", "--raw", "--club",
                           "\xD1"
                           "1",
                           "--output", "raw.htm"},
                          "UTF-8");
  EXPECT_EQ(raw.rc, 0) << raw.err;
  EXPECT_EQ(fileBytes(dir.file("raw.htm")), page);

  // Messages come back in the terminal's set.
  const Outcome unknown = run({"listing", "--club",
                               "\xC3\x91"
                               "9"},
                              "UTF-8");
  EXPECT_EQ(unknown.rc, 1);
  EXPECT_NE(unknown.err.find("unknown club: \xC3\x91"
                             "9\n"),
            std::string::npos)
      << unknown.err;

  // C5 81 is Ł, which the tables' character set lacks. The key cannot even be converted, so this
  // counts as a wrong command line, with 2, unlike the convertible but unknown Ñ9 above.
  const Outcome foreign = run({"listing", "--club",
                               "\xC5\x81"
                               "1"},
                              "UTF-8");
  EXPECT_EQ(foreign.rc, 2);
  EXPECT_NE(foreign.err.find("--club \xC5\x81"
                             "1: holds a character"),
            std::string::npos)
      << foreign.err;
  EXPECT_FALSE(fs::exists(dir.file(report::kListingFile)));
}

// A player table marked with a code page, a table of cases per code page: a name typed in its
// letters finds the player; one with a character the code page lacks is refused naming it.
class ListingCodePageTest
    : public ListingCommandTest,
      public ::testing::WithParamInterface<::rankdesk::testing::CodePageCase> {};

TEST_P(ListingCodePageTest, TheNameIsTakenInTheTablesCodePage) {
  const auto& c = GetParam();
  testlists::writePlayers(data(), {{.lic = "B1", .jug = c.stored, .club = "C1"},
                                   {.lic = "B2", .jug = "ARANA", .club = "C1"}});
  {
    // Opened for both reading and writing, because opening for output alone would empty the table.
    std::fstream io(fs::path(data()) / "listaelo.dbf",
                    std::ios::binary | std::ios::in | std::ios::out);
    // Byte 29 of a DBF header holds the code page mark. It is set after writePlayers, which writes
    // the file, and before the command opens it.
    io.seekp(29);
    io.put(static_cast<char>(c.mark));
  }
  const Outcome r =
      run({"listing", "--name-contains", c.utf8, "--format", "csv", "--output", "n.csv"}, "UTF-8");
  EXPECT_EQ(r.rc, 0) << r.err;
  const std::string csv = fileBytes(dir.file("n.csv"));
  // The table holds the name in its own code page, and the CSV must give it back in UTF-8, equal
  // to what was typed.
  EXPECT_NE(csv.find("B1," + c.utf8 + ","), std::string::npos) << csv;
  EXPECT_EQ(csv.find("ARANA"), std::string::npos);
  if (c.lacked.empty()) return;
  // The refusal ends with 1, not 2: which characters can be held depends on the mark inside the
  // table, not on the command line alone.
  const Outcome refused = run({"listing", "--name-contains", "A" + c.lacked}, "UTF-8");
  EXPECT_EQ(refused.rc, 1);
  EXPECT_NE(refused.err.find(std::to_string(c.number) + ", cannot hold"), std::string::npos)
      << refused.err;
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ListingCodePageTest,
                         ::testing::ValuesIn(::rankdesk::testing::kCodePageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ListingCommandHelpTest, VersionIsTheProjectsVersion) {
  const Outcome r = run({"--version"});
  EXPECT_EQ(r.rc, 0);
  // The version macro must expand to a string literal, since it is joined to its neighbours at
  // compile time.
  EXPECT_EQ(r.out, "rankdesk " RANKDESK_VERSION "\n");
  EXPECT_EQ(r.err, "");
}

TEST(ListingCommandHelpTest, HelpNamesEveryOption) {
  const Outcome r = run({"listing", "--help"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.err, "");
  // Help that was asked for goes to standard output with exit code 0, whereas the usage shown
  // after a wrong command line goes to standard error with 2.
  for (const char* option :
       {"listing",  "--first",      "--order",         "--province", "--club",
        "--since",  "--with-games", "--women",         "--output",   "--raw",
        "--format", "--elo-min",    "--elo-max",       "--category", "--year",
        "--fed",    "--cat",        "--name-contains", "--rank",     "-C DIR"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
