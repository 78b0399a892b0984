// "rankdesk history" and "rankdesk compare" on three small periods: the files they write, the
// filter options, the lists left out and what they refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/support/ListPeriods.h"
#include "main/HistoryCommand.h"
#include "main/support/CommandRun.h"
#include "report/HistoryPages.h"
#include "report/support/HtmlTree.h"
#include "support/FileBytes.h"
#include "xbase/area/Workspace.h"

namespace {

namespace fs = std::filesystem;
using ::rankdesk::testing::fileBytes;

// The exit code and the text of one run. There is no viewer decision on this path, so a plain int
// is enough.
struct Outcome {
  int rc = 0;
  std::string out;
  std::string err;
};

// Both commands go through the same function, so the first argument has to be the command's name,
// history or compare.
Outcome run(std::vector<std::string> args) {
  ::rankdesk::testing::Printed printed;
  const int rc =
      ::rankdesk::testing::runCommand(report::runHistoryCommand, std::move(args), printed);
  return {rc, printed.out, printed.err};
}

// The UTF-8 byte order mark, which the CSV files must begin with. Spreadsheet programs take it as
// the sign that the text is UTF-8.
const std::string kBom = "\xEF\xBB\xBF";

class HistoryCommandTest : public ::testing::Test {
 protected:
  // The periods are written anew for each test, so a test may delete tables or rewrite the
  // settings without touching the others.
  void SetUp() override { testlists::writePeriods(dir.path()); }

