// The history and changes files: the export's CSV rules on their texts and figures, and what a
// failed write leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "report/HistoryPages.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

using rankdesk::testing::fileBytes;
using testing_support::TempFolder;

// The UTF-8 byte order mark, expected at the start of both CSV files.
const std::string kBom = "\xEF\xBB\xBF";

TEST(HistoryPagesTest, TextsThatASpreadsheetWouldRunAreQuotedFiguresAreNot) {
  TempFolder dir;
  std::vector<data::PlayerChange> changes(2);
  // The old Elo comes before the new one: 1520 to 1500 gives a difference of -20, which is a
  // figure and stays bare.
  changes[0] = {"1001", "=HYPERLINK(\"x\")", data::ChangeKind::Changed, 1520, 1500};
  // The licence is text, so its "-12" gets an apostrophe although it looks like a number. An added
  // player has no earlier Elo: the 0 given here is not printed, and the difference stays empty
  // too.
  changes[1] = {"-12", "@NAME, \xC1NGEL", data::ChangeKind::Added, 0, 1800};
  const app::Outcome<> changesDone = report::writeChangesCsv(changes, dir.file("c.csv"));
  ASSERT_TRUE(changesDone) << changesDone.reason();
  EXPECT_EQ(fileBytes(dir.file("c.csv")),
            kBom +
                "C\xC3\xB3"
                "d.ZKF,Jugador,ELO anterior,ELO,Diferencia,Estado\r\n"
                "1001,\"'=HYPERLINK(\"\"x\"\")\",1520,1500,-20,Cambio\r\n"
                "'-12,\"'@NAME, \xC3\x81NGEL\",,1800,,Alta\r\n");

  const std::vector<report::HistoryRow> rows = {{"+Lista de julio", "01-07-2003", 1450, 6}};
  const app::Outcome<> historyDone = report::writeHistoryCsv(rows, dir.file("h.csv"));
  ASSERT_TRUE(historyDone) << historyDone.reason();
  EXPECT_EQ(fileBytes(dir.file("h.csv")),
            kBom + "Lista,Fecha,ELO,Partidas\r\n'+Lista de julio,01-07-2003,1450,6\r\n");
}

TEST(HistoryPagesTest, AFileThatCannotBeWrittenSaysWhyAndLeavesTheOldOne) {
  TempFolder dir;
  std::ofstream(dir.file("h.csv")) << "old";
  std::filesystem::create_directory(dir.file("h.csv.part"));  // in the way of the new file
  // The new contents go to the ".part" name first, so a failure there comes before h.csv is
  // touched.
  const app::Outcome<> blocked =
      report::writeHistoryCsv({{"L", "01-01-2004", 1500, 1}}, dir.file("h.csv"));
  EXPECT_FALSE(blocked);
  EXPECT_FALSE(blocked.reason().empty());
  EXPECT_EQ(fileBytes(dir.file("h.csv")), "old");
  // The page writer reports a missing folder in the same way as the CSV writer.
  const app::Outcome<> noFolder =
      report::writeChangesPage({}, "T", "a -> b", dir.file("no/such/c.htm"));
  EXPECT_FALSE(noFolder);
  EXPECT_FALSE(noFolder.reason().empty());
}

}  // namespace
