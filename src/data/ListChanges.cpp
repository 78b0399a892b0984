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
  std::string names;                               // every name, one after the other
  const xbase::TableCodePage* codePage = nullptr;  // of the area's table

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
  players.codePage = area.codePage();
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
    // The record's bytes are the table's: the name as the engine reads it.
    if (players.codePage != nullptr) {
      std::string& names = players.names;
      const std::size_t at = e.nameAt;
      for (std::size_t i = at; i < names.size(); ++i) {
        names[i] =
            static_cast<char>(players.codePage->toProgram()[static_cast<std::uint8_t>(names[i])]);
      }
    }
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

// A change found, before it is written out: where its players are, and its place on the page,
// smaller first: band 0 the changes by difference (largest gain first), band 1 those added by
// Elo, band 2 those gone by their former Elo; equal places by licence.
struct Found {
  ChangeKind kind;
  const Entry* before;  // null for a player added
  const Entry* after;   // null for a player gone
  int band;
  int value;
};

Found found(ChangeKind kind, const Entry* before, const Entry* after) {
  switch (kind) {
    case ChangeKind::Changed:
      return {kind, before, after, 0, before->elo - after->elo};
    case ChangeKind::Added:
      return {kind, before, after, 1, -after->elo};
    case ChangeKind::Gone:
      break;
  }
  return {kind, before, after, 2, -before->elo};
}

// Sorts by place, keeping the order of equal ones (the merge's licence order). Places are small
// whole numbers: counted into buckets, unless a figure lies far out.
void sortByPlace(std::vector<Found>& all) {
  constexpr int kHalf = 1 << 15;
  constexpr std::size_t kBuckets = 3 * 2 * std::size_t{kHalf};
  const bool small = std::all_of(
      all.begin(), all.end(), [](const Found& f) { return f.value > -kHalf && f.value < kHalf; });
  if (!small) {
    std::stable_sort(all.begin(), all.end(), [](const Found& x, const Found& y) {
      return x.band != y.band ? x.band < y.band : x.value < y.value;
    });
    return;
  }
  const auto bucket = [](const Found& f) {
    return static_cast<std::size_t>(f.band) * 2 * kHalf + static_cast<std::size_t>(f.value + kHalf);
  };
  std::vector<std::uint32_t> starts(kBuckets + 1, 0);
  for (const Found& f : all) ++starts[bucket(f) + 1];
  for (std::size_t i = 1; i <= kBuckets; ++i) starts[i] += starts[i - 1];
  std::vector<Found> sorted(all.size());
  for (const Found& f : all) sorted[starts[bucket(f)]++] = f;
  all.swap(sorted);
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

  std::vector<Found> changed;
  auto b = before.entries.cbegin();
  auto a = after.entries.cbegin();
  const auto bEnd = before.entries.cend();
  const auto aEnd = after.entries.cend();
  while (b != bEnd || a != aEnd) {
    if (a == aEnd || (b != bEnd && b->licence < a->licence)) {
      const bool stays =
          !baseOnly && std::binary_search(allAfter.begin(), allAfter.end(), b->licence);
      if (!stays && b->shown) {
        changed.push_back(found(ChangeKind::Gone, &*b, nullptr));
      }
      ++b;
    } else if (b == bEnd || a->licence < b->licence) {
      changed.push_back(found(ChangeKind::Added, nullptr, &*a));
      ++a;
    } else {
      if (a->elo != b->elo) {
        changed.push_back(found(ChangeKind::Changed, &*b, &*a));
      }
      ++a;
      ++b;
    }
  }
  sortByPlace(changed);

  // Writing out copies a name per change: for a whole list, a few threads share the work.
  std::vector<PlayerChange> changes(changed.size());
  const auto writeOut = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const Found& f = changed[i];
      PlayerChange& c = changes[i];
      c.kind = f.kind;
      c.licence = licenceOf(f);
      c.name = f.after ? after.name(*f.after) : before.name(*f.before);
      c.codePage = f.after ? after.codePage : before.codePage;
      if (f.before) c.eloBefore = f.before->elo;
      if (f.after) c.eloAfter = f.after->elo;
    }
  };
  constexpr std::size_t kShare = 1 << 16;
  const std::size_t parts = std::clamp<std::size_t>(changed.size() / kShare, 1, 4);
  std::vector<std::future<void>> others;
  const std::size_t step = (changed.size() + parts - 1) / parts;
  for (std::size_t p = 1; p < parts; ++p) {
    others.push_back(std::async(std::launch::async, writeOut, p * step,
                                std::min(changed.size(), (p + 1) * step)));
  }
  writeOut(0, std::min(changed.size(), step));
  for (std::future<void>& other : others) other.get();
  return changes;
}

}  // namespace data
