#include "data/ListStatistics.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "app/failure/CallChain.h"
#include "app/i18n/Catalogue.h"
#include "data/AgeCategory.h"
#include "data/Tables.h"
#include "xbase/text/CodePage.h"
#include "xbase/text/Text.h"

namespace data {

namespace {

// The field's index; a missing field raises the engine's failure for it.
int requireField(const xbase::WorkArea& area, const char* name) {
  const int index = area.fieldIndex(name);
  if (index < 0) {
    area.field(name);
    throw std::out_of_range(std::string("no field ") + name);
  }
  return index;
}

// Where the fields the figures read lie in a player record.
struct PlayerFields {
  explicit PlayerFields(const xbase::WorkArea& a)
      : lic(at(a, "LIC")),
        jug(at(a, "JUG")),
        prov(at(a, "PROV")),
        elo(at(a, "ELO")),
        nPar(at(a, "N_PAR")),
        varElo(at(a, "VAR_ELO")),
        club(at(a, "CLUB")),
        fechNac(at(a, "FECH_NAC")),
        sexo(at(a, "SEXO")) {}
  static const xbase::DbfField& at(const xbase::WorkArea& a, const char* name) {
    return a.fieldLayout()[static_cast<std::size_t>(requireField(a, name))];
  }
  const xbase::DbfField &lic, &jug, &prov, &elo, &nPar, &varElo, &club, &fechNac, &sexo;
};

// First byte of a text field, upper-cased; 0 for a blank or empty one.
unsigned char firstLetter(const xbase::DbfField& f, const std::uint8_t* record) {
  const std::string_view bytes = xbase::fieldBytes(f, record);
  if (bytes.empty() || bytes[0] == ' ') return 0;
  return xbase::upperMap()[static_cast<unsigned char>(bytes[0])];
}

struct ClubTally {
  long players = 0;
  std::array<double, kBestOfClub> best{};  // highest first
  std::size_t bestCount = 0;

  void add(double elo) {
    ++players;
    if (bestCount == kBestOfClub && elo <= best[kBestOfClub - 1]) return;
    std::size_t i = std::min(bestCount, kBestOfClub - 1);
    while (i > 0 && best[i - 1] < elo) {
      best[i] = best[i - 1];
      --i;
    }
    best[i] = elo;
    bestCount = std::min(bestCount + 1, kBestOfClub);
  }
};

// Club keys exactly as stored, so that looking one up costs no copy.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
using ClubTallies = std::unordered_map<std::string, ClubTally, KeyHash, std::equal_to<>>;

struct GainCandidate {
  EloGain gain;
  std::string sortName;  // the name as the name order compares it
  std::string clubKey;   // as stored
};

// Equal gains in name order, then by record number.
bool gainBefore(const GainCandidate& a, const GainCandidate& b) {
  if (a.gain.varElo != b.gain.varElo) return a.gain.varElo > b.gain.varElo;
  const int byName = xbase::collate(a.sortName, b.sortName);
  return byName != 0 ? byName < 0 : a.gain.recNo < b.gain.recNo;
}

// Keeps the kTopGains largest gains seen.
class GainTally {
 public:
  bool wants(double varElo) const {
    return varElo > 0 && (top_.size() < kTopGains || varElo >= top_.back().gain.varElo);
  }
  void add(GainCandidate candidate) {
    top_.insert(std::upper_bound(top_.begin(), top_.end(), candidate, gainBefore),
                std::move(candidate));
    if (top_.size() > kTopGains) top_.pop_back();
  }
  std::vector<GainCandidate>& top() { return top_; }

