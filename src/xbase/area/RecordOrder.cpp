/*
 * Uses the record number itself as the cursor, so moving is plain arithmetic and no list is kept.
 * The table's count is read afresh on each call that needs it, which makes appended records
 * reachable without rebuilding the order.
 */
#include "xbase/area/RecordOrder.h"

#include <algorithm>
#include <cmath>

namespace xbase {

std::uint32_t RecordOrder::first() { return current_ = table_.recCount() > 0 ? 1 : 0; }
std::uint32_t RecordOrder::last() { return current_ = table_.recCount(); }

std::uint32_t RecordOrder::next() {
  if (current_ == 0) return 0;
  // Stepping past the last record leaves the cursor nowhere, so further calls return 0 rather than
  // wrapping round.
  return current_ = current_ < table_.recCount() ? current_ + 1 : 0;
}

std::uint32_t RecordOrder::prev() { return current_ = current_ > 1 ? current_ - 1 : 0; }

bool RecordOrder::positionAt(std::uint32_t recNo) {
  current_ = recNo >= 1 && recNo <= table_.recCount() ? recNo : 0;
  return current_ != 0;
}

std::uint32_t RecordOrder::seek(const Value&) { return current_ = 0; }
bool RecordOrder::currentMatches(const Value&) const { return false; }
std::uint32_t RecordOrder::keyCount() const { return table_.recCount(); }

double RecordOrder::fraction() const {
  const std::uint32_t n = table_.recCount();
  if (current_ == 0 || n <= 1) return current_ == 0 && n > 0 ? 1.0 : 0.0;
  return static_cast<double>(current_ - 1) / (n - 1);
}

std::uint32_t RecordOrder::goFraction(double f) {
  const std::uint32_t n = table_.recCount();
  if (n == 0) return current_ = 0;
  if (!(f > 0)) f = 0;
  if (f > 1) f = 1;
  // With 101 records, 0.25 gives 1 + 25 = record 26.
  return current_ = 1 + static_cast<std::uint32_t>(std::lround(f * (n - 1)));
}

bool RecordOrder::arrange(std::vector<std::uint32_t>& recNos) {
  // Ascending numbers are this order, so neither the table nor the cursor is consulted.
  std::sort(recNos.begin(), recNos.end());
  return true;
}

}  // namespace xbase
