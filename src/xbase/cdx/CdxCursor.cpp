#include "xbase/cdx/CdxCursor.h"

#include <cstring>

namespace xbase {

namespace {
using F = CdxFormat;
}

bool CdxCursor::invalidate() {
  valid_ = false;
  return false;
}

bool CdxCursor::land(CdxNodeRef leaf, std::size_t index) {
  leaf_ = std::move(leaf);
  index_ = index;
  steps_ = 0;
  direction_ = 0;
  valid_ = true;
  while (index_ >= leaf_->count()) {
    if (!stepRight()) return invalidate();
  }
  stamp_ = tag_->stamp();
  return true;
}

// Moves to the first entry of the right sibling. The sibling must be a leaf linking back.
bool CdxCursor::stepRight() {
  const std::uint32_t next = leaf_->right;
  if (next == F::kNoPage) return false;
  if (direction_ != 1) steps_ = 0;
  direction_ = 1;
  if (++steps_ > tag_->walkLimit())
    tag_->file().corrupt(leaf_->offset, F::kNodeRight, "sibling links form a cycle");
  const std::uint32_t from = leaf_->offset;
  leaf_ = tag_->node(next, "right sibling");
  if (!leaf_->leaf()) tag_->file().corrupt(next, 0, "right sibling of a leaf is not a leaf");
  if (leaf_->left != from) tag_->file().corrupt(next, F::kNodeLeft, "sibling links disagree");
  index_ = 0;
  return true;
}

bool CdxCursor::stepLeft() {
  const std::uint32_t next = leaf_->left;
  if (next == F::kNoPage) return false;
  if (direction_ != -1) steps_ = 0;
  direction_ = -1;
  if (++steps_ > tag_->walkLimit())
    tag_->file().corrupt(leaf_->offset, F::kNodeLeft, "sibling links form a cycle");
  const std::uint32_t from = leaf_->offset;
  leaf_ = tag_->node(next, "left sibling");
  if (!leaf_->leaf()) tag_->file().corrupt(next, 0, "left sibling of a leaf is not a leaf");
  if (leaf_->right != from) tag_->file().corrupt(next, F::kNodeRight, "sibling links disagree");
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
  leaf_ = std::move(path.back().node);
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
  const std::string key(this->key());
  const std::uint32_t recNo = this->recNo();
  if (!seekEntry(key, recNo)) return false;
  exact = this->recNo() == recNo && this->key() == key;
  return true;
}

bool CdxCursor::next() {
  if (!valid_) return false;
  bool exact = false;
  if (!restore(exact)) return false;
  // When the entry went away the cursor already stands on the one that followed it.
  if (!exact) return true;
  ++index_;
  while (index_ >= leaf_->count()) {
    if (!stepRight()) return invalidate();
  }
  return true;
}

bool CdxCursor::prev() {
  if (!valid_) return false;
  bool exact = false;
  // Nothing at or after the entry any more: its predecessor is the last entry.
  if (!restore(exact)) return last();
  while (index_ == 0) {
    if (!stepLeft()) return invalidate();
  }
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
  if (this->recNo() != recNo || this->key() != key) return invalidate();
  return true;
}

bool CdxCursor::matches(std::string_view prefix) const {
  return tag_->rules().compare(leaf_->key(index_),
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
