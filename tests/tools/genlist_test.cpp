/*
 * Generates player and club tables with writeList and reads them back to check what they hold. The
 * suite writes one list with the default arguments into subfolder a of a temporary folder, and
 * readTable copies its two tables into memory, where several tests examine them. Tests that need
 * other arguments write further lists beside it in the same folder. Subfolder b is made by the
 * test of equal arguments and used again by the one on stale index files, so those two run in that
 * order.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ListGenerator.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"

namespace genlist {
namespace {

namespace fs = std::filesystem;

// A copy of one table record that outlives the workspace it was read from. The accessors use at(),
// so a field name the table lacks throws instead of yielding an empty value.
struct Record {
  bool deleted = false;
  std::map<std::string, xbase::Value> fields;
  const std::string& text(const char* name) const { return fields.at(name).text(); }
  double number(const char* name) const { return fields.at(name).number(); }
  xbase::Date date(const char* name) const { return fields.at(name).date(); }
};

// Prefixes the value with a letter for its type, so that values of different types never compare
// equal: the text 1 gives C1, the number 1 gives N1.000000. std::to_string keeps six decimals, and
// smaller differences between numbers go unnoticed.
std::string key(const xbase::Value& v) {
  switch (v.type()) {
    case xbase::ValueType::Character:
      return "C" + v.text();
    case xbase::ValueType::Number:
      return "N" + std::to_string(v.number());
    case xbase::ValueType::Date:
      return "D" + std::to_string(v.date().julian);
    case xbase::ValueType::Logical:
      return v.logical() ? "L1" : "L0";
  }
  return {};
}

// A table that cannot be opened gives an empty result, not a failure, so callers have to check the
// size.
std::vector<Record> readTable(const std::string& path) {
  xbase::Workspace ws;
  // The tests count deleted records too, so these must not be hidden while reading.
  ws.settings().deletedHidden = false;
  xbase::WorkArea* area = ws.use(path, "t");
  std::vector<Record> records;
  if (area == nullptr) return records;
  // Record numbers run from 1 up to and including recCount().
  for (std::uint32_t n = 1; n <= area->recCount(); ++n) {
    area->goTo(n);
    Record r;
    r.deleted = area->deleted();
    for (std::size_t i = 0; i < area->fields().size(); ++i) {
      r.fields[area->fields()[i].name] = area->field(static_cast<int>(i));
    }
    records.push_back(std::move(r));
  }
  return records;
}

// One line per record in table order, led by an asterisk when deleted. Fields come in the map's
// order, by name, so a different column order in the table would not show as a difference.
std::vector<std::string> flatten(const std::vector<Record>& records) {
  std::vector<std::string> out;
  for (const Record& r : records) {
    std::string line = r.deleted ? "*" : " ";
    for (const auto& [name, value] : r.fields) line += name + "=" + key(value) + "|";
    out.push_back(line);
  }
  return out;
}

int year(xbase::Date d) {
  int y = 0, m = 0, day = 0;
  d.toYmd(y, m, day);
  return y;
}

class GenlistTest : public ::testing::Test {
 protected:
  // Runs once before the first test; generating and reading the default list for each test would
  // repeat the same work.
  static void SetUpTestSuite() {
    folder_.emplace();
    dir_ = folder_->path();
    writeList(dir_ + "/a", kDefaultPlayers, kDefaultClubs, kDefaultSeed);
    players_ = readTable(dir_ + "/a/listaelo.dbf");
    clubs_ = readTable(dir_ + "/a/clubs.dbf");
  }
  // Resetting the optional removes the folder when the suite ends, not when the program's static
  // objects are destroyed.
  static void TearDownTestSuite() { folder_.reset(); }

  static std::optional<testing_support::TempFolder> folder_;
  static std::string dir_;
  static std::vector<Record> players_;
  static std::vector<Record> clubs_;
};
std::optional<testing_support::TempFolder> GenlistTest::folder_;
std::string GenlistTest::dir_;
std::vector<Record> GenlistTest::players_;
std::vector<Record> GenlistTest::clubs_;

TEST_F(GenlistTest, SameArgumentsSameRecords) {
  writeList(dir_ + "/b", kDefaultPlayers, kDefaultClubs, kDefaultSeed);
  EXPECT_EQ(flatten(readTable(dir_ + "/b/listaelo.dbf")), flatten(players_));
  EXPECT_EQ(flatten(readTable(dir_ + "/b/clubs.dbf")), flatten(clubs_));
  // A different seed has to change the players, else the equality above would also hold for a
  // generator that ignores its seed.
  writeList(dir_ + "/c", kDefaultPlayers, kDefaultClubs, kDefaultSeed + 1);
  EXPECT_NE(flatten(readTable(dir_ + "/c/listaelo.dbf")), flatten(players_));
}

TEST_F(GenlistTest, StaleIndexFilesAreRemoved) {
  { std::ofstream(dir_ + "/b/listaelo.cdx") << "stale"; }
  { std::ofstream(dir_ + "/b/clubs.cdx") << "stale"; }
  // Writes over the list already in b with a much smaller one; the count of 30 below shows that
  // the old records are gone.
  writeList(dir_ + "/b", 30, kMinClubs, 1);
  EXPECT_FALSE(fs::exists(dir_ + "/b/listaelo.cdx"));
  EXPECT_FALSE(fs::exists(dir_ + "/b/clubs.cdx"));
  EXPECT_EQ(readTable(dir_ + "/b/listaelo.dbf").size(), 30u);
}

TEST_F(GenlistTest, ClubsCarryTheAwkwardCases) {
  ASSERT_EQ(clubs_.size(), static_cast<std::size_t>(kDefaultClubs));
  EXPECT_EQ(std::count_if(clubs_.begin(), clubs_.end(), [](const Record& r) { return r.deleted; }),
            1);
  EXPECT_TRUE(std::any_of(clubs_.begin(), clubs_.end(), [](const Record& r) {
    return r.text("CLAVE").find('\'') != std::string::npos;
  }));
  // Deleted clubs take part, so a deleted club's key may not be used again by another.
  std::set<std::string> keys;
  for (const Record& r : clubs_) keys.insert(r.text("CLAVE"));
  EXPECT_EQ(keys.size(), clubs_.size()) << "club keys are unique";
}

TEST_F(GenlistTest, PlayersCarryTheAwkwardCases) {
  ASSERT_EQ(players_.size(), static_cast<std::size_t>(kDefaultPlayers));
  std::set<std::string> clubKeys;
  for (const Record& r : clubs_) clubKeys.insert(r.text("CLAVE"));

  // Counts per feature: operator[] starts each at 0, and every condition adds 0 or 1.
  std::map<std::string, int> seen;
  std::set<char> provinces;
  std::string allNames;
  double minElo = 1e9, maxElo = 0;
  for (const Record& r : players_) {
    const std::string& lic = r.text("LIC");
    const std::string& sexo = r.text("SEXO");
    const double games = r.number("N_PAR");
    seen["deleted"] += r.deleted;
    seen["K licence"] += lic[0] == 'K';
    seen["k licence"] += lic[0] == 'k';
    // The keys include those of deleted clubs, so a player of a deleted club does not count here.
    seen["unknown club"] += clubKeys.count(r.text("CLUB")) == 0;
    seen["no birth date"] += r.date("FECH_NAC").empty();
    seen["no last game"] += r.date("FECHA_ULT").empty();
    seen["M"] += sexo == "M";
    seen["m"] += sexo == "m";
    seen["men V v H"] += sexo == "V" || sexo == "v" || sexo == "H";
    seen["no games"] += games == 0;
    seen["1000+ games"] += games >= 1000;
    // Position 0 means that the name begins with an unaccented lower-case letter.
    seen["lower-case name"] += r.text("JUG").find_first_of("abcdefghijklmnopqrstuvwxyz") == 0;
    if (!r.date("FECHA_ULT").empty()) {
      const int y = year(r.date("FECHA_ULT"));
      seen["last game outside 1998-2006"] += y < 1998 || y > 2006;
    }
    minElo = std::min(minElo, r.number("ELO"));
    maxElo = std::max(maxElo, r.number("ELO"));
    provinces.insert(r.text("PROV")[0]);
    allNames += r.text("JUG");
  }
  // The count of last games outside 1998-2006 is not in this list because it must be zero; it is
  // checked after the loop.
  for (const char* feature :
       {"deleted", "K licence", "k licence", "unknown club", "no birth date", "no last game", "M",
        "m", "men V v H", "no games", "1000+ games", "lower-case name"}) {
    EXPECT_GT(seen[feature], 0) << feature;
  }
  EXPECT_EQ(seen["last game outside 1998-2006"], 0);
  EXPECT_EQ(minElo, 1000);
  EXPECT_EQ(maxElo, 2600);
  EXPECT_EQ(provinces, (std::set<char>{'A', 'B', 'G', 'I', 'N'}));
  // Windows-1252: Á É Í Ñ Ó Ú Ü and á é í ñ ó ú ü.
  for (const char letter :
       std::string("\xC1\xC9\xCD\xD1\xD3\xDA\xDC\xE1\xE9\xED\xF1\xF3\xFA\xFC")) {
    EXPECT_NE(allNames.find(letter), std::string::npos)
        << "byte " << static_cast<int>(static_cast<unsigned char>(letter));
  }
}

// A list of any year has players of every age category in it, and players who played that
// year; the year here is fixed so that the test does not hang on today's date.
TEST_F(GenlistTest, EveryAgeCategoryHasPlayersInTheListsYear) {
  constexpr int kYear = 2031;
  writeList(dir_ + "/y", kDefaultPlayers, kDefaultClubs, kDefaultSeed, kYear);
  // Ages are differences of years, both bounds included: in 2031 a player born in 2024 is 7 and
  // falls in sub8, one born in 2023 is 8 and falls in sub10. The last two ranges overlap, so a
  // player of 70 counts in both.
  const struct {
    const char* category;
    int minAge, maxAge;
  } categories[] = {{"sub8", 0, 7},    {"sub10", 8, 9},   {"sub12", 10, 11},
                    {"sub14", 12, 13}, {"sub16", 14, 15}, {"sub18", 16, 17},
                    {"sub20", 18, 19}, {"+50", 50, 200},  {"+65", 65, 200}};
  const std::vector<Record> players = readTable(dir_ + "/y/listaelo.dbf");
  for (const auto& c : categories) {
    const auto count = std::count_if(players.begin(), players.end(), [&](const Record& r) {
      if (r.deleted || r.date("FECH_NAC").empty()) return false;
      const int age = kYear - year(r.date("FECH_NAC"));
      return age >= c.minAge && age <= c.maxAge && r.number("ELO") >= 1500;
    });
    EXPECT_GE(count, 5) << c.category;
  }
  const auto thisYear = std::count_if(players.begin(), players.end(), [](const Record& r) {
    return !r.date("FECHA_ULT").empty() && year(r.date("FECHA_ULT")) == kYear;
  });
  EXPECT_GT(thisYear, 0);
  for (const Record& r : players) {
    if (!r.date("FECHA_ULT").empty()) {
      EXPECT_GE(year(r.date("FECHA_ULT")), 1998);
    }
  }
}

// Visible here means not deleted and with a licence that does not begin with a capital K; a small
// k still counts. The last club is the last record of the club table.
TEST_F(GenlistTest, LastClubHasExactlyTwentyVisiblePlayers) {
  const std::string last = clubs_.back().text("CLAVE");
  const auto count = std::count_if(players_.begin(), players_.end(), [&](const Record& r) {
    return r.text("CLUB") == last && !r.deleted && r.text("LIC")[0] != 'K';
  });
  EXPECT_EQ(count, kLastClubPlayers);
}

}  // namespace
}  // namespace genlist
