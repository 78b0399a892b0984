/*
 * Gathers records in memory and appends them to a new, unjournaled table in batches of up to 4
 * MiB. appendBlank() starts a record at the end of pending_, and writeField() and setDeleted()
 * change that last record in place. A failed append sets failed_ for good: later batches are
 * dropped and finish() returns false.
 */
#include "xbase/dbf/TableBuilder.h"

#include <algorithm>
#include <cstring>

namespace xbase {

namespace {

// Records are handed to the file once this many bytes have gathered.
constexpr std::size_t kWriteChunk = std::size_t{4} << 20;

}  // namespace

std::unique_ptr<TableBuilder> TableBuilder::create(const std::string& path,
                                                   const std::vector<FieldInfo>& fields) {
  if (!DbfTable::create(path, fields)) return nullptr;
  std::unique_ptr<DbfTable> table = DbfTable::open(path, false);
  if (!table) return nullptr;
  return std::unique_ptr<TableBuilder>(new TableBuilder(std::move(table)));
}

// table_ is declared before blank_, so it already owns the table when newRecord() is called.
TableBuilder::TableBuilder(std::unique_ptr<DbfTable> table)
    : table_(std::move(table)), blank_(table_->newRecord()) {}

TableBuilder::~TableBuilder() { finish(); }

bool TableBuilder::writePending() {
  if (pending_.empty()) return !failed_;
  const auto count = static_cast<std::uint32_t>(pending_.size() / table_->recordLength());
  if (!failed_ && table_->appendRecords(pending_.data(), count) == 0) failed_ = true;
  pending_.clear();
  return !failed_;
}

void TableBuilder::appendBlank() {
  // Writing before adding keeps the newest record in memory for writeField(): of 100-byte records
  // 41,943 fit, and the next one triggers the write.
  if (pending_.size() + blank_.size() > kWriteChunk) writePending();
  pending_.insert(pending_.end(), blank_.begin(), blank_.end());
}

bool TableBuilder::writeField(int index, const Value& v) {
  if (pending_.size() < blank_.size()) return false;
  if (!table_->encodeField(index, v, bytes_)) return false;
  const DbfField& f = table_->fields()[static_cast<std::size_t>(index)];
  std::uint8_t* record = pending_.data() + (pending_.size() - blank_.size());
  std::memcpy(record + f.offset, bytes_.data(),
              std::min<std::size_t>(bytes_.size(), static_cast<std::size_t>(f.info.length)));
  return true;
}

void TableBuilder::setDeleted(bool deleted) {
  if (pending_.size() < blank_.size()) return;
  pending_[pending_.size() - blank_.size()] = deleted ? '*' : ' ';
}

bool TableBuilder::finish() { return writePending(); }

}  // namespace xbase
