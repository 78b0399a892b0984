#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "data/FilterCondition.h"
#include "data/ListHandlers.h"
#include "data/Tables.h"
#include "support/ListTables.h"
#include "xbase/text/Text.h"

namespace {

using testlists::Player;

// Grid stand-in: records what the handlers ask of it and shows the past-the-end value as an
// empty grid, as Browse_1 does.
class RecordingGrid : public data::GridPort {
 public:
  // The number must be the table's record count plus one, or an emptied grid would look like a
  // selected player.
  explicit RecordingGrid(std::uint32_t pastEnd) : pastEnd_(pastEnd) {}
  std::uint32_t value() const override { return selected; }
  void setValue(std::uint32_t recNo) override {
    calls.push_back("value " + std::to_string(recNo));
    // The call is recorded with the number as given, while value() then reports 0. After "value 9"
    // the handlers therefore see a grid with nothing selected.
    selected = recNo == pastEnd_ ? 0 : recNo;
  }
  void refresh() override { calls.push_back("refresh"); }

  std::uint32_t selected = 0;
  std::vector<std::string> calls;

 private:
  std::uint32_t pastEnd_;
};

// Answers the Yes/No questions from a script (No once it runs out) and records every box.
class ScriptedDialogs : public app::Dialogs {
 public:
  void information(const std::string& text, const std::string& title) override {
    // Kind, text and title go into one string, so a box without a title ends in a bare bar, as in
    // "info Texto no encontrado|".
    shown.push_back("info " + text + "|" + title);
  }
  void stop(const std::string& text, const std::string& title) override {
    shown.push_back("stop " + text + "|" + title);
  }
  bool question(const std::string& text, const std::string& title) override {
    shown.push_back("ask " + text + "|" + title);
    // front() must not be called on an empty deque. A question the script did not foresee has
    // already been recorded, so it still shows up when the boxes are compared.
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  std::string input(const std::string&, const std::string&, const std::string&) override {
    return {};
  }

  std::deque<bool> answers;
  std::vector<std::string> shown;
};

// The question the text search asks about a player.
std::string ask(const std::string& name) { return "ask \xBF" + name + "?|Es este?"; }

// Record numbers 1..8. Name order: 6 4 3 5 8 1 ("Á" between "A" and "B"); record 2 has a
// licence beginning with "K" and record 7 is deleted, so neither is ever visible.
const std::vector<Player> kPlayers = {
    {.lic = "B0001", .jug = "ZUBIRI, JON", .elo = 1800, .nPar = 10},
    {.lic = "K0002", .jug = "ARANA, KOLDO", .elo = 2400, .nPar = 40},
    {.lic = "B0003", .jug = "\xC1LVAREZ, PEDRO", .elo = 2000, .nPar = 0},
    {.lic = "B0004", .jug = "ARRIETA, MIKEL", .elo = 2200, .nPar = 25},
    {.lic = "B0005", .jug = "BARRENA, ANE", .elo = 1900, .nPar = 5, .sexo = "M"},
    {.lic = "B0006", .jug = "arrieta, ibon", .elo = 2200, .nPar = 25},
    {.lic = "B0007", .jug = "ETXEBERRIA, MIKEL", .elo = 2300, .deleted = true},
    {.lic = "k0008", .jug = "MENDIA, UNAI", .elo = 1600, .nPar = 1},
};
// One more than the eight records of kPlayers; the deleted and the "K" record count too.
constexpr std::uint32_t kPastEnd = 9;

class ListHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testlists::writePlayers(dir.path(), kPlayers);
    testlists::writeClubs(dir.path(), {{"C1", "CLUB UNO"}});
    state.dataFolder = dir.path();
    data::openTables(ws, state);
  }
  void TearDown() override { ws.closeAll(); }

  xbase::WorkArea& players() { return ws.require("listaelo"); }

  // The visible records in the active order, from the first.
  std::vector<std::uint32_t> walk() {
    std::vector<std::uint32_t> recs;
    // The walk leaves the pointer past the end, so a test that checks the current record has to do
    // so before calling this.
    for (players().goTop(); !players().eof(); players().skip(1)) {
      recs.push_back(players().recNo());
    }
    return recs;
  }

