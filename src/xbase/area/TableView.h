// TableView: one record of a table, for expressions compiled apart from its work area
// (KeyContext::compileApart) and evaluated on a thread of their own, which alone moves it.
#pragma once

#include <cstdint>

#include "xbase/dbf/DbfTable.h"
#include "xbase/expr/RecordSource.h"

namespace xbase {

class TableView : public RecordSource {
 public:
  explicit TableView(DbfTable& table) : table_(table) {}
  DbfTable& table() const override { return table_; }
  // Blank past the last record, as the area reads.
  const std::uint8_t* loadedRecord() const override {
    return recNo_ >= 1 && recNo_ <= table_.recCount() ? table_.record(recNo_)
                                                      : table_.blankRecord();
  }
  std::uint32_t loadedRecNo() const override { return recNo_; }
  void load(std::uint32_t recNo) { recNo_ = recNo; }

 private:
  DbfTable& table_;
  std::uint32_t recNo_ = 0;
};

}  // namespace xbase
