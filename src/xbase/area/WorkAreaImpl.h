// WorkAreaImpl: the work area of one open table, a cursor over its visible records in the
// active order.
//
// Owned by its Workspace from use() until closeAll(). It owns the DbfTable, the table's
// TableIndexes and the active Order. The record loaded in its buffer (what expressions read) is
// the current record, except while the index code loads others to compute keys; every
// operation puts the current one back before it returns.
//
// When the filter reads only this area, the area keeps the filter's outcome per record
// (FilterCache), learnt a block of records at a time as moves ask about them (the rest at once
// when most are known) and kept in step with this area's writes, appends and deletions; a
// filter that few records pass is then walked as the short list of those records in the
// active order.
//
// The area's states:
//   recNo_   the current record; 0 past the end (then eof_).
//   eof_     past the last visible record: recNo() reads recCount() + 1 and the buffer blank.
//   bof_     the last move tried to go before the first visible record (it then stands on it,
//            or past the end when none is visible); every other move clears it.
//   found_   whether the last seek or locate found a record; kept by every other move.
//   loaded_  the record in the buffer that expressions read: the current one between
//            operations (recCount() + 1 past the end), others only while keys or the filter are
//            worked out.
//   synced_  the active order stands on the current record, so skip() may go on from it;
//            false after goTo(), a write or a change of order, until the order finds it again.
// Invariants, checked on entry to every operation that moves or changes the area (in debug
// builds): eof_ exactly when recNo_ is 0, and synced_ never past the end.
#pragma once

#include <cassert>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "xbase/area/FilterCache.h"
#include "xbase/area/Order.h"
#include "xbase/area/TableIndexes.h"
#include "xbase/area/Workspace.h"
#include "xbase/dbf/DbfTable.h"
#include "xbase/expr/RecordSource.h"

namespace xbase {

class WorkAreaImpl : public WorkArea, public RecordSource {
 public:
  // REQUIRES: workspace outlives the area.
  WorkAreaImpl(Workspace& workspace, std::unique_ptr<DbfTable> table, std::string alias);
  ~WorkAreaImpl() override;

  // Opens the table's own index file and goes to the first record. false when the failure
  // handler let a refusal pass (an own index file that cannot be written): the area is not
  // to be used.
  bool start();
  void close();  // writes what is pending

  const std::string& alias() const override { return alias_; }
  const std::string& path() const override { return table_->path(); }
  const std::vector<FieldInfo>& fields() const override { return table_->fieldInfos(); }
  int fieldIndex(std::string_view name) const override { return table_->fieldIndex(name); }
  std::uint32_t recCount() const override { return table_->recCount(); }
  Date lastUpdate() const override { return table_->lastUpdate(); }
  const TableCodePage* codePage() const override { return table_->codePage(); }

  std::uint32_t recNo() const override { return eof_ ? table_->recCount() + 1 : recNo_; }
  bool eof() const override { return eof_; }
  bool bof() const override { return bof_; }
  bool deleted() const override;
  Value field(int index) const override;
  bool textInPlace(int index, std::string_view& text) const override;
  using WorkArea::field;

  void writeField(int index, const Value& value) override;
  void appendBlank() override;
  void setDeleted(bool deleted) override;
  void changeAtomically(const std::function<void()>& body) override;
  std::vector<std::string> openFiles() const override;

  void attachIndex(const std::string& path) override;
  void createTag(const std::string& indexPath, const std::string& tag,
                 const std::string& keyExpr) override;
  std::vector<TagInfo> tags() const override;
  bool outOfRecordedOrder(std::string_view tag) override;
  void reindex(const std::vector<TagDefinition>& tags) override;
  void setOrder(std::string_view tag) override;
  std::string order() const override { return orderName_; }
  void setListOrder(std::shared_ptr<const std::vector<std::uint32_t>> records) override;
  bool listOrdered() const override { return listOrdered_; }

  void goTop() override;
  void goBottom() override;
  void goTo(std::uint32_t recNo) override;
  void skip(long n) override;
  SeekResult seek(const Value& key, bool soft) override;
  bool locate(ExpressionPtr condition, bool fromCurrent) override;
  bool continueLocate() override;
  bool found() const override { return found_; }
  void evaluate(const std::function<void()>& action, ExpressionPtr whileCondition) override;
  void scanVisible(const RecordVisitor& visit) override;
  void scanAll(const RecordVisitor& visit) override;
  const std::vector<DbfField>& fieldLayout() const override { return table_->fields(); }

  void setFilter(ExpressionPtr condition, std::string text) override;
  const std::string& filterText() const override { return filterText_; }
  void setRelation(WorkArea& child, ExpressionPtr key, std::string keyText) override;

  std::uint32_t keyCount() const override;
  double fraction() const override;
  void goFraction(double f) override;

  std::uint32_t countHolding(const Expression& condition) override;
  void scan(const Expression& expression,
            const std::function<void(std::uint32_t, bool, const Value&)>& visit) override;
  std::uint64_t changeCount() const override { return changes_; }

