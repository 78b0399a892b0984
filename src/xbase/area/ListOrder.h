// ListOrder: an Order over a list of record numbers held in memory, for orders that no index
// tag stores (a sort by any column).
//
// The list is shared and never changed: the caller builds it once and may hand it to areas
// again while it still fits the table. Records not on the list are not reached in this order.
// It has no keys: seek() finds nothing.
#pragma once

#include <memory>
#include <vector>

#include "xbase/area/Order.h"

namespace xbase {

class ListOrder : public Order {
 public:
  // REQUIRES: every number on records is between 1 and recCount, each at most once.
  ListOrder(std::shared_ptr<const std::vector<std::uint32_t>> records, std::uint32_t recCount);

  std::uint32_t first() override;
  std::uint32_t last() override;
  std::uint32_t next() override;
  std::uint32_t prev() override;
  bool positionAt(std::uint32_t recNo) override;
  std::uint32_t seek(const Value& key) override;
  bool currentMatches(const Value& key) const override;
  std::uint32_t keyCount() const override;
  double fraction() const override;
  std::uint32_t goFraction(double f) override;
  bool arrange(std::vector<std::uint32_t>& recNos) override;
  std::uint32_t ahead(int k) const override;

 private:
  std::uint32_t at(std::size_t place);

  std::shared_ptr<const std::vector<std::uint32_t>> records_;
  // For each record number, its place on the list plus one; 0 when it is not there.
  std::vector<std::uint32_t> placeOf_;
  std::size_t current_ = 0;  // place plus one; 0: nowhere
};

}  // namespace xbase
