#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/FilterCondition.h"
#include "data/ListStatistics.h"
#include "data/Tables.h"
#include "data/support/StatisticsList.h"

namespace data {
namespace {

using Counts = std::vector<std::pair<std::string, long>>;

Counts counts(const std::vector<GroupCount>& groups) {
  Counts out;
  for (const GroupCount& g : groups) out.emplace_back(g.label, g.players);
  return out;
}

std::vector<std::string> gainNames(const ListStatistics& s) {
  std::vector<std::string> out;
  for (const EloGain& g : s.largestGains)
    out.push_back(g.jug + " " + std::to_string(static_cast<int>(g.varElo)));
  return out;
}

class ListStatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testlists::writePlayers(dir.path(), testlists::statisticsPlayers());
    testlists::writeClubs(dir.path(), testlists::statisticsClubs());
    state.dataFolder = dir.path();
    openTables(ws, state);
  }
  void TearDown() override { ws.closeAll(); }

  ListStatistics compute() { return computeListStatistics(ws, state, testlists::kStatisticsYear); }

  testlists::TempFolder dir;
  xbase::Workspace ws;
  app::ModuleState state;
};

TEST_F(ListStatisticsTest, SummaryAndHistogramOfTheVisiblePlayers) {
  const ListStatistics s = compute();
  EXPECT_EQ(s.players, 14);
  EXPECT_DOUBLE_EQ(s.meanElo, 23684.0 / 14);
  EXPECT_DOUBLE_EQ(s.medianElo, 1700);  // between 1650 and 1750
  EXPECT_DOUBLE_EQ(s.highestElo, 2300);
  std::vector<std::pair<int, long>> bins;
  for (const EloBin& b : s.histogram) bins.emplace_back(b.from, b.players);
  // 1799 and 1805 fall on either side of a bin edge; the empty bins between stay.
  const std::vector<std::pair<int, long>> expected = {
      {1000, 1}, {1100, 0}, {1200, 1}, {1300, 0}, {1400, 1}, {1500, 1}, {1600, 3},
      {1700, 2}, {1800, 1}, {1900, 2}, {2000, 0}, {2100, 1}, {2200, 0}, {2300, 1}};
  EXPECT_EQ(bins, expected);
}

TEST_F(ListStatisticsTest, AnOutlandishRatingKeepsTheHistogramToTheBinsHoldingPlayers) {
  xbase::WorkArea& players = ws.require(kPlayerTable);
  players.goTo(1);
  players.writeField(players.fieldIndex("ELO"), xbase::Value::number(99999, 5));
  players.goTo(2);
  players.writeField(players.fieldIndex("ELO"), xbase::Value::number(-250, 5));
  const ListStatistics s = compute();
  ASSERT_EQ(s.histogram.size(), 11u);  // the two far out and the nine others holding players
  EXPECT_EQ(s.histogram.front().from, -300);
  EXPECT_EQ(s.histogram[1].from, 1000);
  EXPECT_EQ(s.histogram.back().from, 99900);
  EXPECT_DOUBLE_EQ(s.highestElo, 99999);
}

// Ratings far out of the usual range are counted apart from the others; the median is taken
// over all of them together, whichever side the middle falls on.
TEST_F(ListStatisticsTest, TheMedianCountsRatingsOutOfTheUsualRangeInTheirPlace) {
  xbase::WorkArea& players = ws.require(kPlayerTable);
  const int elo = players.fieldIndex("ELO");
  struct Case {
    std::vector<double> written;  // over the first players, in record order
  };
  const std::vector<Case> cases = {
      {{99999, 12000, 10000, 99998, 15000, 20000, 30000, 40000, 50000}},  // middle far above
      {{-250, -1, -9999, -300, -5, -6, -7, -8, -9}},                      // middle below zero
      {{9999, 10000}},                                                    // at the edge
      {{-1, 10000, 0, 9999}},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < c.written.size(); ++i) {
      players.goTo(static_cast<std::uint32_t>(i + 1));
      players.writeField(elo, xbase::Value::number(c.written[i], 5));
    }
    std::vector<double> all;
    players.scanVisible([&](std::uint32_t, const std::uint8_t* record) {
      all.push_back(
          xbase::decodeNumber(players.fieldLayout()[static_cast<std::size_t>(elo)], record));
    });
    std::sort(all.begin(), all.end());
    const std::size_t mid = all.size() / 2;
    const double expected = all.size() % 2 == 1 ? all[mid] : (all[mid - 1] + all[mid]) / 2;
    const ListStatistics s = compute();
    EXPECT_EQ(s.players, static_cast<long>(all.size()));
    EXPECT_DOUBLE_EQ(s.medianElo, expected) << c.written.front();
    EXPECT_DOUBLE_EQ(s.highestElo, all.back()) << c.written.front();
  }
}

