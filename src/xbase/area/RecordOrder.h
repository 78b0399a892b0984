// RecordOrder: the Order of record numbers, used when no tag is active.
//
// Holds a reference to its table, which REQUIRES to outlive it; it follows the record count as
// records are appended. It has no keys: seek() finds nothing.
#pragma once

#include "xbase/area/Order.h"
#include "xbase/dbf/DbfTable.h"

namespace xbase {

class RecordOrder : public Order {
 public:
  explicit RecordOrder(const DbfTable& table) : table_(table) {}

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

 private:
  const DbfTable& table_;
  std::uint32_t current_ = 0;
};

}  // namespace xbase
