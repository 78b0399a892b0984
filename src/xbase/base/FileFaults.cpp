#include "xbase/base/FileFaults.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "xbase/base/FileLookup.h"
#include "xbase/base/Os.h"

namespace xbase {

namespace {

constexpr std::uint64_t kBlock = 512;

// What a file held when it was last synced, for the blocks written since.
struct Unsynced {
  os::Handle h = os::kNoHandle;  // a handle of its own: the file may be closed or renamed since
  std::uint64_t syncedSize = 0;
  std::map<std::uint64_t, std::string> blocks;  // block number -> its bytes then
};

// A name made since its folder was last synced.
struct NameChange {
  enum Kind { Created, Renamed, Removed } kind;
  std::string folder;
  std::string path;    // created, removed, or renamed to
  std::string from;    // renamed from
  std::string backup;  // a copy of what was removed or replaced
};

// Counted from several threads when tags are built together.
struct State {
  std::atomic<bool> armed{false};
  std::atomic<FileFaults::Mode> mode{FileFaults::Mode::Die};
  std::atomic<std::uint64_t> nth{0};
  std::atomic<std::uint64_t> count{0};
  std::atomic<bool> inProcess{false};
  std::atomic<bool> dead{false};
  FileFaults::Loss loss = FileFaults::Loss::Drop;

  std::mutex mutex;                       // of what follows
  std::map<std::string, Unsynced> files;  // by the file's full path
  std::vector<NameChange> names;
  int backups = 0;

