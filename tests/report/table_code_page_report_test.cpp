// A player table marked with a code page, through the listing page, the CSV file and the
// clipboard's rows, the statistics page and the changes since a previous list: a table of cases
// per code page. The page shows the
// code page's letters (those Windows-1252 lacks as numeric character references, so that
// Windows-1252 tables' pages stay as they were), CSV and the clipboard hold them as UTF-8.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/codepage/Cp1252.h"
#include "data/FilterCondition.h"
#include "data/ListChanges.h"
#include "data/ListStatistics.h"
#include "data/Tables.h"
#include "data/support/ListTables.h"
#include "report/CsvListing.h"
#include "report/HistoryPages.h"
#include "report/PlayerListing.h"
#include "report/StatisticsPage.h"
#include "support/CodePageCases.h"
#include "support/FileBytes.h"

namespace {

using ::rankdesk::testing::CodePageCase;
using ::rankdesk::testing::fileBytes;
using ::rankdesk::testing::kCodePageCases;

class ReportCodePageTest : public ::testing::TestWithParam<CodePageCase> {
 protected:
  void SetUp() override {
    const CodePageCase& c = GetParam();
    testlists::writePlayers(
        dir.path(), {{.lic = "B1", .jug = c.stored, .club = "C1", .nPar = 5, .varElo = 12}});
    {
      std::fstream io(dir.file("listaelo.dbf"), std::ios::binary | std::ios::in | std::ios::out);
      io.seekp(29);
      io.put(static_cast<char>(c.mark));
    }
    testlists::writeClubs(dir.path(), {{"C1", "Club \xD1"}});
    state.dataFolder = dir.path();
    data::openTables(ws, state);
    ws.require("listaelo").goTop();
  }
  void TearDown() override { ws.closeAll(); }

  testlists::TempFolder dir;
  xbase::Workspace ws;
  app::ModuleState state;
};

// The name as the page holds it: Windows-1252 bytes, "&#N;" for the rest.
std::string pageText(const std::string& utf8) {
  std::string out;
  for (char32_t c : ::rankdesk::testing::characters(utf8)) {
    const std::optional<unsigned char> b = app::unicodeToCp1252(c);
    out += b ? std::string(1, static_cast<char>(*b)) : "&#" + std::to_string(c) + ";";
  }
  return out;
}

TEST_P(ReportCodePageTest, TheListingPageShowsTheLetters) {
  const CodePageCase& c = GetParam();
  std::string reason;
  ASSERT_TRUE(report::writePlayerListing(ws, state, dir.file("l.htm"), std::nullopt, &reason))
      << reason;
  const std::string page = fileBytes(dir.file("l.htm"));
  // Cells hold the fields' trailing blanks.
  EXPECT_NE(page.find("<font size=\"1\">" + pageText(c.utf8) + " "), std::string::npos) << page;
  // The club table is Windows-1252 whatever the players' code page.
  EXPECT_NE(page.find("<font size=\"1\">Club \xD1 "), std::string::npos);
}

TEST_P(ReportCodePageTest, CsvAndTheClipboardHoldTheLettersAsUtf8) {
  const CodePageCase& c = GetParam();
  const std::vector<report::ExportColumn> columns = {{"Jugador", "Jug"}, {"Club", "clubs->club"}};
  const app::Outcome<> done =
      report::writeCsvListing(ws, columns, dir.file("l.csv"), false, std::nullopt);
  ASSERT_TRUE(done) << done.reason();
  EXPECT_EQ(fileBytes(dir.file("l.csv")),
            "\xEF\xBB\xBFJugador,Club\r\n" + c.utf8 + ",Club \xC3\x91\r\n");
  ws.require("listaelo").goTop();
  EXPECT_EQ(report::clipboardRows(ws, columns), "Jugador\tClub\n" + c.utf8 + "\tClub \xC3\x91\n");
}

// The statistics page's largest gains name the player in the letters of the code page, and the
// club through the relation of the player's key.
TEST_P(ReportCodePageTest, TheStatisticsPageShowsTheLetters) {
  const CodePageCase& c = GetParam();
  const data::ListStatistics st = data::computeListStatistics(ws, state, 2026);
  ASSERT_EQ(st.largestGains.size(), 1u);
  EXPECT_EQ(st.largestGains[0].club, "Club \xD1");
  ASSERT_EQ(st.largestClubs.size(), 1u);
  EXPECT_EQ(st.largestClubs[0].key, "C1");
  ASSERT_TRUE(report::writeStatisticsPage(st, "Lista", dir.file("s.htm")));
  const std::string page = fileBytes(dir.file("s.htm"));
  EXPECT_NE(page.find("<TD class=\"texto\">" + pageText(c.utf8) + "</TD>"), std::string::npos)
      << page;
  EXPECT_NE(page.find("<TD class=\"texto\">Club \xD1</TD>"), std::string::npos);
}

// A club table marked with a code page: its names in the statistics' tables and chart.
TEST_P(ReportCodePageTest, ClubNamesShowInTheClubTablesLetters) {
  const CodePageCase& c = GetParam();
  ws.closeAll();
  testlists::writeClubs(dir.path(), {{"C1", c.stored}});
  {
    std::fstream io(dir.file("clubs.dbf"), std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(29);
    io.put(static_cast<char>(c.mark));
  }
  data::openTables(ws, state);
  const data::ListStatistics st = data::computeListStatistics(ws, state, 2026);
  ASSERT_TRUE(report::writeStatisticsPage(st, "Lista", dir.file("s.htm")));
  const std::string page = fileBytes(dir.file("s.htm"));
  const std::string name = pageText(c.utf8);
  EXPECT_NE(page.find("<TD class=\"texto\">" + name + "</TD>"), std::string::npos) << page;
  EXPECT_NE(page.find("<title>" + name + ": 1</title>"), std::string::npos) << page;
}

// The changes since a previous list (in Windows-1252): each name in the letters of its own
// list's code page, on the page and in CSV.
TEST_P(ReportCodePageTest, TheChangesShowEachNameInItsListsLetters) {
  const CodePageCase& c = GetParam();
  testlists::TempFolder before;
  testlists::writePlayers(before.path(), {{.lic = "B1", .jug = "Viejo", .elo = 1400},
                                          {.lic = "B9", .jug = "Ido \xD1", .elo = 1300}});
  xbase::Workspace previousWs;
  xbase::WorkArea* previous = previousWs.use(before.file("listaelo.dbf"), "listaelo");
  ASSERT_NE(previous, nullptr);
  xbase::WorkArea& current = ws.require("listaelo");
  current.setFilter(current.compile(data::kBaseCondition));
  const std::vector<data::PlayerChange> changes =
      data::compareLists(*previous, data::composeFilter({}), current);
  ASSERT_EQ(changes.size(), 2u);
  ASSERT_TRUE(report::writeChangesPage(changes, "Lista", "A -> B", dir.file("c.htm")));
  const std::string page = fileBytes(dir.file("c.htm"));
  EXPECT_NE(page.find("<font size=\"1\">" + pageText(c.utf8) + "</font>"), std::string::npos)
      << page;
  EXPECT_NE(page.find("<font size=\"1\">Ido \xD1</font>"), std::string::npos);
  ASSERT_TRUE(report::writeChangesCsv(changes, dir.file("c.csv")));
  const std::string csv = fileBytes(dir.file("c.csv"));
  EXPECT_NE(csv.find("B1," + c.utf8 + ",1400,1500,100,Cambio\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("B9,Ido \xC3\x91,1300,,,Baja\r\n"), std::string::npos) << csv;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportCodePageTest, ::testing::ValuesIn(kCodePageCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
