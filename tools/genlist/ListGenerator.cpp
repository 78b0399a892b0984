/*
 * Fills a folder with two related tables of made-up data, clubs.dbf and listaelo.dbf, with odd
 * rows planted among ordinary ones. writeList builds the club rows in memory, writes them, and
 * then writes the players, whose club keys and provinces come from those rows. One seeded
 * generator passes through the whole run, so the number and order of draws decide the contents: a
 * draw added or skipped changes all that follows. Earlier periods are therefore worked out with a
 * separate generator for each player, which leaves the main sequence alone.
 */
#include "ListGenerator.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "xbase/dbf/TableBuilder.h"

namespace genlist {

namespace {

using xbase::Value;

// splitmix64: small, fast and the same on every platform, unlike the standard distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // The state advances by a fixed step and the mixing works on a copy, so the sequence depends on
  // the seed alone. Unsigned overflow wraps and is intended.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // n must be above zero, since it is the divisor. The result runs from 0 to n - 1.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  // Both ends are included: between(6, 19) is 6 plus one of the 14 values 0 to 13.
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool percent(int p) { return below(100) < p; }
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }

 private:
  std::uint64_t state_;
};

// The names below are written in UTF-8 for legibility; the tables hold Windows-1252, and every
// letter used lies in the range where that is one byte per code point.
std::string cp1252(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // A two-byte sequence becomes one code: C3 91 gives (3 << 6) | 0x11 = 0xD1. This holds up to
    // code 0xFF; a lead byte of C4 or above would lose its high bits in the cast. The index steps
    // over the second byte inside the expression.
    if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Works on single Windows-1252 bytes, so UTF-8 text must go through cp1252 first. Accented letters
// lie 0x20 apart like the plain ones; 0xF7 is the division sign and 0xFF has its capital
// elsewhere, so both stay.
std::string upper(std::string s) {
  for (char& ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
      ch = static_cast<char>(c - 0x20);
  }
  return s;
}

std::string lower(std::string s) {
  for (char& ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    // 0xD7 is the multiplication sign, and 0xDF, a letter with no capital here, lies outside the
    // range.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
      ch = static_cast<char>(c + 0x20);
  }
  return s;
}

// Pads with zeros on the left and does not cut: digits(28, 5) is 00028, but a number longer than
// the width keeps all its digits.
std::string digits(long n, int width) {
  std::string s = std::to_string(n);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

const char* const kWomen[] = {"Ainhoa", "Amaia",  "Nerea",  "Maite",  "Itziar", "Miren",
                              "Leire",  "Garazi", "Irati",  "Uxue",   "María",  "Sofía",
                              "Lucía",  "Inés",   "Begoña", "Ángela", "Úrsula", "Itsaso"};
const char* const kMen[] = {"Aitor", "Iñaki",  "Jon",   "Mikel",  "Unai",   "Asier", "Xabier",
                            "Gorka", "Iker",   "Eneko", "Ander",  "Beñat",  "Koldo", "Joseba",
                            "José",  "Jesús",  "Ángel", "Álvaro", "Óscar",  "Raúl",  "Íñigo",
                            "Rubén", "Martín", "Nuño",  "Ramón",  "Julián", "Éric",  "Ibón"};
const char* const kSurnames[] = {
    "Agirre",   "Etxeberria", "Goikoetxea", "Zubizarreta", "Ibáñez",     "Muñoz",     "Peña",
    "Güemes",   "Argüelles",  "Núñez",      "Sáez",        "Gómez",      "Pérez",     "Díaz",
    "López",    "Ortíz",      "Urdangarín", "Olañeta",     "Ábalos",     "Élez",      "Íñiguez",
    "Ónega",    "Úbeda",      "Zúñiga",     "Arrieta",     "Bengoetxea", "Larrañaga", "Elizondo",
    "Iturbe",   "Mendizábal", "Garmendia",  "Aranburu",    "Lasa",       "Otegi",     "Ruiz",
    "Martínez", "García",     "Fernández",  "Echániz",     "Alberdi"};

struct Province {
  const char* code;  // its first letter is what the filter dialog looks at
  const char* towns[5];
};
const Province kProvinces[] = {
    {"AL", {"Vitoria-Gasteiz", "Laudio", "Agurain", "Oion", "Amurrio"}},
    {"BI", {"Bilbao", "Getxo", "Barakaldo", "Durango", "Gernika"}},
    {"GI", {"Donostia", "Irun", "Eibar", "Arrasate", "Tolosa"}},
    {"IP", {"Baiona", "Biarritz", "Hendaia", "Donibane Lohizune", "Miarritze"}},
    {"NA", {"Pamplona", "Tudela", "Estella", "Burlada", "Barañáin"}},
};
const char* const kClubKinds[] = {"Xake Kluba",         "C.A.",    "Club Ajedrez", "Xake Taldea",
                                  "Círculo de Ajedrez", "Sociedad"};

// A club as it will be written: the name is already in Windows-1252, and province is an index into
// kProvinces, which the player rows use later.
struct ClubRow {
  std::string clave;
  std::string name;
  int province = 0;
  bool deleted = false;
};

// The count must be at least 3, because fixed positions are altered at the end; the caller raises
// it to kMinClubs. For i = 27 the province is 27 % 5 = 2 (GI), the town (27 / 5) % 5 = 0, the key
// G00028 and the name ends in 2.
std::vector<ClubRow> makeClubs(int count, Random& rnd) {
  std::vector<ClubRow> clubs;
  for (int i = 0; i < count; ++i) {
    ClubRow c;
    c.province = i % 5;
    const Province& p = kProvinces[c.province];
    c.clave.assign(1, p.code[0]);
    c.clave += digits(i + 1, 5);
    std::string name = rnd.pick(kClubKinds);
    name += ' ';
    name += p.towns[(i / 5) % 5];
    c.name = cp1252(name);
    // Five provinces with five towns make 25 pairs; after that they repeat, and the number tells
    // the later clubs apart.
    if (i >= 25) {
      c.name += ' ';
      c.name += std::to_string(i / 25 + 1);
    }
    clubs.push_back(c);
  }
  clubs[1].clave = "B'0002";  // quotes in keys must survive filter conditions
  // writeList works out the same position on its own to send players to this club, so the two must
  // change together.
  clubs[count / 2].deleted = true;
  clubs[2].name = lower(clubs[2].name);
  return clubs;
}

void put(xbase::TableBuilder& table, int field, const Value& v) { table.writeField(field, v); }

// Days stop at 28, so any month drawn gives a valid date.
xbase::Date randomDate(Random& rnd, int fromYear, int toYear) {
  return xbase::Date::fromYmd(rnd.between(fromYear, toYear), rnd.between(1, 12),
                              rnd.between(1, 28));
}

// A birth date giving every age category players in listYear: about a third juniors (6 to 19
// years old), half adults and the rest veterans (65 to 90).
xbase::Date birthDate(Random& rnd, int listYear) {
  // Of 100 values, 0 to 29 give juniors, 30 to 79 adults and 80 to 99 veterans. The age is the
  // difference between years, whatever the birthday.
  const int kind = rnd.below(100);
  const int age = kind < 30   ? rnd.between(6, 19)
                  : kind < 80 ? rnd.between(20, 64)
                              : rnd.between(65, 90);
  return xbase::Date::fromYmd(listYear - age, rnd.between(1, 12), rnd.between(1, 28));
}

}  // namespace

// The order matters: writeList fills these columns by position, 0 for LIC to 11 for SEXO, so a
// field moved or inserted here needs its numbers changed there.
std::vector<xbase::FieldInfo> playerFields() {
  return {{"LIC", 'C', 8, 0},     {"JUG", 'C', 40, 0},      {"CAT", 'C', 3, 0},
          {"PROV", 'C', 2, 0},    {"ELO", 'N', 4, 0},       {"N_PAR", 'N', 4, 0},
          {"VAR_ELO", 'N', 4, 0}, {"CLUB", 'C', 6, 0},      {"FECH_NAC", 'D', 8, 0},
          {"FED", 'C', 3, 0},     {"FECHA_ULT", 'D', 8, 0}, {"SEXO", 'C', 1, 0}};
}

void writeList(const std::string& folder, int players, int clubs, std::uint64_t seed, int listYear,
               int period) {
  namespace fs = std::filesystem;
  // With an error code these calls do not throw, and the code is not looked at: a folder or index
  // that is not there is no reason to stop.
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Indexes left from an earlier run would hold the keys of the old rows, so they go before the
  // tables are written anew.
  fs::remove(fs::path(folder) / "listaelo.cdx", ec);
  fs::remove(fs::path(folder) / "clubs.cdx", ec);

  Random rnd(seed);
  const std::vector<ClubRow> clubRows = makeClubs(std::max(clubs, kMinClubs), rnd);
  const int lastClub = static_cast<int>(clubRows.size()) - 1;
  const int deletedClub = static_cast<int>(clubRows.size()) / 2;

  const std::string clubPath = (fs::path(folder) / "clubs.dbf").string();
  if (auto area =
          xbase::TableBuilder::create(clubPath, {{"CLAVE", 'C', 6, 0}, {"CLUB", 'C', 40, 0}})) {
    for (const ClubRow& c : clubRows) {
      area->appendBlank();
      put(*area, 0, Value::character(c.clave));
      put(*area, 1, Value::character(c.name));
      if (c.deleted) area->setDeleted(true);
    }
    area->finish();
  }

  const std::string playerPath = (fs::path(folder) / "listaelo.dbf").string();
  const std::unique_ptr<xbase::TableBuilder> area =
      xbase::TableBuilder::create(playerPath, playerFields());
  // Without a player table there is nothing more to do; the function returns with no message, and
  // the club table written before stays.
  if (area == nullptr) return;

  // Every stride-th player belongs to the last club, which so holds exactly 20 ordinary ones.
  const int stride = std::max(1, players / kLastClubPlayers);
  // Those who left before the list: licences after the others', in the earlier periods only.
  const int gone = period > 0 ? players / 40 : 0;
  for (int i = 0; i < players + gone; ++i) {
    // With 1010 players and 20 wanted the stride is 50, so players 0, 50 up to 950 qualify; the
    // second test drops player 1000, which would be the twenty-first.
    const bool inLastClub = i % stride == 0 && i / stride < kLastClubPlayers;
    // Most of the odd values below ask for this flag, which keeps lower-case names, letter
    // licences, unknown or deleted clubs and deletion marks out of the last club.
    const bool special = !inLastClub;
    const bool woman = rnd.percent(30);

    std::string name = std::string(rnd.pick(kSurnames)) + " " + rnd.pick(kSurnames) + ", " +
                       (woman ? rnd.pick(kWomen) : rnd.pick(kMen));
    // Conversion comes first because upper changes one byte per letter.
    name = upper(cp1252(name));
    // The draw is made just for special rows, as the flag is tested first. Swapping the two
    // conditions would shift all later draws.
    if (special && rnd.percent(3)) name = lower(name);
    const bool leftSince = i >= players;

    std::string lic = digits(10000 + i, 8);
    // The number has five digits for ordinary list sizes, so the letter replaces a padding zero:
    // player 5 becomes K0010005.
    if (special && i % 97 == 5) lic[0] = 'K';
    if (special && i % 89 == 7) lic[0] = 'k';

    // below(lastClub) stops one short of the last index, so no other player lands in the last club
    // by chance.
    int club = inLastClub ? lastClub : rnd.below(lastClub);
    std::string clave = clubRows[club].clave;
    // Only the key changes; the index stays on the drawn club, which still supplies the province.
    if (special && i == 3) clave = kUnknownClub;
    if (special && i % 211 == 11) {
      club = deletedClub;
      clave = clubRows[club].clave;
    }

    // Three draws of 0 to 533 add up to a rating from 1000 to 2599 that gathers around 1800. The
    // first two players are then set to 2600 and 1000, so both extremes occur in the current list.
    int elo = 1000 + (rnd.below(534) + rnd.below(534) + rnd.below(534));
    if (i == 0) elo = 2600;
    if (i == 1) elo = 1000;

    int games = rnd.between(1, 200);
    if (rnd.percent(10)) games = 0;
    if (special && (i % 151 == 13 || i == 2)) games = rnd.between(1000, 1500);
    int change = games == 0 ? 0 : rnd.between(-60, 80);
    // Kept before the loop below alters games, because a later draw from the main generator
    // depends on it and must not vary with the period.
    const bool drawnWithoutGames = games == 0;
    // An earlier period: the player as the lists before this one had them. Drawn apart, so
    // that the list itself comes out the same whatever the period.
    bool absent = period == 0 && leftSince;
    if (period > 0) {
      const int joined = 1 + i % 29;  // periods since the player's first list, when small
      // Period 3 leaves out players whose i % 29 is 0, 1 or 2. Players of the last club stay in
      // all periods, as do those who left since.
      absent = !inLastClub && !leftSince && joined <= period;
      // Seeded by list and player, so period 2 repeats the step of period 1 and takes one more;
      // successive lists agree with each other.
      Random earlier(seed * 1000003u + static_cast<std::uint64_t>(i));
      for (int p = 1; p <= period; ++p) {
        // Undoes the last change: 1850 after a gain of 30 was 1820 in the list before. The new
        // change drawn below belongs to that earlier list.
        elo = std::clamp(elo - change, 1000, 2800);
        games = std::max(0, games - earlier.between(0, 30));
        change = games == 0 ? 0 : earlier.between(-60, 80);
      }
    }

    // Chosen after the rewinding, so the category matches the rating of the period written.
    const char* cat = elo >= 2400   ? "MI"
                      : elo >= 2200 ? "MF"
                      : elo >= 2000 ? "1"
                      : elo >= 1800 ? "2"
                                    : "3";
    if (special && rnd.percent(2)) cat = "P";

    std::string sexo = woman ? "M" : (rnd.percent(50) ? "V" : "H");
    if (rnd.percent(10)) sexo = lower(sexo);

    const int province = clubRows[club].province;
    const xbase::Date born = rnd.percent(4) ? xbase::Date{} : birthDate(rnd, listYear);
    const xbase::Date last =
        drawnWithoutGames && rnd.percent(50) ? xbase::Date{} : randomDate(rnd, 1998, listYear);

    // Only clubs of the fourth province (IP) can give FRA, in about 60 of 100 cases; for the
    // others no draw is made.
    const char* fed = province == 3 && rnd.percent(60) ? "FRA" : "ESP";
    if (absent) continue;  // after every draw, so that the others come out the same
    area->appendBlank();
    put(*area, 0, Value::character(lic));
    // JUG is 40 wide, and in Windows-1252 a byte is a letter, so the cut cannot split one.
    put(*area, 1, Value::character(name.substr(0, 40)));
    put(*area, 2, Value::character(cat));
    put(*area, 3, Value::character(kProvinces[province].code));
    put(*area, 4, Value::number(elo, 4));
    put(*area, 5, Value::number(games, 4));
    put(*area, 6, Value::number(change, 4));
    put(*area, 7, Value::character(clave));
    put(*area, 8, Value::date(born));
    put(*area, 9, Value::character(fed));
    put(*area, 10, Value::date(last));
    put(*area, 11, Value::character(sexo));
    // The mark goes on the record just appended, so this must stay after appendBlank and before
    // the next player.
    if (special && i % 173 == 17) area->setDeleted(true);
  }
  area->finish();
}

}  // namespace genlist
