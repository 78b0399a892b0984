/*
 * Moves a cursor through a table in the active order, passes over records hidden by deletion or
 * filter, and makes related areas follow. Movements end in settle(), which sets the position and
 * then moves the children; record 0 means end of file. loaded_ is the record that expressions
 * read: it wanders while records are tested, so restoreLoaded() is called afterwards. synced_
 * tells whether order_ stands on recNo_; steps relative to the current record call ensureSynced()
 * first.
 */
#include "xbase/WorkAreaImpl.h"

#include "xbase/ExprCompiler.h"
#include "xbase/Failure.h"
#include "xbase/RecordOrder.h"
#include "xbase/Text.h"

namespace xbase {

namespace {

constexpr int kMaxRelationDepth = 16;  // a relation chain that loops back stops here

Failure commandFailure(FailureKind kind, int subcode, std::string operation) {
  Failure f;
  f.subsystem = "DBCMD";
  f.kind = kind;
  f.subcode = subcode;
  f.operation = std::move(operation);
  return f;
}

}  // namespace

Value WorkArea::field(std::string_view name) const {
  const int i = fieldIndex(name);
  if (i < 0) {
    Failure f;
    f.subsystem = "BASE";
    f.kind = FailureKind::NoVariable;
    f.subcode = 1003;
    f.operation = std::string(name);
    raise(f);
    return Value();
  }
  return field(i);
}

WorkAreaImpl::WorkAreaImpl(Workspace& workspace, std::unique_ptr<DbfTable> table, std::string alias)
    : workspace_(workspace), table_(std::move(table)), alias_(std::move(alias)) {
  // The index code reads records through these callbacks: loadRecord shifts loaded_ without moving
  // the cursor. They capture this, so the area must stay at its address.
  KeyContext context;
  context.compile = [this](std::string_view text) { return compile(text, {}); };
  context.loadRecord = [this](std::uint32_t r) { loaded_ = r; };
  context.recCount = [this] { return table_->recCount(); };
  context.deleted = [this] { return DbfTable::isDeleted(loadedRecord()); };
  indexes_ = std::make_unique<TableIndexes>(table_->path(), std::move(context));
  order_ = std::make_unique<RecordOrder>(*table_);
}

WorkAreaImpl::~WorkAreaImpl() = default;

void WorkAreaImpl::start() {
  indexes_->openOwn();
  goTop();
}

void WorkAreaImpl::close() {
  relations_.clear();
  indexes_->flush();
  indexes_->closeAll();
}

bool WorkAreaImpl::deleted() const { return DbfTable::isDeleted(currentRecord()); }

Value WorkAreaImpl::field(int index) const {
  if (index < 0 || index >= static_cast<int>(table_->fields().size())) {
    raise(commandFailure(FailureKind::Argument, 1009, "field"));
    return Value();
  }
  return table_->fieldValue(currentRecord(), index);
}

// --- visibility and movement ---

bool WorkAreaImpl::visible(std::uint32_t r) {
  // The filter reads the loaded record, so r is loaded first; the caller has to restore it, which
  // settle() does.
  loaded_ = r;
  if (workspace_.settings().deletedHidden && DbfTable::isDeleted(loadedRecord())) return false;
  return !filter_ || filter_->test();
}

// Tests r itself before stepping. order_ must stand on r, as next() goes on from there.
std::uint32_t WorkAreaImpl::nextVisible(std::uint32_t r) {
  while (r != 0 && !visible(r)) r = order_->next();
  return r;
}

std::uint32_t WorkAreaImpl::prevVisible(std::uint32_t r) {
  while (r != 0 && !visible(r)) r = order_->prev();
  return r;
}

void WorkAreaImpl::ensureSynced() {
  // If the order cannot find the record, synced_ stays false and skip() treats the area as having
  // no position.
  if (!synced_ && !eof_) synced_ = order_->positionAt(recNo_);
  restoreLoaded();
}

void WorkAreaImpl::settle(std::uint32_t r) {
  eof_ = r == 0;
  recNo_ = r;
  synced_ = r != 0;
  restoreLoaded();
  updateRelations();
}

void WorkAreaImpl::goTop() {
  bof_ = false;
  settle(nextVisible(order_->first()));
}

void WorkAreaImpl::goBottom() {
  bof_ = false;
  settle(prevVisible(order_->last()));
}

void WorkAreaImpl::goTo(std::uint32_t r) {
  bof_ = false;
  // A record number out of range leads to end of file. Filter and deletion are not asked, so a
  // hidden record can be made current this way.
  if (r < 1 || r > table_->recCount()) r = 0;
  settle(r);
  // settle() marks the order as synced, but order_ itself has not moved.
  synced_ = false;
}

void WorkAreaImpl::skip(long n) {
  bof_ = false;
  if (n == 0) {
    // A skip of 0 stays in place but lets the related areas follow again.
    settle(eof_ ? 0 : recNo_);
    synced_ = false;
    return;
  }
  if (n > 0) {
    if (eof_) return settle(0);
    ensureSynced();
    std::uint32_t r = synced_ ? recNo_ : 0;
    // Only visible records count as steps.
    for (long i = 0; i < n && r != 0; ++i) r = nextVisible(order_->next());
    return settle(r);
  }
  std::uint32_t r = 0;
  long steps = -n;
  if (eof_) {
    // From end of file the last visible record is the first step back, so skip(-1) lands on it.
    r = prevVisible(order_->last());
    --steps;
    if (r == 0) {
      settle(0);
      bof_ = true;
      return;
    }
  } else {
    ensureSynced();
    r = synced_ ? recNo_ : 0;
  }
  for (; steps > 0 && r != 0; --steps) {
    const std::uint32_t p = prevVisible(order_->prev());
    if (p == 0) {
      // Going back past the first visible record stays on it: from the second one, skip(-5) ends
      // on the first with bof_ set. goTop() clears bof_, so it is set afterwards.
      goTop();
      bof_ = true;
      return;
    }
    r = p;
  }
  if (r == 0) {
    goTop();
    bof_ = true;
    return;
  }
  settle(r);
}

SeekResult WorkAreaImpl::seek(const Value& key, bool soft) {
  bof_ = false;
  if (!hasTag()) {
    raise(commandFailure(FailureKind::NoIndex, 1201, "seek"));
    return SeekResult::End;
  }
  // Passing over hidden records may end on another key, so the match is tested only after that.
  const std::uint32_t r = nextVisible(order_->seek(key));
  found_ = r != 0 && order_->currentMatches(key);
  // Without a match a soft seek stays on the record that follows; otherwise the area goes to end
  // of file.
  if (r == 0 || (!found_ && !soft)) {
    settle(0);
    return SeekResult::End;
  }
  settle(r);
  return found_ ? SeekResult::Found : SeekResult::After;
}

bool WorkAreaImpl::testCurrent(const Expression& condition) {
  restoreLoaded();
  const bool ok = condition.test();
  restoreLoaded();
  return ok;
}

bool WorkAreaImpl::scanForLocate() {
  while (!eof_) {
    if (testCurrent(*locate_)) return found_ = true;
    skip(1);
  }
  return found_ = false;
}

bool WorkAreaImpl::locate(ExpressionPtr condition, bool fromCurrent) {
  // Kept for continueLocate(), which tests the same condition again.
  locate_ = std::move(condition);
  if (!locate_) return found_ = false;
  if (!fromCurrent) goTop();
  return scanForLocate();
}

bool WorkAreaImpl::continueLocate() {
  if (!locate_) return found_;
  if (eof_) return found_ = false;
  // Steps off the current match first, or the scan would find it again.
  skip(1);
  return scanForLocate();
}

void WorkAreaImpl::evaluate(const std::function<void()>& action, ExpressionPtr whileCondition) {
  // Without a while condition the run covers all visible records from the top; with one it starts
  // at the current record and stops at the first that fails.
  if (!whileCondition) goTop();
  while (!eof_) {
    if (whileCondition && !testCurrent(*whileCondition)) return;
    action();
    skip(1);
  }
}

// --- filter and relations ---

void WorkAreaImpl::setFilter(ExpressionPtr condition, std::string text) {
  // A refused condition leaves the old filter in force. An accepted one does not move the cursor;
  // a null one removes the filter.
  if (condition && condition->type() != ValueType::Logical) {
    Failure f;
    f.subsystem = "BASE";
    f.kind = FailureKind::DataType;
    f.subcode = 1066;
    f.operation = condition->text();
    raise(f);
    return;
  }
  filter_ = std::move(condition);
  filterText_ = std::move(text);
}

void WorkAreaImpl::setRelation(WorkArea& child, ExpressionPtr key, std::string keyText) {
  auto* c = dynamic_cast<WorkAreaImpl*>(&child);
  if (!c || !key) return;
  relations_.push_back(Relation{c, std::move(key), std::move(keyText)});
  updateRelations();
}

void WorkAreaImpl::updateRelations() {
  // Moving a child updates its own relations in turn, so a loop such as A to B to A would never
  // end without the depth limit.
  if (relations_.empty() || relationDepth_ >= kMaxRelationDepth) return;
  ++relationDepth_;
  for (const Relation& rel : relations_) {
    if (eof_) {
      rel.child->goTo(0);
      continue;
    }
    // Repeated for each relation, since moving the child before may have come back to this area
    // and changed the loaded record.
    restoreLoaded();
    const Value key = rel.key->evaluate();
    rel.child->followParent(key);
  }
  restoreLoaded();
  --relationDepth_;
}

void WorkAreaImpl::followParent(const Value& key) {
  // Without a tag a number is taken as a record number: 3.7 goes to record 3, while 0 or a number
  // past the last record goes to end of file. The range is checked before the cast.
  if (!hasTag() && key.isNumber()) {
    goTo(key.number() >= 1 && key.number() <= table_->recCount()
             ? static_cast<std::uint32_t>(key.number()) : 0);
    return;
  }
  seek(key, false);
}

// --- writing ---

void WorkAreaImpl::writeField(int index, const Value& value) {
  if (index < 0 || index >= static_cast<int>(table_->fields().size())) {
    raise(commandFailure(FailureKind::Argument, 1009, "writeField"));
    return;
  }
  if (eof_) return;
  std::string bytes;
  // Encoding comes first, so a value the field cannot take changes neither table nor index.
  if (!table_->encodeField(index, value, bytes)) return;
  // Must run before the store, while the record still holds the values its old keys were made
  // from.
  indexes_->recordChanging(recNo_);
  restoreLoaded();
  table_->storeField(recNo_, index, bytes);
  indexes_->recordChanged(recNo_);
  // The new value may have moved the record within the order, so its place must be looked up
  // again.
  synced_ = false;
  restoreLoaded();
  updateRelations();
}

void WorkAreaImpl::setDeleted(bool deleted) {
  if (eof_) return;
  indexes_->recordChanging(recNo_);
  table_->setDeleted(recNo_, deleted);
  indexes_->recordChanged(recNo_);
  // The record stays current even if deleted records are hidden; the next movement passes over it.
  synced_ = false;
  restoreLoaded();
}

void WorkAreaImpl::appendBlank() {
  const std::uint32_t r = table_->appendBlank();
  if (r == 0) return;
  indexes_->recordAppended(r);
  bof_ = false;
  // The new record becomes current without a visibility test, even if the filter would hide it.
  settle(r);
  synced_ = false;
}

// --- index files and tags ---

void WorkAreaImpl::attachIndex(const std::string& path) {
  indexes_->attach(path);
  // A copy is needed: setOrder() takes a view and clears orderName_ before it has finished reading
  // the tag.
  const std::string active = orderName_;
  setOrder(active);
}

void WorkAreaImpl::createTag(const std::string& indexPath, const std::string& tag,
                             const std::string& keyExpr) {
  const bool createdOwn = indexes_->createTag(indexPath, tag, keyExpr);
  restoreLoaded();
  if (createdOwn && (table_->tableFlags() & 0x01) == 0) {
    table_->setTableFlags(static_cast<std::uint8_t>(table_->tableFlags() | 0x01));
    table_->setLastUpdate(today());
  }
  setOrder(tag);
  goTop();
}

std::vector<TagInfo> WorkAreaImpl::tags() const { return indexes_->tags(); }

void WorkAreaImpl::setOrder(std::string_view tag) {
  std::unique_ptr<Order> order = tag.empty() ? nullptr : indexes_->orderFor(tag);
  restoreLoaded();
  orderName_.clear();
  if (order) {
    orderName_ = upper(tag);
    // Takes over the spelling from the tag list, whatever case the caller used.
    for (const TagInfo& t : indexes_->tags()) {
      if (upper(t.name) == orderName_) orderName_ = t.name;
    }
    order_ = std::move(order);
  } else {
    // An empty or unknown tag falls back to record order. The current record stays the same in
    // either case.
    order_ = std::make_unique<RecordOrder>(*table_);
  }
  synced_ = false;
}

// --- scroll position ---

std::uint32_t WorkAreaImpl::keyCount() const { return order_->keyCount(); }

double WorkAreaImpl::fraction() const {
  if (eof_) return 1.0;
  // Placing order_ on the current record changes only the cursor's bookkeeping, not its position.
  auto* self = const_cast<WorkAreaImpl*>(this);
  self->ensureSynced();
  return order_->fraction();
}

void WorkAreaImpl::goFraction(double f) {
  bof_ = false;
  std::uint32_t r = nextVisible(order_->goFraction(f));
  // If nothing is visible from that point on, the search runs backwards. order_ has by then run
  // off the end, so it is placed again first.
  if (r == 0) r = prevVisible(order_->goFraction(f));
  settle(r);
}

ExpressionPtr WorkAreaImpl::compile(std::string_view text, const Variables& variables) {
  CompileScope scope;
  scope.home = this;
  scope.homeAlias = alias_;
  scope.area = [this](std::string_view alias) -> RecordSource* {
    return dynamic_cast<WorkAreaImpl*>(workspace_.area(alias));
  };
  scope.variables = &variables;
  ExpressionPtr e = compileExpression(text, scope);
  // Compiling may have changed the loaded record.
  restoreLoaded();
  return e;
}

}  // namespace xbase
