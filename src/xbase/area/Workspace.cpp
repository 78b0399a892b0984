/*
 * Keeps the open tables as work areas found by alias, one of them selected. Both ways of opening
 * meet in open(), which settles the alias, opens the table, then adds, selects and starts the
 * area, taking it out again if the start fails. Lookup, selection and the duplicate check share
 * one case-folding search.
 */
#include "xbase/area/Workspace.h"

#include <algorithm>

#include "xbase/area/WorkAreaImpl.h"
#include "xbase/base/Failure.h"
#include "xbase/base/Os.h"
#include "xbase/dbf/DbfTable.h"
#include "xbase/text/Text.h"

namespace xbase {

namespace {

Failure noTable(std::string_view alias) {
  Failure f;
  f.subsystem = "DBCMD";
  f.kind = FailureKind::NoTable;
  f.subcode = code(Subcode::AreaNotUsed);
  f.operation = std::string(alias);
  return f;
}

// The alias a table gets when none is given: its file name without the extension.
std::string defaultAlias(const std::string& path) {
  // Without a separator, npos + 1 wraps to 0 and the whole path is kept. The cut below falls at
  // the first dot: "jug.v1.dbf" gives "jug".
  std::string name = path.substr(path.find_last_of(os::kSeparators) + 1);
  const auto dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

}  // namespace

struct Workspace::Impl {
  Settings settings;
  std::vector<std::unique_ptr<WorkAreaImpl>> areas;
  WorkAreaImpl* selected = nullptr;

  // Both sides are folded, so "Jug" finds "JUG"; open() refuses an alias that matches here, so at
  // most one area can.
  WorkAreaImpl* find(std::string_view alias) const {
    const std::string key = upper(alias);
    for (const auto& a : areas) {
      if (upper(a->alias()) == key) return a.get();
    }
    return nullptr;
  }
};

Workspace::Workspace() : impl_(std::make_unique<Impl>()) {}

Workspace::~Workspace() {
  try {
    closeAll();
  } catch (const FailureError&) {
    // Closing writes what is pending; a failure here has nowhere to go any more.
  }
}

Settings& Workspace::settings() { return impl_->settings; }

WorkArea* Workspace::use(const std::string& path, const std::string& rawAlias) {
  return open(path, rawAlias, false);
}

WorkArea* Workspace::useReadOnly(const std::string& path, const std::string& rawAlias) {
  return open(path, rawAlias, true);
}

WorkArea* Workspace::open(const std::string& path, const std::string& rawAlias, bool readOnly) {
  const std::string alias = rawAlias.empty() ? defaultAlias(path) : rawAlias;
  // Checked before the table is opened, so a taken alias opens nothing.
  if (impl_->find(alias)) {
    Failure f;
    f.subsystem = "DBCMD";
    f.kind = FailureKind::Open;
    f.subcode = code(Subcode::AliasInUse);
    f.fileName = DbfTable::tablePath(path);
    f.operation = "use " + alias;
    raise(f);
    return nullptr;
  }
  std::unique_ptr<DbfTable> table = readOnly ? DbfTable::openReadOnly(path) : DbfTable::open(path);
  if (!table) return nullptr;
  auto area = std::make_unique<WorkAreaImpl>(*this, std::move(table), alias);
  // The vector holds unique_ptrs, so raw stays valid when it grows.
  WorkAreaImpl* raw = area.get();
  impl_->areas.push_back(std::move(area));
  impl_->selected = raw;
  bool started = false;
  try {
    started = raw->start();
  } catch (...) {
    // This destroys the area selected points at, so selected must be cleared with it.
    impl_->areas.pop_back();
    impl_->selected = nullptr;
    throw;
  }
  if (!started) {
    impl_->areas.pop_back();
    impl_->selected = nullptr;
    return nullptr;
  }
  return raw;
}

WorkArea* Workspace::area(std::string_view alias) const { return impl_->find(alias); }

WorkArea& Workspace::require(std::string_view alias) const {
  if (WorkArea* a = impl_->find(alias)) return *a;
  raise(noTable(alias));
  // Reached only when the handler lets the failure pass; a reference must still be returned.
  return unusedWorkArea(std::string(alias));
}

void Workspace::select(std::string_view alias) {
  if (WorkAreaImpl* a = impl_->find(alias)) {
    impl_->selected = a;
    return;
  }
  raise(noTable(alias));
}

WorkArea* Workspace::selected() const { return impl_->selected; }

void Workspace::closeAll() {
  impl_->selected = nullptr;
  std::vector<std::unique_ptr<WorkAreaImpl>> areas;
  // Emptied first, so the workspace holds no areas even if a close throws; the local vector then
  // destroys them.
  areas.swap(impl_->areas);
  for (auto& a : areas) a->close();
}

void Workspace::createTable(const std::string& path, const std::vector<FieldInfo>& fields) {
  DbfTable::create(path, fields);
}

}  // namespace xbase
