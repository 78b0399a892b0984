/*
 * Moves a cursor over one table's records in tag, list or record order, showing those that pass
 * the filter and the deleted setting. Movement asks the active order for record numbers, tests
 * each through visible(), and ends in settle(), where the position changes and child areas are
 * moved along. Writes run inside change(), which commits table and indexes together or puts both
 * back. Whatever alters records, order or filter must also drop what was derived from them: the
 * cached filter outcome or its list, the remembered seeks and the order's synced position.
 */
#include "xbase/area/WorkAreaImpl.h"

#include <algorithm>

#include "xbase/area/ListOrder.h"
#include "xbase/area/RecordOrder.h"
#include "xbase/base/Failure.h"
#include "xbase/expr/ExprCompiler.h"
#include "xbase/expr/RecordTest.h"
#include "xbase/text/Text.h"

namespace xbase {

namespace {

constexpr int kMaxRelationDepth = 16;       // a relation chain that loops back stops here
constexpr std::size_t kMaxSeekMemo = 4096;  // keys remembered by a relation's child

Failure commandFailure(FailureKind kind, Subcode subcode, std::string operation) {
  Failure f;
  f.subsystem = "DBCMD";
  f.kind = kind;
  f.subcode = code(subcode);
  f.operation = std::move(operation);
  return f;
}

}  // namespace

// Looks the name up and hands over to the field(int) overload. raise() may return when the failure
// is let pass, and the caller then gets an empty Value.
Value WorkArea::field(std::string_view name) const {
  const int i = fieldIndex(name);
  if (i < 0) {
    Failure f;
    f.subsystem = "BASE";
    f.kind = FailureKind::NoVariable;
    f.subcode = code(Subcode::NoVariable);
    f.operation = std::string(name);
    raise(f);
    return Value();
  }
  return field(i);
}

// The lambdas capture this and read table_, so the area must stay at one address. Members are
// destroyed in reverse order of declaration: order_ and indexes_ go before the table they refer
// to.
WorkAreaImpl::WorkAreaImpl(Workspace& workspace, std::unique_ptr<DbfTable> table, std::string alias)
    : workspace_(workspace), table_(std::move(table)), alias_(std::move(alias)) {
  KeyContext context;
  context.compile = [this](std::string_view text, LetterCase letterCase) {
    return compile(text, {}, letterCase);
  };
  // Loading copies nothing: it only sets the number that loadedRecord() turns into a pointer. The
  // index code can therefore leave loaded_ on another record, and the callers here put it back
  // with restoreLoaded().
  context.loadRecord = [this](std::uint32_t r) { loaded_ = r; };
  context.recCount = [this] { return table_->recCount(); };
  context.deleted = [this] { return DbfTable::isDeleted(loadedRecord()); };
  context.journal = &table_->journal();
  context.table = table_.get();
  context.codePage = table_->codePage();
  context.compileApart = [this](std::string_view text, LetterCase letterCase, RecordSource& view) {
    return compileApart(text, letterCase, view);
  };
  context.threads = [this] { return workspace_.settings().indexThreads; };
  context.memory = [this] { return workspace_.settings().indexMemory; };
  indexes_ = std::make_unique<TableIndexes>(table_->path(), std::move(context));
  order_ = std::make_unique<RecordOrder>(*table_);
}

WorkAreaImpl::~WorkAreaImpl() = default;

bool WorkAreaImpl::start() {
  if (table_->readOnly()) {
    // A read-only table takes a separate opening path whose outcome is not checked; start() can
    // return false only for a writable table with openOwnIndex set.
    indexes_->openOwnReadOnly();
  } else if (workspace_.settings().openOwnIndex && !indexes_->openOwn()) {
    return false;
  }
  goTop();
  return true;
}

bool WorkAreaImpl::refusedAsReadOnly(const char* operation) {
  // Returns true after raising, because raise() may come back. Each caller must return at once on
  // true, before it touches the table or the indexes.
  if (!table_->readOnly()) return false;
  raise(makeFailure("DBFCDX", FailureKind::Write, Subcode::Write, table_->path(), operation,
                    oscode::kAccessDenied));
  return true;
}

void WorkAreaImpl::close() {
  // Relations go first, so nothing done while closing can move a child area.
  relations_.clear();
  forgetSeeks();
  if (table_->readOnly()) {
    indexes_->closeAll();
    return;
  }
  // The order matters: index pages are flushed before the journal's checkpoint, and the files are
  // closed only after both.
  indexes_->flush();
  table_->journal().checkpoint();
  indexes_->closeAll();
  table_->close();
}

bool WorkAreaImpl::deleted() const { return DbfTable::isDeleted(currentRecord()); }

Value WorkAreaImpl::field(int index) const {
  if (index < 0 || index >= static_cast<int>(table_->fields().size())) {
    raise(commandFailure(FailureKind::Argument, Subcode::BadField, "field"));
    return Value();
  }
  return table_->fieldValue(currentRecord(), index);
}

bool WorkAreaImpl::textInPlace(int index, std::string_view& text) const {
  if (index < 0 || index >= static_cast<int>(table_->fields().size())) return false;
  const DbfField& f = table_->fields()[static_cast<std::size_t>(index)];
  // The view points straight into the record, so it is given only where the stored bytes are the
  // value: character fields with no null or var bit, in a table without a code page. Others must
  // go through field(). Past the end the view shows the blank record.
  if (f.info.type != 'C' || f.nullBit >= 0 || f.varBit >= 0 || table_->codePage()) return false;
  text = fieldBytes(f, currentRecord());
  return true;
}

// --- visibility and movement ---

bool WorkAreaImpl::visible(std::uint32_t r) {
  // loaded_ is left on r, since the filter and the deleted flag are read through it. Callers
  // finish with settle() or restoreLoaded() to put the current record back.
  loaded_ = r;
  // The kept outcome first: a record it rules out is not read at all.
  if (filter_ && cache_.valid() && r >= 1 && r <= cache_.records()) {
    if (!cache_.known(r)) fillBlock(r);
    if (!cache_.passes(r)) return false;
    // The cache holds the filter's outcome alone. The deleted flag is tested afresh each time, so
    // switching deletedHidden needs no clearing of the cache.
    return !(workspace_.settings().deletedHidden && DbfTable::isDeleted(loadedRecord()));
  }
  if (workspace_.settings().deletedHidden && DbfTable::isDeleted(loadedRecord())) return false;
  if (!filter_) return true;
  return filter_->test();
}

// --- the filter cache ---

void WorkAreaImpl::fillBlock(std::uint32_t r) {
  // visible() goes on to read the deleted flag of its own record through loaded_, so the number is
  // put back after the loop has moved it.
  const std::uint32_t keep = loaded_;
  const std::uint32_t last = cache_.blockLast(r);
  // A condition decided on the bytes cannot fail: each record is read straight from the table.
  if (const RecordTest* bytes = filter_->byteTest(); bytes && bytes->area() == this) {
    for (std::uint32_t q = cache_.blockFirst(r); q <= last; ++q) {
      if (bytes->holds(recordBytes(q))) cache_.set(q, true);
    }
    cache_.markKnown(r);
    return;
  }
  try {
    // A block not yet known has every record marked failing.
    for (std::uint32_t q = cache_.blockFirst(r); q <= last; ++q) {
      loaded_ = q;
      if (filter_->test()) cache_.set(q, true);
    }
  } catch (...) {
    // The block may be half filled with passing marks, while a later fill sets only passes and
    // counts on starting from all failing. Dropping the whole cache restores that starting state.
    cache_.clear();
    loaded_ = keep;
    throw;
  }
  cache_.markKnown(r);
  loaded_ = keep;
}

void WorkAreaImpl::prepareCache() {
  if (!filter_ || !filterCacheable_) return;
  if (!cache_.valid()) cache_.reset(table_->recCount());
  // Once most blocks are known the rest cost little more, and knowing them all tells
  // whether a short list of the passing records pays.
  if (!cache_.complete() && cache_.knownBlocks() * 2 >= cache_.blocks()) {
    for (std::uint32_t r = 1; r <= cache_.records(); r += FilterCache::kBlock) {
      if (!cache_.known(r)) fillBlock(r);
    }
  }
  if (cache_.sparse() && !cache_.hasList()) {
    buildList();
    restoreLoaded();
  }
}

void WorkAreaImpl::buildList() {
  std::vector<std::uint32_t> list = cache_.passingRecords();
  const std::uint32_t n = cache_.records();
  // Both ways of building the list may move the order's cursor away from the current record.
  synced_ = false;
  // Placing a few records by their keys beats walking the whole tag to meet them.
  constexpr std::size_t kSeekCost = 128;  // steps of a walk that one seek costs, about
  // A list order places any number of records at once.
  if (!keyed() || ((listOrdered_ || list.size() * kSeekCost <= n) && order_->arrange(list))) {
    cache_.setList(std::move(list));
    return;
  }
  // An order holds each record once at most, so the walk ends with the last passing one.
  const std::size_t passing = list.size();
  list.clear();
  for (std::uint32_t r = order_->first(); r != 0 && list.size() < passing; r = order_->next()) {
    // The bound on r keeps records the cache has no entry for from being looked up in it.
    if (r <= n && cache_.passes(r)) list.push_back(r);
  }
  cache_.setList(std::move(list));
}

long WorkAreaImpl::listVisible(long i, int step) {
  const std::vector<std::uint32_t>& list = cache_.list();
  for (; i >= 0 && i < static_cast<long>(list.size()); i += step) {
    // Records on the list pass the filter but may be deleted, so each is still put to visible().
    if (visible(list[static_cast<std::size_t>(i)])) return i;
  }
  return -1;
}

void WorkAreaImpl::settleOnList(long i) {
  // settle() marks the order as synced, which is untrue here because the record came from the
  // list; hence the reset that follows.
  settle(i < 0 ? 0 : cache_.list()[static_cast<std::size_t>(i)]);
  // The order's cursor stays where it was; it is placed again when next needed.
  synced_ = false;
}

bool WorkAreaImpl::skipOnList(long n) {
  if (n > 0) {
    if (eof_) {
      settle(0);
      return true;
    }
    long i = cache_.placeOf(recNo_);
    // goTo() can stand on a record the filter rejects, which has no place on the list. Returning
    // false makes skip() walk the order instead.
    if (i < 0) return false;
    for (long k = 0; k < n && i >= 0; ++k) i = listVisible(i + 1, 1);
    settleOnList(i);
    return true;
  }
  // From past the end, the first step back lands on the last visible record. With a list of 4, 9,
  // 12, all visible, skip(-2) from there takes 12 and then 9.
  long steps = -n;
  long i = 0;
  if (eof_) {
    i = listVisible(static_cast<long>(cache_.list().size()) - 1, -1);
    --steps;
    if (i < 0) {
      settle(0);
      bof_ = true;
      return true;
    }
  } else {
    i = cache_.placeOf(recNo_);
    if (i < 0) return false;
  }
  for (; steps > 0; --steps) {
    const long p = listVisible(i - 1, -1);
    if (p < 0) {
      // goTop() clears bof_, so the flag must be set after it.
      goTop();
      bof_ = true;
      return true;
    }
    i = p;
  }
  settleOnList(i);
  return true;
}

void WorkAreaImpl::filterInputChanged(std::uint32_t r, bool keysMoved) {
  if (!filter_ || !cache_.valid()) return;
  // The cache was sized for fewer records and has no entry for r, so it is dropped and learnt
  // again.
  if (r > cache_.records()) {
    cache_.clear();
    return;
  }
  if (!cache_.known(r)) return;  // evaluated with its block when first needed
  loaded_ = r;
  bool pass = false;
  try {
    // The test reads r through loaded_. If it throws, the old outcome for r can no longer be
    // trusted, so the cache is dropped before the failure goes on.
    pass = filter_->test();
  } catch (...) {
    cache_.clear();
    restoreLoaded();
    throw;
  }
  restoreLoaded();
  // The list changes when r joins or leaves it, or moves in the order while on it.
  if (cache_.set(r, pass) || (pass && keysMoved && hasTag())) cache_.dropList();
}

void WorkAreaImpl::readAhead() const {
  // A walk in tag order reaches the records in no order the processor can guess: asking for
  // a record some steps ahead lets its bytes arrive while the ones before are tested.
  constexpr int kAhead = 8;
  const std::uint32_t r = order_->ahead(kAhead);
  // The order may have nothing that far ahead, or name a record the table does not hold; no
  // address is formed for either.
  if (r == 0 || r > table_->recCount()) return;
  const std::uint8_t* p = table_->record(r);
  // The first and last bytes are both asked for, as a record may span cache lines. A prefetch is
  // only a hint and changes no result.
  __builtin_prefetch(p);
  __builtin_prefetch(p + table_->recordLength() - 1);
}

bool WorkAreaImpl::cacheWorthCompleting() const {
  // This threshold must match the one in prepareCache(). A walk that stops here relies on
  // prepareCache() completing the cache; were this one looser, goTop(), goBottom() and seek()
  // could restart without end.
  return cache_.valid() && !cache_.complete() && cache_.knownBlocks() * 2 >= cache_.blocks();
}

// The order must already stand on r, since next() goes on from its cursor. Only callers that can
// repeat the whole move pass restartable; skip() does not, because it would lose its count of
// steps.
std::uint32_t WorkAreaImpl::nextVisible(std::uint32_t r, bool restartable) {
  while (r != 0) {
    readAhead();
    if (visible(r)) break;
    if (restartable && cacheWorthCompleting()) return kRestart;
    r = order_->next();
  }
  return r;
}

std::uint32_t WorkAreaImpl::prevVisible(std::uint32_t r, bool restartable) {
  while (r != 0 && !visible(r)) {
    if (restartable && cacheWorthCompleting()) return kRestart;
    r = order_->prev();
  }
  return r;
}

void WorkAreaImpl::ensureSynced() {
  // When the order does not hold the current record, synced_ stays false. skip() then treats the
  // position as none: forward ends past the last record, backward ends at the top with bof_ set.
  if (!synced_ && !eof_) synced_ = order_->positionAt(recNo_);
  restoreLoaded();
}

void WorkAreaImpl::settle(std::uint32_t r) {
  // recNo_ and eof_ are changed only here, which keeps them in agreement. Callers that did not
  // bring the order to r must clear synced_ afterwards. Relations come last because their keys are
  // evaluated on the new current record.
  eof_ = r == 0;
  recNo_ = r;
  synced_ = r != 0;
  restoreLoaded();
  updateRelations();
}

// A walk that has learnt most of the filter's outcome stops and starts again with the whole
// of it known (prepareCache() completes it then): a short list may spare it the rest.
void WorkAreaImpl::goTop() {
  checkState();
  bof_ = false;
  for (;;) {
    prepareCache();
    if (usingList()) return settleOnList(listVisible(0, 1));
    const std::uint32_t r = nextVisible(order_->first(), true);
    if (r != kRestart) return settle(r);
  }
}

void WorkAreaImpl::goBottom() {
  checkState();
  bof_ = false;
  for (;;) {
    prepareCache();
    if (usingList()) {
      return settleOnList(listVisible(static_cast<long>(cache_.list().size()) - 1, -1));
    }
    const std::uint32_t r = prevVisible(order_->last(), true);
    if (r != kRestart) return settle(r);
  }
}

// Visibility is not asked: the area may stand on a record that is filtered out or deleted. A
// number outside 1 to recCount() goes past the end.
void WorkAreaImpl::goTo(std::uint32_t r) {
  checkState();
  bof_ = false;
  if (r < 1 || r > table_->recCount()) r = 0;
  settle(r);
  synced_ = false;
}

void WorkAreaImpl::skip(long n) {
  checkState();
  bof_ = false;
  if (n == 0) {
    // A skip of 0 stays put, even on a hidden record, but settles again so that the children are
    // placed anew.
    settle(eof_ ? 0 : recNo_);
    synced_ = false;
    return;
  }
  prepareCache();
  if (usingList() && skipOnList(n)) return;
  if (n > 0) {
    if (eof_) return settle(0);
    ensureSynced();
    std::uint32_t r = synced_ ? recNo_ : 0;
    // Only visible records count as steps, and running out early leaves r at 0, which is past the
    // end.
    for (long i = 0; i < n && r != 0; ++i) r = nextVisible(order_->next());
    return settle(r);
  }
  std::uint32_t r = 0;
  long steps = -n;
  if (eof_) {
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
  checkState();
  bof_ = false;
  // A list order has no tag name, so seeking under it is refused just as in record order.
  if (!hasTag()) {
    raise(commandFailure(FailureKind::NoIndex, Subcode::NoOrder, "seek"));
    return SeekResult::End;
  }
  std::uint32_t r = 0;
  do {
    prepareCache();
    // The key is sought afresh on each round, since the abandoned walk has moved the order's
    // cursor.
    r = nextVisible(order_->seek(key), true);
  } while (r == kRestart);
  // The match is judged on the record reached after hidden ones were passed over. If the records
  // with key A are all hidden and the next visible one has key B, a soft seek for A stands on B
  // and returns After, while a plain one goes past the end.
  found_ = r != 0 && order_->currentMatches(key);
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

bool WorkAreaImpl::noRecordCanPass(const Expression& condition) {
  // Only conditions and filters decided on the bytes: neither can fail, so passing over the
  // records they would have been asked about is not seen.
  const RecordTest* bytes = condition.byteTest();
  // A byte test belongs to the layout of one area's table, so one made for another area says
  // nothing about these records.
  if (bytes == nullptr || bytes->area() != this) return false;
  if (filter_ && (filter_->byteTest() == nullptr || filter_->byteTest()->area() != this)) {
    return false;
  }
  prepareCache();
  const std::uint32_t n = table_->recCount();
  for (std::uint32_t r = 1; r <= n; ++r) {
    // The current record is tested whether visible or not, as the walk starts on it.
    if (bytes->holds(table_->record(r)) && (r == recNo_ || visible(r))) {
      restoreLoaded();
      return false;
    }
  }
  restoreLoaded();
  return true;
}

bool WorkAreaImpl::locate(ExpressionPtr condition, bool fromCurrent) {
  checkState();
  // Kept so that continueLocate() can go on with the same condition. A null condition clears it
  // and reports not found without moving.
  locate_ = std::move(condition);
  if (!locate_) return found_ = false;
  if (!fromCurrent) goTop();
  // A condition that no visible record meets ends where the walk in the active order would:
  // past the last record, reached from the last visible one. One pass over the table's bytes
  // in record order tells it, much faster than that walk.
  if (!eof_ && noRecordCanPass(*locate_)) {
    goBottom();
    if (!eof_) skip(1);
    return found_ = false;
  }
  return scanForLocate();
}

bool WorkAreaImpl::continueLocate() {
  checkState();
  if (!locate_) return found_;
  if (eof_) return found_ = false;
  // The step comes first, otherwise the record already found would be found again.
  skip(1);
  return scanForLocate();
}

void WorkAreaImpl::evaluate(const std::function<void()>& action, ExpressionPtr whileCondition) {
  // With a while condition the run starts on the current record and stops at the first one that
  // fails it.
  if (!whileCondition) goTop();
  while (!eof_) {
    if (whileCondition && !testCurrent(*whileCondition)) return;
    action();
    // skip() goes on from wherever the action left the area. If the action wrote a field, the
    // order is placed again on the record's present key, so a changed key changes which record
    // comes next.
    skip(1);
  }
}

// Visits in record-number order whatever order is active, and leaves the current record alone.
// During a visit loaded_ is r, so expressions read the visited record.
void WorkAreaImpl::scanVisible(const RecordVisitor& visit) {
  prepareCache();
  const std::uint32_t n = table_->recCount();
  try {
    for (std::uint32_t r = 1; r <= n; ++r) {
      if (visible(r)) visit(r, table_->record(r));
    }
  } catch (...) {
    restoreLoaded();
    throw;
  }
  restoreLoaded();
}

void WorkAreaImpl::scanAll(const RecordVisitor& visit) {
  const std::uint32_t n = table_->recCount();
  // Filter and deleted setting are ignored, and loaded_ is not moved: the visitor must work from
  // the bytes it is given.
  for (std::uint32_t r = 1; r <= n; ++r) visit(r, table_->record(r));
}

// --- filter and relations ---

void WorkAreaImpl::setFilter(ExpressionPtr condition, std::string text) {
  checkState();
  // Checked before anything is replaced, so a refused condition leaves the earlier filter in
  // force.
  if (condition && condition->type() != ValueType::Logical) {
    Failure f;
    f.subsystem = "BASE";
    f.kind = FailureKind::DataType;
    f.subcode = code(Subcode::NotLogical);
    f.operation = condition->text();
    raise(f);
    return;
  }
  filter_ = std::move(condition);
  filterText_ = std::move(text);
  forgetSeeks();
  cache_.clear();
  filterCacheable_ = false;
  for (const std::weak_ptr<const Expression>& own : ownExpressions_) {
    // An expression not on the list may read other areas, whose changes this one does not see, so
    // its outcome is not kept. The test for a filter is needed because an expired entry locks to
    // null and would equal a removed filter.
    if (filter_ && own.lock() == filter_) filterCacheable_ = true;
  }
}

void WorkAreaImpl::setRelation(WorkArea& child, ExpressionPtr key, std::string keyText) {
  auto* c = dynamic_cast<WorkAreaImpl*>(&child);
  if (!c || !key) return;
  // Relations add up rather than replace one another. The child is held by plain pointer and must
  // outlive the relation; an area of another class is ignored.
  relations_.push_back(Relation{c, std::move(key), std::move(keyText)});
  updateRelations();
}

void WorkAreaImpl::updateRelations() {
  // The depth counts re-entries into this area: if A leads B and B leads A, each settle() comes
  // back here until the limit ends it.
  if (relations_.empty() || relationDepth_ >= kMaxRelationDepth) return;
  ++relationDepth_;
  for (const Relation& rel : relations_) {
    if (eof_) {
      rel.child->goTo(0);
      continue;
    }
    restoreLoaded();
    const Value key = rel.key->evaluate();
    rel.child->followParent(key);
  }
  restoreLoaded();
  --relationDepth_;
}

void WorkAreaImpl::followParent(const Value& key) {
  checkState();
  if (!hasTag() && key.isNumber()) {
    // Without a tag a numeric key is a record number, its fraction cut off: with 10 records, 3.7
    // goes to record 3, while 0.5 and 10.5 go past the end.
    goTo(key.number() >= 1 && key.number() <= table_->recCount()
             ? static_cast<std::uint32_t>(key.number())
             : 0);
    return;
  }
  // The outcome of a seek depends only on the key while nothing else changes; a filter that
  // reads other areas depends on them too.
  if (!hasTag() || !key.isCharacter() || (filter_ && !filterCacheable_)) {
    seek(key, false);
    return;
  }
  const bool hidden = workspace_.settings().deletedHidden;
  // The setting belongs to the workspace, which does not tell the area of a change, so it is
  // compared before a remembered outcome is used.
  if (hidden != seekMemoDeletedHidden_) {
    forgetSeeks();
    seekMemoDeletedHidden_ = hidden;
  }
  if (const auto it = seekMemo_.find(key.text()); it != seekMemo_.end()) {
    bof_ = false;
    found_ = it->second.found;
    settle(it->second.recNo);
    // The order took no part in this move, so it must find the record again before a skip.
    synced_ = false;
    return;
  }
  seek(key, false);
  // The memo is emptied as a whole at the limit, then starts again with this key. Misses are
  // remembered too, as record 0.
  if (seekMemo_.size() >= kMaxSeekMemo) forgetSeeks();
  seekMemo_.emplace(key.text(), SeekOutcome{eof_ ? 0 : recNo_, found_});
}

// --- writing ---

template <class Body>
void WorkAreaImpl::change(Body body) {
  table_->beginChange();
  try {
    body();
    // Index pages are flushed before the commit, so a failed flush still undoes the table's part.
    indexes_->flush();
    table_->commitChange();
  } catch (...) {
    table_->abandonChange();
    cache_.clear();
    restoreLoaded();
    // The index files' pages in memory may hold the change: read them again. A failure there
    // is reported by the next operation that needs them.
    try {
      indexes_->reload();
    } catch (const FailureError&) {
    }
    if (listOrdered_) {
      setListOrder(listRecords_);
    } else {
      // A copy is needed: setOrder() takes a view and clears orderName_ before reading it, so
      // passing the member itself would lose the name.
      const std::string active = orderName_;
      setOrder(active);
    }
    throw;
  }
}

void WorkAreaImpl::changeAtomically(const std::function<void()>& body) {
  if (refusedAsReadOnly("change")) return;
  change(body);
}

std::vector<std::string> WorkAreaImpl::openFiles() const {
  std::vector<std::string> files = {table_->path(), table_->journal().path()};
  if (!table_->memoPath().empty()) files.push_back(table_->memoPath());
  for (const TagInfo& t : indexes_->tags()) {
    if (std::find(files.begin(), files.end(), t.indexPath) == files.end()) {
      files.push_back(t.indexPath);
    }
  }
  return files;
}

void WorkAreaImpl::writeField(int index, const Value& value) {
  checkState();
  if (refusedAsReadOnly("writeField")) return;
  if (index < 0 || index >= static_cast<int>(table_->fields().size())) {
    raise(commandFailure(FailureKind::Argument, Subcode::BadField, "writeField"));
    return;
  }
  if (eof_) return;
  ++changes_;
  bool stored = false;
  change([&] {
    std::string bytes;
    // A memo text is written here, inside the change.
    if (!table_->encodeField(index, value, bytes)) return;
    forgetSeeks();
    // Must run while the record still has its old bytes, as the old keys can be computed only from
    // them; recordChanged() follows once the new ones are in place.
    indexes_->recordChanging(recNo_);
    restoreLoaded();
    stored = table_->storeField(recNo_, index, bytes);
    indexes_->recordChanged(recNo_);
  });
  if (!stored) return;
  synced_ = false;
  restoreLoaded();
  filterInputChanged(recNo_, true);
  // A relation's key may read the field just written, so the children are placed again.
  updateRelations();
}

void WorkAreaImpl::setDeleted(bool deleted) {
  checkState();
  if (refusedAsReadOnly("delete")) return;
  if (eof_) return;
  ++changes_;
  forgetSeeks();
  change([&] {
    indexes_->recordChanging(recNo_);
    table_->setDeleted(recNo_, deleted);
    indexes_->recordChanged(recNo_);
  });
  synced_ = false;
  restoreLoaded();
  // The filter may read the deleted flag, so its outcome is worked out again; the record keeps its
  // place in the order.
  filterInputChanged(recNo_, false);
}

void WorkAreaImpl::appendBlank() {
  checkState();
  if (refusedAsReadOnly("append")) return;
  ++changes_;
  forgetSeeks();
  std::uint32_t r = 0;
  change([&] {
    r = table_->appendBlank();
    if (r != 0) indexes_->recordAppended(r);
  });
  if (r == 0) return;
  if (filter_ && cache_.valid()) {
    // The cache can grow only by the very next record. Were it sized for 10 records, record 11
    // would extend it and any other number would drop it.
    if (r == cache_.records() + 1) {
      cache_.append();
      filterInputChanged(r, true);
    } else {
      cache_.clear();
    }
  }
  bof_ = false;
  // The new record becomes current even if the filter hides it.
  settle(r);
  synced_ = false;
}

// --- index files and tags ---

void WorkAreaImpl::attachIndex(const std::string& path) {
  if (refusedAsReadOnly("set index")) return;
  indexes_->attach(path);
  const std::string active = orderName_;
  // The order is looked up again by name among the tags now attached. With no tag active, a list
  // order included, the area goes to record order.
  setOrder(active);
}

void WorkAreaImpl::createTag(const std::string& indexPath, const std::string& tag,
                             const std::string& keyExpr) {
  if (refusedAsReadOnly("create index")) return;
  const bool createdOwn = indexes_->createTag(indexPath, tag, keyExpr);
  restoreLoaded();
  if (createdOwn && (table_->tableFlags() & DbfFormat::kTableFlagIndex) == 0) {
    table_->setTableFlags(
        static_cast<std::uint8_t>(table_->tableFlags() | DbfFormat::kTableFlagIndex));
    table_->setLastUpdate(today());
  }
  setOrder(tag);
  goTop();
}

std::vector<TagInfo> WorkAreaImpl::tags() const { return indexes_->tags(); }

bool WorkAreaImpl::outOfRecordedOrder(std::string_view tag) {
  return indexes_->outOfRecordedOrder(tag);
}

void WorkAreaImpl::reindex(const std::vector<TagDefinition>& tags) {
  checkState();
  if (refusedAsReadOnly("reindex")) return;
  // The active order is let go before the index file is rebuilt, and the area stays in record
  // order afterwards.
  setOrder("");
  indexes_->rebuildOwn(tags);
  restoreLoaded();
  if ((table_->tableFlags() & DbfFormat::kTableFlagIndex) == 0) {
    table_->setTableFlags(
        static_cast<std::uint8_t>(table_->tableFlags() | DbfFormat::kTableFlagIndex));
    table_->setLastUpdate(today());
  }
  goTop();
}

void WorkAreaImpl::setOrder(std::string_view tag) {
  checkState();
  // Looked up before any member changes, so a failure thrown here leaves the present order whole.
  // If none comes back, record order takes over.
  std::unique_ptr<Order> order = tag.empty() ? nullptr : indexes_->orderFor(tag);
  restoreLoaded();
  orderName_.clear();
  listOrdered_ = false;
  listRecords_.reset();
  if (order) {
    orderName_ = upper(tag);
    for (const TagInfo& t : indexes_->tags()) {
      // Tags match regardless of case, and order() then reports the spelling of the tag itself.
      if (upper(t.name) == orderName_) orderName_ = t.name;
    }
    order_ = std::move(order);
  } else {
    order_ = std::make_unique<RecordOrder>(*table_);
  }
  // Filter outcomes do not depend on the order and are kept; only the sequence of the short list
  // does. The current record does not move.
  cache_.dropList();
  forgetSeeks();
  synced_ = false;
}

void WorkAreaImpl::setListOrder(std::shared_ptr<const std::vector<std::uint32_t>> records) {
  checkState();
  if (!records) return setOrder({});
  order_ = std::make_unique<ListOrder>(records, table_->recCount());
  listRecords_ = std::move(records);
  // A list order is known by listOrdered_ with an empty name, so keyed() holds while hasTag() does
  // not.
  orderName_.clear();
  listOrdered_ = true;
  restoreLoaded();
  cache_.dropList();
  forgetSeeks();
  synced_ = false;
}

void WorkAreaImpl::scan(const Expression& expression,
                        const std::function<void(std::uint32_t, bool, const Value&)>& visit) {
  const std::uint32_t n = table_->recCount();
  // A condition decided on the bytes gives the tree's value without the tree.
  const RecordTest* bytes = expression.byteTest();
  if (bytes != nullptr && bytes->area() != this) bytes = nullptr;
  try {
    for (std::uint32_t r = 1; r <= n; ++r) {
      loaded_ = r;
      const std::uint8_t* record = loadedRecord();
      const bool deleted = DbfTable::isDeleted(record);
      visit(r, deleted,
            bytes != nullptr ? Value::logical(bytes->holds(record)) : expression.evaluate());
    }
  } catch (...) {
    restoreLoaded();
    throw;
  }
  restoreLoaded();
}

// The area's filter plays no part, only the deleted setting. Both paths must leave out the same
// records.
std::uint32_t WorkAreaImpl::countHolding(const Expression& condition) {
  const bool hidden = workspace_.settings().deletedHidden;
  std::uint32_t count = 0;
  // A condition decided on the bytes is tested on the table's records as they lie.
  if (const RecordTest* bytes = condition.byteTest(); bytes != nullptr && bytes->area() == this) {
    const std::uint32_t n = table_->recCount();
    for (std::uint32_t r = 1; r <= n; ++r) {
      const std::uint8_t* record = table_->record(r);
      if (!(hidden && DbfTable::isDeleted(record)) && bytes->holds(record)) ++count;
    }
    return count;
  }
  scan(condition, [&](std::uint32_t, bool deleted, const Value& holds) {
    if (holds.logical() && !(hidden && deleted)) ++count;
  });
  return count;
}

// --- scroll position ---

std::uint32_t WorkAreaImpl::keyCount() const { return order_->keyCount(); }

double WorkAreaImpl::fraction() const {
  if (eof_) return 1.0;
  auto* self = const_cast<WorkAreaImpl*>(this);
  // Only the order's cursor and loaded_ are brought back to the current record; the position
  // callers see is unchanged.
  self->ensureSynced();
  return order_->fraction();
}

void WorkAreaImpl::goFraction(double f) {
  checkState();
  bof_ = false;
  prepareCache();
  std::uint32_t r = nextVisible(order_->goFraction(f));
  // The first walk has run off the end, so the order is placed again before going back. If records
  // 7 to 10 are hidden and the fraction falls on 9, the result is 6.
  if (r == 0) r = prevVisible(order_->goFraction(f));
  settle(r);
}

ExpressionPtr WorkAreaImpl::compile(std::string_view text, const Variables& variables,
                                    LetterCase letterCase) {
  CompileScope scope;
  scope.letterCase = letterCase;
  scope.home = this;
  scope.homeAlias = alias_;
  bool readsOthers = false;
  scope.area = [this, &readsOthers](std::string_view alias) -> RecordSource* {
    auto* area = dynamic_cast<WorkAreaImpl*>(workspace_.area(alias));
    if (area != nullptr && area != this) readsOthers = true;
    return area;
  };
  scope.variables = &variables;
  ExpressionPtr e = compileExpression(text, scope);
  restoreLoaded();
  // Noted as readable from this area alone, which lets setFilter() cache it. The weak pointers do
  // not keep expressions alive, so expired ones are swept out here.
  if (e && !readsOthers) {
    std::erase_if(ownExpressions_,
                  [](const std::weak_ptr<const Expression>& w) { return w.expired(); });
    ownExpressions_.push_back(e);
  }
  return e;
}

ExpressionPtr WorkAreaImpl::compileApart(std::string_view text, LetterCase letterCase,
                                         RecordSource& view) {
  CompileScope scope;
  scope.letterCase = letterCase;
  scope.home = &view;
  scope.homeAlias = alias_;
  bool readsOthers = false;
  scope.area = [this, &readsOthers, &view](std::string_view alias) -> RecordSource* {
    auto* area = dynamic_cast<WorkAreaImpl*>(workspace_.area(alias));
    // An expression that names this area by its alias must read through view as well, not through
    // the area's own buffer.
    if (area == this) return &view;
    if (area != nullptr) readsOthers = true;
    return area;
  };
  // Memo texts are read through the memo file, which one thread at a time may use.
  bool readsMemo = false;
  scope.readsMemo = &readsMemo;
  const Variables none;
  scope.variables = &none;
  ExpressionPtr e = compileExpression(text, scope);
  return readsOthers || readsMemo ? nullptr : e;
}

}  // namespace xbase
