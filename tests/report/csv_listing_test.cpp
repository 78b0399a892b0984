/*
 * Exports a small player table to CSV and to clipboard text and compares the results byte for byte
 * with the expected UTF-8. The fixture writes player and club tables to a temporary folder, opens
 * them in one workspace and sets the list in licence order; its tests call the export on that
 * workspace and read the file back. The expected titles and rows are shared, so a change to the
 * sample players or columns has to be made there as well. The failure tests look at the earlier
 * file, at the ".part" file beside it and at the reason text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/AdvancedFilter.h"
#include "data/Tables.h"
#include "data/support/ListTables.h"
#include "report/CsvListing.h"
#include "report/PlayerListing.h"
#include "support/FileBytes.h"
#include "xbase/base/FileFaults.h"

namespace {

using testlists::Player;

using ::rankdesk::testing::fileBytes;

// Names with a comma, double quotes, a line break and accented letters (Windows-1252 in the
// table); record 3 has no birth date and a club key no club has; record 4 is filtered out.
const std::vector<Player> kPlayers = {
    {.lic = "B1",
     .jug = "Ibarg\xFC"
            "en, M\xAA Jes\xFAs",
     .club = "C1",
     .elo = 2150,
     .nPar = 7,
     .varElo = -12,
     .birthYear = 1980},
    {.lic = "B2", .jug = "Alias \"Txiki\"", .club = "C2", .elo = 0, .nPar = 0, .birthYear = 2015},
    {.lic = "B3", .jug = "Dos\r\nl\xEDneas", .club = "C9", .elo = 1999, .nPar = 12, .cat = ""},
    {.lic = "K4", .jug = "Oculto", .club = "C1"},
};

// The grid's columns, as the viewer hands them over.
const std::vector<report::ExportColumn> kColumns = {{"C\xF3"
                                                     "d.ZKF",
                                                     "Lic"},
                                                    {"Jugador", "Jug"},
                                                    {"Cat", "Cat"},
                                                    {"Prov", "Prov"},
                                                    {"ELO", "ELO"},
                                                    {"Partidas", "N_Par"},
                                                    {"Club", "clubs->club"},
                                                    {"F.Nacim.", "fech_nac"},
                                                    {"Fed", "fed"}};

// Members are destroyed in reverse order of declaration, so the workspace goes before the folder
// its tables lie in; TearDown has closed the tables by then in any case.
class CsvListingTest : public ::testing::Test {
 protected:
  // The order counts: both tables must be on disk, and the data folder set in the state, before
  // openTables looks for them.
  void SetUp() override {
    testlists::writePlayers(dir.path(), kPlayers);
    testlists::writeClubs(dir.path(), {{"C1", "Donostia, K.E."},
                                       {"C2",
                                        "\xD1"
                                        "abarra"}});
    state.dataFolder = dir.path();
    data::openTables(ws, state);
    // The order by licence decides the sequence of the exported rows, B1 to B3, and goTop then
    // makes the first of them the current record.
    ws.require("listaelo").setOrder("lic");
    ws.require("listaelo").goTop();
  }
  void TearDown() override { ws.closeAll(); }

  // Exports to out.csv and returns the file's bytes. The check is an EXPECT because an ASSERT
  // returns without a value and cannot stand in a function that returns a string; after a failed
  // export the file is therefore still read.
  std::string written(bool ranked, std::optional<double> limit = std::nullopt) {
    const app::Outcome<> done =
        report::writeCsvListing(ws, kColumns, dir.file("out.csv"), ranked, limit);
    EXPECT_TRUE(done) << done.reason();
    return fileBytes(dir.file("out.csv"));
  }

  testlists::TempFolder dir;
  xbase::Workspace ws;
  app::ModuleState state;
};

// The literal is split after \xB3 because a hex escape takes every hex digit that follows, and the
// "d" of "d.ZKF" is one. The table's single byte F3 becomes the two bytes C3 B3.
const std::string kTitles =
    "C\xC3\xB3"
    "d.ZKF,Jugador,Cat,Prov,ELO,Partidas,Club,F.Nacim.,Fed\r\n";
// B1's name and its club are quoted for their commas, B2's name for its quotes, which are doubled,
// and B3's for its line break. B3 also shows what is left blank: category, unknown club and
// missing birth date each give an empty field, while the separators stay. A birth year of 1980
// reads 1980-07-01.
const std::string kRows =
    "B1,\"Ibarg\xC3\xBC"
    "en, M\xC2\xAA Jes\xC3\xBAs\",1,B,2150,7,\"Donostia, K.E.\",1980-07-01,"
    "ESP\r\n"
    "B2,\"Alias \"\"Txiki\"\"\",1,B,0,0,\xC3\x91"
    "abarra,2015-07-01,ESP\r\n"
    "B3,\"Dos\r\nl\xC3\xADneas\",,B,1999,12,,,ESP\r\n";

// The three bytes before the titles are the UTF-8 byte order mark. K4 must not appear, though its
// record is in the table.
TEST_F(CsvListingTest, WritesTheVisiblePlayersAsRfc4180InUtf8) {
  EXPECT_EQ(written(false), "\xEF\xBB\xBF" + kTitles + kRows);
}

// Ranking puts a "Pos." title and a running number from 1 before the other columns. The limit need
// not be whole: 2.5 still lets the third row through instead of stopping after two.
TEST_F(CsvListingTest, RankedAndLimited) {
  EXPECT_EQ(written(true, 2.5), "\xEF\xBB\xBFPos.," + kTitles +
                                    "1,B1,\"Ibarg\xC3\xBC"
                                    "en, M\xC2\xAA Jes\xC3\xBAs\",1,B,2150,7,\"Donostia, "
                                    "K.E.\",1980-07-01,ESP\r\n"
                                    "2,B2,\"Alias \"\"Txiki\"\"\",1,B,0,0,\xC3\x91"
                                    "abarra,2015-07-01,ESP\r\n"
                                    "3,B3,\"Dos\r\nl\xC3\xADneas\",,B,1999,12,,,ESP\r\n");
  // A limit of 0 leaves the titles alone, which differs from no limit at all (nullopt), where
  // every visible player is written.
  EXPECT_EQ(written(false, 0), "\xEF\xBB\xBF" + kTitles);
}

// Python's csv module reads the file back into the players' texts.
TEST_F(CsvListingTest, PythonsCsvReaderReadsItBack) {
  // A non-zero result covers both a missing interpreter and one that cannot import csv, so the
  // test is skipped and not failed.
  if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no python3";
  }
  // Called for the file it leaves in the folder; the returned bytes are not needed here.
  written(false);
  const std::string script = dir.file("read.py");
  // The stream is a temporary, closed at the end of this statement, so the script is complete
  // before Python starts. In it, newline='' keeps the \r\n inside B3's name, utf-8-sig drops the
  // byte order mark that would otherwise stick to the first title, and repr writes the line break
  // as an escape, which keeps one row to a line.
  std::ofstream(script) << "import csv, sys\n"
                           "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                           "    rows = list(csv.reader(f))\n"
                           "out = open(sys.argv[2], 'w', encoding='utf-8', newline='')\n"
                           "for row in rows:\n"
                           "    out.write(repr(row) + '\\n')\n";
  const std::string command =
      "python3 " + script + " " + dir.file("out.csv") + " " + dir.file("rows.txt");
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(fileBytes(dir.file("rows.txt")),
            "['C\xC3\xB3"
            "d.ZKF', 'Jugador', 'Cat', 'Prov', 'ELO', 'Partidas', 'Club', "
            "'F.Nacim.', 'Fed']\n"
            "['B1', 'Ibarg\xC3\xBC"
            "en, M\xC2\xAA Jes\xC3\xBAs', '1', 'B', '2150', '7', "
            "'Donostia, K.E.', '1980-07-01', 'ESP']\n"
            "['B2', 'Alias \"Txiki\"', '1', 'B', '0', '0', '\xC3\x91"
            "abarra', '2015-07-01', "
            "'ESP']\n"
            "['B3', 'Dos\\r\\nl\xC3\xADneas', '', 'B', '1999', '12', '', '', 'ESP']\n");
}

// Tabs separate the fields here and nothing is quoted, so a line break inside a name cannot stay:
// the \r and the \n of B3's name each become a space, hence the two between "Dos" and the next
// word.
TEST_F(CsvListingTest, TheClipboardHoldsTitlesAndTheCurrentPlayerTabSeparated) {
  xbase::WorkArea& players = ws.require("listaelo");
  players.goTo(3);
  EXPECT_EQ(report::clipboardRows(ws, kColumns),
            "C\xC3\xB3"
            "d.ZKF\tJugador\tCat\tProv\tELO\tPartidas\tClub\tF.Nacim.\tFed\n"
            "B3\tDos  l\xC3\xADneas\t\tB\t1999\t12\t\t\tESP\n");
  // Building the text must leave the record pointer where the user had it.
  EXPECT_EQ(players.recNo(), 3u);
}

TEST_F(CsvListingTest, AFailureIsReportedWithItsReasonAndLosesNothing) {
  // With the folder missing, not even the part file can be created.
  const app::Outcome<> noFolder =
      report::writeCsvListing(ws, kColumns, dir.file("no/such/folder/x.csv"), false, std::nullopt);
  EXPECT_FALSE(noFolder);
  EXPECT_FALSE(noFolder.reason().empty());
  // A name the finished file cannot take (a folder holding a file): what is there stays, and
  // no part-written file is left beside it.
  std::filesystem::create_directory(dir.file("taken.csv"));
  std::ofstream(dir.file("taken.csv/keep.txt")) << "kept";
  const app::Outcome<> taken =
      report::writeCsvListing(ws, kColumns, dir.file("taken.csv"), false, std::nullopt);
  EXPECT_FALSE(taken);
  // rfind with position 0 only tests how the reason begins, so the number after "DOS Error" may
  // differ between systems.
  EXPECT_EQ(taken.reason().rfind("the finished file cannot take this name (DOS Error ", 0), 0u)
      << taken.reason();
  EXPECT_EQ(fileBytes(dir.file("taken.csv/keep.txt")), "kept");
  EXPECT_FALSE(std::filesystem::exists(dir.file("taken.csv.part")));
  // Replacing an earlier export works the same way.
  std::ofstream(dir.file("old.csv")) << "old";
  EXPECT_TRUE(report::writeCsvListing(ws, kColumns, dir.file("old.csv"), false, std::nullopt));
  // The byte order mark is enough to show the replacement, as "old" does not begin with it.
  EXPECT_EQ(fileBytes(dir.file("old.csv")).substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_FALSE(std::filesystem::exists(dir.file("old.csv.part")));
}

}  // namespace

// A disk that fills up at any write of the export: an earlier file stays as it was, nothing
// part-written is left beside it, and the reason carries the system's code for a full disk.
TEST_F(CsvListingTest, AFullDiskAtAnyWriteLeavesTheEarlierFile) {
  const std::string path = dir.file("out.csv");
  int failed = 0;
  // Each round makes the n-th counted write fail, until n lies beyond what one export does. If an
  // export made three, rounds 1 to 3 would arm a failure it meets and round 4 would run through
  // and end the loop.
  for (std::uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    // Written before the fault is armed, so that each round starts from the same earlier file.
    std::ofstream(path, std::ios::binary) << "earlier";
    xbase::FileFaults::arm(xbase::FileFaults::Mode::Full, n);
    const app::Outcome<> written = report::writeCsvListing(ws, kColumns, path, false, std::nullopt);
    // Read before disarming, while the count still belongs to this export.
    const bool reached = xbase::FileFaults::count() >= n;
    xbase::FileFaults::disarm();
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    if (written) {
      EXPECT_EQ(fileBytes(path), "\xEF\xBB\xBF" + kTitles + kRows);
    } else {
      ++failed;
      EXPECT_EQ(fileBytes(path), "earlier");
      EXPECT_EQ(written.reason(), "No space left on device (DOS Error 112)");
    }
    if (!reached) break;
  }
  // Without this the test would also pass if no fault ever took effect and the loop ended in its
  // first round.
  EXPECT_GE(failed, 1);
}

// Texts a spreadsheet would run as formulas get a leading apostrophe, in the file and in the
// clipboard; numbers (a negative one too) stay numbers, and a sign inside a text is left alone.
TEST(CsvListingFormulaCells, TextsThatWouldRunAsFormulasStartWithAnApostrophe) {
  const std::vector<Player> players = {
      {.lic = "F1", .jug = "=HYPERLINK(\"http://x\",\"y\")", .club = "C1", .varElo = -12},
      {.lic = "F2", .jug = "+34 600", .club = "C9"},
      {.lic = "F3", .jug = "-X", .club = "C9"},
      {.lic = "F4", .jug = "@SUM(A1)", .club = "C9"},
      {.lic = "F5", .jug = "\tTab", .club = "C9"},
      {.lic = "F6", .jug = "\rCr", .club = "C9"},
      {.lic = "F7",
       .jug = "Ana-Mar\xED"
              "a =1",
       .club = "C9"},
  };
  testlists::TempFolder dir;
  testlists::writePlayers(dir.path(), players);
  testlists::writeClubs(dir.path(), {{"C1", "=1+1"}});
  xbase::Workspace ws;
  app::ModuleState state;
  state.dataFolder = dir.path();
  data::openTables(ws, state);
  ws.require("listaelo").setOrder("lic");
  const std::vector<report::ExportColumn> columns = {
      {"Lic", "Lic"}, {"Jugador", "Jug"}, {"Var", "VAR_ELO"}, {"Club", "clubs->club"}};
  const app::Outcome<> done =
      report::writeCsvListing(ws, columns, dir.file("out.csv"), false, std::nullopt);
  ASSERT_TRUE(done) << done.reason();
  // The apostrophe goes in before the CSV quoting and so stands inside the quotes, as in F1 and
  // F6. A carriage return calls for quotes, a leading tab does not. VAR_ELO is a figure, so -12
  // stays bare.
  EXPECT_EQ(fileBytes(dir.file("out.csv")),
            "\xEF\xBB\xBFLic,Jugador,Var,Club\r\n"
            "F1,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",-12,'=1+1\r\n"
            "F2,'+34 600,0,\r\n"
            "F3,'-X,0,\r\n"
            "F4,'@SUM(A1),0,\r\n"
            "F5,'\tTab,0,\r\n"
            "F6,\"'\rCr\",0,\r\n"
            "F7,Ana-Mar\xC3\xAD"
            "a =1,0,\r\n");
  ws.require("listaelo").goTop();
  EXPECT_EQ(report::clipboardRows(ws, columns),
            "Lic\tJugador\tVar\tClub\n"
            "F1\t'=HYPERLINK(\"http://x\",\"y\")\t-12\t'=1+1\n");
  ws.require("listaelo").goTo(5);
  // The tab in F5's name would read as a field separator, so it becomes a space, but the
  // apostrophe it called for stays.
  EXPECT_EQ(report::clipboardRows(ws, columns), "Lic\tJugador\tVar\tClub\nF5\t' Tab\t0\t\n");
  ws.closeAll();
}
