// DbfTable: one open dBase table file (.dbf) with its memo file. Layout: doc/dbf-format.md.
//
// The table is opened read-write under an exclusive OS lock, which it holds until it is
// destroyed. Records are read straight from a shared read-only mapping of the file, so a
// record is a pointer and reading a field allocates nothing but the Value it returns. Pointers
// returned by record() stay valid until the next write.
//
// The table owns the Journal of its changes (Journal.h): the table, its memo file and the
// index files the work area enlists change all-or-nothing. A change runs from beginChange() to
// commitChange(); each write method outside one is a change of its own. While a change is open
// the records it wrote are read from memory, and the files hold them once it has committed.
// Opening plays back a journal left by a run that ended early.
//
// Every failure is raised (Failure.h); after a failure the handler let pass, open() returns
// null and the other operations return without effect.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xbase/base/Journal.h"
#include "xbase/base/Os.h"
#include "xbase/base/OsFile.h"
#include "xbase/base/Value.h"
#include "xbase/dbf/DbfField.h"
#include "xbase/dbf/DbfFormat.h"
#include "xbase/dbf/FieldInfo.h"
#include "xbase/memo/MemoFile.h"
#include "xbase/text/TableCodePage.h"

namespace xbase {

class DbfTable {
 public:
  ~DbfTable();
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  // Opens tablePath(path). journaled false: writes go straight to the file (a table being
  // built, which holds nothing yet that a failure could lose).
  static std::unique_ptr<DbfTable> open(const std::string& path, bool journaled = true);
  // Opens tablePath(path) for reading only: no byte of the table, its memo file or its journal
  // is ever written, and every write raises "Error de escritura" (OS code 5). It holds a shared
  // lock while nobody holds the table exclusively; one that someone does hold (a viewer with
  // the list open) is read all the same. A journal left beside an unheld table by a run that
  // ended early holds changes the file may lack, and playing it back is a write: that is
  // refused as a table that cannot be opened ("Error de apertura", OS code 32).
  static std::unique_ptr<DbfTable> openReadOnly(const std::string& path);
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
  // The code page the header's mark names; null for Windows-1252 (the program's own bytes).
  // Texts are read and written through it: fieldValue() and memoText() give the program's
  // bytes, encodeField() takes them.
  const TableCodePage* codePage() const { return codePage_; }
  bool readOnly() const { return readOnly_; }

  // REQUIRES: 1 <= recNo <= recCount().
  const std::uint8_t* record(std::uint32_t recNo) const {
    if (!pending_.empty()) {
      if (const auto it = pending_.find(recNo); it != pending_.end()) return it->second.data();
    }
    return map_ + headerLength_ + std::uint64_t{recNo - 1} * recordLength_;
  }
  // A record of blanks: what every field reads past the last record.
  const std::uint8_t* blankRecord() const { return blank_.data(); }
  static bool isDeleted(const std::uint8_t* record) { return record[0] == '*'; }

  // A field of record as a Value; memo fields read their text. REQUIRES: valid index.
  Value fieldValue(const std::uint8_t* record, int index);
  // Whether a Visual FoxPro nullable field of record holds null. REQUIRES: valid index.
  bool isNull(const std::uint8_t* record, int index) const;
  // The bytes of a character-like field as stored: the whole field, or the stored length of a
  // Visual FoxPro varchar or varbinary value shorter than it. REQUIRES: valid index.
  std::string_view storedText(const std::uint8_t* record, int index) const;
  std::string memoText(const std::uint8_t* record, int index);