  testlists::TempFolder dir;
  xbase::Workspace ws;
  app::ModuleState state;
  RecordingGrid grid{kPastEnd};
  ScriptedDialogs dialogs;
  // Built from the workspace, grid and dialogs above, so it must stay declared after them.
  data::ListHandlers handlers{ws, grid, dialogs};
};

TEST_F(ListHandlersTest, HeaderClickOrdersByItsTagAndSelectsTheFirstPlayer) {
  struct Case {
    const char* tag;
    std::vector<std::uint32_t> order;
  };
  // Records 2 and 7 have the two highest Elo values, 2400 and 2300, yet the elo order starts at
  // record 4 with 2200 because neither of them is visible.
  const Case cases[] = {
      {"lic", {1, 3, 4, 5, 6, 8}},  // "k" sorts after the upper-case letters
      {"jug", {6, 4, 3, 5, 8, 1}},
      {"elo", {4, 6, 3, 5, 1, 8}},   // highest first, ties in record order
      {"npar", {4, 6, 1, 5, 8, 3}},  // most games first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    grid.calls.clear();
    handlers.orderByColumn(c.tag);
    EXPECT_EQ(grid.calls,
              (std::vector<std::string>{"value " + std::to_string(c.order.front()), "refresh"}));
    // Checked before walk(), which moves the pointer away.
    EXPECT_EQ(players().recNo(), c.order.front());
    EXPECT_EQ(walk(), c.order);
  }
}

TEST_F(ListHandlersTest, HeaderClickKeepsTheFilterAndShowAllKeepsTheOrder) {
  // Only record 5 has sexo "M", so the header click has a single player to order.
  data::applyPlayerFilter(ws, state, data::FilterChoices{.women = true});
  handlers.orderByColumn("elo");
  EXPECT_EQ(walk(), (std::vector<std::uint32_t>{5}));

  grid.calls.clear();
  handlers.showAllPlayers();
  EXPECT_EQ(grid.calls, (std::vector<std::string>{"value 4", "refresh"}));
  EXPECT_EQ(xbase::upper(players().order()), "ELO");
  EXPECT_EQ(players().filterText(), "");
  // Show all lifts the dialog's choice but not the base condition: record 2 stays hidden despite
  // its Elo of 2400.
  EXPECT_EQ(walk(), (std::vector<std::uint32_t>{4, 6, 3, 5, 1, 8}));
}

TEST_F(ListHandlersTest, ShowAllWithoutDialogFilterStillGoesToTheFirstPlayer) {
  handlers.orderByColumn("lic");
  // In licence order this goes from record 1 over 3 and 4 to record 5, so showing record 1 again
  // proves a move.
  players().skip(3);
  grid.calls.clear();
  handlers.showAllPlayers();
  EXPECT_EQ(grid.calls, (std::vector<std::string>{"value 1", "refresh"}));
}

TEST_F(ListHandlersTest, NameSearchSeeksTheTrimmedUpperCasedBeginningInNameOrder) {
  struct Case {
    const char* text;
    std::uint32_t value;
  };
  // Where no name begins with the text, the search lands on the next name in order. No name begins
  // with "ALVAREZ", so it stops at record 6, "arrieta, ibon", and "ZZZ" has nothing after it and
  // gives 9.
  const Case cases[] = {
      {"A", 6},          {"ARRIETA, M", 4}, {"  barr ", 5},  // trimmed, case ignored
      {"\xE1lv", 3},                                         // lower-case a acute finds A acute
      {"ALVAREZ", 6},              // an unaccented A does not find A acute
      {"MEN", 8},        {"", 6},  // empty text: first player in name order
      {"ZZZ", kPastEnd},           // beyond every name: the grid empties
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each search starts from another order, so finding JUG afterwards shows that the search
    // itself switched to it.
    handlers.orderByColumn("elo");
    grid.calls.clear();
    handlers.findByName(c.text);
    // Unlike a header click, the name search sends the grid a value and no refresh.
    EXPECT_EQ(grid.calls, (std::vector<std::string>{"value " + std::to_string(c.value)}));
    EXPECT_EQ(xbase::upper(players().order()), "JUG");
  }
}

