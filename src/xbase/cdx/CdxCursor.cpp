/*
 * Places and moves a position among one tag's entries. The seeks, first() and goFraction() get a
 * leaf and an index from the tag, and land() turns that pair into an entry; last() and prev() work
 * leftward through stepLeft(). The position has two forms, a decoded node with index_ or a forward
 * reader, and reading_ tells which one counts. nextSlow() and prev() call syncIndex() and then
 * restore() before they move, so that they start from a current index and stamp.
 */
#include "xbase/cdx/CdxCursor.h"

#include <cstring>

namespace xbase {

namespace {
using F = CdxFormat;
}

CdxCursor::CdxCursor(CdxTag& tag)
    : tag_(&tag), keyLength_(static_cast<std::size_t>(tag.header().keyLength)) {}

CdxCursor::~CdxCursor() = default;

// Returns false so that a failing move can end with "return invalidate()".
bool CdxCursor::invalidate() {
  valid_ = false;
  reading_ = false;
  return false;
}

void CdxCursor::useNode(CdxNodeRef leaf) {
  leaf_ = std::move(leaf);
  reading_ = false;
}

// index may equal the leaf's count when the target lies past its last entry: index 5 in a leaf of
// 5 becomes entry 0 of the next leaf that is not empty. With no such leaf the cursor ends up
// invalid.
bool CdxCursor::land(CdxNodeRef leaf, std::size_t index) {
  useNode(std::move(leaf));
  index_ = index;
  steps_ = 0;
  direction_ = 0;
  valid_ = true;
  while (index_ >= leafCount()) {
    if (!stepRight()) return invalidate();
  }
  stamp_ = tag_->stamp();
  return true;
}

// Moves to the first entry of the right sibling. The sibling must be a leaf linking back.
bool CdxCursor::stepRight() {
  const std::uint32_t next = reading_ ? reader_->right() : leaf_->right;
  if (next == F::kNoPage) return false;
  if (direction_ != 1) steps_ = 0;
  direction_ = 1;
  // Taken before readLeaf() refills the reader, which may itself hold the leaf being left.
  const std::uint32_t from = leafOffset();
  if (++steps_ > tag_->walkLimit())
    tag_->corrupt(from, F::kNodeRight, "sibling links form a cycle");
  if (!reader_) reader_ = std::make_unique<CdxLeafReader>();
  if (!tag_->readLeaf(next, *reader_, "right sibling")) {
    // Decoded the usual way, so that a damaged page is reported as any other read reports it.
    tag_->node(next, "right sibling");
    tag_->corrupt(next, 0, "right sibling of a leaf is not a leaf");
  }
  leaf_.reset();
  reading_ = true;
  readerOffset_ = next;
  if (reader_->left() != from) tag_->corrupt(next, F::kNodeLeft, "sibling links disagree");
  index_ = 0;
  // The reader now stands on entry 0, matching index_. An empty leaf is left unadvanced, and the
  // caller's loop steps on.
  if (reader_->count() > 0) reader_->advance();
  return true;
}

bool CdxCursor::stepLeft() {
  if (reading_) useNode(tag_->node(readerOffset_, "leaf"));
  const std::uint32_t next = leaf_->left;
  if (next == F::kNoPage) return false;
  if (direction_ != -1) steps_ = 0;
  direction_ = -1;
  if (++steps_ > tag_->walkLimit())
    tag_->corrupt(leaf_->offset, F::kNodeLeft, "sibling links form a cycle");
  const std::uint32_t from = leaf_->offset;
  leaf_ = tag_->node(next, "left sibling");
  if (!leaf_->leaf()) tag_->corrupt(next, 0, "left sibling of a leaf is not a leaf");
  if (leaf_->right != from) tag_->corrupt(next, F::kNodeRight, "sibling links disagree");
  // One past the last entry: callers subtract one, and an empty leaf gives 0, which keeps prev()
  // stepping.
  index_ = leaf_->count();
  return true;
}

bool CdxCursor::first() {
  CdxTag::Places path;
  tag_->descendEdge(false, path);
  return land(std::move(path.back().node), path.back().index);
}

bool CdxCursor::last() {
  CdxTag::Places path;
  tag_->descendEdge(true, path);
  useNode(std::move(path.back().node));
  steps_ = 0;
  direction_ = 0;
  valid_ = true;
  while (leaf_->count() == 0) {
    if (!stepLeft()) return invalidate();
  }
  index_ = leaf_->count() - 1;
  stamp_ = tag_->stamp();
  return true;
}

bool CdxCursor::restore(bool& exact) {
  exact = false;
  if (stamp_ == tag_->stamp()) {
    exact = true;
    return true;
  }
  // Copied, because seekEntry() replaces the leaf that key() points into.
  const std::string key(this->key());
  const std::uint32_t recNo = this->recNo();
  if (!seekEntry(key, recNo)) return false;
  exact = this->recNo() == recNo && this->key() == key;
  return true;
}

bool CdxCursor::nextSlow() {
  if (!valid_) return false;
  syncIndex();
  bool exact = false;
  if (!restore(exact)) return false;
  // When the entry went away the cursor already stands on the one that followed it.
  if (!exact) return true;
  ++index_;
  while (index_ >= leafCount()) {
    if (!stepRight()) return invalidate();
  }
  // After stepRight() index_ is 0 and the reader has already advanced; otherwise it must follow
  // the increment above.
  if (reading_ && index_ > 0) reader_->advance();
  return true;
}

bool CdxCursor::prev() {
  if (!valid_) return false;
  syncIndex();
  bool exact = false;
  // Nothing at or after the entry any more: its predecessor is the last entry.
  if (!restore(exact)) return last();
  // The reader only goes forward, so moving back needs the decoded node.
  if (reading_) useNode(tag_->node(readerOffset_, "leaf"));
  while (index_ == 0) {
    if (!stepLeft()) return invalidate();
  }
  // Right for a removed entry too: with 20 gone from 10, 20, 30, restore() lands on 30 and one
  // back is 10.
  --index_;
  return true;
}

bool CdxCursor::seek(std::string_view prefix) {
  std::size_t index = 0;
  CdxNodeRef leaf = tag_->findLeaf(
      CdxTag::Target{reinterpret_cast<const std::uint8_t*>(prefix.data()), prefix.size(), 0},
      index);
  return land(std::move(leaf), index);
}

bool CdxCursor::seekEntry(std::string_view key, std::uint32_t recNo) {
  std::size_t index = 0;
  CdxNodeRef leaf = tag_->findLeaf(
      CdxTag::Target{reinterpret_cast<const std::uint8_t*>(key.data()), key.size(), recNo}, index);
  return land(std::move(leaf), index);
}

bool CdxCursor::positionAt(std::string_view key, std::uint32_t recNo) {
  if (!seekEntry(key, recNo)) return false;
  // seekEntry() also accepts a later entry, so a search for record 7 that lands on record 9 is
  // refused here.
  if (this->recNo() != recNo || this->key() != key) return invalidate();
  return true;
}

bool CdxCursor::matches(std::string_view prefix) const {
  return tag_->rules().compare(reinterpret_cast<const std::uint8_t*>(key().data()),
                               reinterpret_cast<const std::uint8_t*>(prefix.data()),
                               prefix.size()) == 0;
}

double CdxCursor::fraction() {
  if (!valid_) return 1.0;
  // The entry as the cursor last saw it, whether or not the tag still holds it.
  const std::string key(this->key());
  CdxTag::Places path;
  tag_->descend(
      CdxTag::Target{reinterpret_cast<const std::uint8_t*>(key.data()), key.size(), recNo()}, path);
  double f = 0;
  double scale = 1;
  for (const CdxTag::Place& s : path) {
    const std::size_t n = s.node->count();
    if (n == 0) break;
    // Each level divides the span its parent left: child 2 of 4, then entry 5 of 10, gives 2/4 +
    // 1/4 * 5/10 = 0.625. The min keeps a past-the-end index inside its node.
    f += scale * static_cast<double>(std::min(s.index, n - 1)) / static_cast<double>(n);
    scale /= static_cast<double>(n);
  }
  return f;
}

bool CdxCursor::goFraction(double f) {
  CdxTag::Places path;
  tag_->descendFraction(f, path);
  return land(std::move(path.back().node), path.back().index);
}

}  // namespace xbase
