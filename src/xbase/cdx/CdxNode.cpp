// Node layout (doc/cdx-format.md has the whole file):
//
//   OFFSET  SIZE        DESCRIPTION
//   0       2           attributes: bit 0 root, bit 1 leaf (other bits ignored)
//   2       2           key count n
//   4       4           left sibling (0xFFFFFFFF none)
//   8       4           right sibling
//   interior:
//   12      n*(L+8)     key (L bytes), record number (BE), child offset (BE)
//   leaf:
//   12      2           free bytes
//   14      4           record-number mask     18  1  duplicate mask    19  1  trail mask
//   20      1           record-number bits     21  1  duplicate bits    22  1  trail bits
//   23      1           B, bytes per key info
//   24      n*B         key infos: record number | duplicate << R | trail << (R + D)
//   512-k   k           the keys' new bytes, first key at the very end
#include "xbase/cdx/CdxNode.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "xbase/cdx/CdxLeafReader.h"

namespace xbase {

namespace {

using F = CdxFormat;

// Bits of the duplicate and of the trail count: enough for the key length.
int countBitsFor(int keyLength) {
  // Counts run from 0 to the key length itself, so a length of 10 takes 4 bits (0 to 15) and 240
  // takes 8.
  return static_cast<int>(std::bit_width(static_cast<unsigned>(keyLength)));
}

// Record-number bits never go below this, as other writers do; keeps small files alike.
constexpr int kMinRecBits = 12;

struct Packing {
  int infoBytes;
  int recBits;
  int dupBits;
  int trailBits;
};

// Rounds an entry's bits up to whole bytes and gives the spare ones to the record number. With key
// length 10 each count takes 4 bits; record 5000 needs 13, so 21 bits become 3 bytes and the
// record number gets 16.
Packing packingFor(int keyLength, std::uint32_t maxRecNo) {
  int c = countBitsFor(keyLength);
  int need = std::max(kMinRecBits, static_cast<int>(std::bit_width(maxRecNo)));
  int bytes = (need + 2 * c + 7) / 8;
  int rec = std::min(32, bytes * 8 - 2 * c);
  return Packing{bytes, rec, bytes * 8 - rec - c, c};
}

std::uint32_t maskOf(int bits) { return bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u); }

}  // namespace

// Keeps keys, recNos and children parallel. i may equal count(), which appends; a leaf ignores
// child. k must not point into this node's own keys, since the vector may move them while
// inserting.
void CdxNode::insert(std::size_t i, const std::uint8_t* k, std::uint32_t recNo,
                     std::uint32_t child) {
  auto at = keys.begin() + static_cast<std::ptrdiff_t>(i * static_cast<std::size_t>(keyLength));
  keys.insert(at, k, k + keyLength);
  recNos.insert(recNos.begin() + static_cast<std::ptrdiff_t>(i), recNo);
  if (!leaf()) children.insert(children.begin() + static_cast<std::ptrdiff_t>(i), child);
}

void CdxNode::erase(std::size_t i) {
  auto at = keys.begin() + static_cast<std::ptrdiff_t>(i * static_cast<std::size_t>(keyLength));
  keys.erase(at, at + keyLength);
  recNos.erase(recNos.begin() + static_cast<std::ptrdiff_t>(i));
  if (!leaf()) children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
}

// Copies the tail of each array before erasing it here. `into` must be another node of the same
// kind, because this node's leaf bit alone decides whether children move. Sibling links are left
// to the caller.
void CdxNode::moveTail(std::size_t i, CdxNode& into) {
  auto kAt = keys.begin() + static_cast<std::ptrdiff_t>(i * static_cast<std::size_t>(keyLength));
  into.keys.insert(into.keys.end(), kAt, keys.end());
  keys.erase(kAt, keys.end());
  auto rAt = recNos.begin() + static_cast<std::ptrdiff_t>(i);
  into.recNos.insert(into.recNos.end(), rAt, recNos.end());
  recNos.erase(rAt, recNos.end());
  if (!leaf()) {
    auto cAt = children.begin() + static_cast<std::ptrdiff_t>(i);
    into.children.insert(into.children.end(), cAt, children.end());
    children.erase(cAt, children.end());
  }
}

