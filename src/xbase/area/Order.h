// Order: a cursor over the record numbers of one table in one order.
//
// A WorkArea owns exactly one active Order: RecordOrder (record-number order) or a tag's
// order from TableIndexes. The Order knows nothing of filters or deleted records; the WorkArea
// skips what is not visible. Record numbers are 1-based; 0 means "no such entry", after which
// the cursor stands nowhere and next()/prev() return 0 until it is placed again.
#pragma once

#include <cstdint>
#include <vector>

#include "xbase/base/Value.h"

namespace xbase {

class Order {
 public:
  virtual ~Order() = default;

  virtual std::uint32_t first() = 0;
  virtual std::uint32_t last() = 0;
  virtual std::uint32_t next() = 0;
  virtual std::uint32_t prev() = 0;
  // Places the cursor on recNo's entry; false when the order holds no such entry.
  virtual bool positionAt(std::uint32_t recNo) = 0;
  // Places the cursor on the first entry whose key is not less than key, a character key
  // compared over its own length (cut to the key width); returns its record number or 0.
  virtual std::uint32_t seek(const Value& key) = 0;
  // Whether the entry under the cursor has a key matching key as seek() compares it.
  virtual bool currentMatches(const Value& key) const = 0;
  // Entries in the order, and the cursor's approximate place among them (0..1).
  virtual std::uint32_t keyCount() const = 0;
  virtual double fraction() const = 0;
  virtual std::uint32_t goFraction(double f) = 0;
  // Puts recNos (records the order holds, each once) in this order by finding each one's
  // place, which may move the cursor; false when some record's place is not found that way
  // (recNos then in no particular order) and only a walk can tell.
  virtual bool arrange(std::vector<std::uint32_t>& recNos) = 0;
  // A record next() would reach after k calls, when the order knows it without moving; 0
  // when it does not. Only for reading records ahead; never changes the position.
  virtual std::uint32_t ahead(int k) const {
    (void)k;
    return 0;
  }
};

}  // namespace xbase
