/*
 * Checks the player filter that joins the choices of the filter dialog with the advanced ones. The
 * fixture writes a small player table and opens it; a filter is then applied and the record
 * numbers left visible are compared. composeListFilter() gives the condition as text and variables
 * without applying it, which lets the tests look at its count and its bound values. The last tests
 * cover the values a field offers and the refusal of a clause that the table has no fitting field
 * for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/AdvancedFilter.h"
#include "data/Tables.h"
#include "support/ListTables.h"

namespace {

using data::AdvancedChoices;
using data::AgeCategory;
using testlists::Player;
using Recs = std::vector<std::uint32_t>;

// Fixed, so that the age limits do not move with the clock. For 2024, Sub8 starts with births in
// 2017, Sub12 in 2013, +50 ends with 1974 and +65 with 1959; players stand on these edges and, in
// 2012 and 1975, just outside two of them.
constexpr int kYear = 2024;

// Records 1..10; record 10 is deleted and 2 has a "K" licence (never visible).
const std::vector<Player> kPlayers = {
    {.lic = "B1", .jug = "Ibarra Ane", .elo = 1800, .prov = "N", .birthYear = 2017},
    {.lic = "K2", .jug = "Oculto", .elo = 1900, .birthYear = 2017},
    {.lic = "B3", .jug = "Aranburu", .elo = 2000, .cat = "2", .birthYear = 2013, .fed = "FRA"},
    {.lic = "B4", .jug = "Zubiarre", .elo = 2001, .prov = "N", .birthYear = 2012},
    {.lic = "B5", .jug = "Garate", .elo = 1799, .sexo = "M", .birthYear = 1974},
    {.lic = "B6", .jug = "Elorza", .elo = 2400, .cat = "2", .birthYear = 1959, .fed = "FRA"},
    {.lic = "B7", .jug = "Urkiola", .elo = 1500, .birthYear = 1975},
    {.lic = "B8", .jug = "Barrena", .elo = 1900, .prov = "N"},
    {.lic = "B9", .jug = "Mendibarre", .elo = 1950, .sexo = "M", .birthYear = 2025},
    {.lic = "B10", .jug = "Borrado", .elo = 1900, .deleted = true, .birthYear = 2017},
};

class AdvancedFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testlists::writePlayers(dir.path(), kPlayers);
    testlists::writeClubs(dir.path(), {{"C1", "UNO"}});
    state.dataFolder = dir.path();
    data::openTables(ws, state);
    // No index order, so that the records come in the ascending order the expected lists use.
    ws.require("listaelo").setOrder("");
  }
  void TearDown() override { ws.closeAll(); }

  // Each call replaces the filter of the call before, so cases can follow one another on the same
  // open table.
  Recs visibleWith(const data::ListFilter& filter) {
    data::applyListFilter(ws, state, filter, kYear);
    return testlists::visibleRecords(ws.require("listaelo"));
  }

  // Declared before the workspace and so destroyed after it: the folder outlives the tables open
  // in it.
  testlists::TempFolder dir;
  xbase::Workspace ws;
  app::ModuleState state;
};

TEST_F(AdvancedFilterTest, EachClauseAloneAndWithTheDialogsFilter) {
  struct Case {
    const char* name;
    data::FilterChoices dialog;
    AdvancedChoices advanced;
    Recs visible;
  };
  // A referenceYear in the choices wins over kYear: in 2025, Sub12 starts with births in 2014, so
  // record 3 (2013) drops out and record 9 (2025) comes in. Record 8 has no birth year and fits no
  // category. "FR" finds nothing because it is padded to the field's width; unpadded, the = of
  // xBase would by default accept "FRA" as beginning with it. " barr " is trimmed and matched in
  // any case, which finds Ibarra, Barrena and Mendibarre.
  const Case cases[] = {
      {"nothing", {}, {}, {1, 3, 4, 5, 6, 7, 8, 9}},
      {"elo from", {}, {.eloMin = 1900}, {3, 4, 6, 8, 9}},
      {"elo to", {}, {.eloMax = 1800}, {1, 5, 7}},
      {"elo range", {}, {.eloMin = 1800, .eloMax = 2000}, {1, 3, 8, 9}},
      {"sub8", {}, {.category = AgeCategory::Sub8}, {1}},
      {"sub12", {}, {.category = AgeCategory::Sub12}, {1, 3}},
      {"sub12 in 2025", {}, {.category = AgeCategory::Sub12, .referenceYear = 2025}, {1, 9}},
      {"+50", {}, {.category = AgeCategory::Over50}, {5, 6}},
      {"+65", {}, {.category = AgeCategory::Over65}, {6}},
      {"federation", {}, {.federation = "FRA"}, {3, 6}},
      {"federation padded", {}, {.federation = "FR"}, {}},
      {"category field", {}, {.cat = "2"}, {3, 6}},
      {"name contains", {}, {.nameContains = " barr "}, {1, 8, 9}},
      {"name with a quote", {}, {.nameContains = "o'"}, {}},
      {"all advanced",
       {},
       {.eloMin = 1000, .category = AgeCategory::Sub20, .federation = "ESP", .nameContains = "a"},
       {1, 4}},
      {"province and elo", {.province = 'N'}, {.eloMin = 1850}, {4, 8}},
      {"women and +50", {.women = true}, {.category = AgeCategory::Over50}, {5}},
      {"province and name", {.province = 'N'}, {.nameContains = "BARR"}, {1, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(visibleWith({c.dialog, c.advanced}), c.visible);
    // The count the dialog shows is what the filter then leaves visible.
    const data::FilterCondition condition =
        data::composeListFilter(ws, {c.dialog, c.advanced}, kYear);
    EXPECT_EQ(data::countPassing(ws, condition), c.visible.size());
  }
}

TEST_F(AdvancedFilterTest, ValuesAreBoundNeverCopiedIntoTheText) {
  const data::FilterCondition condition = data::composeListFilter(ws,
                                                                  {{},
                                                                   {.eloMin = 1,
                                                                    .eloMax = 2,
                                                                    .category = AgeCategory::Over65,
                                                                    .federation = "F'X",
                                                                    .cat = "\"",
                                                                    .nameContains = "o'k"}},
                                                                  kYear);
  // The quotes in the values would end a string literal if they stood in this text, so it holds
  // variable names instead. The test for an empty birth date is needed because an empty date sorts
  // before every other and would pass as over 65.
  EXPECT_EQ(condition.text,
            "listaelo->lic<>'K'.and.listaelo->elo>=nEloDesde.and.listaelo->elo<=nEloHasta"
            ".and..not.empty(listaelo->fech_nac).and.listaelo->fech_nac<=dNacHasta"
            ".and.listaelo->fed=cFed.and.listaelo->cat=cCat.and.cNombre$upper(listaelo->jug)");
  EXPECT_EQ(condition.variables.at("cFed").text(), "F'X");
  // Padded to the three characters of the field. The name below is not padded, since $ would then
  // look for the blanks too; it is in capitals to match upper().
  EXPECT_EQ(condition.variables.at("cCat").text(), "\"  ");
  EXPECT_EQ(condition.variables.at("cNombre").text(), "O'K");
}

TEST_F(AdvancedFilterTest, TheDialogsPartAloneIsTheFilterDialogsCondition) {
  data::applyListFilter(ws, state, {{.province = 'N'}, {.eloMin = 1850}}, kYear);
  // The state keeps the dialog's part only; the Elo limit applied with it does not show here.
  EXPECT_EQ(state.filterCondition, "listaelo->lic<>'K'.and.listaelo->prov='N'");
  EXPECT_TRUE(AdvancedChoices{}.empty());
  EXPECT_TRUE(AdvancedChoices{.nameContains = "  "}.empty());
  // A limit of 0 is a choice, unlike a limit not set or a name of blanks.
  EXPECT_FALSE(AdvancedChoices{.eloMax = 0}.empty());
}

TEST_F(AdvancedFilterTest, DistinctValuesInCollationOrderWithoutBlanksOrDeleted) {
  EXPECT_EQ(data::distinctValues(ws, "fed"), (std::vector<std::string>{"ESP", "FRA"}));
  // The values keep the blanks that fill the field, and each comes once however many players share
  // it.
  EXPECT_EQ(data::distinctValues(ws, "cat"), (std::vector<std::string>{"1  ", "2  "}));
}

TEST_F(AdvancedFilterTest, AClauseTheTableCannotTestIsAProblem) {
  const xbase::WorkArea& players = ws.require("listaelo");
  EXPECT_TRUE(data::canFilterBy({.eloMin = 1}, players));
  EXPECT_TRUE(data::canFilterBy({.category = AgeCategory::Sub8}, players));
  // The Elo field as the birth date's stand-in shows the check of the type.
  ws.closeAll();
  // The single field has the birth date's name but holds text, and the table is opened under the
  // player table's alias. An age clause therefore fails on the type, and the other clauses on a
  // missing field.
  xbase::Workspace::createTable(dir.file("odd.dbf"), {{"FECH_NAC", 'C', 8, 0}});
  xbase::Workspace other;
  xbase::WorkArea& odd = *other.use(dir.file("odd.dbf"), "listaelo");
  const struct {
    AdvancedChoices advanced;
    const char* reason;
  } cases[] = {
      {{.category = AgeCategory::Sub8}, "the field fech_nac is not a date"},
      {{.federation = "ESP"}, "the player table has no field fed"},
      // The first clause the table cannot hold is the one told.
      {{.eloMin = 1, .cat = "1"}, "the player table has no field elo"},
  };
  for (const auto& c : cases) {
    const app::Outcome<> fits = data::canFilterBy(c.advanced, odd);
    EXPECT_FALSE(fits) << c.reason;
    EXPECT_EQ(fits.reason(), c.reason);
  }
  // With no clause chosen, no field is needed, so even this table will do.
  EXPECT_TRUE(data::canFilterBy({}, odd));
}

}  // namespace