// Copies an interior node field by field and expands a leaf through CdxLeafReader. After a failure
// out may hold the header fields without entries; out.offset is not set here.
bool cdxDecodeNode(const std::uint8_t* page, std::size_t limit, const CdxKeyRules& rules,
                   CdxNode& out, CdxDecodeError& err) {
  auto fail = [&err](int offset, std::string what) {
    err.offset = offset;
    err.what = std::move(what);
    return false;
  };
  if (limit < F::kPageSize) return fail(0, "node shorter than a page");
  const int keyLength = rules.length();
  out.keyLength = keyLength;
  // Only the root and leaf bits say how to read the node; writers set others (an "index"
  // bit among them), which readers ignore.
  out.attributes = getLe16(page + F::kNodeAttributes) & (F::kAttrLeaf | F::kAttrRoot);
  out.left = getLe32(page + F::kNodeLeft);
  out.right = getLe32(page + F::kNodeRight);
  out.keys.clear();
  out.recNos.clear();
  out.children.clear();
  const std::size_t count = getLe16(page + F::kNodeKeyCount);

  if (!out.leaf()) {
    const std::size_t entry = static_cast<std::size_t>(keyLength) + 8;
    if (count > static_cast<std::size_t>(F::interiorCapacity(keyLength))) {
      return fail(F::kNodeKeyCount, "key count " + std::to_string(count) + " exceeds the node");
    }
    out.keys.resize(count * static_cast<std::size_t>(keyLength));
    out.recNos.resize(count);
    out.children.resize(count);
    const std::uint8_t* p = page + F::kInteriorData;
    for (std::size_t i = 0; i < count; ++i, p += entry) {
      std::memcpy(out.keys.data() + i * static_cast<std::size_t>(keyLength), p,
                  static_cast<std::size_t>(keyLength));
      // These two are big-endian, unlike the header's fields. With 10-byte keys an entry is 18
      // bytes: key at 0, record number at 10, child at 14.
      out.recNos[i] = getBe32(p + keyLength);
      out.children[i] = getBe32(p + keyLength + 4);
    }
    return true;
  }

  CdxLeafReader reader;
  if (!reader.open(page, rules, err)) return false;
  const std::size_t length = static_cast<std::size_t>(keyLength);
  out.keys.resize(count * length);
  out.recNos.resize(count);
  // advance() builds each key over the one before, so every key is copied out before the next
  // step.
  for (std::size_t i = 0; i < count; ++i) {
    reader.advance();
    std::memcpy(out.keys.data() + i * length, reader.key(), length);
    out.recNos[i] = reader.recNo();
  }
  return true;
}

// Entries must already be in tag order, and node.keyLength must equal rules.length(): key(i) steps
// by the one while the copies take the other. When the entries do not fit, page is left all zeros.
bool cdxEncodeNode(const CdxNode& node, const CdxKeyRules& rules, CdxPage& page) {
  page.fill(0);
  if (node.leaf()) {
    CdxLeafBuilder builder(rules);
    for (std::size_t i = 0; i < node.count(); ++i) {
      if (!builder.tryAdd(node.key(i), node.recNos[i])) return false;
    }
    builder.finish(node.attributes, node.left, node.right, page);
    return true;
  }
  const int keyLength = rules.length();
  if (node.count() > static_cast<std::size_t>(F::interiorCapacity(keyLength))) return false;
  putLe16(page.data() + F::kNodeAttributes, node.attributes);
  putLe16(page.data() + F::kNodeKeyCount, static_cast<std::uint32_t>(node.count()));
  putLe32(page.data() + F::kNodeLeft, node.left);
  putLe32(page.data() + F::kNodeRight, node.right);
  std::uint8_t* p = page.data() + F::kInteriorData;
  for (std::size_t i = 0; i < node.count(); ++i, p += keyLength + 8) {
    std::memcpy(p, node.key(i), static_cast<std::size_t>(keyLength));
    putBe32(p + keyLength, node.recNos[i]);
    putBe32(p + keyLength + 4, node.children[i]);
  }
  return true;
}

// Uses add(), which tests no limit, so the result can exceed the leaf's space and show by how
// much.
std::size_t cdxLeafBytes(const CdxNode& node, const CdxKeyRules& rules) {
  CdxLeafBuilder builder(rules);
  for (std::size_t i = 0; i < node.count(); ++i) builder.add(node.key(i), node.recNos[i]);
  return builder.bytesUsed();
}

CdxLeafBuilder::CdxLeafBuilder(const CdxKeyRules& rules)
    : rules_(rules), countBits_(countBitsFor(rules.length())) {
  last_.assign(static_cast<std::size_t>(rules.length()), rules.fill());
}

// A stale count_ would let the next leaf's first key repeat bytes of the old leaf, which
// CdxLeafReader refuses; a stale maxRecNo_ could widen its key infos.
void CdxLeafBuilder::reset() {
  items_.clear();
  bytes_.clear();
  std::fill(last_.begin(), last_.end(), rules_.fill());
  lastRecNo_ = 0;
  lastTrail_ = 0;
  maxRecNo_ = 0;
  count_ = 0;
}

int CdxLeafBuilder::trailOf(const std::uint8_t* key) const {
  const auto n = static_cast<std::size_t>(rules_.length());
  return static_cast<int>(n - cdxKeptLength(key, n, rules_.fill()));
}

// With blanks as fill and 5-byte keys, take AB followed by a key of AB, two blanks and C. Four
// bytes match, but the previous trail of 3 limits the count to 2, so the two blanks and C are
// stored as new bytes.
int CdxLeafBuilder::dupOf(const std::uint8_t* key, int trail) const {
  if (count_ == 0) return 0;
  // Never past the previous key's last byte that is not fill: other engines count its
  // trailing fill only as trail, and their seeks and checks rely on it.
  const int limit = std::min(rules_.length() - trail, rules_.length() - lastTrail_);
  return static_cast<int>(cdxSharedLength(key, last_.data(), static_cast<std::size_t>(limit)));
}

