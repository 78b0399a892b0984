// DbfTable: one open dBase table file (.dbf) with its memo file. Layout: doc/dbf-format.md.
//
// The table is opened read-write under an exclusive OS lock, which it holds until it is
// destroyed. Records are read straight from a shared read-only mapping of the file, so a
// record is a pointer and reading a field allocates nothing but the Value it returns; writes
// go through to the file at once (pwrite), which the mapping then shows. Pointers returned by
// record() stay valid until the next appendBlank().
//
// Every failure is raised (Failure.h); after a failure the handler let pass, open() returns
// null and the other operations return without effect.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/base/OsFile.h"
#include "xbase/base/Value.h"
#include "xbase/dbf/DbfField.h"
#include "xbase/dbf/DbfFormat.h"
#include "xbase/dbf/FieldInfo.h"
#include "xbase/memo/MemoFile.h"

namespace xbase {

class DbfTable {
 public:
  ~DbfTable();
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  // Opens tablePath(path).
  static std::unique_ptr<DbfTable> open(const std::string& path);
  // Creates an empty table (version 0x03, or 0x30 with an .fpt when there are memo fields).
  // Returns false after a failure the handler let pass.
  static bool create(const std::string& path, const std::vector<FieldInfo>& fields);
  // path with ".dbf" when its file name has no extension (".DBF" when only that exists).
  static std::string tablePath(const std::string& path);

  const std::string& path() const { return path_; }
  std::uint8_t version() const { return version_; }
  const std::vector<DbfField>& fields() const { return fields_; }
  const std::vector<FieldInfo>& fieldInfos() const { return infos_; }
  int fieldIndex(std::string_view name) const;  // case-insensitive; -1 when none
  std::uint32_t recCount() const { return recCount_; }
  std::uint32_t recordLength() const { return recordLength_; }
  std::uint32_t headerLength() const { return headerLength_; }

  // REQUIRES: 1 <= recNo <= recCount().
  const std::uint8_t* record(std::uint32_t recNo) const {
    return map_ + headerLength_ + std::uint64_t{recNo - 1} * recordLength_;
  }
  // A record of blanks: what every field reads past the last record.
  const std::uint8_t* blankRecord() const { return blank_.data(); }
  static bool isDeleted(const std::uint8_t* record) { return record[0] == '*'; }

  // A field of record as a Value; memo fields read their text. REQUIRES: valid index.
  Value fieldValue(const std::uint8_t* record, int index);
  std::string memoText(const std::uint8_t* record, int index);

  // Stores v in a field of record recNo. Raises "Error de tipo de datos" or "Error de anchura
  // de datos" (storing nothing) when v does not fit. REQUIRES: 1 <= recNo <= recCount().
  bool writeField(std::uint32_t recNo, int index, const Value& v);
  // The two halves of writeField: the bytes that store v (a memo text goes to the memo file
  // here), raising as writeField does; then storing them.
  bool encodeField(int index, const Value& v, std::string& bytes);
  bool storeField(std::uint32_t recNo, int index, std::string_view bytes);
  void setDeleted(std::uint32_t recNo, bool deleted);
  // Appends a blank record; returns its number, or 0 after a failure.
  std::uint32_t appendBlank();
  // The bytes of a freshly appended record: blanks, zero bytes in Visual FoxPro's binary fields.
  std::vector<std::uint8_t> newRecord() const;
  // Appends count whole records (count * recordLength() bytes from records) with one write;
  // returns the number of the last one, or 0 after a failure (nothing counted).
  std::uint32_t appendRecords(const std::uint8_t* records, std::uint32_t count);

  // Header date of last update and structural-index flag (byte 28).
  Date lastUpdate() const;
  void setLastUpdate(Date d);
  std::uint8_t tableFlags() const { return map_[DbfFormat::kTableFlags]; }
  void setTableFlags(std::uint8_t flags);

 private:
  DbfTable() = default;
  bool load();  // validates the header; raises corruption
  bool remap(std::uint64_t needed);
  bool writeBytes(std::uint64_t offset, const void* data, std::size_t n);
  void touch();  // the header date becomes today, once per session
  void raiseCorrupt(const char* what);

  std::string path_;
  OsFile file_;
  const std::uint8_t* map_ = nullptr;
  std::uint64_t mapLength_ = 0;
  std::uint64_t fileSize_ = 0;
  std::uint8_t version_ = 0;
  std::uint32_t recCount_ = 0;
  std::uint32_t headerLength_ = 0;
  std::uint32_t recordLength_ = 0;
  std::vector<DbfField> fields_;
  std::vector<FieldInfo> infos_;
  std::vector<std::uint8_t> blank_;
  std::unique_ptr<MemoFile> memo_;
  bool touched_ = false;
};

// Today's date by the local clock.
Date today();

}  // namespace xbase
