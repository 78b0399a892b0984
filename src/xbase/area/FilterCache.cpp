/*
 * Keeps one pass bit per record and one flag per block, with running counts so that no query has
 * to recount. After reset() sizes both arrays, set() records outcomes and markKnown() follows once
 * a block is filled. The ordered list is separate state: set() and append() leave it as it was, so
 * the caller must drop or rebuild it.
 */
#include "xbase/area/FilterCache.h"

#include <algorithm>
#include <bit>

namespace xbase {

void FilterCache::clear() {
  valid_ = false;
  records_ = 0;
  passing_ = 0;
  bits_.clear();
  known_.clear();
  knownBlocks_ = 0;
  dropList();
}

void FilterCache::reset(std::uint32_t recCount) {
  clear();
  valid_ = true;
  records_ = recCount;
  // Widened to 64 bits so that rounding up cannot wrap near the largest count; 65 records take (65
  // + 63) / 64 = 2 words.
  bits_.assign((std::uint64_t{recCount} + 63) / 64, 0);
  known_.assign((std::uint64_t{recCount} + kBlock - 1) / kBlock, 0);
}

std::uint32_t FilterCache::blockLast(std::uint32_t recNo) const {
  return std::min(records_, blockFirst(recNo) + kBlock - 1);
}

void FilterCache::markKnown(std::uint32_t recNo) {
  std::uint8_t& k = known_[(recNo - 1) / kBlock];
  // Counted once per block however often it is marked, since complete() compares this count with
  // the number of blocks.
  if (k == 0) ++knownBlocks_;
  k = 1;
}

std::vector<std::uint32_t> FilterCache::passingRecords() const {
  std::vector<std::uint32_t> out;
  out.reserve(passing_);
  // A word at a time: most words of a short list are empty.
  for (std::size_t i = 0; i < bits_.size(); ++i) {
    // Clearing the lowest set bit each time yields ascending record numbers: bit 3 of word 1 is
    // record 64 + 3 + 1 = 68.
    for (std::uint64_t w = bits_[i]; w != 0; w &= w - 1) {
      out.push_back(static_cast<std::uint32_t>(i * 64 + std::countr_zero(w) + 1));
    }
  }
  return out;
}

bool FilterCache::set(std::uint32_t recNo, bool pass) {
  // The flip and the count below are right only when the outcome really differs.
  if (passes(recNo) == pass) return false;
  bits_[(recNo - 1) >> 6] ^= std::uint64_t{1} << ((recNo - 1) & 63);
  if (pass) {
    ++passing_;
  } else {
    --passing_;
  }
  return true;
}

void FilterCache::append() {
  ++records_;
  if (bits_.size() * 64 < records_) bits_.push_back(0);
  if (known_.size() * kBlock < records_) {
    known_.push_back(1);
    ++knownBlocks_;
  }
}

void FilterCache::dropList() {
  hasList_ = false;
  list_.clear();
  place_.clear();
}

void FilterCache::setList(std::vector<std::uint32_t> list) {
  list_ = std::move(list);
  place_.clear();
  place_.reserve(list_.size());
  for (std::size_t i = 0; i < list_.size(); ++i)
    place_.emplace(list_[i], static_cast<std::uint32_t>(i));
  hasList_ = true;
}

long FilterCache::placeOf(std::uint32_t recNo) const {
  const auto it = place_.find(recNo);
  return it == place_.end() ? -1 : static_cast<long>(it->second);
}

}  // namespace xbase
