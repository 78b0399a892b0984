// Header layout (tag directory and tags; doc/cdx-format.md):
//
//   OFFSET  SIZE  DESCRIPTION
//   0       4     root node
//   4       4     free-list head (directory only; 0 = empty)
//   8       4     change counter, BE
//   12      2     key length, 1..240
//   14      1     options: 0x01 unique, 0x08 FOR, 0x20 compact, 0x40 compound, 0x80 directory
//   15      1     signature
//   502     2     descending
//   504     2     FOR expression start in the pool    506  2  its length with the NUL
//   508     2     key expression start in the pool    510  2  its length with the NUL
//   512     512   expression pool
//   1008    16    in our tags: "COLLATE:" and the collation's name, NUL padded
#include "xbase/cdx/CdxTag.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>

namespace xbase {

namespace {

using F = CdxFormat;

// A sound tree is never deeper than this: even two entries per node reach 2^40 keys.
constexpr std::size_t kMaxDepth = 40;

// Decoded nodes kept per tag. Interior nodes are few (a million 40-byte keys need about 4,000)
// and every seek passes through them; leaves are kept for the seeks that come back to the
// same places, as a name typed letter by letter does.
constexpr std::size_t kCachedInteriors = 8192;
constexpr std::size_t kCachedLeaves = 1024;

// Takes a start and length the caller has already checked against the pool. The stored length
// counts the NUL, so the text is cut at the first NUL: "NAME" with length 5 comes back as 4
// characters, and length 0 gives an empty string.
std::string poolText(const std::uint8_t* pool, std::size_t start, std::size_t length) {
  std::string s(reinterpret_cast<const char*>(pool + start), length);
  if (auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
  return s;
}

}  // namespace

// Needs both header pages in one run at h. On false, err gives the offset and reason, and out may
// be partly filled, so its contents mean nothing then.
bool CdxTagHeader::decode(const std::uint8_t* h, std::size_t limit, CdxTagHeader& out,
                          CdxDecodeError& err) {
  if (limit < F::kHeaderSize) {
    err = {0, "tag header shorter than 1,024 bytes"};
    return false;
  }
  out.root = getLe32(h + F::kHdrRoot);
  out.freeList = getLe32(h + F::kHdrFreeList);
  // The change counter is big-endian, unlike the little-endian numbers around it.
  out.version = getBe32(h + F::kHdrVersion);
  out.keyLength = getLe16(h + F::kHdrKeyLength);
  out.options = h[F::kHdrOptions];
  out.signature = h[F::kHdrSignature];
  out.descending = getLe16(h + F::kHdrDescending) != 0;
  if (out.keyLength < 1 || out.keyLength > F::kMaxKeyLength) {
    err = {F::kHdrKeyLength, "key length " + std::to_string(out.keyLength)};
    return false;
  }
  const std::size_t keyStart = getLe16(h + F::kHdrKeyStart);
  const std::size_t keyLen = getLe16(h + F::kHdrKeyExprLength);
  const std::size_t forStart = getLe16(h + F::kHdrForStart);
  const std::size_t forLen = getLe16(h + F::kHdrForLength);
  // The sums are of 16-bit values held in size_t, so they cannot wrap: the largest, 65535 + 65535,
  // is still seen as beyond the page.
  if (keyStart + keyLen > F::kPageSize || forStart + forLen > F::kPageSize) {
    err = {F::kHdrForStart, "expressions outside the expression pool"};
    return false;
  }
  out.keyExpr = poolText(h + F::kHdrPool, keyStart, keyLen);
  out.forExpr = poolText(h + F::kHdrPool, forStart, forLen);
  out.collation.clear();
  // The mark sits at 1008 - 512 = 496 within the pool. It is looked for only when both expressions
  // end at or before that place, because otherwise those bytes may be expression text.
  const std::size_t markAt = F::kHdrCollation - F::kHdrPool;
  const std::size_t markLen = sizeof F::kCollationMark - 1;
  if (keyStart + keyLen <= markAt && forStart + forLen <= markAt &&
      std::memcmp(h + F::kHdrCollation, F::kCollationMark, markLen) == 0) {
    out.collation = poolText(h + F::kHdrCollation, markLen, F::kCollationSize - markLen);
  }
  return true;
}

// The key expression goes to the start of the pool and the FOR expression right behind its NUL.
// For "NAME" the key length is 5 and FOR starts at 5; an empty FOR is stored with length 1. The
// NULs themselves are never copied, they are left over from the fill.
void CdxTagHeader::encode(CdxPage& first, CdxPage& pool) const {
  first.fill(0);
  pool.fill(0);
  std::uint8_t* h = first.data();
  putLe32(h + F::kHdrRoot, root);
  putLe32(h + F::kHdrFreeList, freeList);
  putBe32(h + F::kHdrVersion, version);
  putLe16(h + F::kHdrKeyLength, static_cast<std::uint32_t>(keyLength));
  h[F::kHdrOptions] = options;
  h[F::kHdrSignature] = signature;
  putLe16(h + F::kHdrDescending, descending ? 1 : 0);
  const std::size_t keyLen = keyExpr.size() + 1;
  const std::size_t forLen = forExpr.size() + 1;
  putLe16(h + F::kHdrKeyStart, 0);
  putLe16(h + F::kHdrKeyExprLength, static_cast<std::uint32_t>(keyLen));
  putLe16(h + F::kHdrForStart, static_cast<std::uint32_t>(keyLen));
  putLe16(h + F::kHdrForLength, static_cast<std::uint32_t>(forLen));
  std::memcpy(pool.data(), keyExpr.data(), keyExpr.size());
  std::memcpy(pool.data() + keyLen, forExpr.data(), forExpr.size());
  const std::size_t markAt = F::kHdrCollation - F::kHdrPool;
  const std::size_t markLen = sizeof F::kCollationMark - 1;
  // A name too long for its field, or expressions that reach into it, leave the mark out. Such a
  // header reads back with an empty collation, which the constructor takes as byte order.
  if (!collation.empty() && collation.size() <= F::kCollationSize - markLen &&
      keyLen + forLen <= markAt) {
    std::memcpy(pool.data() + markAt, F::kCollationMark, markLen);
    std::memcpy(pool.data() + markAt + markLen, collation.data(), collation.size());
  }
}

CdxTag::CdxTag(CdxPageFile& file, std::string name, std::uint32_t headerOffset, CdxKeyKind kind,
               const CollationRank* rank)
    : file_(file), name_(std::move(name)), headerOffset_(headerOffset), rank_(rank) {
  // The std::min keeps the subtraction from wrapping on a file shorter than a header: with 600
  // bytes the limit becomes 0, not a huge number.
  if (headerOffset % F::kPageSize != 0 ||
      headerOffset > file.size() - std::min(file.size(), F::kHeaderSize)) {
    file.corrupt(headerOffset, 0, "tag header of " + name_ + " is not inside the file");
  }
  std::uint8_t both[F::kHeaderSize];
  CdxPage page;
  file.read(headerOffset, page, "tag header");
  std::memcpy(both, page.data(), F::kPageSize);
  file.read(headerOffset + F::kPageSize, page, "tag expression pool");
  std::memcpy(both + F::kPageSize, page.data(), F::kPageSize);
  CdxDecodeError err;
  if (!CdxTagHeader::decode(both, sizeof both, header_, err))
    file.corrupt(headerOffset, err.offset, err.what + " in the header of tag " + name_);
  if ((header_.options & F::kOptCompact) == 0)
    file.corrupt(headerOffset, F::kHdrOptions, name_ + " is not a compact index tag");
  // The order is what the header says: our record of the code page's collation, else byte
  // order, which is what other writers mean by a header that names none.
  order_ = rank_ && header_.collation == F::kCollationOfCodePage ? CdxKeyOrder::Collation
                                                                 : CdxKeyOrder::Bytes;
  // Has to come after order_ and header_ are set, since rulesFor reads both.
  rules_ = rulesFor(kind);
}

// The rank table is handed on only under collation order; with a null rank the keys compare by
// their bytes even if the tag was given a table.
CdxKeyRules CdxTag::rulesFor(CdxKeyKind kind) const {
  return CdxKeyRules(kind, header_.keyLength, order_ == CdxKeyOrder::Collation ? rank_ : nullptr,
                     (header_.options & F::kOptNullable) != 0)
      .withStoredBytes(storedBytes_);
}

void CdxTag::setKeyKind(CdxKeyKind kind, const std::array<std::uint8_t, 256>* storedBytes) {
  // Set before rulesFor, which puts it into the new rules.
  storedBytes_ = storedBytes;
  rules_ = rulesFor(kind);
  forgetNodes();  // blank padding is part of every decoded key
  // A new stamp makes outOfRecordedOrder check again instead of repeating an answer found under
  // the old rules.
  ++stamp_;
}

CdxKeyOrder CdxTag::keyOrder() const { return order_; }

// Finds the leftmost leaf from the root, then follows right links until there are none or visit
// returns false. Leaves are read through one reused reader and do not enter the node cache, so a
// full walk does not push out the leaves that seeks come back to.
void CdxTag::forEachLeaf(const std::function<bool(CdxLeafReader&)>& visit) {
  Places path;
  descendEdge(false, path);
  std::uint32_t offset = path.back().node->offset;
  CdxLeafReader reader;
  for (std::size_t steps = 0; offset != F::kNoPage; ++steps) {
    // A chain that loops never meets kNoPage, so the number of steps is what ends the walk.
    if (steps > walkLimit()) corrupt(offset, F::kNodeRight, "sibling links form a cycle");
    if (!readLeaf(offset, reader, "right sibling"))
      corrupt(offset, 0, "leaf chain reaches an interior node");
    if (!visit(reader)) return;
    offset = reader.right();
  }
}

// The walk stops at the first leaf that reports a repeat, so found holds the answer of the last
// leaf visited.
bool CdxTag::repeatsFill() {
  bool found = false;
  forEachLeaf([&found](CdxLeafReader& leaf) {
    found = leaf.repeatsFill();
    return !found;
  });
  return found;
}

// Tells whether a character tag whose header names no collation has keys that are not in byte
// order. This reads leaves up to the first break, so the answer is kept until stamp_ changes.
// Equal neighbours are in order; only a key smaller than the one before it counts.
bool CdxTag::outOfRecordedOrder() {
  if (!header_.collation.empty() || rules_.kind() != CdxKeyKind::Character) return false;
  if (outOfOrderStamp_ == stamp_) return outOfOrder_;
  const std::size_t length = static_cast<std::size_t>(rules_.length());
  std::array<std::uint8_t, F::kMaxKeyLength> last{};
  bool any = false;
  bool found = false;
  forEachLeaf([&](CdxLeafReader& leaf) {
    if (leaf.count() == 0) return true;
    // Within a leaf each key is built over the one before: compared as they come, then the
    // leaf's last key is kept for the first of the next.
    leaf.advance();
    // While no key has been seen, last holds zeros rather than a key, so any keeps the first leaf
    // from being compared with it. Later leaves are compared across the boundary: a leaf ending in
    // "B" followed by one starting with "A" is out of order.
    found = any && std::memcmp(last.data(), leaf.key(), length) > 0;
    std::memcpy(last.data(), leaf.key(), length);
    while (!found && leaf.read() < leaf.count()) {
      leaf.advance();
      found = std::memcmp(last.data(), leaf.key(), length) > 0;
      std::memcpy(last.data(), leaf.key(), length);
    }
    any = true;
    return !found;
  });
  outOfOrder_ = found;
  outOfOrderStamp_ = stamp_;
  return found;
}

void CdxTag::forgetNodes() {
  interiors_.clear();
  leaves_.clear();
  nodesGeneration_ = file_.generation();
}

// The reference is good only until a later call, which may clear the map it lives in; use node()
// to hold on to a node. writeNode does not touch these maps, so old copies go when the file's
// generation is seen to have changed.
const CdxNode& CdxTag::cachedNode(std::uint32_t offset, const char* what) {
  if (nodesGeneration_ != file_.generation()) forgetNodes();
  if (auto it = interiors_.find(offset); it != interiors_.end()) return *it->second;
  if (auto it = leaves_.find(offset); it != leaves_.end()) return *it->second;
  if (!file_.isPage(offset)) corrupt(offset, 0, std::string(what) + " is not a page of the file");
  CdxPage page;
  file_.read(offset, page, what);
  auto decoded = std::make_shared<CdxNode>();
  CdxDecodeError err;
  if (!cdxDecodeNode(page.data(), page.size(), rules_, *decoded, err))
    corrupt(offset, err.offset, err.what);
  // The decoder is not told where the page came from, yet writeNode and the error reports need the
  // offset.
  decoded->offset = offset;
  auto& kept = decoded->leaf() ? leaves_ : interiors_;
  // A full map is emptied whole instead of dropping single nodes. With separate maps, a run
  // through many leaves cannot throw out the interior nodes.
  if (kept.size() >= (decoded->leaf() ? kCachedLeaves : kCachedInteriors)) kept.clear();
  return *kept.emplace(offset, std::move(decoded)).first->second;
}

// Returns false for an interior node and leaves it to the caller whether that is an error; a bad
// offset or a leaf that cannot be opened is reported as corruption.
bool CdxTag::readLeaf(std::uint32_t offset, CdxLeafReader& reader, const char* what) {
  if (!file_.isPage(offset)) corrupt(offset, 0, std::string(what) + " is not a page of the file");
  CdxPage scratch;
  const std::uint8_t* page = file_.view(offset, scratch, what);
  if ((getLe16(page + F::kNodeAttributes) & F::kAttrLeaf) == 0) return false;
  CdxDecodeError err;
  if (!reader.open(page, rules_, err)) corrupt(offset, err.offset, err.what);
  return true;
}

// cachedNode has just put the node in one of the two maps, so the find cannot miss. Returning the
// shared pointer keeps the node alive when the map is cleared later.
CdxNodeRef CdxTag::node(std::uint32_t offset, const char* what) {
  const CdxNode& n = cachedNode(offset, what);
  auto& kept = n.leaf() ? leaves_ : interiors_;
  return kept.find(offset)->second;
}

// Gives the caller a copy to edit, so the cached node keeps matching the page it was read from.
void CdxTag::readNode(std::uint32_t offset, CdxNode& out, const char* what) {
  out = cachedNode(offset, what);
}

void CdxTag::writeNode(const CdxNode& node) {
  CdxPage page;
  if (!cdxEncodeNode(node, rules_, page)) corrupt(node.offset, 0, "node entries do not fit a page");
  file_.write(node.offset, page);
}

// Reads the page back and replaces only root and version, so the other header fields stay as they
// are on file.
void CdxTag::writeHeader() {
  CdxPage first;
  file_.read(headerOffset_, first, "tag header");
  putLe32(first.data() + F::kHdrRoot, header_.root);
  putBe32(first.data() + F::kHdrVersion, header_.version);
  file_.write(headerOffset_, first);
}

// Ends every insert and successful remove. Besides raising both counters it writes the header,
// which is how a root changed by storeAt or removeAt reaches the file.
void CdxTag::touch() {
  ++stamp_;
  ++header_.version;
  writeHeader();
}

// A target shorter than the key is a prefix: the first key that starts with it is a match whatever
// its record number. For full keys the record number breaks ties, so among entries K/3 and K/7 a
// target K/5 lands on K/7.
bool CdxTag::atOrAfter(const CdxNode& node, std::size_t i, const Target& t) const {
  int c = rules_.compare(node.key(i), t.key, t.length);
  if (c != 0) return c > 0;
  if (t.length < static_cast<std::size_t>(rules_.length())) return true;
  return node.recNos[i] >= t.recNo;
}

namespace {

// The first entry of node at or after t; count() when there is none.
template <typename AtOrAfter>
std::size_t lowerBound(const CdxNode& node, AtOrAfter atOrAfter) {
  // Entries before lo are before the target and entries from hi on are at or after it. With 5
  // entries and the answer 3: mid 2 moves lo to 3, mid 4 moves hi to 4, mid 3 moves hi to 3.
  std::size_t lo = 0;
  std::size_t hi = node.count();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (atOrAfter(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

}  // namespace

// The same descent as descend, without recording the path, for lookups that need only the leaf.
// index may come back equal to the leaf's count, when the target is past its entries.
CdxNodeRef CdxTag::findLeaf(const Target& t, std::size_t& index) {
  std::uint32_t offset = header_.root;
  const char* what = "root";
  bool beyond = true;  // past the last entry of every level so far
  for (std::size_t depth = 0; depth < kMaxDepth; ++depth) {
    const CdxNode& n = cachedNode(offset, what);
    index = lowerBound(n, [&](std::size_t i) { return atOrAfter(n, i, t); });
    // Not beyond means that the entry followed in the parent was at or after the target, so this
    // node must have such an entry too.
    if (!beyond && index == n.count()) checkParentEntry(n);
    if (n.leaf()) {
      // Only below an interior level does "beyond" say anything of the leaf's own entries.
      if (beyond) checkLastLeaf(n, depth > 0 ? index : n.count());
      return node(offset, what);
    }
    if (n.count() == 0) corrupt(offset, F::kNodeKeyCount, "interior node without keys");
    beyond = beyond && index == n.count();
    // Each entry carries the last key below it. With entries 10, 20, 30 a target of 25 goes to
    // child 2; 35 gives index 3 and is sent to the last child, where it would be appended.
    offset = n.children[std::min(index, n.count() - 1)];
    what = "child";
  }
  corrupt(offset, 0, "child links deeper than any tree (a cycle)");
}

void CdxTag::descend(const Target& t, Places& path) {
  path.clear();
  std::uint32_t offset = header_.root;
  const char* what = "root";
  bool beyond = true;  // past the last entry of every level so far
  for (std::size_t depth = 0; depth < kMaxDepth; ++depth) {
    Place& s = path.emplace_back();
    s.node = node(offset, what);
    const CdxNode& n = *s.node;
    s.index = lowerBound(n, [&](std::size_t i) { return atOrAfter(n, i, t); });
    if (!beyond && s.index == n.count()) checkParentEntry(n);
    if (n.leaf()) {
      if (beyond) checkLastLeaf(n, depth > 0 ? s.index : n.count());
      return;
    }
    if (n.count() == 0) corrupt(offset, F::kNodeKeyCount, "interior node without keys");
    beyond = beyond && s.index == n.count();
    // On interior levels index must name the child taken, because storeAt, removeAt and fixParents
    // edit the parent's entry through it. Only at the leaf may it equal the count.
    if (s.index == n.count()) s.index = n.count() - 1;
    offset = n.children[s.index];
    what = "child";
  }
  corrupt(offset, 0, "child links deeper than any tree (a cycle)");
}

// Copies the nodes out of the cache, so edits that are later written or abandoned do not alter the
// cached ones.
void CdxTag::editPath(const Target& t, Path& path) {
  Places places;
  descend(t, places);
  path.clear();
  path.reserve(places.size());
  for (const Place& p : places) path.push_back(Step{*p.node, p.index});
}

// Goes to the first or the last entry of the tag. An empty leaf gives index 0, so callers have to
// check the count before using it.
void CdxTag::descendEdge(bool last, Places& path) {
  path.clear();
  std::uint32_t offset = header_.root;
  const char* what = "root";
  for (std::size_t depth = 0; depth < kMaxDepth; ++depth) {
    Place& s = path.emplace_back();
    s.node = node(offset, what);
    const std::size_t n = s.node->count();
    if (s.node->leaf()) {
      s.index = last && n > 0 ? n - 1 : 0;
      if (last) checkLastLeaf(*s.node, n);
      return;
    }
    if (n == 0) corrupt(offset, F::kNodeKeyCount, "interior node without keys");
    s.index = last ? n - 1 : 0;
    offset = s.node->children[s.index];
    what = "child";
  }
  corrupt(offset, 0, "child links deeper than any tree (a cycle)");
}

void CdxTag::descendFraction(double f, Places& path) {
  path.clear();
  f = std::clamp(f, 0.0, 1.0);
  std::uint32_t offset = header_.root;
  const char* what = "root";
  for (std::size_t depth = 0; depth < kMaxDepth; ++depth) {
    Place& s = path.emplace_back();
    s.node = node(offset, what);
    const std::size_t n = s.node->count();
    if (n == 0) {
      if (s.node->leaf()) return;
      corrupt(offset, F::kNodeKeyCount, "interior node without keys");
    }
    double scaled = f * static_cast<double>(n);
    // For f of 1 the product equals n, so the index is held at the last entry; the remainder is
    // then 1 again and the last entry is taken on each level below.
    s.index = std::min(n - 1, static_cast<std::size_t>(scaled));
    f = std::clamp(scaled - static_cast<double>(s.index), 0.0, 1.0);
    if (s.node->leaf()) return;
    offset = s.node->children[s.index];
    what = "child";
  }
  corrupt(offset, 0, "child links deeper than any tree (a cycle)");
}

// Interior nodes are limited by a number of entries, leaves by the bytes their entries take once
// encoded, so the count alone does not tell whether a leaf fits.
bool CdxTag::fitsOnePage(const CdxNode& node) const {
  if (!node.leaf())
    return node.count() <= static_cast<std::size_t>(F::interiorCapacity(rules_.length()));
  return cdxLeafBytes(node, rules_) <= static_cast<std::size_t>(F::kLeafSpace);
}

// Less than half full, strictly: of a capacity of 10, 4 entries are underfull and 5 are not.
bool CdxTag::underfull(const CdxNode& node) const {
  if (!node.leaf())
    return node.count() * 2 < static_cast<std::size_t>(F::interiorCapacity(rules_.length()));
  return cdxLeafBytes(node, rules_) * 2 < static_cast<std::size_t>(F::kLeafSpace);
}

std::size_t CdxTag::splitPoint(const CdxNode& node) const {
  const std::size_t n = node.count();
  // From the middle outwards, the first cut that leaves both halves on one page each.
  for (std::size_t d = 0; d < n; ++d) {
    for (std::size_t cut : {n / 2 + d, n / 2 - std::min(d, n / 2)}) {
      if (cut == 0 || cut >= n) continue;
      CdxNode a = node;
      CdxNode b;
      b.attributes = node.attributes;
      b.keyLength = node.keyLength;
      a.moveTail(cut, b);
      if (fitsOnePage(a) && fitsOnePage(b)) return cut;
    }
  }
  return n / 2;
}

// The last node of a level has no right sibling, so kNoPage is accepted and nothing is done.
void CdxTag::setLeftLink(std::uint32_t offset, std::uint32_t left) {
  if (offset == F::kNoPage) return;
  CdxNode n;
  readNode(offset, n, "right sibling");
  n.left = left;
  writeNode(n);
}

// Restores the rule that a parent's entry equals its child's last entry. The copy in path[level]
// must already hold its final entries.
void CdxTag::fixParents(Path& path, std::size_t level) {
  for (std::size_t l = level; l > 0; --l) {
    const CdxNode& child = path[l].node;
    if (child.count() == 0) return;
    Step& parent = path[l - 1];
    const std::size_t i = parent.index;
    const std::uint8_t* maxKey = child.key(child.count() - 1);
    const std::uint32_t maxRec = child.recNos.back();
    std::uint8_t* entryKey =
        parent.node.keys.data() + i * static_cast<std::size_t>(rules_.length());
    // Both key and record number are compared, as entries with equal keys differ only in the
    // number.
    if (std::memcmp(entryKey, maxKey, static_cast<std::size_t>(rules_.length())) == 0 &&
        parent.node.recNos[i] == maxRec) {
      return;
    }
    std::memcpy(entryKey, maxKey, static_cast<std::size_t>(rules_.length()));
    parent.node.recNos[i] = maxRec;
    writeNode(parent.node);
    // Only a change of the parent's own last entry matters further up. With entries 10, 20, 30,
    // turning 20 into 22 stops here, while turning 30 into 35 must go on to the grandparent.
    if (i + 1 != parent.node.count()) return;
  }
}

// Writes an edited node and repairs the levels above. A node that no longer fits is split, its
// right half going to a new page, and the parent with its extra entry is stored the same way, so
// splits can climb to the root.
void CdxTag::storeAt(Path& path, std::size_t level) {
  CdxNode& node = path[level].node;
  if (fitsOnePage(node)) {
    writeNode(node);
    fixParents(path, level);
    return;
  }
  CdxNode right;
  right.keyLength = node.keyLength;
  // Neither half may keep the root flag: when the root itself splits, a new root is put above
  // both.
  right.attributes = static_cast<std::uint16_t>(node.attributes & ~F::kAttrRoot);
  node.attributes = right.attributes;
  node.moveTail(splitPoint(node), right);
  right.offset = file_.allocate();
  right.left = node.offset;
  right.right = node.right;
  // Must run before node.right is replaced, since the old right sibling is the one whose left link
  // has to name the new page.
  setLeftLink(node.right, right.offset);
  node.right = right.offset;
  writeNode(node);
  writeNode(right);

  if (level == 0) {
    CdxNode root;
    root.keyLength = node.keyLength;
    root.attributes = F::kAttrRoot;
    root.offset = file_.allocate();
    root.insert(0, node.key(node.count() - 1), node.recNos.back(), node.offset);
    root.insert(1, right.key(right.count() - 1), right.recNos.back(), right.offset);
    writeNode(root);
    // Changed in memory only; the touch that ends the insert writes it.
    header_.root = root.offset;
    return;
  }
  Step& parent = path[level - 1];
  const std::size_t i = parent.index;
  // The entry that stood for the whole node now stands for its left half, and the right half gets
  // its own entry after it. If a node ending in 50 splits into halves ending in 30 and 50, its
  // parent entry 50 becomes 30, 50.
  std::memcpy(parent.node.keys.data() + i * static_cast<std::size_t>(rules_.length()),
              node.key(node.count() - 1), static_cast<std::size_t>(rules_.length()));
  parent.node.recNos[i] = node.recNos.back();
  parent.node.insert(i + 1, right.key(right.count() - 1), right.recNos.back(), right.offset);
  storeAt(path, level - 1);
}

// The full key and record number give the sorted position, which may be past the leaf's last
// entry. The pair must not be in the tag yet, as verify takes two equal entries for a wrong order;
// contains can tell.
void CdxTag::insert(const std::uint8_t* key, std::uint32_t recNo) {
  Path path;
  editPath(Target{key, static_cast<std::size_t>(rules_.length()), recNo}, path);
  Step& leaf = path.back();
  leaf.node.insert(leaf.index, key, recNo, 0);
  storeAt(path, path.size() - 1);
  // A negative count means that the leaves have not been counted yet; it stays so until keyCount
  // is asked.
  if (keyCount_ >= 0) ++keyCount_;
  touch();
}

// findLeaf gives the first entry at or after the pair, not necessarily the pair itself, so the
// position, record number and key bytes are all checked.
bool CdxTag::contains(const std::uint8_t* key, std::uint32_t recNo) {
  std::size_t i = 0;
  const CdxNodeRef leaf =
      findLeaf(Target{key, static_cast<std::size_t>(rules_.length()), recNo}, i);
  return i < leaf->count() && leaf->recNos[i] == recNo &&
         std::memcmp(leaf->key(i), key, static_cast<std::size_t>(rules_.length())) == 0;
}

// Joins the two neighbours to each other. The node's page is not released here; removeAt does that
// next.
void CdxTag::unlink(const CdxNode& node) {
  if (node.left != F::kNoPage) {
    CdxNode l;
    readNode(node.left, l, "left sibling");
    l.right = node.right;
    writeNode(l);
  }
  setLeftLink(node.right, node.left);
}

// Stores a node that has lost an entry. An empty node is dropped, an underfull one is merged with
// a sibling if both fit one page, and either way the parent loses an entry and goes through the
// same steps. Otherwise the node is written as it is.
void CdxTag::removeAt(Path& path, std::size_t level) {
  CdxNode& node = path[level].node;
  if (level == 0) {
    std::size_t collapses = 0;
    // A root with a single child only adds a level, so the child takes its place, repeatedly if
    // need be. The counter bounds the loop should child links form a cycle.
    while (!node.leaf() && node.count() == 1 && ++collapses < kMaxDepth) {
      CdxNode child;
      readNode(node.children[0], child, "child");
      child.attributes |= F::kAttrRoot;
      child.left = child.right = F::kNoPage;
      writeNode(child);
      file_.release(node.offset);
      header_.root = child.offset;
      node = std::move(child);
    }
    // An interior root without children would be reported as corrupt by the next descent; an empty
    // tag is a root that is a leaf.
    if (!node.leaf() && node.count() == 0) node.attributes = F::kAttrRoot | F::kAttrLeaf;
    writeNode(node);
    return;
  }
  Step& parent = path[level - 1];
  if (node.count() == 0) {
    unlink(node);
    file_.release(node.offset);
    parent.node.erase(parent.index);
    removeAt(path, level - 1);
    return;
  }
  if (underfull(node)) {
    const std::size_t i = parent.index;
    // The right sibling is tried first, then the left, and only siblings under the same parent, so
    // that one parent node takes the whole change.
    for (bool withRight : {true, false}) {
      if (withRight ? i + 1 >= parent.node.count() : i == 0) continue;
      CdxNode other;
      readNode(parent.node.children[withRight ? i + 1 : i - 1], other, "sibling");
      if (other.leaf() != node.leaf()) corrupt(other.offset, 0, "sibling of another level");
      // The left node of the pair is kept, so the other's entries can be appended in order and the
      // left link stays right.
      CdxNode& keep = withRight ? node : other;
      CdxNode& gone = withRight ? other : node;
      CdxNode merged = keep;
      CdxNode tail = gone;
      tail.moveTail(0, merged);
      if (!fitsOnePage(merged)) continue;
      merged.right = gone.right;
      setLeftLink(gone.right, merged.offset);
      file_.release(gone.offset);
      writeNode(merged);
      // At index 2, merging with the right sibling keeps entry 2 and erases 3; merging with the
      // left keeps entry 1 and erases 2. The kept entry takes the merged node's last key and
      // record number.
      const std::size_t keepAt = withRight ? i : i - 1;
      std::memcpy(parent.node.keys.data() + keepAt * static_cast<std::size_t>(rules_.length()),
                  merged.key(merged.count() - 1), static_cast<std::size_t>(rules_.length()));
      parent.node.recNos[keepAt] = merged.recNos.back();
      parent.node.erase(keepAt + 1);
      parent.index = keepAt;
      node = std::move(merged);
      removeAt(path, level - 1);
      return;
    }
  }
  // Reached also by an underfull node that fits with neither neighbour; it stays small. Its last
  // entry may have been the one removed, so the parents are brought into line.
  writeNode(node);
  fixParents(path, level);
}

// Returns false and writes nothing when the exact pair of key and record number is not in the tag.
bool CdxTag::remove(const std::uint8_t* key, std::uint32_t recNo) {
  Path path;
  editPath(Target{key, static_cast<std::size_t>(rules_.length()), recNo}, path);
  Step& leaf = path.back();
  if (leaf.index >= leaf.node.count() || leaf.node.recNos[leaf.index] != recNo ||
      std::memcmp(leaf.node.key(leaf.index), key, static_cast<std::size_t>(rules_.length())) != 0) {
    return false;
  }
  leaf.node.erase(leaf.index);
  removeAt(path, path.size() - 1);
  // Testing for more than 0 leaves an unknown count unknown, and keeps 0 from turning into -1,
  // which would read as unknown.
  if (keyCount_ > 0) --keyCount_;
  touch();
  return true;
}

// Adds up the entry counts in the leaf page headers without decoding any keys. The sum is kept,
// and insert and remove then keep it up to date.
std::uint32_t CdxTag::keyCount() {
  if (keyCount_ >= 0) return static_cast<std::uint32_t>(keyCount_);
  Places path;
  descendEdge(false, path);
  std::uint64_t total = 0;
  std::uint32_t offset = path.back().node->offset;
  CdxPage page;
  for (std::size_t steps = 0; offset != F::kNoPage; ++steps) {
    if (steps > walkLimit()) corrupt(offset, F::kNodeRight, "sibling links form a cycle");
    if (!file_.isPage(offset))
      corrupt(offset, F::kNodeRight, "right sibling is not a page of the file");
    file_.read(offset, page, "right sibling");
    if ((getLe16(page.data()) & F::kAttrLeaf) == 0)
      corrupt(offset, 0, "leaf chain reaches an interior node");
    total += getLe16(page.data() + F::kNodeKeyCount);
    offset = getLe32(page.data() + F::kNodeRight);
  }
  keyCount_ = static_cast<std::int64_t>(total);
  return static_cast<std::uint32_t>(total);
}

// Points the tag at another tree, whose number of keys the caller supplies. Cached nodes are
// dropped and the stamp raised, but the change counter in the header is written unchanged.
void CdxTag::setRoot(std::uint32_t root, std::uint32_t keyCount) {
  header_.root = root;
  keyCount_ = keyCount;
  forgetNodes();
  ++stamp_;
  writeHeader();
}

// Lists the tree's pages from the root down, each level from left to right by its sibling links.
// The tag's own header pages are not among them.
std::vector<std::uint32_t> CdxTag::pages() {
  std::vector<std::uint32_t> out;
  std::uint32_t levelStart = header_.root;
  for (std::size_t depth = 0; depth < kMaxDepth; ++depth) {
    CdxNode first;
    readNode(levelStart, first, "node");
    std::uint32_t offset = levelStart;
    CdxNode n;
    for (std::size_t steps = 0; offset != F::kNoPage; ++steps) {
      if (steps > walkLimit()) corrupt(offset, F::kNodeRight, "sibling links form a cycle");
      readNode(offset, n, "right sibling");
      out.push_back(offset);
      offset = n.right;
    }
    if (first.leaf()) return out;
    if (first.count() == 0) corrupt(levelStart, F::kNodeKeyCount, "interior node without keys");
    levelStart = first.children[0];
  }
  corrupt(levelStart, 0, "child links deeper than any tree (a cycle)");
}

// Returns an empty string for a sound tree, else the first problem found. Pages that cannot be
// read or decoded do not come back as text but go through corrupt.
std::string CdxTag::verify() {
  // Level by level from the root: each level's sibling chain must list exactly the children
  // of the level above, in order, and each parent entry must equal its child's last entry.
  const std::size_t keyLength = static_cast<std::size_t>(rules_.length());
  std::vector<std::uint32_t> expected{header_.root};
  std::vector<std::pair<std::string, std::uint32_t>> expectedMax;
  std::uint64_t entries = 0;
  for (std::size_t depth = 0; depth < kMaxDepth; ++depth) {
    std::vector<std::uint32_t> children;
    std::vector<std::pair<std::string, std::uint32_t>> childMax;
    std::uint32_t prev = F::kNoPage;
    std::string lastKey;
    std::uint32_t lastRec = 0;
    bool haveLast = false;
    bool leafLevel = false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      CdxNode n;
      readNode(expected[i], n, "node");
      // The longest text, "page 0x" with 8 hex digits, ": " and the NUL, takes 18 bytes.
      char where[24];
      std::snprintf(where, sizeof where, "page 0x%x: ", static_cast<unsigned>(expected[i]));
      if (n.left != prev) return std::string(where) + "left link";
      const std::uint32_t next = i + 1 < expected.size() ? expected[i + 1] : F::kNoPage;
      if (n.right != next) return std::string(where) + "right link";
      if (n.root() != (depth == 0)) return std::string(where) + "root attribute";
      if (i == 0) leafLevel = n.leaf();
      if (n.leaf() != leafLevel) return std::string(where) + "leaves at different depths";
      if (depth > 0 && n.count() == 0) return std::string(where) + "empty node below the root";
      for (std::size_t k = 0; k < n.count(); ++k) {
        std::string key(reinterpret_cast<const char*>(n.key(k)), keyLength);
        if (haveLast) {
          int c = rules_.compare(reinterpret_cast<const std::uint8_t*>(lastKey.data()), n.key(k),
                                 keyLength);
          // The last entry is carried from node to node, so order is checked across page
          // boundaries too. Equal keys need rising record numbers: K/5 after K/5 is refused.
          if (c > 0 || (c == 0 && lastRec >= n.recNos[k]))
            return std::string(where) + "entries out of order";
        }
        lastKey = key;
        lastRec = n.recNos[k];
        haveLast = true;
        if (!n.leaf()) {
          children.push_back(n.children[k]);
          childMax.emplace_back(key, n.recNos[k]);
        }
      }
      if (depth > 0 && n.count() > 0) {
        const auto& want = expectedMax[i];
        if (want.first !=
                std::string(reinterpret_cast<const char*>(n.key(n.count() - 1)), keyLength) ||
            want.second != n.recNos.back()) {
          return std::string(where) + "parent entry is not the node's last entry";
        }
      }
      if (n.leaf()) entries += n.count();
      prev = expected[i];
    }
    if (leafLevel) {
      if (keyCount_ >= 0 && static_cast<std::uint64_t>(keyCount_) != entries)
        return "key count out of step";
      return {};
    }
    expected = std::move(children);
    expectedMax = std::move(childMax);
  }
  return "tree deeper than any sound tree";
}

// Callers that have no target to check pass the leaf's count as index, which leaves only the test
// for a right sibling.
void CdxTag::checkLastLeaf(const CdxNode& leaf, std::size_t index) const {
  // Reached past the last entry of every level: the leaf must be the tag's last and hold no
  // entry at or after the target. A level that lost entries (its key count lowered) would
  // otherwise send seeks past the end, or back, silently.
  if (leaf.right != F::kNoPage || index < leaf.count()) {
    corrupt(leaf.offset, F::kNodeRight, "entries past the last entry of the levels above");
  }
}

void CdxTag::checkParentEntry(const CdxNode& node) const {
  // The parent's entry for a node is the node's last entry: a target at or before the parent's
  // entry but past every entry of the node means the node lost entries.
  corrupt(node.offset, F::kNodeKeyCount, "entries missing before the parent's entry");
}

// Callers count on this not coming back: findLeaf and pages have no return after it, and
// cachedNode would go on with a node that failed to decode. An empty name stands for the tag
// directory.
void CdxTag::corrupt(std::uint32_t page, int offset, const std::string& what) const {
  file_.corrupt(page, offset,
                what + (name_.empty() ? " in the tag directory" : " in tag " + name_));
}

}  // namespace xbase