 private:
  std::vector<GainCandidate> top_;
};

// By the province code's first letter, upper-cased; 0 for none.
std::vector<GroupCount> provinceCounts(std::array<long, 256> counts,
                                       const app::ModuleState& state) {
  std::vector<GroupCount> out;
  for (const std::string& name : state.provinceOptions) {
    const unsigned char code = static_cast<unsigned char>(name[0]);
    out.push_back({name, counts[code]});
    counts[code] = 0;
  }
  for (std::size_t code = 1; code < counts.size(); ++code) {
    if (counts[code] > 0) out.push_back({std::string(1, static_cast<char>(code)), counts[code]});
  }
  if (counts[0] > 0) out.push_back({app::translate("Sin provincia"), counts[0]});
  return out;
}

std::vector<ClubFigure> rankClubs(std::vector<ClubFigure> clubs, bool byStrength) {
  const auto before = [byStrength](const ClubFigure& a, const ClubFigure& b) {
    if (byStrength ? a.bestMean != b.bestMean : a.players != b.players) {
      return byStrength ? a.bestMean > b.bestMean : a.players > b.players;
    }
    const int byName = xbase::collate(a.name, b.name);
    return byName != 0 ? byName < 0 : a.key < b.key;
  };
  const std::size_t keep = std::min(kTopClubs, clubs.size());
  std::partial_sort(clubs.begin(), clubs.begin() + static_cast<long>(keep), clubs.end(), before);
  clubs.resize(keep);
  return clubs;
}

// Players per Elo bin: a plain array for the ratings that occur, a map for any others.
class BinCounts {
 public:
  void add(double elo) {
    const double bin = std::floor(elo / kEloBinWidth);
    if (bin >= 0 && bin < kCommon) {
      ++common_[static_cast<std::size_t>(bin)];
    } else {
      ++others_[bin];
    }
  }
  // From the lowest bin holding a player to the highest; only the bins holding one when a
  // rating far out of the usual range would make that span absurd.
  std::vector<EloBin> bins() const {
    std::map<double, long> all = others_;
    for (std::size_t b = 0; b < common_.size(); ++b) {
      if (common_[b] > 0) all[static_cast<double>(b)] = common_[b];
    }
    std::vector<EloBin> out;
    if (all.empty()) return out;
    const double first = all.begin()->first;
    const double last = all.rbegin()->first;
    if (last - first < kMaxHistogramBins) {
      for (double b = first; b <= last; ++b) {
        const auto it = all.find(b);
        out.push_back({binStart(b), it == all.end() ? 0 : it->second});
      }
    } else {
      for (const auto& [b, players] : all) out.push_back({binStart(b), players});
    }
    return out;
  }

 private:
  static constexpr int kCommon = 64;
  static constexpr double kMaxHistogramBins = 100;  // Elo 0 to 9,999
  static int binStart(double bin) {
    return static_cast<int>(std::clamp(bin * kEloBinWidth, double{INT_MIN}, double{INT_MAX}));
  }
  std::array<long, kCommon> common_{};
  std::map<double, long> others_;
};

// Every Elo seen, kept as counts: one per whole rating from 0 up to kCounted, which holds
// every rating a list has, and the few others (fractions, negatives, larger ones) as they are.
// Memory stays the same however long the list.
class EloCounts {
 public:
  EloCounts() : counts_(kCounted, 0) {}
  void add(double elo) {
    ++players_;
    sum_ += elo;
    if (players_ == 1 || highest_ < elo) highest_ = elo;
    // -0 is kept as itself, so that the median is the very value a player has.
    if (elo >= 0 && elo < kCounted && !std::signbit(elo) && elo == std::floor(elo)) {
      ++counts_[static_cast<std::size_t>(elo)];
    } else {
      others_.push_back(elo);
    }
  }
  long players() const { return players_; }
  double sum() const { return sum_; }
  double highest() const { return highest_; }
  // The mean of the two middle ratings for an even count. REQUIRES: players() > 0.
  double median() {
    std::sort(others_.begin(), others_.end());
    const long mid = players_ / 2;
    const double upper = nth(mid);
    return players_ % 2 == 1 ? upper : (nth(mid - 1) + upper) / 2;
  }

