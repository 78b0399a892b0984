#include "xbase/cdx/CdxBuilder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "xbase/base/ByteOrder.h"

namespace xbase {

namespace {
using F = CdxFormat;
}

void CdxEntries::reserve(std::size_t n) {
  keys_.reserve(n * static_cast<std::size_t>(keyLength_));
  recNos_.reserve(n);
}

void CdxEntries::clear() {
  keys_.clear();
  recNos_.clear();
}

void CdxEntries::add(std::string_view key, std::uint32_t recNo) {
  keys_.insert(keys_.end(), key.begin(), key.end());
  recNos_.push_back(recNo);
}

namespace {

// Eight bytes in memory order as a number whose most significant byte is the first, and back.
std::uint64_t bigEndian(std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(v);
  return v;
}

// Keys of up to 8 * W bytes are sorted with their bytes in the items themselves, mapped to
// their rank and packed big-endian into words: comparisons never leave the item, so the sort
// runs without touching the key buffer, and the keys are rebuilt from the items afterwards.
template <std::size_t W>
void sortInline(std::vector<std::uint8_t>& keys, std::vector<std::uint32_t>& recNos,
                std::size_t len, const CollationRank* rank) {
  struct Item {
    std::array<std::uint64_t, W> words;
    std::uint32_t recNo;
  };
  const std::size_t n = recNos.size();
  std::vector<Item> items(n);
  std::array<std::uint8_t, 256> rankOf{};
  for (int c = 0; c < 256; ++c) rankOf[c] = rank ? (*rank)[c] : static_cast<std::uint8_t>(c);
  std::uint8_t mapped[8 * W] = {};
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* k = keys.data() + i * len;
    for (std::size_t b = 0; b < len; ++b) mapped[b] = rankOf[k[b]];
    Item& it = items[i];
    for (std::size_t w = 0; w < W; ++w) {
      std::uint64_t v;
      std::memcpy(&v, mapped + 8 * w, 8);
      it.words[w] = bigEndian(v);
    }
    it.recNo = recNos[i];
  }
  if (W == 1 && std::is_sorted(recNos.begin(), recNos.end())) {
    // Entries come in record order: a stable radix sort on the key alone keeps equal keys in
    // record order. Byte positions where every key agrees cost nothing.
    std::vector<Item> other(n);
    for (int shift = 0; shift < 64; shift += 8) {
      std::array<std::size_t, 257> at{};
      for (const Item& it : items) ++at[((it.words[0] >> shift) & 0xFF) + 1];
      if (std::any_of(at.begin() + 1, at.end(), [n](std::size_t c) { return c == n; })) continue;
      for (std::size_t b = 1; b < at.size(); ++b) at[b] += at[b - 1];
      for (const Item& it : items) other[at[(it.words[0] >> shift) & 0xFF]++] = it;
      items.swap(other);
    }
  } else {
    std::sort(items.begin(), items.end(), [](const Item& x, const Item& y) {
      for (std::size_t w = 0; w < W; ++w) {
        if (x.words[w] != y.words[w]) return x.words[w] < y.words[w];
      }
      return x.recNo < y.recNo;
    });
  }
  std::array<std::uint8_t, 256> byteOf{};
  for (int c = 0; c < 256; ++c) byteOf[rankOf[c]] = static_cast<std::uint8_t>(c);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t w = 0; w < W; ++w) {
      const std::uint64_t v = bigEndian(items[i].words[w]);
      std::memcpy(mapped + 8 * w, &v, 8);
    }
    std::uint8_t* k = keys.data() + i * len;
    for (std::size_t b = 0; b < len; ++b) k[b] = byteOf[mapped[b]];
    recNos[i] = items[i].recNo;
  }
}

}  // namespace

void CdxEntries::sort(const CdxKeyRules& rules) {
  const std::size_t n = recNos_.size();
  const std::size_t len = static_cast<std::size_t>(keyLength_);
  const CollationRank* rank = rules.rank();
  switch ((len + 7) / 8) {
    case 1:
      return sortInline<1>(keys_, recNos_, len, rank);
    case 2:
      return sortInline<2>(keys_, recNos_, len, rank);
    case 3:
      return sortInline<3>(keys_, recNos_, len, rank);
    case 4:
      return sortInline<4>(keys_, recNos_, len, rank);
    case 5:
      return sortInline<5>(keys_, recNos_, len, rank);
    case 6:
      return sortInline<6>(keys_, recNos_, len, rank);
    default:
      break;
  }
  // Longer keys: the first sixteen bytes in rank order as two numbers settle most comparisons.
  struct Item {
    std::uint64_t head0;
    std::uint64_t head1;
    std::uint32_t recNo;
    std::uint32_t index;
  };
  std::vector<Item> items(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* k = keys_.data() + i * len;
    std::uint64_t h[2] = {0, 0};
    for (std::size_t b = 0; b < 16; ++b) h[b / 8] = (h[b / 8] << 8) | (rank ? (*rank)[k[b]] : k[b]);
    items[i] = Item{h[0], h[1], recNos_[i], static_cast<std::uint32_t>(i)};
  }
  const std::uint8_t* keys = keys_.data();
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.head0 != b.head0) return a.head0 < b.head0;
    if (a.head1 != b.head1) return a.head1 < b.head1;
    int c = rules.compare(keys + a.index * len + 16, keys + b.index * len + 16, len - 16);
    if (c != 0) return c < 0;
    return a.recNo < b.recNo;
  });
  std::vector<std::uint8_t> sorted(n * len);
  for (std::size_t i = 0; i < n; ++i) {
    std::memcpy(sorted.data() + i * len, keys + items[i].index * len, len);
    recNos_[i] = items[i].recNo;
  }
  keys_ = std::move(sorted);
}

