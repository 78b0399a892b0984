// RecordSource: what a compiled expression sees of a work area.
//
// A WorkArea implements it; compiled expressions keep a pointer to it and read the record
// loaded in the area's buffer (its current record, or one the index code loaded for a key)
// each time they are evaluated. REQUIRES: the area outlives the expressions compiled on it.
#pragma once

#include <cstdint>

#include "xbase/dbf/DbfTable.h"

namespace xbase {

class RecordSource {
 public:
  virtual ~RecordSource() = default;
  virtual DbfTable& table() const = 0;
  // The loaded record's bytes (blank past the last record) and its number.
  virtual const std::uint8_t* loadedRecord() const = 0;
  virtual std::uint32_t loadedRecNo() const = 0;
};

}  // namespace xbase
