/*
 * Answers as a table without indexes: the tag list is empty, no order is found and notices of
 * record changes have no effect, so WorkAreaImpl stays in record order. Only createTag() reports a
 * failure.
 */
#include "xbase/TableIndexes.h"

#include "xbase/Failure.h"

namespace xbase {

// Placeholder until compound index files are read and written: no index file is ever open.
struct TableIndexes::Impl {
  std::string tablePath;
  KeyContext context;
};

TableIndexes::TableIndexes(std::string tablePath, KeyContext context)
    : impl_(std::make_unique<Impl>(Impl{std::move(tablePath), std::move(context)})) {}
// Defined here because the unique_ptr needs the complete Impl to delete it.
TableIndexes::~TableIndexes() = default;

void TableIndexes::openOwn() {}
void TableIndexes::attach(const std::string&) {}
// Returning false keeps WorkAreaImpl::createTag() from setting the table's index flag.
bool TableIndexes::createTag(const std::string& indexPath, const std::string&, const std::string&) {
  Failure f;
  f.subsystem = "DBFCDX";
  f.kind = FailureKind::Create;
  f.fileName = indexPath;
  f.operation = "createTag";
  raise(f);
  return false;
}
std::vector<TagInfo> TableIndexes::tags() const { return {}; }
std::unique_ptr<Order> TableIndexes::orderFor(std::string_view) { return nullptr; }
void TableIndexes::recordChanging(std::uint32_t) {}
void TableIndexes::recordChanged(std::uint32_t) {}
void TableIndexes::recordAppended(std::uint32_t) {}
void TableIndexes::flush() {}
void TableIndexes::closeAll() {}

}  // namespace xbase
