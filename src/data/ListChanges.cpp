#include "data/ListChanges.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "xbase/dbf/DbfField.h"
#include "xbase/text/Text.h"

namespace data {

namespace {

struct Entry {
  std::string licence;
  std::string name;
  int elo = 0;
  bool shown = true;  // passes the condition of the page
};

const xbase::DbfField& layoutOf(const xbase::WorkArea& area, const char* name) {
  return area.fieldLayout()[static_cast<std::size_t>(area.fieldIndex(name))];
}

bool byLicence(const Entry& a, const Entry& b) { return a.licence < b.licence; }

// The visible players of the area, by licence; of a licence held twice, the first record.
// shown: the record numbers that pass the page's condition; null: all.
std::vector<Entry> playersOf(xbase::WorkArea& area, const std::vector<bool>* shown = nullptr) {
  const xbase::DbfField& lic = layoutOf(area, "lic");
  const xbase::DbfField& jug = layoutOf(area, "jug");
  const xbase::DbfField& elo = layoutOf(area, "elo");
  std::vector<Entry> entries;
  entries.reserve(area.recCount());
  area.scanVisible([&](std::uint32_t recNo, const std::uint8_t* record) {
    Entry e;
    e.shown = shown == nullptr || (*shown)[recNo];
    e.licence = xbase::rTrimView(xbase::fieldBytes(lic, record));
    e.name = xbase::rTrimView(xbase::fieldBytes(jug, record));
    e.elo = static_cast<int>(std::lround(xbase::decodeNumber(elo, record)));
    entries.push_back(std::move(e));
  });
  std::stable_sort(entries.begin(), entries.end(), byLicence);
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const Entry& a, const Entry& b) { return a.licence == b.licence; }),
                entries.end());
  return entries;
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

// The order of the page: changes by difference, then those added, then those gone.
bool pageOrder(const PlayerChange& a, const PlayerChange& b) {
  const auto rank = [](const PlayerChange& c) {
    switch (c.kind) {
      case ChangeKind::Changed:
        return std::make_tuple(0, -c.difference());
      case ChangeKind::Added:
        return std::make_tuple(1, -c.eloAfter);
      case ChangeKind::Gone:
        break;
    }
    return std::make_tuple(2, -c.eloBefore);
  };
  const auto ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb;
  return a.licence < b.licence;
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
  const std::vector<bool> shownBefore = passing(previous, previousCondition);
  const std::vector<Entry> before = playersOf(previous, &shownBefore);
  const std::vector<Entry> after = playersOf(current);
  const std::vector<std::string> allAfter = allLicences(current);

  std::vector<PlayerChange> changes;
  auto b = before.begin();
  auto a = after.begin();
  while (b != before.end() || a != after.end()) {
    PlayerChange c;
    if (a == after.end() || (b != before.end() && b->licence < a->licence)) {
      const bool stays = std::binary_search(allAfter.begin(), allAfter.end(), b->licence);
      if (stays || !b->shown) {
        ++b;
        continue;
      }
      c.kind = ChangeKind::Gone;
      c.licence = b->licence;
      c.name = b->name;
      c.eloBefore = b->elo;
      ++b;
    } else if (b == before.end() || a->licence < b->licence) {
      c.kind = ChangeKind::Added;
      c.licence = a->licence;
      c.name = a->name;
      c.eloAfter = a->elo;
      ++a;
    } else {
      const bool same = a->elo == b->elo;
      c.kind = ChangeKind::Changed;
      c.licence = a->licence;
      c.name = a->name;
      c.eloBefore = b->elo;
      c.eloAfter = a->elo;
      ++a;
      ++b;
      if (same) continue;
    }
    changes.push_back(std::move(c));
  }
  std::sort(changes.begin(), changes.end(), pageOrder);
  return changes;
}

}  // namespace data