  testlists::TempFolder dir;
  testlists::CurrentFolder here{dir.path()};
};

TEST_F(HistoryCommandTest, HistoryWritesOneRowPerListInListOrder) {
  const Outcome r = run({"history", "--lic", "1001"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, fs::absolute(dir.file("Historial.csv")).string() + "\n");
  EXPECT_EQ(r.err, "");
  // Comparing the whole file fixes the byte order mark, the header, the CRLF line ends, the
  // day-month-year dates and the order of the rows, oldest list first.
  EXPECT_EQ(fileBytes(dir.file("Historial.csv")), kBom +
                                                      "Lista,Fecha,ELO,Partidas\r\n"
                                                      "Enero 2003,15-01-2003,1500,10\r\n"
                                                      "Julio 2003,01-07-2003,1520,14\r\n"
                                                      "Enero 2004,01-01-2004,1550,20\r\n");
  // A player gone, and one deleted in the list in force: only the lists that show them.
  ASSERT_EQ(run({"history", "--lic", "1004", "--output", "d.csv"}).rc, 0);
  EXPECT_EQ(fileBytes(dir.file("d.csv")),
            kBom + "Lista,Fecha,ELO,Partidas\r\nJulio 2003,01-07-2003,1450,6\r\n");
}

TEST_F(HistoryCommandTest, HistoryPageHasTheTableAndTheChart) {
  const Outcome r = run({"history", "--lic", "1003", "--format", "html"});
  ASSERT_EQ(r.rc, 0) << r.err;
  htmltest::ParseResult parsed = htmltest::parseHtml(fileBytes(dir.file("Historial.htm")));
  ASSERT_TRUE(parsed.root) << parsed.error;
  const htmltest::Element* svg = parsed.root->byId("historial");
  ASSERT_NE(svg, nullptr);
  // One point is drawn for each list that holds the player. 1003 is in two of the three, being
  // gone from the latest one, so the chart has two points and not three.
  EXPECT_EQ(
      svg->find([](const htmltest::Element& e) { return e.attribute("class") == "point"; }).size(),
      2u);
  // The page is searched as plain text here. 1690 is the player's ELO in the July 2003 list, the
  // last one that holds him.
  const std::string page = fileBytes(dir.file("Historial.htm"));
  EXPECT_NE(page.find("LASA, UNAI (1003)"), std::string::npos);
  EXPECT_NE(page.find("1690"), std::string::npos);
}

TEST_F(HistoryCommandTest, CompareWritesTheChangesSinceThePreviousList) {
  const Outcome r = run({"compare"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, fs::absolute(dir.file("Cambios.csv")).string() + "\n");
  // The difference is new minus previous: 1520 to 1550 gives 30, and 1400 to 1380 gives -20. A new
  // player (Alta) has no previous value and one gone (Baja) no new one, so the difference stays
  // empty too. Names are quoted because they contain a comma. The header literal is split after
  // \xB3 because the d that follows is a hexadecimal digit and would be read as part of the
  // escape.
  EXPECT_EQ(fileBytes(dir.file("Cambios.csv")),
            kBom +
                "C\xC3\xB3"
                "d.ZKF,Jugador,ELO anterior,ELO,Diferencia,Estado\r\n"
                "1001,\"ARRIETA, JON\",1520,1550,30,Cambio\r\n"
                "1005,\"ZUBIA, AMAIA\",1400,1380,-20,Cambio\r\n"
                "1006,\"MUGIKA, ENEKO\",,1800,,Alta\r\n"
                "1003,\"LASA, UNAI\",1690,,,Baja\r\n"
                "1004,\"OTEGI, IKER\",1450,,,Baja\r\n");
}

TEST_F(HistoryCommandTest, CompareHonoursTheFilterOptions) {
  const Outcome r = run({"compare", "--province", "G", "--format", "html", "--output", "g.htm"});
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::string page = fileBytes(dir.file("g.htm"));
  // LASA is only in the previous list and ZUBIA is in both, so the filter has to read the old
  // table as well as the new one.
  for (const char* shown : {"ZUBIA", "LASA"}) EXPECT_NE(page.find(shown), std::string::npos);
  for (const char* hidden : {"ARRIETA", "MUGIKA", "OTEGI", "KANPOKOA", "BENGOETXEA"}) {
    EXPECT_EQ(page.find(hidden), std::string::npos) << hidden;
  }
  // The source of the page holds the arrow's > escaped as &gt;. The previous list stands on the
  // left, the one in force on the right.
  EXPECT_NE(page.find("Julio 2003 (01-07-2003) -&gt; Enero 2004 (01-01-2004)"), std::string::npos);
}

TEST_F(HistoryCommandTest, ListsLeftOutAreNotesAndTheRestIsWritten) {
  // Append mode keeps the lists already in the settings and adds one whose folder does not exist.
  // Binary mode writes the CRLF line ends exactly as given.
  std::ofstream(dir.file("rankdesk.ini"), std::ios::app | std::ios::binary)
      << "[FALTA]\r\nPATHFICHS=no-such-folder\r\n";
  // A second way to be left out: P1 keeps its section and its folder but loses its player table.
  fs::remove(dir.file("p1/listaelo.dbf"));
  const Outcome r = run({"history", "--lic", "1001"});
  // A list left out is only a note on stderr: the exit code stays 0 and the file is still written
  // from the other lists.
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.err.find("rankdesk: list left out: P1: no player table in p1"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("list left out: FALTA: "), std::string::npos) << r.err;
  EXPECT_EQ(fileBytes(dir.file("Historial.csv")).find("Enero 2003"), std::string::npos);
}

// A filter the previous list's table cannot hold (it has no field fed) is told as the
// problem, naming the list, what failed and the file; nothing is written.
TEST_F(HistoryCommandTest, APreviousListTheFilterCannotReadIsTheProblem) {
  // The index belongs to the table about to be replaced, so it must not stay beside one with a
  // different structure.
  fs::remove(dir.file("p2/listaelo.cdx"));
  const std::string table = dir.file("p2/listaelo.dbf");
  // Same file name, but only these three fields, so the --fed filter below has nothing to read in
  // the previous list.
  xbase::Workspace::createTable(table,
                                {{"LIC", 'C', 6, 0}, {"JUG", 'C', 30, 0}, {"ELO", 'N', 5, 0}});
  const Outcome r = run({"compare", "--fed", "ESP"});
  EXPECT_EQ(r.rc, 1);
  // The failure names no file: the expression's variable is what is missing.
  EXPECT_EQ(r.err, "rankdesk: P2: No existe la variable: \n");
  EXPECT_FALSE(fs::exists(dir.file(report::kChangesCsvFile)));
}

TEST_F(HistoryCommandTest, Refusals) {
  struct Case {
    std::vector<std::string> args;
    // 2 marks a wrong command line, 1 a well-formed request that cannot be carried out.
    int rc;
    std::string err;
  };
  // The options are not shared: history refuses the filter that compare accepts, and compare
  // refuses --lic. An --output that names a list's own table is refused by both, so a command
  // cannot overwrite the data it reads.
  const Case cases[] = {
      {{"history"}, 2, "rankdesk: missing --lic CODE"},
      {{"history", "--lic", "1001", "--province", "G"}, 2, "rankdesk: history takes no filter"},
      {{"history", "--lic", "1001", "--format", "pdf"}, 2, "rankdesk: --format needs csv or html"},
      {{"compare", "--lic", "1001"}, 2, "rankdesk: unknown option: --lic"},
      {{"history", "--lic", "K001"}, 1, "rankdesk: no list holds the licence K001"},
      {{"history", "--lic", "9999"}, 1, "rankdesk: no list holds the licence 9999"},
      {{"history", "--lic", "1001", "--output", "p1/listaelo.dbf"},
       1,
       "one of the files of a list"},
      {{"compare", "--output", "p2/listaelo.dbf"}, 1, "one of the files of a list"},
      {{"history", "--lic", "1001", "-C", "no-such-folder"}, 1, "rankdesk: cannot change to"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.rc, c.rc) << c.args.back();
    // The text is looked for anywhere in the message, since the --output cases give only a part
    // from its middle.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // The first list has nothing before it. (Opened as the list in force, it gets its index and
  // so today's header date: FECHA dates it.)
  std::ofstream(dir.file("rankdesk.ini"), std::ios::binary)
      << "[LISTA]\r\nLISTA=P1\r\n[P1]\r\nPATHFICHS=p1\r\nFECHA=15-01-2003\r\n"
         "[P2]\r\nPATHFICHS=p2\r\nFECHA=01-07-2003\r\n";
  // The settings were replaced, not appended to, and now put P1 in force. Its date, 15-01-2003, is
  // earlier than P2's 01-07-2003, so there is nothing to compare it with.
  const Outcome first = run({"compare"});
  EXPECT_EQ(first.rc, 1);
  EXPECT_EQ(first.err.rfind("rankdesk: ", 0), 0u) << first.err;
  EXPECT_NE(first.err.find("no list comes before the list in force (P1)"), std::string::npos)
      << first.err;
}

TEST_F(HistoryCommandTest, MinusCWorksInTheFolderNamed) {
  // A folder inside the one with the lists, so that ".." leads back to them.
  fs::create_directory(dir.file("elsewhere"));
  testlists::CurrentFolder away(dir.file("elsewhere"));
  // The relative --output is taken from the folder -C names, not from where the command was
  // started: h.csv lands beside the lists and not in elsewhere.
  const Outcome h = run({"history", "-C", "..", "--lic", "1002", "--output", "h.csv"});
  ASSERT_EQ(h.rc, 0) << h.err;
  EXPECT_EQ(h.out, fs::absolute(dir.file("h.csv")).string() + "\n");
  // The same with an absolute folder and the default file name.
  const Outcome c = run({"compare", "-C", dir.path()});
  ASSERT_EQ(c.rc, 0) << c.err;
  EXPECT_TRUE(fs::exists(dir.file("Cambios.csv")));
  // The current folder belongs to the whole process, so each command has to put it back before it
  // returns.
  EXPECT_EQ(fs::current_path(), fs::path(dir.file("elsewhere")));
}

TEST_F(HistoryCommandTest, HelpNamesTheOptions) {
  // Each command is asked for an option that the other one refuses, so a help text shared by
  // mistake would be noticed.
  const Outcome h = run({"history", "--help"});
  EXPECT_EQ(h.rc, 0);
  EXPECT_NE(h.out.find("--lic CODE"), std::string::npos);
  const Outcome c = run({"compare", "--help"});
  EXPECT_EQ(c.rc, 0);
  EXPECT_NE(c.out.find("--province"), std::string::npos);
}

}  // namespace