  // Stores v in a field of record recNo, clearing its null flag. Raises "Error de tipo de datos" or
  // "Error de anchura de datos" (storing nothing) when v does not fit; Visual FoxPro varchar and
  // varbinary fields are refused (Subcode::ReadOnlyField). REQUIRES: 1 <= recNo <=
  // recCount().
  bool writeField(std::uint32_t recNo, int index, const Value& v);
  // The two halves of writeField: the bytes that store v (a memo text goes to the memo file
  // here), raising as writeField does; then storing them.
  bool encodeField(int index, const Value& v, std::string& bytes);
  bool storeField(std::uint32_t recNo, int index, std::string_view bytes);
  void setDeleted(std::uint32_t recNo, bool deleted);
  // Appends a blank record; returns its number, or 0 after a failure. Appends give Visual
  // FoxPro autoincrement fields their next values and advance the counters.
  std::uint32_t appendBlank();
  // The bytes of a freshly appended record: blanks, zero bytes in Visual FoxPro's binary fields.
  std::vector<std::uint8_t> newRecord() const;
  // Appends count whole records (count * recordLength() bytes from records) with one write;
  // returns the number of the last one, or 0 after a failure (nothing counted).
  std::uint32_t appendRecords(const std::uint8_t* records, std::uint32_t count);

  // Header date of last update and structural-index flag (byte 28).
  Date lastUpdate() const;
  void setLastUpdate(Date d);
  std::uint8_t tableFlags() const { return head_[DbfFormat::kTableFlags]; }
  void setTableFlags(std::uint8_t flags);

  // One change of the table and of the files enlisted in its journal. commitChange() raises
  // and throws when the change cannot be made durable; the table then reads as before it.
  void beginChange();
  void commitChange();
  void abandonChange();
  Journal& journal() { return journal_; }
  const Journal& journal() const { return journal_; }
  // The memo file's path; empty when the table has none.
  std::string memoPath() const { return memo_ ? memo_->path() : std::string(); }
  // Syncs, empties and removes the journal; raises when it cannot.
  void close();

 private:
  explicit DbfTable(const std::string& path);
  bool load();  // validates the header; raises corruption
  // What identifies the table to its journal; empty when the header cannot be read.
  static std::string identityOf(OsFile& file);
  bool remap(std::uint64_t needed);
  void followGrowth();
  bool writeBytes(std::uint64_t offset, const void* data, std::size_t n);
  // Writes bytes into record recNo at offset (0: the deleted flag).
  bool writeRecord(std::uint32_t recNo, std::uint32_t offset, const void* data, std::size_t n);
  void touch();  // the header date becomes today, once per session
  // Gives the autoincrement fields of count records about to be appended their next values,
  // and writes the advanced counters into the field descriptors.
  bool numberAppended(std::uint8_t* records, std::uint32_t count);
  void raiseCorrupt(const char* what);
  template <class Body>
  bool asChange(Body body);

  std::string path_;
  bool journaled_ = true;
  bool readOnly_ = false;
  // Declared before the files: they leave it when they close.
  Journal journal_;
  OsFile file_;
  os::MappedView view_;
  const std::uint8_t* map_ = nullptr;  // view_'s bytes
  std::uint64_t mapLength_ = 0;
  std::uint64_t fileSize_ = 0;
  std::uint8_t version_ = 0;
  const TableCodePage* codePage_ = nullptr;
  std::uint32_t recCount_ = 0;
  std::uint32_t headerLength_ = 0;
  std::uint32_t recordLength_ = 0;
  std::vector<DbfField> fields_;  // the user's fields: system fields are left out
  std::vector<FieldInfo> infos_;
  DbfField nullFlags_;  // Visual FoxPro's _NullFlags; length 0 when the table has none
  std::vector<std::uint8_t> blank_;
  std::unique_ptr<MemoFile> memo_;
  bool touched_ = false;
  std::array<std::uint8_t, 32> head_{};  // the file's first 32 bytes, as the open change left them
  // Records the open change wrote or appended; the mapping shows them once it has committed.
  std::unordered_map<std::uint32_t, std::vector<std::uint8_t>> pending_;
  struct Committed {
    std::uint32_t recCount = 0;
    std::array<std::uint8_t, 32> head{};
    bool touched = false;
    std::vector<std::uint32_t> nextValues;  // of the autoincrement fields, by field
  } committed_;                             // as the open change found them
};

// Today's date by the local clock.
Date today();

}  // namespace xbase