TEST_F(ListStatisticsTest, CountsByProvinceSexAndAgeCategory) {
  const ListStatistics s = compute();
  // A lower-case "b" counts for Bizkaia; an unknown code stands by itself, a blank one last.
  EXPECT_EQ(counts(s.provinces), (Counts{{"Araba", 1},
                                         {"Bizkaia", 7},
                                         {"Gipuzkoa", 2},
                                         {"Iparralde", 1},
                                         {"Navarra", 1},
                                         {"Z", 1},
                                         {"Sin provincia", 1}}));
  EXPECT_EQ(counts(s.sexes), (Counts{{"Mujeres", 4}, {"Hombres", 9}, {"Sin indicar", 1}}));
  // In 2026: ARANA 7 years; FRANCO 8, MENDI 9; NU\xD1EZ 10; JAUREGI 12, KORTA 13; ETXE 19;
  // DIEZ 50; GOMEZ 65, BENGOA 66, albizu 86; none for HUARTE 20, IBARRA 36 and CAMPOS (no date).
  EXPECT_EQ(counts(s.ageCategories), (Counts{{"Sub-8", 1},
                                             {"Sub-10", 2},
                                             {"Sub-12", 1},
                                             {"Sub-14", 2},
                                             {"Sub-16", 0},
                                             {"Sub-18", 0},
                                             {"Sub-20", 1},
                                             {"+50", 1},
                                             {"+65", 3},
                                             {"Sin categor\xED"
                                              "a",
                                              3}}));
}

TEST_F(ListStatisticsTest, ClubsBySizeAndByTheirBestFive) {
  const ListStatistics s = compute();
  // Players of a club key that finds no club (unknown, or a deleted club) are left out.
  ASSERT_EQ(s.largestClubs.size(), 3u);
  EXPECT_EQ(s.largestClubs[0].name, "UNO");
  EXPECT_EQ(s.largestClubs[0].players, 6);
  EXPECT_EQ(s.largestClubs[1].name, "DOS");
  EXPECT_EQ(s.largestClubs[1].players, 5);
  EXPECT_EQ(s.largestClubs[2].name, "A&B <3>");
  EXPECT_EQ(s.largestClubs[2].key, "C3");
  // UNO's sixth player (1400) is not among its best five; A&B has fewer than five.
  ASSERT_EQ(s.strongestClubs.size(), 2u);
  EXPECT_EQ(s.strongestClubs[0].name, "UNO");
  EXPECT_DOUBLE_EQ(s.strongestClubs[0].bestMean, (2150 + 1980 + 1805 + 1799 + 1500) / 5.0);
  EXPECT_EQ(s.strongestClubs[1].name, "DOS");
  EXPECT_DOUBLE_EQ(s.strongestClubs[1].bestMean, (2300 + 1650 + 1600 + 1600 + 1200) / 5.0);
}

TEST_F(ListStatisticsTest, LargestGainsAmongPlayersWithGamesTiesByName) {
  ListStatistics s = compute();
  // CAMPOS (+50, no games) and the invisible players are out; the smallest of eleven drops.
  EXPECT_EQ(gainNames(s),
            (std::vector<std::string>{"MENDI 40", "albizu 30", "ARANA 30", "BENGOA 30", "GOMEZ 30",
                                      "FRANCO 12", "HUARTE 8", "ETXE 5",
                                      "NU\xD1"
                                      "EZ 3",
                                      "KORTA 2"}));
  const EloGain& first = s.largestGains[0];
  EXPECT_EQ(first.lic, "B14");
  EXPECT_EQ(first.club, "A&B <3>");
  EXPECT_EQ(first.recNo, 14u);
  EXPECT_DOUBLE_EQ(first.elo, 1950);
  EXPECT_DOUBLE_EQ(first.games, 6);
  EXPECT_EQ(s.largestGains[1].club, "");  // a deleted club
  EXPECT_EQ(s.largestGains[8].club, "");  // a club key matching no club

  // No figure follows the order the user clicked.
  ws.require(kPlayerTable).setOrder("elo");
  EXPECT_EQ(gainNames(compute()), gainNames(s));
}

TEST_F(ListStatisticsTest, FollowsTheFilterInForceAndMovesNoTable) {
  xbase::WorkArea& players = ws.require(kPlayerTable);
  applyPlayerFilter(ws, state, FilterChoices{.province = 'G'});
  players.skip(1);
  const std::uint32_t standing = players.recNo();
  const ListStatistics s = compute();
  EXPECT_EQ(s.players, 2);  // CAMPOS 1805 and MENDI 1950
  EXPECT_DOUBLE_EQ(s.meanElo, (1805 + 1950) / 2.0);
  EXPECT_DOUBLE_EQ(s.medianElo, (1805 + 1950) / 2.0);
  ASSERT_EQ(s.histogram.size(), 2u);
  EXPECT_EQ(s.histogram[0].from, 1800);
  EXPECT_EQ(s.provinces[2].players, 2);
  EXPECT_EQ(s.provinces[1].players, 0);
  EXPECT_EQ(players.recNo(), standing);
  EXPECT_EQ(ws.require(kClubTable).field("CLUB").text(),
            std::string("A&B <3>") + std::string(13, ' '));  // MENDI's club, by the relation
}

TEST_F(ListStatisticsTest, AnEmptyListHasZerosAndNoBars) {
  applyPlayerFilter(ws, state, FilterChoices{.province = 'I', .women = true});
  const ListStatistics s = compute();
  EXPECT_EQ(s.players, 0);
  EXPECT_EQ(s.meanElo, 0);
  EXPECT_EQ(s.medianElo, 0);
  EXPECT_EQ(s.highestElo, 0);
  EXPECT_TRUE(s.histogram.empty());
  EXPECT_EQ(counts(s.sexes), (Counts{{"Mujeres", 0}, {"Hombres", 0}}));
  EXPECT_EQ(s.provinces.size(), 5u);
  EXPECT_EQ(s.ageCategories.size(), 9u);
  EXPECT_TRUE(s.largestClubs.empty());
  EXPECT_TRUE(s.strongestClubs.empty());
  EXPECT_TRUE(s.largestGains.empty());
  EXPECT_TRUE(ws.require(kPlayerTable).eof());
}

}  // namespace
}  // namespace data
