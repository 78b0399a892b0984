// Workspace and WorkArea: the one API through which the viewer uses its tables.
//
// A Workspace owns the open tables of a program, each in a WorkArea under an alias, remembers
// the selected area and holds the program-wide engine settings. A WorkArea is a cursor over one
// dBase table in its active order (an index tag, or record-number order), seeing only visible
// records: not deleted (while deleted records are hidden) and passing the area's filter.
// WorkAreas live until closeAll() or the Workspace's destruction; pointers to them stay valid
// until then.
//
// Failures: every failing operation fills a Failure (Failure.h) and calls xbase::raise(). When
// the handler lets a failure pass, the operation returns without effect (use() returns null).
//
// Record numbers are 1-based physical positions; the position past the last record is
// recCount() + 1, where every field reads blank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/base/OsFile.h"
#include "xbase/base/Value.h"
#include "xbase/dbf/DbfField.h"
#include "xbase/dbf/FieldInfo.h"
#include "xbase/expr/Expression.h"
#include "xbase/text/TableCodePage.h"

namespace xbase {

class Workspace;
class WorkArea;

// Program-wide settings; in force from the moment they are set.
struct Settings {
  bool deletedHidden = true;  // deleted records are skipped by every operation
  bool openOwnIndex = true;   // false: use() leaves the own index file shut, to rebuild it
  // Threads that build the tags of one index file together (WorkArea::reindex): 0 as many
  // as the machine has; never more than one per tag.
  int indexThreads = 0;
  // Bytes the sorts of one such build hold at most, together; beyond them, sorted runs of
  // keys go to scratch files beside the index file.
  static constexpr std::size_t kIndexMemory = std::size_t{36} << 20;
  std::size_t indexMemory = kIndexMemory;
};

enum class SeekResult {
  Found,  // a key matching the value, on a visible record
  After,  // no match; standing on the first visible record after where it would be
  End,    // past the last record
};

// A tag to build: name, key expression, FOR condition (empty: every record), unique keys.
struct TagDefinition {
  std::string name;
  std::string keyExpr;
  std::string forExpr;
  bool unique = false;
};

struct TagInfo {
  std::string name;     // upper case as stored
  std::string keyExpr;  // as stored ("upper(Jug)")
  std::string forExpr;  // empty when none
  char keyType = 'C';   // 'C', 'N' or 'D'
  int keyLength = 0;
  std::string indexPath;  // the compound index file holding it
  // The table's code page when not Windows-1252: its character keys are the table's bytes,
  // ordered by the collation through its letters (TableCodePage).
  const TableCodePage* codePage = nullptr;
};

class WorkArea {
 public:
  virtual ~WorkArea() = default;

  virtual const std::string& alias() const = 0;
  virtual const std::string& path() const = 0;  // the table file, ".dbf" added when needed

  // Structure.
  virtual const std::vector<FieldInfo>& fields() const = 0;
  virtual int fieldIndex(std::string_view name) const = 0;  // -1 when none; case-insensitive
  virtual std::uint32_t recCount() const = 0;               // every record, deleted ones included
  virtual Date lastUpdate() const = 0;                      // the header's date of last update
  // The code page the header names; null for Windows-1252. The texts this area reads and
  // writes are the program's bytes: what shows or takes them converts through the code page's
  // characters (TableCodePage::characters(), programByte()).
  virtual const TableCodePage* codePage() const = 0;

  // The current record.
  virtual std::uint32_t recNo() const = 0;  // recCount() + 1 past the last record
  virtual bool eof() const = 0;             // past the last record
  virtual bool bof() const = 0;             // a backward skip ran past the first record
  virtual bool deleted() const = 0;
  virtual Value field(int index) const = 0;  // REQUIRES: 0 <= index < fields().size()
  Value field(std::string_view name) const;  // raises "No existe la variable"
  // The text field() gives for a character field, read in place when the record stores it as
  // it is (the program's code page, never null, of fixed length): true with text, valid until
  // the area moves or a table changes. false when field() is to be asked instead.
  virtual bool textInPlace(int index, std::string_view& text) const = 0;