CdxBuilder::CdxBuilder(const CdxKeyRules& rules) : rules_(rules), leaf_(rules) {}

CdxBuilder::CdxBuilder(const CdxKeyRules& rules, std::string scratchPath, std::string reportPath,
                       std::size_t heldLeaves)
    : rules_(rules),
      leaf_(rules),
      scratchPath_(std::move(scratchPath)),
      reportPath_(std::move(reportPath)),
      heldLeaves_(heldLeaves) {}

CdxBuilder::~CdxBuilder() = default;

void CdxBuilder::scratchFailed(FailureKind kind, const char* what) {
  raiseAndThrow(makeFailure("DBFCDX", kind,
                            kind == FailureKind::Read ? Subcode::CreateIndex : Subcode::Write,
                            reportPath_, what, scratch_.osCode()));
}

// Blocks go out whole and in order, so the scratch file holds the first blocks one after
// another; the last entries of a block's leaves, the first of those held, go with it.
void CdxBuilder::blockToScratch(std::vector<CdxPage>& block) {
  if (!scratch_.isOpen() && !scratch_.createScratch(scratchPath_)) {
    scratchFailed(FailureKind::Write, "write");
  }
  const std::size_t length = static_cast<std::size_t>(rules_.length());
  Level& last = lastOfLeaves_;
  const std::uint64_t at = std::uint64_t{blocksInScratch_} * blockBytes();
  if (!scratch_.writeAt(at, block.data(), kBlock * F::kPageSize) ||
      !scratch_.writeAt(at + kBlock * F::kPageSize, last.keys.data(), kBlock * length) ||
      !scratch_.writeAt(at + kBlock * (F::kPageSize + length), last.recNos.data(),
                        kBlock * sizeof(std::uint32_t))) {
    scratchFailed(FailureKind::Write, "write");
  }
  last.keys.erase(last.keys.begin(),
                  last.keys.begin() + static_cast<std::ptrdiff_t>(kBlock * length));
  last.recNos.erase(last.recNos.begin(), last.recNos.begin() + static_cast<std::ptrdiff_t>(kBlock));
  ++blocksInScratch_;
  std::vector<CdxPage>().swap(block);  // `= {}` would keep the capacity
}

void CdxBuilder::closeLeaf() {
  if (leafCount_ % kBlock == 0) {
    // The block before is full: out of memory with it once enough are held.
    if (!scratchPath_.empty() && !leaves_.empty() &&
        (leaves_.size() - blocksInScratch_) * kBlock > heldLeaves_) {
      blockToScratch(leaves_[blocksInScratch_]);
    }
    leaves_.emplace_back();
    leaves_.back().reserve(kBlock);
  }
  leaves_.back().emplace_back();
  ++leafCount_;
  leaf_.finish(0, F::kNoPage, F::kNoPage, leaves_.back().back());
  lastOfLeaves_.keys.insert(lastOfLeaves_.keys.end(), leaf_.lastKey(),
                            leaf_.lastKey() + rules_.length());
  lastOfLeaves_.recNos.push_back(leaf_.lastRecNo());
  leaf_.reset();
}

void CdxBuilder::add(const std::uint8_t* key, std::uint32_t recNo) {
  if (!leaf_.tryAdd(key, recNo)) {
    closeLeaf();
    leaf_.tryAdd(key, recNo);  // always fits an empty leaf
  }
  ++count_;
}

