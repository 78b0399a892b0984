#include "xbase/base/FileFaults.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace xbase {

namespace {

constexpr std::uint64_t kBlock = 512;

// What a file held when it was last synced, for the blocks written since.
struct Unsynced {
  int fd = -1;  // a descriptor of its own: the file may be closed, renamed or removed since
  std::uint64_t syncedSize = 0;
  std::map<std::uint64_t, std::string>
      blocks;  // block number -> its bytes then (shorter at the end)
};

// A name made since its folder was last synced.
struct NameChange {
  enum Kind { Created, Renamed, Removed } kind;
  std::string folder;
  std::string path;    // created, removed, or renamed to
  std::string from;    // renamed from
  std::string backup;  // a second name of what was removed or replaced
};

// Counted from several threads when tags are built together.
struct State {
  std::atomic<bool> armed{false};
  std::atomic<FileFaults::Mode> mode{FileFaults::Mode::Die};
  std::atomic<std::uint64_t> nth{0};
  std::atomic<std::uint64_t> count{0};
  FileFaults::Loss loss = FileFaults::Loss::Drop;

  std::mutex mutex;  // of what follows
  std::map<std::pair<dev_t, ino_t>, Unsynced> files;
  std::vector<NameChange> names;
  int backups = 0;

  void set(bool a, FileFaults::Mode m, std::uint64_t n, FileFaults::Loss l) {
    armed = false;
    mode = m;
    nth = n;
    count = 0;
    loss = l;
    forget();
    armed = a;
  }
  void forget() {
    std::lock_guard lock(mutex);
    for (auto& [key, f] : files) ::close(f.fd);
    files.clear();
    for (const NameChange& c : names) {
      if (!c.backup.empty()) ::unlink(c.backup.c_str());
    }
    names.clear();
  }
  bool cutting() const { return armed && mode == FileFaults::Mode::PowerCut; }
};

State& state() {
  static State s;
  return s;
}

std::string folderOf(const std::string& path) {
  std::error_code ec;
  return std::filesystem::absolute(path, ec).lexically_normal().parent_path().string();
}

void writeAll(int fd, std::uint64_t offset, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t put = ::pwrite(fd, p, n, static_cast<off_t>(offset));
    if (put <= 0) return;
    p += put;
    n -= static_cast<std::size_t>(put);
    offset += static_cast<std::uint64_t>(put);
  }
}

// Leaves the file as the disk held it at its last sync, but for the blocks the loss keeps.
void restore(Unsynced& f, FileFaults::Loss loss) {
  struct stat st;
  if (::fstat(f.fd, &st) != 0) return;
  const auto now = static_cast<std::uint64_t>(st.st_size);
  const auto kept = [&](std::uint64_t block) {
    return loss == FileFaults::Loss::Tear && block % 2 == 0;
  };
  std::uint64_t size = f.syncedSize;
  if (now < f.syncedSize) {
    // Cut short since: torn, the cut stays.
    if (loss == FileFaults::Loss::Tear) size = now;
  } else {
    for (const auto& [block, bytes] : f.blocks) {
      if (kept(block)) size = std::max(size, std::min(now, (block + 1) * kBlock));
    }
  }
  for (const auto& [block, bytes] : f.blocks) {
    if (kept(block) && now >= f.syncedSize) continue;
    const std::uint64_t at = block * kBlock;
    writeAll(f.fd, at, bytes.data(), bytes.size());
    // Past the size it had, a lost block below a kept one reads as zeros.
    const std::uint64_t end = std::min(size, at + kBlock);
    if (at + bytes.size() < end) {
      const std::string zeros(end - at - bytes.size(), '\0');
      writeAll(f.fd, at + bytes.size(), zeros.data(), zeros.size());
    }
  }
  if (::ftruncate(f.fd, static_cast<off_t>(size)) != 0) return;
}

// Records what the blocks [first, last] of the file held at its last sync.
void remember(int fd, std::uint64_t first, std::uint64_t last) {
  State& s = state();
  struct stat st;
  if (::fstat(fd, &st) != 0) return;
  std::lock_guard lock(s.mutex);
  auto it = s.files.find({st.st_dev, st.st_ino});
  if (it == s.files.end()) {
    Unsynced f;
    f.fd = ::dup(fd);
    f.syncedSize = static_cast<std::uint64_t>(st.st_size);
    it = s.files.emplace(std::make_pair(st.st_dev, st.st_ino), std::move(f)).first;
  }
  Unsynced& f = it->second;
  for (std::uint64_t b = first; b <= last; ++b) {
    if (f.blocks.count(b)) continue;
    const std::uint64_t at = b * kBlock;
    std::string bytes;
    if (at < f.syncedSize) {
      bytes.resize(std::min(kBlock, f.syncedSize - at));
      const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(at));
      bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    f.blocks.emplace(b, std::move(bytes));
  }
}

