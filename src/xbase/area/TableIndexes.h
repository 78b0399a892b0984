// TableIndexes: the compound index files open on one table and their tags.
//
// Owned by the table's WorkArea for as long as the table is open. It reads keys through a
// KeyContext the WorkArea supplies (compile a key expression in the area; load a record as
// the area's current record buffer without moving its visible position). It keeps every open
// tag in step with writes: the WorkArea calls recordChanging() before and recordChanged()
// after it changes a record's bytes, and recordAppended() after appending one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/area/Order.h"
#include "xbase/area/Workspace.h"

namespace xbase {

struct KeyContext {
  std::function<ExpressionPtr(std::string_view text)> compile;  // raises on a bad text
  // Makes recNo the record expressions read. 0 or recCount + 1 loads the blank record (every
  // field blank, not deleted): createTag evaluates the key on it to fix the key's type and
  // width, so that they do not depend on whichever record happens to be first.
  // REQUIRES: recNo <= recCount + 1
  std::function<void(std::uint32_t recNo)> loadRecord;
  std::function<std::uint32_t()> recCount;
  std::function<bool()> deleted;  // of the loaded record
};

class TableIndexes {
 public:
  // tablePath: the table file; its own index file is tablePath with ".cdx".
  TableIndexes(const std::string& tablePath, KeyContext context);
  ~TableIndexes();
  TableIndexes(const TableIndexes&) = delete;
  TableIndexes& operator=(const TableIndexes&) = delete;

  // Opens the table's own index file when it exists (no tag active).
  void openOwn();
  // Closes every open index file except the own one, then opens path unless already open.
  void attach(const std::string& path);
  // Builds a tag over all records (indexPath empty: the own index file), creating the file
  // when missing. Returns true when it created the own index file (the table header then gets
  // its structural-index flag).
  bool createTag(const std::string& indexPath, const std::string& tag, const std::string& keyExpr);
  std::vector<TagInfo> tags() const;
  // A new cursor over the named tag (case-insensitive); null when no open tag has that name.
  std::unique_ptr<Order> orderFor(std::string_view tag);

  void recordChanging(std::uint32_t recNo);
  void recordChanged(std::uint32_t recNo);
  void recordAppended(std::uint32_t recNo);
  void flush();  // writes what is pending
  void closeAll();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace xbase
