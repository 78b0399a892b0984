// FilterCache: the outcome of a work area's filter on the records of its table, learnt a block
// of records at a time, and, when few records pass, those records in the area's active order.
//
// Owned by one WorkAreaImpl, which fills it, keeps it in step with the table's changes and
// empties it when the filter or the order changes. A block is evaluated whole the first time
// one of its records is asked about, so the first page after setting a filter costs the few
// blocks it touches, not a pass over the table; the area fills the rest once most blocks are
// known. It knows nothing of deleted records: the area checks the deleted flag itself, so the
// cache holds whatever the settings say. The passing list is built separately from the
// outcome, since it needs the active order.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace xbase {

class FilterCache {
 public:
  // A list is kept when at most one record in this many passes.
  static constexpr std::uint32_t kSparseRatio = 32;
  // Records evaluated together: few enough that a page's worth of scattered records costs
  // little, many enough that the bookkeeping does not show.
  static constexpr std::uint32_t kBlock = 256;

  bool valid() const { return valid_; }
  void clear();
  // Starts over for records 1..recCount, none known yet; valid() afterwards.
  void reset(std::uint32_t recCount);
  // Whether recNo's block has been evaluated. REQUIRES: valid(); 1 <= recNo <= records().
  bool known(std::uint32_t recNo) const { return known_[(recNo - 1) / kBlock] != 0; }
  // Whether every block has been evaluated.
  bool complete() const { return valid_ && knownBlocks_ == known_.size(); }
  // Blocks evaluated, and all there are.
  std::size_t knownBlocks() const { return knownBlocks_; }
  std::size_t blocks() const { return known_.size(); }
  // The records of recNo's block: [first, last]. REQUIRES: as known().
  std::uint32_t blockFirst(std::uint32_t recNo) const { return (recNo - 1) / kBlock * kBlock + 1; }
  std::uint32_t blockLast(std::uint32_t recNo) const;
  // Marks recNo's block evaluated, once set() has recorded each of its records.
  void markKnown(std::uint32_t recNo);
  // REQUIRES: known(recNo).
  bool passes(std::uint32_t recNo) const {
    return (bits_[(recNo - 1) >> 6] >> ((recNo - 1) & 63) & 1) != 0;
  }
  // The passing records among the known blocks, in record order.
  std::vector<std::uint32_t> passingRecords() const;
  // Records the outcome of recNo; true when it changed. REQUIRES: valid(), recNo <= records().
  bool set(std::uint32_t recNo, bool pass);
  // One more record at the end, not passing, its block known (a block it starts holds only
  // it). REQUIRES: valid(); the caller set()s its outcome next.
  void append();
  std::uint32_t records() const { return records_; }
  // Passing records among the known blocks (all of them once complete()).
  std::uint32_t passing() const { return passing_; }
  // Whether so few records pass that walking a list of them beats walking the order.
  bool sparse() const { return complete() && passing_ <= records_ / kSparseRatio; }

  // The passing records in the active order, once built.
  bool hasList() const { return hasList_; }
  void dropList();
  // REQUIRES: every passing record exactly once, in the active order.
  void setList(std::vector<std::uint32_t> list);
  const std::vector<std::uint32_t>& list() const { return list_; }
  // The place of recNo in list(); -1 when it is not there. REQUIRES: hasList().
  long placeOf(std::uint32_t recNo) const;

 private:
  bool valid_ = false;
  std::uint32_t records_ = 0;
  std::uint32_t passing_ = 0;
  std::vector<std::uint64_t> bits_;
  std::vector<std::uint8_t> known_;  // per block
  std::size_t knownBlocks_ = 0;
  bool hasList_ = false;
  std::vector<std::uint32_t> list_;
  std::unordered_map<std::uint32_t, std::uint32_t> place_;
};

}  // namespace xbase