std::string backupName(const std::string& path) {
  State& s = state();
  return path + ".power-cut-" + std::to_string(::getpid()) + "-" + std::to_string(++s.backups);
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
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);  // not reached
}

std::size_t FileFaults::tornLength(std::uint64_t offset, std::size_t n) {
  const std::uint64_t half = offset + n / 2;
  const std::uint64_t cut = half / kBlock * kBlock;
  return cut > offset ? static_cast<std::size_t>(cut - offset) : 0;
}

void FileFaults::cutPower() {
  State& s = state();
  if (!s.cutting()) return;
  std::lock_guard lock(s.mutex);
  for (auto& [key, f] : s.files) {
    restore(f, s.loss);
    ::fsync(f.fd);
    ::close(f.fd);
  }
  s.files.clear();
  for (auto c = s.names.rbegin(); c != s.names.rend(); ++c) {
    switch (c->kind) {
      case NameChange::Created:
        ::unlink(c->path.c_str());
        break;
      case NameChange::Renamed:
        ::rename(c->path.c_str(), c->from.c_str());
        if (!c->backup.empty()) ::rename(c->backup.c_str(), c->path.c_str());
        break;
      case NameChange::Removed:
        ::rename(c->backup.c_str(), c->path.c_str());
        break;
    }
  }
  s.names.clear();
  s.armed = false;
}

void FileFaults::beforeWrite(int fd, std::uint64_t offset, std::size_t n) {
  if (!state().cutting() || n == 0) return;
  remember(fd, offset / kBlock, (offset + n - 1) / kBlock);
}

void FileFaults::beforeTruncate(int fd, std::uint64_t size) {
  if (!state().cutting()) return;
  struct stat st;
  if (::fstat(fd, &st) != 0) return;
  const auto now = static_cast<std::uint64_t>(st.st_size);
  // Also for a file that grows: its size then is what a lost cut goes back to.
  if (now <= size) {
    remember(fd, size / kBlock, size / kBlock);
    return;
  }
  remember(fd, size / kBlock, (now - 1) / kBlock);
}

void FileFaults::synced(int fd) {
  State& s = state();
  if (!s.cutting()) return;
  struct stat st;
  if (::fstat(fd, &st) != 0) return;
  std::lock_guard lock(s.mutex);
  auto it = s.files.find({st.st_dev, st.st_ino});
  if (it == s.files.end()) return;
  ::close(it->second.fd);
  s.files.erase(it);
}

void FileFaults::beforeCreate(const std::string& path) {
  State& s = state();
  if (!s.cutting()) return;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    // Made anew over an existing file: its name stays, its bytes go.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      beforeTruncate(fd, 0);
      ::close(fd);
    }
    return;
  }
  std::lock_guard lock(s.mutex);
  s.names.push_back(NameChange{NameChange::Created, folderOf(path), path, {}, {}});
}

void FileFaults::beforeRename(const std::string& from, const std::string& to) {
  State& s = state();
  if (!s.cutting()) return;
  std::lock_guard lock(s.mutex);
  NameChange c{NameChange::Renamed, folderOf(to), to, from, {}};
  struct stat st;
  if (::stat(to.c_str(), &st) == 0) {
    c.backup = backupName(to);
    if (::link(to.c_str(), c.backup.c_str()) != 0) c.backup.clear();
  }
  s.names.push_back(std::move(c));
}

void FileFaults::beforeRemove(const std::string& path) {
  State& s = state();
  if (!s.cutting()) return;
  std::lock_guard lock(s.mutex);
  NameChange c{NameChange::Removed, folderOf(path), path, {}, backupName(path)};
  if (::link(path.c_str(), c.backup.c_str()) != 0) return;
  s.names.push_back(std::move(c));
}

void FileFaults::folderSynced(const std::string& folder) {
  State& s = state();
  if (!s.cutting()) return;
  const std::string f = std::filesystem::absolute(folder).lexically_normal().string();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.names, [&](const NameChange& c) {
    if (c.folder != f) return false;
    if (!c.backup.empty()) ::unlink(c.backup.c_str());
    return true;
  });
}

}  // namespace xbase