 private:
  static constexpr int kCounted = 10000;
  // The rating at place k (from 0) in ascending order. REQUIRES: others_ sorted.
  double nth(long k) const {
    std::size_t j = 0;
    for (int v = 0; v < kCounted; ++v) {
      for (; j < others_.size() && others_[j] < v; ++j) {
        if (k-- == 0) return others_[j];
      }
      if (counts_[static_cast<std::size_t>(v)] > k) return v;
      k -= counts_[static_cast<std::size_t>(v)];
    }
    return others_[j + static_cast<std::size_t>(k)];
  }
  std::vector<long> counts_;
  std::vector<double> others_;
  long players_ = 0;
  double sum_ = 0;
  double highest_ = 0;
};

// The year of a birth date, none when it is empty. A date field's eight digits are read as they
// stand (the common case); anything else as the engine decodes dates.
std::optional<int> birthYearOf(const xbase::DbfField& f, const std::uint8_t* record) {
  if (f.info.type == 'D' && f.info.length == 8) {
    const std::uint8_t* d = record + f.offset;
    int n[8];
    bool digits = true;
    for (int i = 0; i < 8; ++i) {
      n[i] = d[i] - '0';
      digits = digits && n[i] >= 0 && n[i] <= 9;
    }
    if (digits) {
      const int year = n[0] * 1000 + n[1] * 100 + n[2] * 10 + n[3];
      if (xbase::Date::fromYmd(year, n[4] * 10 + n[5], n[6] * 10 + n[7]).empty())
        return std::nullopt;
      return year;
    }
  }
  const xbase::Date born = xbase::decodeDate(f, record);
  if (born.empty()) return std::nullopt;
  int year = 0, month = 0, day = 0;
  born.toYmd(year, month, day);
  return year;
}

// narrowestCategory() for one reference year, worked out once for each birth year met.
class CategoryOfYear {
 public:
  explicit CategoryOfYear(int referenceYear) : referenceYear_(referenceYear) {}
  std::optional<AgeCategory> operator()(std::optional<int> birthYear) {
    if (!birthYear || *birthYear < referenceYear_ - kSpan || *birthYear >= referenceYear_ + kSpan)
      return narrowestCategory(birthYear, referenceYear_);
    Known& k = known_[static_cast<std::size_t>(*birthYear - referenceYear_ + kSpan)];
    if (!k.known) k = {true, narrowestCategory(birthYear, referenceYear_)};
    return k.category;
  }

