#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/ColumnOrder.h"
#include "data/Tables.h"
#include "support/ListTables.h"

namespace {

using testlists::Player;
using Recs = std::vector<std::uint32_t>;

// Ties and blanks in every sorted column; record 7 is deleted, record 8 has a "K" licence.
const std::vector<Player> kPlayers = {
    {.lic = "B1", .jug = "UNO", .club = "C2", .prov = "N", .cat = "", .birthYear = 1990},
    {.lic = "B2", .jug = "DOS", .club = "C1", .prov = "", .cat = "2", .birthYear = 2001},
    {.lic = "B3", .jug = "TRES", .club = "C9", .prov = "B", .cat = "1", .fed = "fra"},
    {.lic = "B4", .jug = "CUATRO", .club = "C1", .prov = "N", .cat = "1", .birthYear = 2001},
    {.lic = "B5", .jug = "CINCO", .club = "C3", .prov = "\xC1", .cat = "", .birthYear = 1960},
    {.lic = "B6", .jug = "SEIS", .club = "C2", .prov = "A", .cat = "10"},
    {.lic = "B7", .jug = "SIETE", .club = "C1", .prov = "A", .deleted = true},
    {.lic = "K8", .jug = "OCHO", .club = "C1", .prov = "A"},
};

class ColumnOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testlists::writePlayers(dir.path(), kPlayers);
    // Club names sort otherwise than their keys; C9 has no club.
    testlists::writeClubs(dir.path(), {{"C1", "ZARAUTZ"}, {"C2", "ALDAPA"}, {"C3", "\xC1RBOL"}});
    state.dataFolder = dir.path();
    data::openTables(ws, state);
  }
  void TearDown() override { ws.closeAll(); }

  Recs ordered(const std::string& column) {
    orders.apply(ws, column);
    return testlists::visibleRecords(ws.require("listaelo"));
  }

  testlists::TempFolder dir;
  xbase::Workspace ws;
  app::ModuleState state;
  data::ColumnOrders orders;
};

TEST_F(ColumnOrderTest, SortsEachColumnByItsTypeWithTiesInRecordOrder) {
  struct Case {
    const char* column;
    Recs visible;
  };
  const Case cases[] = {
      // Blanks first, then the collation ("A" < "\xC1" < "B" < "N").
      {"prov", {2, 6, 5, 3, 1, 4}},
      // The same column again while its list is in force: the other way round.
      {"PROV", {4, 1, 3, 5, 6, 2}},
      {"cat", {1, 5, 3, 4, 6, 2}},
      // The club's name through the relation; no club (blank name) first.
      {"club", {3, 1, 6, 5, 2, 4}},
      // The most recent first, empty dates last.
      {"fech_nac", {2, 4, 1, 5, 3, 6}},
      // Upper case before lower case in the collation.
      {"fed", {1, 2, 4, 5, 6, 3}},
      // Numbers from the highest: Elo change is 0 for all, so record order.
      {"var_elo", {1, 2, 3, 4, 5, 6}},
      // The indexed columns keep their tags.
      {"jug", {5, 4, 2, 6, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(ordered(c.column), c.visible);
  }
  EXPECT_EQ(ws.require("listaelo").order(), "JUG");
}

// Keys read from the records' bytes or, for a table in another code page, through the engine:
// the same order.
TEST_F(ColumnOrderTest, TheClubOrderIsTheSameInAnotherCodePage) {
  EXPECT_EQ(ordered("club"), (Recs{3, 1, 6, 5, 2, 4}));
  ws.closeAll();
  {
    std::fstream io(dir.file("listaelo.dbf"), std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(29);
    io.put(static_cast<char>(0x02));  // code page 850
  }
  data::openTables(ws, state);
  ASSERT_NE(ws.require("listaelo").codePage(), nullptr);
  data::ColumnOrders fresh;
  fresh.apply(ws, "club");
  EXPECT_EQ(testlists::visibleRecords(ws.require("listaelo")), (Recs{3, 1, 6, 5, 2, 4}));
}

TEST_F(ColumnOrderTest, WritesNoIndexFileAndKeepsTheSortWhileTheTableStays) {
  const auto indexSize = std::filesystem::file_size(dir.file("listaelo.cdx"));
  xbase::WorkArea& players = ws.require("listaelo");
  orders.apply(ws, "prov");
  EXPECT_TRUE(players.listOrdered());
  EXPECT_EQ(std::filesystem::file_size(dir.file("listaelo.cdx")), indexSize);
  EXPECT_FALSE(std::filesystem::exists(dir.file("listaelo.idx")));

  // A record changed behind a kept sort: the old sort still shows until the table changes
  // through this area, then the next click sorts afresh (here reversed: a second click).
  players.goTo(3);
  players.writeField(players.fieldIndex("prov"), xbase::Value::character("Z"));
  EXPECT_EQ(ordered("prov"), (Recs{3, 4, 1, 5, 6, 2}));
}

TEST_F(ColumnOrderTest, ASecondApplyReversesASortedColumnButNeverAnIndexedOne) {
  EXPECT_EQ(ordered("fech_nac"), (Recs{2, 4, 1, 5, 3, 6}));
  EXPECT_FALSE(orders.listReversed());
  EXPECT_EQ(ordered("fech_nac"), (Recs{6, 3, 5, 1, 4, 2}));
  EXPECT_EQ(orders.listColumn(), "fech_nac");
  EXPECT_TRUE(orders.listReversed());
  EXPECT_EQ(ordered("fech_nac"), (Recs{2, 4, 1, 5, 3, 6}));  // and back
  // Another order in between: the column starts again in its own direction.
  ordered("fech_nac");
  const Recs byName = ordered("jug");
  EXPECT_EQ(orders.listColumn(), "");
  EXPECT_EQ(ordered("jug"), byName);
  EXPECT_EQ(ordered("fech_nac"), (Recs{2, 4, 1, 5, 3, 6}));
  ws.require("listaelo").setOrder("jug");  // a search switches to names behind the orders
  EXPECT_EQ(ordered("fech_nac"), (Recs{2, 4, 1, 5, 3, 6}));
  EXPECT_FALSE(orders.listReversed());
}

TEST_F(ColumnOrderTest, KnowsWhichColumnsRunFromTheHighest) {
  for (const char* name : {"elo", "NPAR", "fech_nac", "var_elo"}) {
    EXPECT_TRUE(data::ordersDescending(ws, name)) << name;
  }
  for (const char* name : {"jug", "lic", "club", "prov", "fed"}) {
    EXPECT_FALSE(data::ordersDescending(ws, name)) << name;
  }
}

TEST_F(ColumnOrderTest, KnowsWhichNamesAreColumns) {
  for (const char* name : {"jug", "LIC", "elo", "npar", "club", "cat", "fech_nac", "Fed"}) {
    EXPECT_TRUE(data::isOrderColumn(ws, name)) << name;
  }
  for (const char* name : {"", "nosuch", "upper(jug)"}) {
    EXPECT_FALSE(data::isOrderColumn(ws, name)) << name;
  }
  EXPECT_EQ(data::indexedOrderTag("NPAR"), "npar");
  EXPECT_EQ(data::indexedOrderTag("club"), std::nullopt);
}

}  // namespace
