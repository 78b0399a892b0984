// TableIndexes: the compound index files open on one table and their tags.
//
// Owned by the table's WorkArea for as long as the table is open. It reads keys through a
// KeyContext the WorkArea supplies (compile a key expression in the area; load a record as
// the area's current record buffer without moving its visible position). It keeps every open
// tag in step with writes: the WorkArea calls recordChanging() before and recordChanged()
// after it changes a record's bytes, and recordAppended() after appending one, all inside
// one change of the table's journal, in which every open index file is enlisted.
//
// Building a tag never changes the index file in place: the new file is written under a
// temporary name beside it (the file's name with ".tmp"), synced, and renamed over it, so an
// index file is always whole.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/area/Order.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/Journal.h"
#include "xbase/dbf/DbfTable.h"
#include "xbase/expr/RecordSource.h"

namespace xbase {

struct KeyContext {
  // Raises on a bad text.
  std::function<ExpressionPtr(std::string_view text, LetterCase letterCase)> compile;
  // Makes recNo the record expressions read. 0 or recCount + 1 loads the blank record (every
  // field blank, not deleted): createTag evaluates the key on it to fix the key's type and
  // width, so that they do not depend on whichever record happens to be first.
  // REQUIRES: recNo <= recCount + 1
  std::function<void(std::uint32_t recNo)> loadRecord;
  std::function<std::uint32_t()> recCount;
  std::function<bool()> deleted;  // of the loaded record
  Journal* journal = nullptr;     // of the table; null: index writes are not journaled
  // For building tags on several threads: the table, and a compile of a key or FOR text that
  // reads the table's records through view (moved by the one thread evaluating it) and never
  // the area. compileApart gives null when the text reads more than the table's own record
  // (another area, a memo file); its keys are then computed through the area. Either may be
  // empty: every key is computed through the area.
  DbfTable* table = nullptr;
  // The table's code page when it is not Windows-1252: character keys are then the table's
  // bytes, ordered by the collation through its letters.
  const TableCodePage* codePage = nullptr;
  std::function<ExpressionPtr(std::string_view text, LetterCase letterCase, RecordSource& view)>
      compileApart;
  std::function<int()> threads;         // that build tags together; 0 or less: the machine's cores
  std::function<std::size_t()> memory;  // bytes their sorts share; empty: Settings' default
};

class TableIndexes {
 public:
  // tablePath: the table file; its own index file is tablePath with ".cdx".
  TableIndexes(const std::string& tablePath, KeyContext context);
  ~TableIndexes();
  TableIndexes(const TableIndexes&) = delete;
  TableIndexes& operator=(const TableIndexes&) = delete;

  // The table's own index file: the table's name with ".cdx".
  const std::string& ownPath() const;
  // Opens the table's own index file when it exists (no tag active). An own index file that
  // cannot be written makes the table one that cannot be written: refused as a table held by
  // another program is (quiet "Error de apertura", OS code 32); false then.
  bool openOwn();
  // Opens the table's own index file for reading only when it exists: nothing is removed,
  // built or written, and every change of its tags raises.
  void openOwnReadOnly();
  // Closes every open index file except the own one, then opens path unless already open.
  void attach(const std::string& path);
  // Builds a tag over all records (indexPath empty: the own index file), creating the file
  // when missing. Returns true when it created the own index file (the table header then gets
  // its structural-index flag).
  bool createTag(const std::string& indexPath, const std::string& tag, const std::string& keyExpr);
  // Writes the table's own index file anew with exactly these tags, whatever the file held
  // (it may be damaged), and opens it.
  void rebuildOwn(const std::vector<TagDefinition>& tags);
  std::vector<TagInfo> tags() const;
  // WorkArea::outOfRecordedOrder.
  bool outOfRecordedOrder(std::string_view tag);
  // A new cursor over the named tag (case-insensitive); null when no open tag has that name.
  std::unique_ptr<Order> orderFor(std::string_view tag);

  void recordChanging(std::uint32_t recNo);
  void recordChanged(std::uint32_t recNo);
  void recordAppended(std::uint32_t recNo);
  void flush();  // writes what is pending
  void closeAll();
  // Reads every open index file again from disk, dropping what a failed change left in memory.
  // The Orders handed out go dead.
  void reload();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace xbase