// A match may lie anywhere in the name: " arr " is trimmed and also finds "BARRENA, ANE". The
// search runs from the selected record to the end in the active order and does not wrap round. By
// Elo, record 6 follows record 4 and is proposed after it; by name it comes before and would not
// be.
TEST_F(ListHandlersTest, TextSearchProposesMatchesFromTheSelectedPlayer) {
  struct Case {
    const char* name;
    const char* order;
    std::uint32_t selected;
    const char* text;
    std::deque<bool> answers;
    std::vector<std::string> shown;
    std::uint32_t accepted;  // 0: none
  };
  const std::string notFound = "info Texto no encontrado|";
  const Case cases[] = {
      {"empty grid starts at the first player",
       "jug",
       0,
       "mikel",
       {true},
       {ask("ARRIETA, MIKEL")},
       4},
      {"selected player asked first", "jug", 4, "ARRIETA", {true}, {ask("ARRIETA, MIKEL")}, 4},
      {"no moves on, name shown as stored",
       "jug",
       6,
       " arr ",
       {false, false, true},
       {ask("arrieta, ibon"), ask("ARRIETA, MIKEL"), ask("BARRENA, ANE")},
       5},
      {"no to every match",
       "jug",
       6,
       "ARRIETA",
       {false, false},
       {ask("arrieta, ibon"), ask("ARRIETA, MIKEL"), notFound},
       0},
      {"matches before the selected player are not proposed",
       "jug",
       5,
       "ARRIETA",
       {},
       {notFound},
       0},
      {"follows the active order",
       "elo",
       4,
       "ARRIETA",
       {false, true},
       {ask("ARRIETA, MIKEL"), ask("arrieta, ibon")},
       6},
      {"empty text finds nothing", "jug", 6, "", {}, {notFound}, 0},
      {"a licence beginning with K is never proposed", "jug", 0, "KOLDO", {}, {notFound}, 0},
      {"deleted player skipped", "jug", 0, "ETXEBERRIA", {}, {notFound}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    handlers.orderByColumn(c.order);
    // Set after the header click, which itself selects the first player in the grid; the other way
    // round the case's starting record would be lost.
    grid.selected = c.selected;
    grid.calls.clear();
    dialogs.shown.clear();
    dialogs.answers = c.answers;
    handlers.findNameContaining(c.text);
    EXPECT_EQ(dialogs.shown, c.shown);
    if (c.accepted != 0) {
      EXPECT_EQ(grid.calls,
                (std::vector<std::string>{"value " + std::to_string(c.accepted), "refresh"}));
      EXPECT_EQ(players().recNo(), c.accepted);
    } else {
      // Without an accepted match the grid keeps its selection and gets no call, although the
      // table's pointer has run past the end.
      EXPECT_TRUE(grid.calls.empty());
      EXPECT_EQ(grid.selected, c.selected);
      EXPECT_TRUE(players().eof());
    }
  }
}

TEST_F(ListHandlersTest, TextSearchAgainAfterAcceptingAsksAboutTheSamePlayerFirst) {
  handlers.orderByColumn("jug");
  dialogs.answers = {true};
  handlers.findNameContaining("arrieta");
  ASSERT_EQ(grid.selected, 6u);
  dialogs.shown.clear();
  // The second search begins at the accepted record 6, not after it, so it takes a No to reach
  // record 4.
  dialogs.answers = {false, true};
  handlers.findNameContaining("arrieta");
  EXPECT_EQ(dialogs.shown, (std::vector<std::string>{ask("arrieta, ibon"), ask("ARRIETA, MIKEL")}));
  EXPECT_EQ(grid.selected, 4u);
}

TEST_F(ListHandlersTest, HandlersOnAFilterThatLetsNobodyThroughEmptyTheGrid) {
  data::applyPlayerFilter(ws, state, data::FilterChoices{.province = 'N'});
  handlers.orderByColumn("jug");
  handlers.showAllPlayers();
  // Show all has lifted the filter, so it is set again. This form of the call takes no grid and
  // adds nothing to the recorded calls.
  data::applyPlayerFilter(ws, state, data::FilterChoices{.province = 'N'});
  handlers.findByName("");
  handlers.findNameContaining("A");
  const std::string pastEnd = "value " + std::to_string(kPastEnd);
  // In turn: the header click finds nobody and empties the grid, show all brings back record 6,
  // and the name search empties the grid again without a refresh. The text search makes no grid
  // call and only shows its box.
  EXPECT_EQ(grid.calls,
            (std::vector<std::string>{pastEnd, "refresh", "value 6", "refresh", pastEnd}));
  EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"info Texto no encontrado|"}));
}

}  // namespace