  void set(bool a, FileFaults::Mode m, std::uint64_t n, FileFaults::Loss l) {
    armed = false;
    mode = m;
    nth = n;
    count = 0;
    dead = false;
    loss = l;
    forget();
    armed = a;
  }
  void forget() {
    std::lock_guard lock(mutex);
    for (auto& [path, f] : files) os::close(f.h);
    files.clear();
    int ignored = 0;
    for (const NameChange& c : names) {
      if (!c.backup.empty()) os::removeFile(c.backup, ignored);
    }
    names.clear();
  }
  bool cutting() const { return armed && mode == FileFaults::Mode::PowerCut; }
};

State& state() {
  static State s;
  return s;
}

std::string fullPath(const std::string& path) {
  std::error_code ec;
  return os::utf8Path(std::filesystem::absolute(os::fsPath(findPath(path)), ec).lexically_normal());
}

std::string folderOf(const std::string& path) {
  return os::utf8Path(os::fsPath(fullPath(path)).parent_path());
}

std::uint64_t sizeOf(os::Handle h) {
  std::uint64_t bytes = 0;
  int ignored = 0;
  return os::size(h, bytes, ignored) ? bytes : 0;
}

void writeAll(os::Handle h, std::uint64_t offset, const char* p, std::size_t n) {
  int ignored = 0;
  while (n > 0) {
    const long long put = os::writeAt(h, offset, p, n, ignored);
    if (put <= 0) return;
    p += put;
    n -= static_cast<std::size_t>(put);
    offset += static_cast<std::uint64_t>(put);
  }
}

std::string readAll(os::Handle h, std::uint64_t offset, std::size_t n) {
  std::string bytes(n, '\0');
  std::size_t got = 0;
  int ignored = 0;
  while (got < n) {
    const long long r = os::readAt(h, offset + got, bytes.data() + got, n - got, ignored);
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  bytes.resize(got);
  return bytes;
}

// Leaves the file as the disk held it at its last sync, but for the blocks the loss keeps.
void restore(Unsynced& f, FileFaults::Loss loss) {
  const std::uint64_t now = sizeOf(f.h);
  const bool torn = loss == FileFaults::Loss::Tear;
  const auto kept = [&](std::uint64_t block) { return torn && block % 2 == 0; };
  std::uint64_t size = f.syncedSize;
  if (now < f.syncedSize) {
    if (torn) size = now;  // cut short since: torn, the cut stays
  } else {
    for (const auto& [block, bytes] : f.blocks) {
      if (kept(block)) size = std::max(size, std::min(now, (block + 1) * kBlock));
    }
  }
  for (const auto& [block, bytes] : f.blocks) {
    if (kept(block) && now >= f.syncedSize) continue;
    const std::uint64_t at = block * kBlock;
    writeAll(f.h, at, bytes.data(), bytes.size());
    // Past the size it had, a lost block below a kept one reads as zeros.
    const std::uint64_t end = std::min(size, at + kBlock);
    if (at + bytes.size() < end) {
      const std::string zeros(end - at - bytes.size(), '\0');
      writeAll(f.h, at + bytes.size(), zeros.data(), zeros.size());
    }
  }
  int ignored = 0;
  os::truncate(f.h, size, ignored);
}

// The record of the file at full path, made on its first write since its last sync.
// REQUIRES: the state's mutex is held.
Unsynced* unsynced(const std::string& full) {
  State& s = state();
  auto it = s.files.find(full);
  if (it != s.files.end()) return &it->second;
  int ignored = 0;
  Unsynced f;
  f.h = os::open(full, os::Open::ReadWrite, ignored);
  if (f.h == os::kNoHandle) return nullptr;  // a file no name leads to: gone at the cut anyway
  f.syncedSize = sizeOf(f.h);
  return &s.files.emplace(full, std::move(f)).first->second;
}

// Records what the blocks [first, last] of the file held at its last sync.
void remember(Unsynced& f, std::uint64_t first, std::uint64_t last) {
  for (std::uint64_t b = first; b <= last; ++b) {
    if (f.blocks.count(b)) continue;
    const std::uint64_t at = b * kBlock;
    f.blocks.emplace(
        b, at < f.syncedSize ? readAll(f.h, at, std::min(kBlock, f.syncedSize - at)) : "");
  }
}

// A copy of the file at full path, under a new name beside it, for a cut to bring back after
// it was removed or replaced; its unsynced blocks go back in the copy. Empty when it cannot be
// made. REQUIRES: the state's mutex is held.
std::string backUp(const std::string& full) {
  State& s = state();
  int ignored = 0;
  const os::Handle in = os::open(full, os::Open::ReadOnly, ignored);
  if (in == os::kNoHandle) return {};
  std::string backup = full + ".power-cut-" + std::to_string(++s.backups);
  const os::Handle out = os::open(backup, os::Open::Create, ignored);
  if (out == os::kNoHandle) {
    os::close(in);
    return {};
  }
  const std::string bytes = readAll(in, 0, sizeOf(in));
  writeAll(out, 0, bytes.data(), bytes.size());
  os::close(in);
  auto it = s.files.find(full);
  if (it != s.files.end()) {
    os::close(it->second.h);
    it->second.h = out;
    Unsynced f = std::move(it->second);
    s.files.erase(it);
    s.files.emplace(backup, std::move(f));
  } else {
    os::close(out);
  }
  return backup;
}

}  // namespace

void FileFaults::arm(Mode mode, std::uint64_t nth, Loss loss) {
  state().set(true, mode, nth, loss);
}

void FileFaults::disarm() { state().set(false, Mode::Die, 0, Loss::Drop); }

std::uint64_t FileFaults::count() { return state().count; }

FileFaults::Action FileFaults::next() {
  State& s = state();
  const std::uint64_t count = ++s.count;
  if (!s.armed || count < s.nth) return Action::Proceed;
  if (s.mode == Mode::Full) return Action::Fail;
  if (count != s.nth) return Action::Proceed;
  if (s.mode == Mode::PowerCut) {
    cutPower();
    die();
  }
  return s.mode == Mode::Die ? Action::Die : Action::Fail;
}

void FileFaults::die() {
  if (!state().inProcess) os::killSelf();
  state().dead = true;
  if (std::uncaught_exceptions() == 0) throw Died{};
}

void FileFaults::setInProcess(bool inProcess) { state().inProcess = inProcess; }

bool FileFaults::dead() { return state().dead; }

std::size_t FileFaults::tornLength(std::uint64_t offset, std::size_t n) {
  const std::uint64_t cut = (offset + n / 2) / kBlock * kBlock;
  return cut > offset ? static_cast<std::size_t>(cut - offset) : 0;
}

void FileFaults::cutPower() {
  State& s = state();
  if (!s.cutting()) return;
  std::lock_guard lock(s.mutex);
  int ignored = 0;
  for (auto& [path, f] : s.files) {
    restore(f, s.loss);
    os::syncData(f.h, ignored);
    os::close(f.h);
  }
  s.files.clear();
  for (auto c = s.names.rbegin(); c != s.names.rend(); ++c) {
    switch (c->kind) {
      case NameChange::Created:
        os::removeFile(c->path, ignored);
        break;
      case NameChange::Renamed:
        os::replaceFile(c->path, c->from, ignored);
        if (!c->backup.empty()) os::replaceFile(c->backup, c->path, ignored);
        break;
      case NameChange::Removed:
        if (!c->backup.empty()) os::replaceFile(c->backup, c->path, ignored);
        break;
    }
  }
  s.names.clear();
  s.armed = false;
}

void FileFaults::beforeWrite(const std::string& path, std::uint64_t offset, std::size_t n) {
  State& s = state();
  if (!s.cutting() || n == 0) return;
  const std::string full = fullPath(path);
  std::lock_guard lock(s.mutex);
  if (Unsynced* f = unsynced(full)) remember(*f, offset / kBlock, (offset + n - 1) / kBlock);
}

void FileFaults::beforeTruncate(const std::string& path, std::uint64_t size) {
  State& s = state();
  if (!s.cutting()) return;
  const std::string full = fullPath(path);
  std::lock_guard lock(s.mutex);
  Unsynced* f = unsynced(full);
  if (!f) return;
  const std::uint64_t now = sizeOf(f->h);
  remember(*f, size / kBlock, std::max(now, size + 1) / kBlock);
}

void FileFaults::synced(const std::string& path) {
  State& s = state();
  if (!s.cutting()) return;
  const std::string full = fullPath(path);
  std::lock_guard lock(s.mutex);
  auto it = s.files.find(full);
  if (it == s.files.end()) return;
  os::close(it->second.h);
  s.files.erase(it);
}

void FileFaults::beforeCreate(const std::string& path) {
  State& s = state();
  if (!s.cutting()) return;
  if (os::kindOf(path) == os::Kind::File) {
    // Made anew over an existing file: its name stays, its bytes may go.
    beforeTruncate(path, 0);
    return;
  }
  const std::string full = fullPath(path);
  std::lock_guard lock(s.mutex);
  s.names.push_back(NameChange{NameChange::Created, folderOf(full), full, {}, {}});
}

void FileFaults::beforeRename(const std::string& from, const std::string& to) {
  State& s = state();
  if (!s.cutting()) return;
  const std::string fullFrom = fullPath(from);
  const std::string fullTo = fullPath(to);
  std::lock_guard lock(s.mutex);
  NameChange c{NameChange::Renamed, folderOf(fullTo), fullTo, fullFrom, {}};
  if (os::kindOf(fullTo) == os::Kind::File) c.backup = backUp(fullTo);
  // The renamed file's unsynced blocks go with it.
  auto it = s.files.find(fullFrom);
  if (it != s.files.end()) {
    Unsynced f = std::move(it->second);
    s.files.erase(it);
    s.files.emplace(fullTo, std::move(f));
  }
  s.names.push_back(std::move(c));
}

void FileFaults::beforeRemove(const std::string& path) {
  State& s = state();
  if (!s.cutting() || os::kindOf(path) != os::Kind::File) return;
  const std::string full = fullPath(path);
  std::lock_guard lock(s.mutex);
  NameChange c{NameChange::Removed, folderOf(full), full, {}, backUp(full)};
  s.names.push_back(std::move(c));
}

void FileFaults::folderSynced(const std::string& folder) {
  State& s = state();
  if (!s.cutting()) return;
  std::error_code ec;
  const std::string f =
      os::utf8Path(std::filesystem::absolute(os::fsPath(folder), ec).lexically_normal());
  std::lock_guard lock(s.mutex);
  int ignored = 0;
  std::erase_if(s.names, [&](const NameChange& c) {
    if (c.folder != f) return false;
    if (!c.backup.empty()) {
      if (auto it = s.files.find(c.backup); it != s.files.end()) {
        os::close(it->second.h);
        s.files.erase(it);
      }
      os::removeFile(c.backup, ignored);
    }
    return true;
  });
}

}  // namespace xbase