  // Writes a field of the current record to the table file at once; every open tag whose key
  // changes is updated, so the record moves to its new place in each order. A value that does
  // not fit the field (a number too wide, a text too long) raises "Error de anchura de datos"
  // and stores nothing. Past the last record it does nothing.
  virtual void writeField(int index, const Value& value) = 0;
  // Appends a blank record and makes it current (tools and tests).
  virtual void appendBlank() = 0;
  virtual void setDeleted(bool deleted) = 0;
  // Each write above is one change: killed at any moment, or on a failed write, the next open
  // finds the table, its memo and its index files as before it or as after it. This makes the
  // writes body does one change together (an append with its values). When body or the change
  // fails, nothing of it is stored and the failure goes on.
  virtual void changeAtomically(const std::function<void()>& body) = 0;
  // The files the area holds open: the table, its memo file, its index files, its journal.
  virtual std::vector<std::string> openFiles() const = 0;

  // Index files and tags.
  virtual void attachIndex(const std::string& path) = 0;
  // indexPath empty: the table's own index file (the table's path with ".cdx").
  virtual void createTag(const std::string& indexPath, const std::string& tag,
                         const std::string& keyExpr) = 0;
  virtual std::vector<TagInfo> tags() const = 0;
  // Whether the named open tag holds character keys out of the order its header declares,
  // as earlier Rankdesk builds wrote them (collation order, recorded nowhere): such a tag is
  // to be built anew before it is used. Walks the tag's keys (only of tags that record no
  // order); false for a name no open tag has. Raises corruption on damage met on the way.
  virtual bool outOfRecordedOrder(std::string_view tag) = 0;
  // Writes the table's own index file anew with exactly these tags, as createTag() writes an
  // index file (whole or not at all), replacing what the file held, damaged or not. No tag is
  // active afterwards; the table goes to its first visible record.
  virtual void reindex(const std::vector<TagDefinition>& tags) = 0;
  virtual void setOrder(std::string_view tag) = 0;  // unknown name: record-number order
  virtual std::string order() const = 0;            // active tag's name; empty in record order
  // Makes a list of record numbers held in memory the active order (no index file is
  // written): the records in the list's order, each at most once; records not on it are not
  // reached. order() is then empty and seek() raises as in record-number order; setOrder()
  // replaces it. REQUIRES: every number is between 1 and recCount().
  virtual void setListOrder(std::shared_ptr<const std::vector<std::uint32_t>> records) = 0;
  // Whether a list order is active.
  virtual bool listOrdered() const = 0;

  // Positioning: visible records only, in the active order.
  virtual void goTop() = 0;
  virtual void goBottom() = 0;
  virtual void goTo(std::uint32_t recNo) = 0;  // past the last record when out of range
  // Forward past the end: past the last record. Backward past the start: on the first visible
  // record with bof() true.
  virtual void skip(long n) = 0;
  // A character value compares over its own length (cut to the key width).
  virtual SeekResult seek(const Value& key, bool soft) = 0;
  virtual bool locate(ExpressionPtr condition, bool fromCurrent) = 0;
  virtual bool continueLocate() = 0;
  virtual bool found() const = 0;  // outcome of the last seek, locate or continue
  // Without a while condition: from the first visible record to the end. With one: from the
  // current record, stopping before the first record on which it is false.
  virtual void evaluate(const std::function<void()>& action, ExpressionPtr whileCondition) = 0;

