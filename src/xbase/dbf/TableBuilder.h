// TableBuilder: writes a new table in one pass, record after record, for generators and
// importers. It keeps the records it is given in memory and hands them to the file in large
// writes, instead of one write per field as a work area's writeField() does.
//
// The builder owns its DbfTable (and the table's exclusive lock) from create() until it is
// destroyed; the records are on disk after finish() (which the destructor calls). A table that
// is being built must not be opened elsewhere meanwhile. Failures are raised (Failure.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/dbf/DbfTable.h"

namespace xbase {

class TableBuilder {
 public:
  // Creates the table (as DbfTable::create, replacing a file there) and opens it. Null after
  // a failure the handler let pass.
  static std::unique_ptr<TableBuilder> create(const std::string& path,
                                              const std::vector<FieldInfo>& fields);
  ~TableBuilder();
  TableBuilder(const TableBuilder&) = delete;
  TableBuilder& operator=(const TableBuilder&) = delete;

  int fieldIndex(std::string_view name) const { return table_->fieldIndex(name); }

  // Starts a new blank record; the calls below fill it.
  void appendBlank();
  // Stores v in a field of the record started last, or raises "Error de tipo de datos" /
  // "Error de anchura de datos" and stores nothing, as WorkArea::writeField does. Returns
  // whether it stored. REQUIRES: appendBlank() called; 0 <= index < field count.
  bool writeField(int index, const Value& v);
  // REQUIRES: appendBlank() called.
  void setDeleted(bool deleted);

  // Writes what is still in memory; false when a write failed. Later calls do nothing more.
  bool finish();

 private:
  explicit TableBuilder(std::unique_ptr<DbfTable> table);
  bool writePending();

  std::unique_ptr<DbfTable> table_;
  std::vector<std::uint8_t> blank_;
  std::vector<std::uint8_t> pending_;  // whole records not yet written
  std::string bytes_;                  // one field's encoding, reused
  bool failed_ = false;
};

}  // namespace xbase
