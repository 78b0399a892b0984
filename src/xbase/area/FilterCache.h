// FilterCache: the outcome of a work area's filter on every record of its table, and, when
// few records pass, those records in the area's active order.
//
// Owned by one WorkAreaImpl, which fills it, keeps it in step with the table's changes and
// empties it when the filter or the order changes. It knows nothing of deleted records: the
// area checks the deleted flag itself, so the cache holds whatever the settings say. The
// passing list is built separately from the outcome, since it walks the active order.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace xbase {

class FilterCache {
 public:
  // A list is kept when at most one record in this many passes.
  static constexpr std::uint32_t kSparseRatio = 32;

  bool valid() const { return valid_; }
  void clear();
  // Starts over for records 1..recCount, none passing yet; valid() afterwards.
  void reset(std::uint32_t recCount);
  // REQUIRES: valid(); 1 <= recNo <= records().
  bool passes(std::uint32_t recNo) const {
    return (bits_[(recNo - 1) >> 6] >> ((recNo - 1) & 63) & 1) != 0;
  }
  // Records the outcome of recNo; true when it changed. REQUIRES: valid(), recNo <= records().
  bool set(std::uint32_t recNo, bool pass);
  // One more record at the end. REQUIRES: valid().
  void append(bool pass);
  std::uint32_t records() const { return records_; }
  std::uint32_t passing() const { return passing_; }
  // Whether so few records pass that walking a list of them beats walking the order.
  bool sparse() const { return valid_ && passing_ <= records_ / kSparseRatio; }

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
  bool hasList_ = false;
  std::vector<std::uint32_t> list_;
  std::unordered_map<std::uint32_t, std::uint32_t> place_;
};

}  // namespace xbase
