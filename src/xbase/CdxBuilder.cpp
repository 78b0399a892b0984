/*
 * Gathers index keys with their record numbers, puts them in order and writes them as a tree of
 * linked pages, built from the leaves up. CdxEntries keeps the keys back to back in one buffer and
 * sorts a list of indexes instead of the keys. CdxBuilder neither sorts nor checks: add() must get
 * the keys in their final order, and finish() comes last and returns the root's offset.
 */
#include "xbase/CdxBuilder.h"

#include <algorithm>
#include <cstring>

namespace xbase {

namespace {
using F = CdxFormat;
}

void CdxEntries::reserve(std::size_t n) {
  keys_.reserve(n * static_cast<std::size_t>(keyLength_));
  recNos_.reserve(n);
}

// The key must be exactly keyLength_ bytes, since entry i is found at i * keyLength_. A new entry
// voids any earlier sort.
void CdxEntries::add(std::string_view key, std::uint32_t recNo) {
  keys_.insert(keys_.end(), key.begin(), key.end());
  recNos_.push_back(recNo);
  order_.clear();
}

void CdxEntries::sort(const CdxKeyRules& rules) {
  const std::size_t n = recNos_.size();
  const std::size_t len = static_cast<std::size_t>(keyLength_);
  // The first eight bytes of each key in rank order, as one number: most comparisons end
  // there, without touching the keys.
  struct Item {
    std::uint64_t head;
    std::uint32_t index;
  };
  std::vector<Item> items(n);
  const CollationRank* rank = rules.rank();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* k = keys_.data() + i * len;
    std::uint64_t head = 0;
    // With the first byte highest, comparing two numbers equals comparing the bytes from left to
    // right. Shorter keys are filled with zeros: without a rank table "AB" gives
    // 0x4142000000000000.
    for (std::size_t b = 0; b < 8; ++b) {
      std::uint8_t c = b < len ? (rank ? (*rank)[k[b]] : k[b]) : 0;
      head = (head << 8) | c;
    }
    items[i] = Item{head, static_cast<std::uint32_t>(i)};
  }
  const std::uint8_t* keys = keys_.data();
  const std::uint32_t* recNos = recNos_.data();
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.head != b.head) return a.head < b.head;
    if (len > 8) {
      int c = rules.compare(keys + a.index * len + 8, keys + b.index * len + 8, len - 8);
      if (c != 0) return c < 0;
    }
    // Equal keys stand in record order; std::sort alone would leave their order open.
    return recNos[a.index] < recNos[b.index];
  });
  order_.resize(n);
  for (std::size_t i = 0; i < n; ++i) order_[i] = items[i].index;
}

// Needs sorted entries, as only neighbours are compared. Of a run of equal keys the lowest record
// number stays: A/5, A/9, B/2 becomes A/5, B/2.
void CdxEntries::keepFirstOfEachKey(const CdxKeyRules& rules) {
  std::vector<std::uint32_t> kept;
  const std::size_t len = static_cast<std::size_t>(keyLength_);
  for (std::size_t i = 0; i < size(); ++i) {
    if (i > 0 && rules.compare(key(i - 1), key(i), len) == 0) continue;
    kept.push_back(static_cast<std::uint32_t>(order(i)));
  }
  order_ = std::move(kept);
  // The buffers are rewritten in sorted order, so the index list is no longer needed and can be
  // emptied.
  std::vector<std::uint8_t> keys;
  std::vector<std::uint32_t> recNos;
  keys.reserve(order_.size() * len);
  for (std::uint32_t i : order_) {
    keys.insert(keys.end(), keys_.begin() + static_cast<std::ptrdiff_t>(i * len),
                keys_.begin() + static_cast<std::ptrdiff_t>((i + 1) * len));
    recNos.push_back(recNos_[i]);
  }
  keys_ = std::move(keys);
  recNos_ = std::move(recNos);
  order_.clear();
}

CdxBuilder::CdxBuilder(CdxPageFile& file, const CdxKeyRules& rules)
    : file_(file), rules_(rules), leaf_(rules) {}

void CdxBuilder::closeLeaf(std::uint32_t right) {
  CdxPage page;
  leaf_.finish(0, leftOffset_, right, page);
  file_.write(leafOffset_, page);
  const std::uint8_t* k = leaf_.lastKey();
  // The leaf's last key, with its record and page, becomes its entry in the level above.
  level_.push_back(Child{std::vector<std::uint8_t>(k, k + rules_.length()), leaf_.lastRecNo(), leafOffset_});
  leftOffset_ = leafOffset_;
}

void CdxBuilder::add(const std::uint8_t* key, std::uint32_t recNo) {
  if (leafOffset_ == 0) leafOffset_ = file_.allocate();
  if (!leaf_.empty() && !leaf_.fits(key, recNo)) {
    // The next page is allocated before this leaf is written, because the leaf stores its right
    // neighbour's offset.
    const std::uint32_t next = file_.allocate();
    closeLeaf(next);
    leaf_.reset();
    leafOffset_ = next;
  }
  leaf_.add(key, recNo);
  ++count_;
}

std::uint32_t CdxBuilder::finish() {
  if (leafOffset_ == 0) leafOffset_ = file_.allocate();
  // No leaf was closed, so the only one, perhaps empty, is itself the root.
  if (level_.empty()) {
    CdxPage page;
    leaf_.finish(F::kAttrRoot, F::kNoPage, F::kNoPage, page);
    file_.write(leafOffset_, page);
    return leafOffset_;
  }
  closeLeaf(F::kNoPage);
  const std::size_t cap = static_cast<std::size_t>(F::interiorCapacity(rules_.length()));
  // Each pass builds the level above until one node is left: with room for 10 entries, 25 leaves
  // give 3 nodes, then 1 root.
  while (level_.size() > 1) {
    const std::size_t nodes = (level_.size() + cap - 1) / cap;
    std::vector<std::uint32_t> offsets(nodes);
    for (auto& o : offsets) o = file_.allocate();
    std::vector<Child> above;
    for (std::size_t n = 0; n < nodes; ++n) {
      CdxNode node;
      node.keyLength = rules_.length();
      node.attributes = nodes == 1 ? F::kAttrRoot : 0;
      node.offset = offsets[n];
      node.left = n == 0 ? F::kNoPage : offsets[n - 1];
      node.right = n + 1 == nodes ? F::kNoPage : offsets[n + 1];
      const std::size_t end = std::min(level_.size(), (n + 1) * cap);
      for (std::size_t i = n * cap; i < end; ++i) {
        node.insert(node.count(), level_[i].key.data(), level_[i].recNo, level_[i].offset);
      }
      CdxPage page;
      cdxEncodeNode(node, rules_, page);
      file_.write(node.offset, page);
      above.push_back(Child{level_[end - 1].key, level_[end - 1].recNo, node.offset});
    }
    level_ = std::move(above);
  }
  return level_.front().offset;
}

}  // namespace xbase
