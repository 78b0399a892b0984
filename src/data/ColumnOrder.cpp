#include "data/ColumnOrder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>

#include "app/core/TableAliases.h"
#include "data/KeepingPosition.h"
#include "data/PlayerTags.h"
#include "xbase/base/AsciiCase.h"
#include "xbase/text/CodePage.h"
#include "xbase/text/Text.h"

namespace data {

namespace {

constexpr const char* kClubColumn = "club";
constexpr const char* kClubKeyField = "club";
constexpr const char* kClubNameField = "club";

// One record's place in the sort: the leading part of its key as a number that orders as
// the whole key does up to ties, the rest of a text key, and the record number last.
struct Item {
  std::uint64_t primary;
  std::uint32_t tail;    // offset of the text key's ranked bytes after the first eight
  std::uint32_t length;  // their count
  std::uint32_t recNo;
};

// Numbers, highest first, as an unsigned that orders ascending.
std::uint64_t descendingNumber(double d) {
  if (d == 0) d = 0;  // -0 and 0 are equal
  std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
  bits = (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
  return ~bits;
}

class Sorter {
 public:
  explicit Sorter(std::uint32_t records) { items_.reserve(records); }

  void add(std::uint32_t recNo, const xbase::Value& value) {
    Item item{0, 0, 0, recNo};
    switch (value.type()) {
      case xbase::ValueType::Character:
        addText(item, value.text());
        break;
      case xbase::ValueType::Number:
        item.primary = descendingNumber(value.number());
        break;
      case xbase::ValueType::Date:
        // Most recent first; the empty date (0) after every day.
        item.primary = ~static_cast<std::uint64_t>(static_cast<std::uint32_t>(value.date().julian));
        break;
      case xbase::ValueType::Logical:
        item.primary = value.logical() ? 0 : 1;
        break;
    }
    items_.push_back(item);
  }

  std::vector<std::uint32_t> sorted() {
    const char* tails = tails_.data();
    std::sort(items_.begin(), items_.end(), [tails](const Item& a, const Item& b) {
      if (a.primary != b.primary) return a.primary < b.primary;
      if (a.length != 0 || b.length != 0) {
        const int c = std::memcmp(tails + a.tail, tails + b.tail, std::min(a.length, b.length));
        if (c != 0) return c < 0;
        if (a.length != b.length) return a.length < b.length;
      }
      return a.recNo < b.recNo;
    });
    std::vector<std::uint32_t> out;
    out.reserve(items_.size());
    for (const Item& item : items_) out.push_back(item.recNo);
    return out;
  }

 private:
  // The text's bytes by their places in the collation, so that comparing them byte by byte
  // follows it; a text that is a beginning of another comes first. The first eight go into
  // primary, shifted up by one so that a shorter text sorts before a longer one that begins
  // with it (every ranked byte then counts from 1).
  void addText(Item& item, std::string_view text) {
    const std::array<std::uint8_t, 256>& rank = xbase::collationRank();
    std::uint64_t primary = 0;
    const std::size_t head = std::min<std::size_t>(text.size(), 7);
    for (std::size_t i = 0; i < 7; ++i) {
      const std::uint64_t b =
          i < head ? std::uint64_t{rank[static_cast<std::uint8_t>(text[i])]} + 1 : 0;
      primary = primary << 9 | b;
    }
    // Seven ranked bytes of nine bits fill 63 bits; the rest goes to the tail.
    item.primary = primary;
    if (text.size() > head) {
      item.tail = static_cast<std::uint32_t>(tails_.size());
      item.length = static_cast<std::uint32_t>(text.size() - head);
      for (std::size_t i = head; i < text.size(); ++i) {
        tails_.push_back(static_cast<char>(rank[static_cast<std::uint8_t>(text[i])]));
      }
    }
  }

  std::vector<Item> items_;
  std::vector<char> tails_;
};

// The club's name for a club key, found as the relation finds it: a seek of the key in the
// club table's active tag; blank when none matches.
std::string clubName(xbase::WorkArea& clubs, int nameField, const std::string& key) {
  clubs.seek(xbase::Value::character(key), false);
  return clubs.field(nameField).text();
}

// Club keys looked up without a copy of them.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const {
    // Club keys are short: up to eight bytes are mixed in one multiplication.
    if (key.size() > 8) return std::hash<std::string_view>{}(key);
    std::uint64_t word = key.size();
    std::memcpy(&word, key.data(), key.size());
    word ^= std::uint64_t{key.size()} << 59;
    return static_cast<std::size_t>((word * 0x9E3779B97F4A7C15ULL) >> 16);
  }
};

// Each record's place among the club names, through its club key: the few different keys are
// looked up once and their names ranked, so the records are put in order by counting them
// per rank (in record-number order within each, as the ties want).
std::vector<std::uint32_t> sortedByClubName(xbase::Workspace& workspace) {
  xbase::WorkArea& players = workspace.require(app::kPlayerAlias);
  xbase::WorkArea& clubs = workspace.require(app::kClubAlias);
  std::unordered_map<std::string, std::uint32_t, KeyHash, std::equal_to<>> keyIds;
  std::vector<std::uint32_t> idOf;
  idOf.reserve(players.recCount());
  const auto idOfKey = [&](std::string_view text) {
    auto it = keyIds.find(text);
    if (it == keyIds.end()) {
      it = keyIds.emplace(std::string(text), static_cast<std::uint32_t>(keyIds.size())).first;
    }
    return it->second;
  };
  // A key field the records hold as the program reads it is taken from their bytes.
  const int keyField = players.fieldIndex(kClubKeyField);
  const xbase::DbfField* f =
      keyField < 0 ? nullptr : &players.fieldLayout()[static_cast<std::size_t>(keyField)];
  if (f != nullptr && f->info.type == 'C' && f->nullBit < 0 && f->varBit < 0 &&
      players.codePage() == nullptr) {
    players.scanAll([&](std::uint32_t, const std::uint8_t* record) {
      idOf.push_back(idOfKey(xbase::fieldBytes(*f, record)));
    });
  } else {
    const xbase::ExpressionPtr key = players.compile(kClubKeyField);
    players.scan(*key, [&](std::uint32_t, bool, const xbase::Value& v) {
      idOf.push_back(idOfKey(v.isCharacter() ? std::string_view(v.text()) : std::string_view()));
    });
  }
  // The names of the keys, then each key's rank: equal names share it.
  const int nameField = clubs.fieldIndex(kClubNameField);
  std::vector<std::string> names(keyIds.size());
  // The club table follows the player's record again afterwards.
  keepingPosition(players, [&] {
    for (const auto& [text, id] : keyIds) names[id] = clubName(clubs, nameField, text);
  });
  std::vector<std::uint32_t> byName(names.size());
  for (std::uint32_t i = 0; i < byName.size(); ++i) byName[i] = i;
  std::sort(byName.begin(), byName.end(), [&](std::uint32_t a, std::uint32_t b) {
    return xbase::collate(names[a], names[b]) < 0;
  });
  std::vector<std::uint32_t> rank(names.size());
  for (std::size_t i = 0; i < byName.size(); ++i) {
    const bool sameAsBefore = i > 0 && names[byName[i]] == names[byName[i - 1]];
    rank[byName[i]] = sameAsBefore ? rank[byName[i - 1]] : static_cast<std::uint32_t>(i);
  }
  // Records per rank, then where each rank's records begin.
  std::vector<std::uint32_t> start(names.size() + 1, 0);
  for (const std::uint32_t id : idOf) ++start[rank[id] + 1];
  for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  std::vector<std::uint32_t> out(idOf.size());
  for (std::size_t r = 0; r < idOf.size(); ++r) {
    out[start[rank[idOf[r]]]++] = static_cast<std::uint32_t>(r + 1);
  }
  return out;
}

}  // namespace