  // A pass over the whole table that needs no order (figures over all visible records): visits
  // each visible record in record-number order with its bytes, laid out as fieldLayout()
  // says; the bytes are valid during the call only. The filter is tested as skip() tests it;
  // nothing moves, neither this area nor the children of its relations. REQUIRES: visit moves
  // no area and changes no table.
  using RecordVisitor = std::function<void(std::uint32_t recNo, const std::uint8_t* record)>;
  virtual void scanVisible(const RecordVisitor& visit) = 0;
  // The same over every record of the table, deleted and filtered ones included.
  virtual void scanAll(const RecordVisitor& visit) = 0;
  // Where each field lies in a record's bytes, parallel to fields().
  virtual const std::vector<DbfField>& fieldLayout() const = 0;

  // Filter and relation.
  virtual void setFilter(ExpressionPtr condition, std::string text = {}) = 0;  // null: none
  virtual const std::string& filterText() const = 0;
  // After every move of this area the child is positioned by a seek (not soft) of the key's
  // value in its active tag; no match leaves it past its last record.
  virtual void setRelation(WorkArea& child, ExpressionPtr key, std::string keyText) = 0;

  // For the grid's scroll bar: keys in the active order (records in record order), and the
  // current record's approximate place in it, 0..1; goFraction goes to the visible record
  // nearest that place.
  virtual std::uint32_t keyCount() const = 0;
  virtual double fraction() const = 0;
  virtual void goFraction(double f) = 0;

  // Evaluates the expression on every record of the table in record-number order, deleted
  // ones included, and hands visit each record's number, deleted mark and value. The current
  // record, the relations and the filter stay as they were. REQUIRES: the expression reads
  // only this area (other areas would be read on their current records).
  virtual void scan(const Expression& expression,
                    const std::function<void(std::uint32_t, bool, const Value&)>& visit) = 0;
  // How many records of the table the condition holds on, deleted ones left out while
  // deleted records are hidden; the area's filter plays no part. Nothing moves. REQUIRES: as
  // for scan(); the condition is logical.
  virtual std::uint32_t countHolding(const Expression& condition) = 0;
  // Grows with every write, append and deletion through this area; what was computed from the
  // records holds while it stays the same.
  virtual std::uint64_t changeCount() const = 0;

  // Compiles an expression whose bare field names belong to this area; alias->field names
  // any open area; variables are bound by value. Raises "Error de sintaxis", "No existe la
  // variable" or "Error de tipo de datos", with the offending text as the operation.
  // letterCase Ascii: upper() and lower() as engines without a code page apply them (keys of
  // their tags).
  virtual ExpressionPtr compile(std::string_view text, const Variables& variables = {},
                                LetterCase letterCase = LetterCase::CodePage) = 0;
};

class Workspace {
 public:
  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  Settings& settings();

  // Opens a table exclusively for reading and writing in a new area and selects it; its own
  // index file (same name, ".cdx") is opened too, with no tag active. Returns null when the
  // failure handler let the failure pass.
  WorkArea* use(const std::string& path, const std::string& alias);
  // Opens a table for reading only (DbfTable::openReadOnly) in a new area and selects it, with
  // its own index file when there is one, opened for reading only; a missing or partly built
  // index is neither built nor removed, and the table is then read in record order. Every
  // change through the area (writes, appends, deletions, tags) raises "Error de escritura";
  // closing writes nothing. Returns null when the failure handler let the failure pass.
  WorkArea* useReadOnly(const std::string& path, const std::string& alias);
  WorkArea* area(std::string_view alias) const;  // null when none; case-insensitive
  // The named area; raises "Area de trabajo no usada" when there is none.
  WorkArea& require(std::string_view alias) const;
  void select(std::string_view alias);  // raises when there is none
  WorkArea* selected() const;           // null when nothing is selected
  void closeAll();                      // writes what is pending

  static bool fileExists(const std::string& path) { return xbase::fileExists(path); }
  // Creates an empty table (version 0x03, or 0x30 with memo fields: .fpt); tools and tests.
  static void createTable(const std::string& path, const std::vector<FieldInfo>& fields);

 private:
  WorkArea* open(const std::string& path, const std::string& alias, bool readOnly);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace xbase
