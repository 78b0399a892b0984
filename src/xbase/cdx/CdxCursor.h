// CdxCursor: a position among the entries of one tag, in tag order.
//
// Borrows the CdxTag it walks (REQUIRES: the tag outlives the cursor). Placed by a seek, it
// shares the decoded leaf it lands on with the tag's node cache; holding it keeps it alive
// after the cache lets go. Walking right onto the next leaf it reads that leaf with its own
// CdxLeafReader instead, building each key over the one before, so a walk decodes every leaf
// once and expands no key twice; stepping back onto a leaf read that way takes the decoded
// node from the tag. When the tag changes under it (its stamp moves), the cursor finds its
// entry again by key and record number before it moves on; an entry removed meanwhile leaves
// it on the entry that followed. Walking right or left follows the leaves' sibling links,
// checked against each other; a walk in one direction is bounded by the file's page count.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "xbase/cdx/CdxLeafReader.h"
#include "xbase/cdx/CdxTag.h"

namespace xbase {

class CdxCursor {
 public:
  explicit CdxCursor(CdxTag& tag);
  ~CdxCursor();
  CdxCursor(const CdxCursor&) = delete;
  CdxCursor& operator=(const CdxCursor&) = delete;

  bool valid() const { return valid_; }
  bool first();
  bool last();
  // REQUIRES: valid(); false (and not valid) past the last entry.
  bool next() {
    // Within a leaf being read, while nothing changed: the common step of a walk.
    if (reading_ && stamp_ == tag_->stamp() && reader_->read() < reader_->count()) {
      reader_->advance();
      return true;
    }
    return nextSlow();
  }
  bool prev();  // REQUIRES: valid(); false (and not valid) before the first entry
  // The first entry whose key, over prefix.size() bytes, is not less than prefix.
  // REQUIRES: prefix.size() <= key length.
  bool seek(std::string_view prefix);
  // The first entry at or after (key, recNo). REQUIRES: key.size() == key length.
  bool seekEntry(std::string_view key, std::uint32_t recNo);
  // Exactly that entry; false (cursor not valid) when the tag has none.
  bool positionAt(std::string_view key, std::uint32_t recNo);
  // Approximate place among all entries, 0..1; and the entry nearest a place.
  double fraction();
  bool goFraction(double f);

  // REQUIRES: valid().
  std::string_view key() const {
    return {reinterpret_cast<const char*>(reading_ ? reader_->key() : leaf_->key(index_)),
            keyLength_};
  }
  std::uint32_t recNo() const { return reading_ ? reader_->recNo() : leaf_->recNos[index_]; }
  // The file offset of the leaf page holding the current entry. REQUIRES: valid().
  std::uint32_t pageOffset() const { return leafOffset(); }
  // The record number k entries on (k < 0: back) when it is in the leaf at hand; 0 when it
  // is not, or the cursor is not valid. Costs nothing: for reading ahead.
  std::uint32_t recNoAhead(int k) const {
    if (!valid_) return 0;
    if (reading_) return k > 0 ? reader_->recNoAhead(static_cast<std::size_t>(k)) : 0;
    const long at = static_cast<long>(index_) + k;
    return at >= 0 && at < static_cast<long>(leaf_->count())
               ? leaf_->recNos[static_cast<std::size_t>(at)]
               : 0;
  }
  // Whether the current key begins with prefix under the tag's collation. REQUIRES: valid().
  bool matches(std::string_view prefix) const;

 private:
  bool nextSlow();
  void syncIndex() {
    if (reading_) index_ = reader_->read() - 1;
  }
  bool land(CdxNodeRef leaf, std::size_t index);
  void useNode(CdxNodeRef leaf);
  std::size_t leafCount() const { return reading_ ? reader_->count() : leaf_->count(); }
  std::uint32_t leafOffset() const { return reading_ ? readerOffset_ : leaf_->offset; }
  bool stepRight();
  bool stepLeft();
  bool invalidate();
  // Re-finds the current entry after the tag changed; exact tells whether it is still there.
  bool restore(bool& exact);

  CdxTag* tag_;
  std::size_t keyLength_;
  // The leaf stood on: the shared decoded node (leaf_, entry index_), or, while reading_,
  // the reader (entry reader_->read() - 1) of the page at readerOffset_; index_ then catches
  // up in syncIndex() before it is used, so that the step of a walk counts once.
  CdxNodeRef leaf_;
  std::unique_ptr<CdxLeafReader> reader_;
  bool reading_ = false;  // only while valid_
  std::uint32_t readerOffset_ = 0;
  std::size_t index_ = 0;
  bool valid_ = false;
  std::uint64_t stamp_ = 0;  // the tag's stamp when the cursor last moved
  // Leaf steps in one direction since the cursor was placed; more than the file has pages
  // means the sibling links go round in a circle.
  std::size_t steps_ = 0;
  int direction_ = 0;
};

}  // namespace xbase