 private:
  static constexpr int kSpan = 256;
  struct Known {
    bool known = false;
    std::optional<AgeCategory> category;
  };
  int referenceYear_;
  std::array<Known, 2 * kSpan> known_{};
};

// The club of each key as the relation finds it: the name, or nothing when no visible club
// has that key. Moves the club table; the caller puts it back.
std::optional<std::string> findClub(xbase::WorkArea& clubs, int nameField, const std::string& key) {
  clubs.seek(xbase::Value::character(key), false);
  if (clubs.eof() || !clubs.found()) return std::nullopt;
  return xbase::rTrim(clubs.field(nameField).text());
}

}  // namespace

ListStatistics computeListStatistics(xbase::Workspace& workspace, const app::ModuleState& state,
                                     int referenceYear) {
  app::Routine guard("RD_ESTADISTICAS", __LINE__);
  xbase::WorkArea& players = workspace.require(kPlayerTable);
  xbase::WorkArea& clubs = workspace.require(kClubTable);
  const PlayerFields f(players);
  const int clubName = requireField(clubs, "CLUB");
  const xbase::TableCodePage* playersPage = players.codePage();

  EloCounts elos;
  BinCounts bins;
  std::array<long, 256> provinces{};
  long women = 0, men = 0, otherSex = 0;
  std::array<long, kAgeCategories.size()> ages{};
  long noCategory = 0;
  ClubTallies clubTallies;
  GainTally gains;
  CategoryOfYear categoryOf(referenceYear);

  guard.at(__LINE__);
  // The figures do not depend on the order, so one pass in record order serves any.
  players.scanVisible([&](std::uint32_t recNo, const std::uint8_t* record) {
    const double elo = xbase::decodeNumber(f.elo, record);
    elos.add(elo);
    bins.add(elo);
    ++provinces[firstLetter(f.prov, record)];
    switch (firstLetter(f.sexo, record)) {
      case 'M':
        ++women;
        break;
      case 'V':
      case 'H':
        ++men;
        break;
      default:
        ++otherSex;
    }

    if (const std::optional<AgeCategory> c = categoryOf(birthYearOf(f.fechNac, record))) {
      ++ages[static_cast<std::size_t>(*c)];
    } else {
      ++noCategory;
    }

    const std::string_view key = xbase::fieldBytes(f.club, record);
    auto club = clubTallies.find(key);
    if (club == clubTallies.end()) club = clubTallies.emplace(std::string(key), ClubTally{}).first;
    club->second.add(elo);

    const double games = xbase::decodeNumber(f.nPar, record);
    const double varElo = games > 0 ? xbase::decodeNumber(f.varElo, record) : 0;
    if (games > 0 && gains.wants(varElo)) {
      // The record's bytes are the table's: texts read as the engine reads them.
      std::string jug = xbase::rTrim(xbase::fieldBytes(f.jug, record));
      std::string lic = xbase::allTrim(xbase::fieldBytes(f.lic, record));
      if (playersPage != nullptr) {
        playersPage->read(jug);
        playersPage->read(lic);
      }
      const std::string sortName = xbase::upper(jug);
      gains.add({{recNo, std::move(lic), std::move(jug), "", elo, varElo, games},
                 sortName,
                 std::string(key)});
    }
  });

  ListStatistics out;
  out.playersCodePage = playersPage;
  out.clubsCodePage = clubs.codePage();
  out.players = elos.players();
  if (out.players > 0) {
    out.meanElo = elos.sum() / static_cast<double>(out.players);
    out.highestElo = elos.highest();
    out.medianElo = elos.median();
    out.histogram = bins.bins();
  }
  out.provinces = provinceCounts(provinces, state);
  out.sexes = {{app::translate("Mujeres"), women}, {app::translate("Hombres"), men}};
  if (otherSex > 0) out.sexes.push_back({app::translate("Sin indicar"), otherSex});
  for (AgeCategory c : kAgeCategories) {
    out.ageCategories.push_back({std::string(label(c)), ages[static_cast<std::size_t>(c)]});
  }
  if (noCategory > 0)
    out.ageCategories.push_back({app::translate("Sin categor\xED"
                                                "a"),
                                 noCategory});

  guard.at(__LINE__);
  const std::uint32_t clubStanding = clubs.recNo();
  std::unordered_map<std::string, std::string> names;
  std::vector<ClubFigure> all;
  std::vector<ClubFigure> strong;
  for (const auto& [key, tally] : clubTallies) {
    // The keys are the player table's bytes; the seek takes the program's.
    std::string programKey = key;
    if (playersPage != nullptr) playersPage->read(programKey);
    const std::optional<std::string> name = findClub(clubs, clubName, programKey);
    if (!name) continue;
    names[key] = *name;
    ClubFigure figure{xbase::rTrim(programKey), *name, tally.players, 0};
    all.push_back(figure);
    if (tally.bestCount == kBestOfClub) {
      for (double e : tally.best) figure.bestMean += e;
      figure.bestMean /= static_cast<double>(kBestOfClub);
      strong.push_back(std::move(figure));
    }
  }
  clubs.goTo(clubStanding);
  out.largestClubs = rankClubs(std::move(all), false);
  out.strongestClubs = rankClubs(std::move(strong), true);
  for (GainCandidate& c : gains.top()) {
    if (const auto it = names.find(c.clubKey); it != names.end()) c.gain.club = it->second;
    out.largestGains.push_back(std::move(c.gain));
  }
  return out;
}

}  // namespace data