  // text compiled to read the table's records through view instead of this area's buffer;
  // null when it reads anything else (another area, the memo file).
  ExpressionPtr compileApart(std::string_view text, LetterCase letterCase, RecordSource& view);
  ExpressionPtr compile(std::string_view text, const Variables& variables,
                        LetterCase letterCase) override;

  // RecordSource
  DbfTable& table() const override { return *table_; }
  const std::uint8_t* loadedRecord() const override { return recordBytes(loaded_); }
  std::uint32_t loadedRecNo() const override { return loaded_; }

  // The table's raw record bytes; blank past the last record. Valid until the next append.
  const std::uint8_t* currentRecord() const { return recordBytes(eof_ ? 0 : recNo_); }

 private:
  struct Relation {
    WorkAreaImpl* child;
    ExpressionPtr key;
    std::string text;
  };

  const std::uint8_t* recordBytes(std::uint32_t r) const {
    return r >= 1 && r <= table_->recCount() ? table_->record(r) : table_->blankRecord();
  }
  bool visible(std::uint32_t r);
  // The first visible record from r on (0: none). restartable: kRestart instead when the
  // filter cache became worth completing on the way (the caller starts again).
  static constexpr std::uint32_t kRestart = 0xFFFFFFFF;
  std::uint32_t nextVisible(std::uint32_t r, bool restartable = false);
  bool cacheWorthCompleting() const;
  void readAhead() const;  // of the records the order reaches next
  std::uint32_t prevVisible(std::uint32_t r, bool restartable = false);
  void ensureSynced();
  // The invariants written at the top, asserted.
  void checkState() const {
    assert(eof_ == (recNo_ == 0));
    assert(!synced_ || !eof_);
  }
  void settle(std::uint32_t r);  // current := r (0: past the end), then the relations
  void restoreLoaded() { loaded_ = eof_ ? table_->recCount() + 1 : recNo_; }
  void updateRelations();
  void followParent(const Value& key);  // as a relation's child
  void forgetSeeks() { seekMemo_.clear(); }
  bool testCurrent(const Expression& condition);
  // Whether neither the current record nor any visible one meets the condition, known without a
  // doubt from the bytes alone; false when that cannot be told so.
  bool noRecordCanPass(const Expression& condition);
  bool scanForLocate();
  bool hasTag() const { return !orderName_.empty(); }
  // Raises "Error de escritura" (OS code 5) for a change of a table opened read-only.
  bool refusedAsReadOnly(const char* operation);
  // Whether the active order is one of keys (a tag or a list), not record-number order.
  bool keyed() const { return hasTag() || listOrdered_; }
  // Starts the filter cache if the filter allows one; completes it when most of it is known,
  // and builds its list when few records pass.
  void prepareCache();
  void fillBlock(std::uint32_t r);  // evaluates r's block. REQUIRES: cache_.valid()
  void buildList();
  bool usingList() const { return filter_ && cache_.hasList(); }
  // The first place from i on, going by step (1 or -1), whose record is visible; -1 if none.
  // REQUIRES: usingList().
  long listVisible(long i, int step);
  void settleOnList(long i);  // REQUIRES: usingList(); i from listVisible()
  // skip(n) along the list; false when the current record is not on it. REQUIRES: n != 0.
  bool skipOnList(long n);
  // Runs body as one change of the table and its index and memo files; when it fails, the
  // table and its indexes read as before it and the failure goes on.
  template <class Body>
  void change(Body body);
  // After record r changed (keysMoved: its keys may have changed too).
  void filterInputChanged(std::uint32_t r, bool keysMoved);

  Workspace& workspace_;
  std::unique_ptr<DbfTable> table_;
  std::string alias_;
  std::unique_ptr<TableIndexes> indexes_;
  std::unique_ptr<Order> order_;
  std::string orderName_;
  bool listOrdered_ = false;
  std::shared_ptr<const std::vector<std::uint32_t>> listRecords_;  // the list order's records
  std::uint64_t changes_ = 0;
  std::uint32_t recNo_ = 0;
  std::uint32_t loaded_ = 0;
  bool eof_ = true;
  bool bof_ = false;
  bool found_ = false;
  bool synced_ = false;
  ExpressionPtr filter_;
  std::string filterText_;
  bool filterCacheable_ = false;  // the filter was compiled here and reads no other area
  FilterCache cache_;
  // Expressions compiled here that read no other area; the filter is cached only when it is
  // one of them.
  std::vector<std::weak_ptr<const Expression>> ownExpressions_;
  ExpressionPtr locate_;
  std::vector<Relation> relations_;
  // As a relation's child: where seeking each character key has led, while the table, its
  // order, its filter and the deleted setting stay as they were (0: past the end).
  struct SeekOutcome {
    std::uint32_t recNo;
    bool found;
  };
  std::unordered_map<std::string, SeekOutcome> seekMemo_;
  bool seekMemoDeletedHidden_ = false;
  int relationDepth_ = 0;
};

// The area require() hands out for an alias that is not open: every operation raises
// "Area de trabajo no usada" and does nothing.
WorkArea& unusedWorkArea(const std::string& alias);

}  // namespace xbase
