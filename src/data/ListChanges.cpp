#include "data/ListChanges.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <string_view>

#include "xbase/base/Failure.h"
#include "xbase/dbf/DbfField.h"
#include "xbase/text/Text.h"

namespace data {

namespace {

// One player of a list; the name lies in the list's arena of names.
struct Entry {
  std::string licence;  // short: held in place, no allocation
  std::uint32_t nameAt = 0;
  std::uint32_t nameLength = 0;
  int elo = 0;
  bool shown = true;  // passes the condition of the page
};

// The visible players of a list, by licence; of a licence held twice, the first record.
struct Players {
  std::vector<Entry> entries;
  std::string names;  // every name, one after the other

  std::string name(const Entry& e) const { return names.substr(e.nameAt, e.nameLength); }
};

const xbase::DbfField& layoutOf(const xbase::WorkArea& area, const char* name) {
  return area.fieldLayout()[static_cast<std::size_t>(area.fieldIndex(name))];
}

bool byLicence(const Entry& a, const Entry& b) { return a.licence < b.licence; }

// shown: the record numbers that pass the page's condition; null: all.
Players playersOf(xbase::WorkArea& area, const std::vector<bool>* shown = nullptr) {
  const xbase::DbfField& lic = layoutOf(area, "lic");
  const xbase::DbfField& jug = layoutOf(area, "jug");
  const xbase::DbfField& elo = layoutOf(area, "elo");
  Players players;
  players.entries.reserve(area.recCount());
  players.names.reserve(std::size_t{area.recCount()} * 24);
  area.scanVisible([&](std::uint32_t recNo, const std::uint8_t* record) {
    Entry& e = players.entries.emplace_back();
    e.shown = shown == nullptr || (*shown)[recNo];
    e.licence = xbase::rTrimView(xbase::fieldBytes(lic, record));
    const std::string_view name = xbase::rTrimView(xbase::fieldBytes(jug, record));
    e.nameAt = static_cast<std::uint32_t>(players.names.size());
    e.nameLength = static_cast<std::uint32_t>(name.size());
    players.names += name;
    e.elo = static_cast<int>(std::lround(xbase::decodeNumber(elo, record)));
  });
  std::vector<Entry>& entries = players.entries;
  // Lists are mostly kept in licence order already; sorting is then a single look.
  if (!std::is_sorted(entries.begin(), entries.end(), byLicence)) {
    std::stable_sort(entries.begin(), entries.end(), byLicence);
  }
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const Entry& a, const Entry& b) { return a.licence == b.licence; }),
                entries.end());
  return players;
}

// Every licence of the area's records that are not deleted and pass the base condition,
// whatever filter is in force there; sorted.
std::vector<std::string> allLicences(xbase::WorkArea& area) {
  std::vector<std::string> licences;
  const xbase::ExpressionPtr lic = area.compile("lic");
  area.scan(*lic, [&](std::uint32_t, bool deleted, const xbase::Value& value) {
    if (deleted || value.text().empty() || value.text().front() == 'K') return;
    licences.emplace_back(xbase::rTrimView(value.text()));
  });
  if (!std::is_sorted(licences.begin(), licences.end()))
    std::sort(licences.begin(), licences.end());
  return licences;
}

// Which records of the area pass the condition, by record number.
std::vector<bool> passing(xbase::WorkArea& area, const FilterCondition& condition) {
  std::vector<bool> pass(std::size_t{area.recCount()} + 1, false);
  const xbase::ExpressionPtr test = area.compile(condition.text, condition.variables);
  area.scan(*test, [&](std::uint32_t recNo, bool, const xbase::Value& value) {
    pass[recNo] = value.logical();
  });
  return pass;
}

// A change found, before it is written out: where its players are, and its place on the page
// (changes by difference, then those added by Elo, then those gone by their former Elo).
struct Found {
  ChangeKind kind;
  const Entry* before;  // null for a player added
  const Entry* after;   // null for a player gone
  std::int64_t place;   // smaller first; equal ones by licence
};

std::int64_t placeOf(ChangeKind kind, int eloBefore, int eloAfter) {
  constexpr std::int64_t kBand = std::int64_t{1} << 32;
  switch (kind) {
    case ChangeKind::Changed:
      return -static_cast<std::int64_t>(eloAfter - eloBefore);
    case ChangeKind::Added:
      return kBand - eloAfter;
    case ChangeKind::Gone:
      break;
  }
  return 2 * kBand - eloBefore;
}

const std::string& licenceOf(const Found& f) {
  return f.after ? f.after->licence : f.before->licence;
}

}  // namespace

const char* changeKindText(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::Added:
      return "Alta";
    case ChangeKind::Gone:
      return "Baja";
    case ChangeKind::Changed:
      break;
  }
  return "Cambio";
}

std::vector<PlayerChange> compareLists(xbase::WorkArea& previous,
                                       const FilterCondition& previousCondition,
                                       xbase::WorkArea& current) {
  // A player is added or gone by the whole lists; the condition only chooses whom the page
  // shows (one who moved out of the chosen province has not left the list).
  previous.setFilter(previous.compile(kBaseCondition), kBaseCondition);
  // Under the base filter alone every player is shown and the current list's visible players
  // are the whole list: the passes that tell them apart are not needed.
  const bool baseOnly = previousCondition.text == kBaseCondition;
  const std::vector<bool> shownBefore =
      baseOnly ? std::vector<bool>() : passing(previous, previousCondition);
  // The two lists are read side by side, the previous one on a thread of its own: they share
  // no table, and neither area moves.
  std::future<Players> reading = std::async(std::launch::async, [&] {
    const xbase::ThrowingFailures throwing;
    return playersOf(previous, baseOnly ? nullptr : &shownBefore);
  });
  Players after;
  try {
    after = playersOf(current);
  } catch (...) {
    reading.wait();
    throw;
  }
  const Players before = reading.get();
  const std::vector<std::string> allAfter =
      baseOnly ? std::vector<std::string>() : allLicences(current);

  std::vector<Found> found;
  auto b = before.entries.cbegin();
  auto a = after.entries.cbegin();
  const auto bEnd = before.entries.cend();
  const auto aEnd = after.entries.cend();
  while (b != bEnd || a != aEnd) {
    if (a == aEnd || (b != bEnd && b->licence < a->licence)) {
      const bool stays =
          !baseOnly && std::binary_search(allAfter.begin(), allAfter.end(), b->licence);
      if (!stays && b->shown) {
        found.push_back({ChangeKind::Gone, &*b, nullptr, placeOf(ChangeKind::Gone, b->elo, 0)});
      }
      ++b;
    } else if (b == bEnd || a->licence < b->licence) {
      found.push_back({ChangeKind::Added, nullptr, &*a, placeOf(ChangeKind::Added, 0, a->elo)});
      ++a;
    } else {
      if (a->elo != b->elo) {
        found.push_back(
            {ChangeKind::Changed, &*b, &*a, placeOf(ChangeKind::Changed, b->elo, a->elo)});
      }
      ++a;
      ++b;
    }
  }
  // Found in licence order: a stable sort by place keeps equal places by licence.
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& x, const Found& y) { return x.place < y.place; });

  std::vector<PlayerChange> changes;
  changes.reserve(found.size());
  for (const Found& f : found) {
    PlayerChange& c = changes.emplace_back();
    c.kind = f.kind;
    c.licence = licenceOf(f);
    c.name = f.after ? after.name(*f.after) : before.name(*f.before);
    if (f.before) c.eloBefore = f.before->elo;
    if (f.after) c.eloAfter = f.after->elo;
  }
  return changes;
}

}  // namespace data