// The largest record number sets the info size for all entries. With key length 10, going from
// record 65535 to 65536 takes each info from 3 bytes to 4, so a leaf of 50 entries grows by 50
// bytes at once.
std::size_t CdxLeafBuilder::sizeWith(std::uint32_t maxRecNo, std::size_t count,
                                     std::size_t newBytes) const {
  return count * static_cast<std::size_t>(packingFor(rules_.length(), maxRecNo).infoBytes) +
         newBytes;
}

std::size_t CdxLeafBuilder::bytesUsed() const { return sizeWith(maxRecNo_, count_, bytes_.size()); }

// Measures the leaf as it would be with this entry, its record number included, before append()
// changes anything.
bool CdxLeafBuilder::tryAdd(const std::uint8_t* key, std::uint32_t recNo) {
  const int trail = trailOf(key);
  const int dup = dupOf(key, trail);
  const std::size_t fresh = static_cast<std::size_t>(rules_.length() - dup - trail);
  if (sizeWith(std::max(maxRecNo_, recNo), count_ + 1, bytes_.size() + fresh) >
      static_cast<std::size_t>(F::kLeafSpace)) {
    return false;
  }
  append(key, recNo, dup, trail);
  return true;
}

void CdxLeafBuilder::add(const std::uint8_t* key, std::uint32_t recNo) {
  const int trail = trailOf(key);
  append(key, recNo, dupOf(key, trail), trail);
}

// Stores the key's bytes between the repeated start and the trailing fill, and keeps the whole key
// for the next dupOf(). dup + trail must not exceed the key length; both fit a byte because keys
// are at most 240 long.
void CdxLeafBuilder::append(const std::uint8_t* key, std::uint32_t recNo, int dup, int trail) {
  const int end = rules_.length() - trail;
  bytes_.insert(bytes_.end(), key + dup, key + end);
  items_.push_back(Item{recNo, static_cast<std::uint8_t>(dup), static_cast<std::uint8_t>(trail)});
  std::memcpy(last_.data(), key, last_.size());
  lastRecNo_ = recNo;
  lastTrail_ = trail;
  maxRecNo_ = std::max(maxRecNo_, recNo);
  ++count_;
}

// Leaves the builder as it was, so reset() must come before the next leaf is begun.
void CdxLeafBuilder::finish(std::uint16_t attributes, std::uint32_t left, std::uint32_t right,
                            CdxPage& page) const {
  page.fill(0);
  const Packing p = packingFor(rules_.length(), maxRecNo_);
  std::uint8_t* d = page.data();
  putLe16(d + F::kNodeAttributes, attributes | F::kAttrLeaf);
  putLe16(d + F::kNodeKeyCount, static_cast<std::uint32_t>(count_));
  putLe32(d + F::kNodeLeft, left);
  putLe32(d + F::kNodeRight, right);
  // CdxLeafReader::open compares this figure with the gap it finds between key infos and key
  // bytes, so it has to be exact.
  putLe16(d + F::kLeafFreeBytes, static_cast<std::uint32_t>(F::kLeafSpace - bytesUsed()));
  putLe32(d + F::kLeafRecMask, maskOf(p.recBits));
  d[F::kLeafDupMask] = static_cast<std::uint8_t>(maskOf(p.dupBits));
  d[F::kLeafTrailMask] = static_cast<std::uint8_t>(maskOf(p.trailBits));
  d[F::kLeafRecBits] = static_cast<std::uint8_t>(p.recBits);
  d[F::kLeafDupBits] = static_cast<std::uint8_t>(p.dupBits);
  d[F::kLeafTrailBits] = static_cast<std::uint8_t>(p.trailBits);
  d[F::kLeafInfoBytes] = static_cast<std::uint8_t>(p.infoBytes);
  // New bytes go down from the page's end while bytes_ is read upwards: a first key with 5 new
  // bytes takes 507 to 511, a second with 3 takes 504 to 506.
  std::size_t pos = F::kPageSize;
  std::size_t byteAt = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    const std::size_t fresh = static_cast<std::size_t>(rules_.length() - it.dup - it.trail);
    pos -= fresh;
    if (fresh > 0) std::memcpy(d + pos, bytes_.data() + byteAt, fresh);
    byteAt += fresh;
    // With widths of 16, 4 and 4 bits, record 5000, duplicate 5 and trail 2 give 0x1388 | 0x50000
    // | 0x200000 = 0x251388.
    std::uint64_t v = it.recNo | (static_cast<std::uint64_t>(it.dup) << p.recBits) |
                      (static_cast<std::uint64_t>(it.trail) << (p.recBits + p.dupBits));
    putLe(d + F::kLeafData + i * static_cast<std::size_t>(p.infoBytes), v, p.infoBytes);
  }
}

}  // namespace xbase