std::uint32_t CdxBuilder::write(CdxPageFile& file) {
  if (leafCount_ == 0) {
    CdxPage page;
    leaf_.finish(F::kAttrRoot, F::kNoPage, F::kNoPage, page);
    const std::uint32_t at = file.allocate();
    file.write(at, page);
    return at;
  }
  closeLeaf();
  // The pages in the order the leaves were filled, each linked to its neighbours: at the end
  // of the file at once, unless freed pages are to be used first.
  const std::uint32_t run = file.allocateRun(static_cast<std::uint32_t>(leafCount_));
  std::vector<std::uint32_t> allocated;  // one by one, from the free list
  if (run == 0) {
    allocated.resize(leafCount_);
    for (std::uint32_t& o : allocated) o = file.allocate();
  }
  const auto leafAt = [&](std::size_t i) {
    return run != 0 ? run + static_cast<std::uint32_t>(i * F::kPageSize) : allocated[i];
  };
  std::vector<CdxPage> fromScratch;
  for (std::size_t b = 0; b < leaves_.size(); ++b) {
    std::vector<CdxPage>* block = &leaves_[b];
    if (b < blocksInScratch_) {
      fromScratch.resize(kBlock);
      if (!scratch_.readAt(std::uint64_t{b} * blockBytes(), fromScratch.data(),
                           kBlock * F::kPageSize)) {
        scratchFailed(FailureKind::Read, "read");
      }
      block = &fromScratch;
    }
    for (std::size_t j = 0; j < block->size(); ++j) {
      const std::size_t i = b * kBlock + j;
      std::uint8_t* d = (*block)[j].data();
      putLe32(d + F::kNodeLeft, i == 0 ? F::kNoPage : leafAt(i - 1));
      putLe32(d + F::kNodeRight, i + 1 == leafCount_ ? F::kNoPage : leafAt(i + 1));
    }
    if (run != 0) {
      file.writeRun(leafAt(b * kBlock), block->data(), block->size());
    } else {
      for (std::size_t j = 0; j < block->size(); ++j) {
        file.write(leafAt(b * kBlock + j), (*block)[j]);
      }
    }
    std::vector<CdxPage>().swap(leaves_[b]);
  }
  std::vector<CdxPage>().swap(fromScratch);

  // The leaves' last entries in order: those of the blocks in the scratch file read back a
  // block at a time, then those held.
  const std::size_t length = static_cast<std::size_t>(rules_.length());
  std::vector<std::uint8_t> blockKeys;
  std::vector<std::uint32_t> blockRecNos;
  std::size_t loaded = ~std::size_t{0};
  const auto lastOfLeaf = [&](std::size_t i, const std::uint8_t*& key, std::uint32_t& recNo) {
    const std::size_t b = i / kBlock;
    if (b >= blocksInScratch_) {
      const std::size_t j = i - blocksInScratch_ * kBlock;
      key = lastOfLeaves_.keys.data() + j * length;
      recNo = lastOfLeaves_.recNos[j];
      return;
    }
    if (b != loaded) {
      blockKeys.resize(kBlock * length);
      blockRecNos.resize(kBlock);
      const std::uint64_t at = std::uint64_t{b} * blockBytes() + kBlock * F::kPageSize;
      if (!scratch_.readAt(at, blockKeys.data(), kBlock * length) ||
          !scratch_.readAt(at + kBlock * length, blockRecNos.data(),
                           kBlock * sizeof(std::uint32_t))) {
        scratchFailed(FailureKind::Read, "read");
      }
      loaded = b;
    }
    key = blockKeys.data() + (i % kBlock) * length;
    recNo = blockRecNos[i % kBlock];
  };

  // Each interior level over the one below, from the leaves up, until one node holds them all.
  const std::size_t cap = static_cast<std::size_t>(F::interiorCapacity(rules_.length()));
  std::size_t below = leafCount_;
  Level level;  // the level below, once above the leaves
  bool leaves = true;
  std::uint32_t root = leafAt(0);
  while (below > 1) {
    const std::size_t nodes = (below + cap - 1) / cap;
    std::vector<std::uint32_t> at(nodes);
    for (auto& o : at) o = file.allocate();
    Level above;
    for (std::size_t n = 0; n < nodes; ++n) {
      CdxNode node;
      node.keyLength = rules_.length();
      node.attributes = nodes == 1 ? F::kAttrRoot : 0;
      node.offset = at[n];
      node.left = n == 0 ? F::kNoPage : at[n - 1];
      node.right = n + 1 == nodes ? F::kNoPage : at[n + 1];
      const std::size_t end = std::min(below, (n + 1) * cap);
      const std::uint8_t* key = nullptr;
      std::uint32_t recNo = 0;
      for (std::size_t i = n * cap; i < end; ++i) {
        if (leaves) {
          lastOfLeaf(i, key, recNo);
          node.insert(node.count(), key, recNo, leafAt(i));
        } else {
          key = level.keys.data() + i * length;
          recNo = level.recNos[i];
          node.insert(node.count(), key, recNo, level.offsets[i]);
        }
      }
      CdxPage page;
      cdxEncodeNode(node, rules_, page);
      file.write(node.offset, page);
      above.add(key, length, recNo, node.offset);
    }
    level = std::move(above);
    leaves = false;
    below = level.size();
    root = level.offsets.front();
  }
  scratch_.close();
  lastOfLeaves_ = Level();
  return root;
}

}  // namespace xbase
