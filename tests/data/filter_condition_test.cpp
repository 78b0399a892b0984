/*
 * Checks the path from the filter dialog's selections to the players left visible in the list.
 * Selections held as list positions in the module state become choices, the choices become a
 * condition text with variables, and the condition is then applied to the open player table. The
 * first two steps are tested on plain values. The last runs on tables written to a temporary
 * folder, where a test sets the state, applies the filter, and compares both the visible records
 * and the calls the grid received. The tables have to be written and the data folder set before
 * they are opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/FilterCondition.h"
#include "data/Tables.h"
#include "support/ListTables.h"

namespace {

using data::FilterChoices;
using testlists::Player;

// Expected texts are built by adding to this clause, which stands first even when nothing is
// chosen. In the table tests below it hides licence "K2" but not "k3": the comparison looks at the
// beginning and minds the case.
const std::string kBase = "listaelo->lic<>'K'";

// Whole texts are compared, so the order of the clauses counts: province, club, year, games,
// women.
TEST(ComposeFilterTest, AppendsOneClausePerChoiceInOrder) {
  struct Case {
    const char* name;
    FilterChoices choices;
    std::string text;
  };
  // The club clause names a variable instead of holding the key, so "O'K" cannot end a quoted
  // literal early. A year becomes its first of January: "2003" gives ctod('01-01-2003').
  const Case cases[] = {
      {"nothing chosen", {}, kBase},
      {"province", {.province = 'N'}, kBase + ".and.listaelo->prov='N'"},
      {"club", {.clubKey = "C1  "}, kBase + ".and.listaelo->club=cClaveClub"},
      {"year", {.sinceYear = "2003"}, kBase + ".and.listaelo->fecha_ult>=ctod('01-01-2003')"},
      {"games", {.withGames = true}, kBase + ".and.listaelo->n_par>0"},
      {"women", {.women = true}, kBase + ".and.upper(listaelo->sexo)='M'"},
      {"all",
       {.province = 'A', .clubKey = "O'K", .sinceYear = "2000", .withGames = true, .women = true},
       kBase + ".and.listaelo->prov='A'.and.listaelo->club=cClaveClub"
               ".and.listaelo->fecha_ult>=ctod('01-01-2000').and.listaelo->n_par>0"
               ".and.upper(listaelo->sexo)='M'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const data::FilterCondition condition = data::composeFilter(c.choices);
    EXPECT_EQ(condition.text, c.text);
    if (c.choices.clubKey) {
      // The count is asserted first because at() throws on a missing name. The key must come back
      // unchanged, so "C1  " keeps its two blanks.
      ASSERT_EQ(condition.variables.count("cClaveClub"), 1u);
      EXPECT_EQ(condition.variables.at("cClaveClub").text(), *c.choices.clubKey);
    } else {
      EXPECT_TRUE(condition.variables.empty());
    }
  }
}

TEST(ComposeFilterTest, RefusesAYearThatIsNotFourDigits) {
  // Length and digits both matter: three digits, five digits, a letter inside four characters, and
  // a text that would close the ctod literal in the condition.
  for (const char* year : {"200", "20000", "2o00", "2000')"}) {
    SCOPED_TRACE(year);
    EXPECT_THROW(data::composeFilter({.sinceYear = year}), std::invalid_argument);
  }
}

TEST(ChoicesFromStateTest, TakesTheChosenEntriesOfTheLists) {
  // Positions count from 1, so club 2 takes clubKeys[1], the key and not the name. Year 7 gives
  // 2000 + 7 - 1 = 2006.
  app::ModuleState state;
  state.clubNames = {"ALFA  ", "BETA  "};
  state.clubKeys = {"A1  ", "B'2 "};
  state.chosenProvince = 4;
  state.chosenClub = 2;
  state.chosenYear = 7;
  state.onlyWithGames = true;
  const FilterChoices choices = data::choicesFromState(state);
  EXPECT_EQ(choices.province, 'I');
  EXPECT_EQ(choices.clubKey, std::optional<std::string>("B'2 "));
  EXPECT_EQ(choices.sinceYear, "2006");
  EXPECT_TRUE(choices.withGames);
  EXPECT_FALSE(choices.women);

  // There are two clubs, so position 3 is the first one beyond the list.
  state.chosenClub = 3;
  EXPECT_THROW(data::choicesFromState(state), std::out_of_range);
}

// Keeps the calls as text in the order they came, so one comparison covers which calls were made,
// their arguments and their sequence.
class RecordingGrid : public data::GridPort {
 public:
  std::uint32_t value() const override { return 0; }
  void setValue(std::uint32_t recNo) override { calls.push_back("value " + std::to_string(recNo)); }
  void refresh() override { calls.push_back("refresh"); }
  std::vector<std::string> calls;
};

// Records 1..9; record 9 is deleted. Clubs: "C1", "O'K" (an apostrophe in the key), "C10"
// (begins with "C1"), and "ZZ" with no player.
const std::vector<Player> kPlayers = {
    {.lic = "B1", .jug = "A1", .club = "C1", .nPar = 3, .lastYear = 2001, .sexo = "M"},
    {.lic = "K2", .jug = "A2", .club = "C1", .nPar = 3, .lastYear = 2005, .sexo = "M"},
    {.lic = "k3", .jug = "A3", .club = "O'K", .nPar = 0, .lastYear = 1999, .prov = "N"},
    {.lic = "B4", .jug = "A4", .club = "C10", .nPar = 8, .lastYear = 0, .sexo = "m"},
    {.lic = "B5", .jug = "A5", .club = "O'K", .nPar = 1, .lastYear = 2000, .prov = "NA"},
    {.lic = "B6", .jug = "A6", .club = "C1", .nPar = 0, .lastYear = 2006, .prov = "G"},
    {.lic = "B7", .jug = "A7", .club = "", .nPar = 2, .lastYear = 2003, .sexo = "F"},
    {.lic = "B8", .jug = "A8", .club = "C1", .nPar = 0, .lastYear = 2002, .prov = "A"},
    {.lic = "B9",
     .jug = "A9",
     .club = "C1",
     .nPar = 9,
     .lastYear = 2004,
     .prov = "N",
     .deleted = true},
};

class ApplyFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testlists::writePlayers(dir.path(), kPlayers);
    testlists::writeClubs(dir.path(),
                          {{"C1", "UNO"}, {"O'K", "OK"}, {"C10", "DIEZ"}, {"ZZ", "NADIE"}});
    // openTables finds the files through this folder, so it is set after they are written and
    // before the call.
    state.dataFolder = dir.path();
    data::openTables(ws, state);
  }
  void TearDown() override { ws.closeAll(); }

  // The position of the club with this key (unpadded) in the dialog's lists.
  int clubPosition(const std::string& key) {
    // Stored keys may be padded, so a key matches when a blank follows it or when it is the whole
    // entry; "C1" therefore does not match "C10". The result counts from 1, and 0 means not found.
    for (std::size_t i = 0; i < state.clubKeys.size(); ++i) {
      if (state.clubKeys[i].rfind(key + " ", 0) == 0 || state.clubKeys[i] == key) {
        return static_cast<int>(i) + 1;
      }
    }
    return 0;
  }

  std::vector<std::uint32_t> visible() { return testlists::visibleRecords(ws.require("listaelo")); }

  // Declared before the workspace and so destroyed after it: the folder outlives the tables opened
  // in it.
  testlists::TempFolder dir;
  xbase::Workspace ws;
  app::ModuleState state;
  RecordingGrid grid;
};

TEST_F(ApplyFilterTest, EachChoiceAloneAndCombinedLetsThroughItsPlayers) {
  struct Case {
    const char* name;
    // Positions in the dialog's lists, counted from 1; 0 leaves that choice out.
    int chosenProvince, chosenYear;
    const char* club;  // key without padding; null: none
    bool onlyWithGames, onlyWomen;
    std::vector<std::uint32_t> visible;
  };
  // Record 2 (licence "K2") and the deleted record 9 are missing from each expected list. Province
  // 5 finds both "N" and "NA", since only the beginning is compared.
  const Case cases[] = {
      {"nothing: every licence not beginning with K",
       0,
       0,
       nullptr,
       false,
       false,
       {1, 3, 4, 5, 6, 7, 8}},
      {"Navarra: province beginning with N", 5, 0, nullptr, false, false, {3, 5}},
      {"Araba", 1, 0, nullptr, false, false, {8}},
      {"club C1 padded: not C10", 0, 0, "C1", false, false, {1, 6, 8}},
      {"club key with an apostrophe", 0, 0, "O'K", false, false, {3, 5}},
      {"year 2000 drops empty and earlier dates", 0, 1, nullptr, false, false, {1, 5, 6, 7, 8}},
      {"year 2006", 0, 7, nullptr, false, false, {6}},
      {"games in the list", 0, 0, nullptr, true, false, {1, 4, 5, 7}},
      {"women, either case", 0, 0, nullptr, false, true, {1, 4}},
      {"year 2000 and women", 0, 1, nullptr, false, true, {1}},
      {"club C1 with games", 0, 0, "C1", true, false, {1}},
      {"club with no player", 0, 0, "ZZ", false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.chosenProvince = c.chosenProvince;
    state.chosenYear = c.chosenYear;
    state.chosenClub = c.club ? clubPosition(c.club) : 0;
    // A club that was not found would give 0, which means no club chosen, and the case would then
    // test a different filter.
    ASSERT_TRUE(!c.club || state.chosenClub > 0);
    state.onlyWithGames = c.onlyWithGames;
    state.onlyWomen = c.onlyWomen;
    grid.calls.clear();
    data::applyPlayerFilter(ws, state, grid);
    // With nobody visible the grid is sent the number after the last record. The table has nine
    // records, counting the deleted one, so that is 10.
    const std::uint32_t first = c.visible.empty() ? 10 : c.visible.front();
    EXPECT_EQ(grid.calls, (std::vector<std::string>{"value " + std::to_string(first), "refresh"}));
    // The area reports no filter text although records are hidden; the condition's text is found
    // in the state instead.
    EXPECT_EQ(ws.require("listaelo").filterText(), "");
    EXPECT_EQ(state.filterCondition, data::composeFilter(data::choicesFromState(state)).text);
    EXPECT_EQ(visible(), c.visible);
  }
}

TEST_F(ApplyFilterTest, KeepsTheActiveOrder) {
  xbase::WorkArea& players = ws.require("listaelo");
  players.setOrder("elo");
  // Taken from the area itself, so the comparison does not depend on how it spells the order's
  // name. The last check rules out two empty names being equal.
  const std::string order = players.order();
  data::applyPlayerFilter(ws, state, grid);
  EXPECT_EQ(players.order(), order);
  EXPECT_FALSE(order.empty());
}

}  // namespace