std::optional<std::string> indexedOrderTag(const std::string& column) {
  if (const PlayerTag* tag = playerTagNamed(column)) return std::string(tag->name);
  return std::nullopt;
}

bool isOrderColumn(xbase::Workspace& workspace, const std::string& column) {
  if (indexedOrderTag(column) || xbase::asciiLowered(column) == kClubColumn) return true;
  return !column.empty() && workspace.require(app::kPlayerAlias).fieldIndex(column) >= 0;
}

std::vector<std::uint32_t> ColumnOrders::sortedRecords(xbase::Workspace& workspace,
                                                       const std::string& column) {
  if (xbase::asciiLowered(column) == kClubColumn) return sortedByClubName(workspace);
  xbase::WorkArea& players = workspace.require(app::kPlayerAlias);
  Sorter sorter(players.recCount());
  const xbase::ExpressionPtr field = players.compile(column);
  players.scan(*field,
               [&](std::uint32_t recNo, bool, const xbase::Value& v) { sorter.add(recNo, v); });
  return sorter.sorted();
}

void ColumnOrders::apply(xbase::Workspace& workspace, const std::string& column) {
  xbase::WorkArea& players = workspace.require(app::kPlayerAlias);
  if (const std::optional<std::string> tag = indexedOrderTag(column)) {
    players.setOrder(*tag);
    listColumn_.clear();
    listReversed_ = false;
    return;
  }
  const std::string name = xbase::asciiLowered(column);
  // Another order since (a search switches to names) makes the next apply start afresh.
  const bool again = listColumn_ == name && players.order().empty();
  const std::uint64_t changes = players.changeCount();
  const std::uint32_t recCount = players.recCount();
  std::erase_if(sorted_,
                [&](const Sorted& s) { return s.changes != changes || s.recCount != recCount; });
  auto it = std::find_if(sorted_.begin(), sorted_.end(),
                         [&](const Sorted& s) { return s.column == name; });
  if (it == sorted_.end()) {
    auto records =
        std::make_shared<const std::vector<std::uint32_t>>(sortedRecords(workspace, column));
    sorted_.push_back(Sorted{name, changes, recCount, std::move(records), nullptr});
    it = sorted_.end() - 1;
  }
  listReversed_ = again && !listReversed_;
  listColumn_ = name;
  if (listReversed_ && !it->reversed) {
    auto reversed =
        std::make_shared<std::vector<std::uint32_t>>(it->records->rbegin(), it->records->rend());
    it->reversed = std::move(reversed);
  }
  players.setListOrder(listReversed_ ? it->reversed : it->records);
}

bool ordersDescending(xbase::Workspace& workspace, const std::string& column) {
  if (const PlayerTag* tag = playerTagNamed(column)) return tag->descending;
  if (xbase::asciiLowered(column) == kClubColumn) return false;
  xbase::WorkArea& players = workspace.require(app::kPlayerAlias);
  const int field = players.fieldIndex(column);
  if (field < 0) return false;
  const char type = players.fields()[static_cast<std::size_t>(field)].type;
  return type != 'C' && type != 'M';
}

}  // namespace data
