/*
 * Walks a shared list by a one-based place, with 0 for nowhere. The constructor inverts the list
 * into a table indexed by record number, so positionAt() and arrange() look places up instead of
 * searching. The other moves go through at(), which sets the cursor and returns the record there.
 */
#include "xbase/area/ListOrder.h"

#include <algorithm>
#include <cmath>

namespace xbase {

ListOrder::ListOrder(std::shared_ptr<const std::vector<std::uint32_t>> records,
                     std::uint32_t recCount)
    : records_(std::move(records)), placeOf_(std::size_t{recCount} + 1, 0) {
  for (std::size_t i = 0; i < records_->size(); ++i) {
    const std::uint32_t r = (*records_)[i];
    // With 7 first on the list, placeOf_[7] becomes 1; records not listed keep 0.
    if (r >= 1 && r <= recCount) placeOf_[r] = static_cast<std::uint32_t>(i + 1);
  }
}

std::uint32_t ListOrder::at(std::size_t place) {
  current_ = place;
  return place == 0 ? 0 : (*records_)[place - 1];
}

std::uint32_t ListOrder::first() { return at(records_->empty() ? 0 : 1); }
std::uint32_t ListOrder::last() { return at(records_->size()); }

std::uint32_t ListOrder::next() {
  // Without this test, 0 + 1 would restart the walk at the first entry.
  if (current_ == 0) return 0;
  return at(current_ < records_->size() ? current_ + 1 : 0);
}

std::uint32_t ListOrder::prev() { return at(current_ > 1 ? current_ - 1 : 0); }

bool ListOrder::positionAt(std::uint32_t recNo) {
  current_ = recNo < placeOf_.size() ? placeOf_[recNo] : 0;
  return current_ != 0;
}

std::uint32_t ListOrder::seek(const Value&) { return at(0); }
bool ListOrder::currentMatches(const Value&) const { return false; }

std::uint32_t ListOrder::keyCount() const { return static_cast<std::uint32_t>(records_->size()); }

double ListOrder::fraction() const {
  const std::size_t n = records_->size();
  // Nowhere on a list with entries counts as the end, 1.0; a single entry gives 0.0 and avoids
  // dividing by zero.
  if (current_ == 0 || n <= 1) return current_ == 0 && n > 0 ? 1.0 : 0.0;
  return static_cast<double>(current_ - 1) / static_cast<double>(n - 1);
}

std::uint32_t ListOrder::goFraction(double f) {
  const std::size_t n = records_->size();
  if (n == 0) return at(0);
  // Written as a negation so that NaN also becomes 0.
  if (!(f > 0)) f = 0;
  if (f > 1) f = 1;
  // With 5 entries, 0.5 gives 1 + 2 = place 3.
  return at(1 + static_cast<std::size_t>(std::lround(f * static_cast<double>(n - 1))));
}

bool ListOrder::arrange(std::vector<std::uint32_t>& recNos) {
  // Checking every record before sorting leaves recNos untouched on failure and keeps the
  // comparator's lookups in range.
  for (std::uint32_t r : recNos) {
    if (r >= placeOf_.size() || placeOf_[r] == 0) return false;
  }
  std::sort(recNos.begin(), recNos.end(),
            [this](std::uint32_t a, std::uint32_t b) { return placeOf_[a] < placeOf_[b]; });
  return true;
}

std::uint32_t ListOrder::ahead(int k) const {
  if (current_ == 0 || k < 0) return 0;
  // From place 3, k = 2 reads place 5, and k = 0 the current record.
  const std::size_t place = current_ + static_cast<std::size_t>(k);
  return place <= records_->size() ? (*records_)[place - 1] : 0;
}

}  // namespace xbase
