#include "xbase/base/OsFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "xbase/base/Failure.h"
#include "xbase/base/FailureCodes.h"
#include "xbase/base/FileFaults.h"
#include "xbase/base/FileLookup.h"
#include "xbase/base/Journal.h"

namespace xbase {

namespace {

std::string parentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// One pwrite loop. When the fault point says this write dies or fails, only the whole 512-byte
// blocks of the file in its first half are written: a disk tears a write between blocks.
bool writeLoop(int fd, std::uint64_t offset, const void* data, std::size_t n, int& err) {
  const FileFaults::Action action = FileFaults::next();
  if (action != FileFaults::Action::Proceed) n = FileFaults::tornLength(offset, n);
  FileFaults::beforeWrite(fd, offset, n);
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = ::pwrite(fd, p, n, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      err = put < 0 ? errno : ENOSPC;
      return false;
    }
    p += put;
    n -= static_cast<std::size_t>(put);
    offset += static_cast<std::uint64_t>(put);
  }
  if (action == FileFaults::Action::Die) FileFaults::die();
  if (action == FileFaults::Action::Fail) {
    err = ENOSPC;
    return false;
  }
  return true;
}

}  // namespace

OsFile::~OsFile() { close(); }

// A moved file leaves its journal: the journal knows files by their address.
OsFile::OsFile(OsFile&& other) noexcept {
  if (other.journal_) std::exchange(other.journal_, nullptr)->forget(other);
  fd_ = std::exchange(other.fd_, -1);
  osCode_ = other.osCode_;
  path_ = std::move(other.path_);
}

OsFile& OsFile::operator=(OsFile&& other) noexcept {
  if (this != &other) {
    close();
    if (other.journal_) std::exchange(other.journal_, nullptr)->forget(other);
    fd_ = std::exchange(other.fd_, -1);
    osCode_ = other.osCode_;
    path_ = std::move(other.path_);
  }
  return *this;
}

void OsFile::close() {
  if (journal_) std::exchange(journal_, nullptr)->forget(*this);
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

bool OsFile::openWith(const std::string& path, int flags) {
  close();
  path_ = path;
  const std::string found = findPath(path);
  if (flags & O_CREAT) FileFaults::beforeCreate(found);
  fd_ = ::open(found.c_str(), flags | O_CLOEXEC, 0644);
  if (fd_ < 0) osCode_ = osCodeOf(errno, path);
  return fd_ >= 0;
}

bool OsFile::openReadWrite(const std::string& path) { return openWith(path, O_RDWR); }

bool OsFile::openReadOnly(const std::string& path) { return openWith(path, O_RDONLY); }

bool OsFile::create(const std::string& path) { return openWith(path, O_RDWR | O_CREAT | O_TRUNC); }

bool OsFile::createScratch(const std::string& path) {
#ifdef O_TMPFILE
  close();
  path_ = path;
  const std::filesystem::path folder = std::filesystem::path(findPath(path)).parent_path();
  fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return true;
  // File systems without unnamed files: a named one, removed at once.
  if (errno != EOPNOTSUPP && errno != EISDIR) {
    osCode_ = osCodeOf(errno, path);
    return false;
  }
#endif
  if (!create(path)) return false;
  removeFile(path);
  return true;
}

bool OsFile::lockExclusive() {
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  osCode_ = osCodeOf(errno, path_);
  return false;
}

std::uint64_t OsFile::diskSize() {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

std::uint64_t OsFile::size() {
  const std::uint64_t onDisk = diskSize();
  return journal_ ? std::max(onDisk, journal_->stagedEnd(*this)) : onDisk;
}

bool OsFile::readAt(std::uint64_t offset, void* data, std::size_t n) {
  auto* p = static_cast<char*>(data);
  const std::uint64_t start = offset;
  const std::size_t length = n;
  const std::uint64_t end = journal_ ? journal_->stagedEnd(*this) : 0;
  while (n > 0) {
    const ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got == 0 && offset < end) {
      // Past the end on disk but inside what the open change has written.
      std::fill_n(p, n, 0);
      break;
    }
    if (got <= 0) {
      osCode_ = got < 0 ? osCodeOf(errno, path_) : 0;
      return false;
    }
    p += got;
    n -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  if (journal_) journal_->overlay(*this, start, data, length);
  return true;
}

bool OsFile::readThrough(std::uint64_t offset, void* data, std::size_t n) {
  auto* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      osCode_ = got < 0 ? osCodeOf(errno, path_) : 0;
      return false;
    }
    p += got;
    n -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

bool OsFile::writeAt(std::uint64_t offset, const void* data, std::size_t n) {
  if (!journal_) return writeThrough(offset, data, n);
  if (journal_->inChange()) {
    journal_->stage(*this, offset, data, n);
    return true;
  }
  // A write outside a change is a change of its own; the journal raises when it fails.
  Journal& j = *journal_;
  j.begin();
  j.stage(*this, offset, data, n);
  j.commit();
  return true;
}

bool OsFile::writeThrough(std::uint64_t offset, const void* data, std::size_t n) {
  int err = 0;
  if (writeLoop(fd_, offset, data, n, err)) return true;
  osCode_ = osCodeOf(err, path_);
  return false;
}

bool OsFile::sync() {
  const FileFaults::Action action = FileFaults::next();
  if (action == FileFaults::Action::Die) FileFaults::die();
  if (action == FileFaults::Action::Fail) {
    osCode_ = osCodeOf(ENOSPC, path_);
    return false;
  }
  if (::fdatasync(fd_) == 0) {
    FileFaults::synced(fd_);
    return true;
  }
  osCode_ = osCodeOf(errno, path_);
  return false;
}

bool OsFile::truncate(std::uint64_t size) {
  FileFaults::beforeTruncate(fd_, size);
  if (::ftruncate(fd_, static_cast<off_t>(size)) == 0) return true;
  osCode_ = osCodeOf(errno, path_);
  return false;
}

bool OsFile::reserve(std::uint64_t end) {
  const std::uint64_t now = diskSize();
  if (end <= now) return true;
  // Under the fault point like a write: a full disk is found here first.
  const FileFaults::Action action = FileFaults::next();
  if (action == FileFaults::Action::Die) FileFaults::die();
  if (action == FileFaults::Action::Fail) {
    osCode_ = osCodeOf(ENOSPC, path_);
    return false;
  }
  if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(now),
                  static_cast<off_t>(end - now)) == 0) {
    return true;
  }
  if (errno != ENOSPC && errno != EDQUOT) return true;
  osCode_ = osCodeOf(errno, path_);
  return false;
}

void OsFile::enlist(Journal& journal) {
  journal_ = &journal;
  journal.enlist(*this);
}

bool fileExists(const std::string& path) {
  struct stat st;
  return ::stat(findPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool folderExists(const std::string& path) {
  struct stat st;
  return ::stat(findPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool syncFolderOf(const std::string& path) {
  const int fd = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const FileFaults::Action action = FileFaults::next();
  if (action == FileFaults::Action::Die) FileFaults::die();
  const bool ok = action == FileFaults::Action::Proceed && ::fsync(fd) == 0;
  ::close(fd);
  if (ok) FileFaults::folderSynced(parentOf(path));
  return ok;
}

bool renameFile(const std::string& from, const std::string& to, int& osCode) {
  FileFaults::beforeRename(from, to);
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  osCode = osCodeOf(errno, to);
  return false;
}

bool removeFile(const std::string& path) {
  FileFaults::beforeRemove(path);
  return ::unlink(path.c_str()) == 0;
}

bool copyFile(const std::string& from, const std::string& to, int& osCode) {
  OsFile in;
  OsFile out;
  if (!in.openReadOnly(from)) {
    osCode = in.osCode();
    return false;
  }
  if (!out.create(to)) {
    osCode = out.osCode();
    return false;
  }
  const std::uint64_t size = in.diskSize();
  if (!out.reserve(size)) {
    osCode = out.osCode();
    return false;
  }
  FileFaults::beforeWrite(out.fd(), 0, size);
  std::uint64_t done = 0;
  std::vector<char> buffer;
  while (done < size) {
    const FileFaults::Action action = FileFaults::next();
    if (action == FileFaults::Action::Die) FileFaults::die();
    if (action == FileFaults::Action::Fail) {
      osCode = osCodeOf(ENOSPC, to);
      return false;
    }
    auto inAt = static_cast<off_t>(done);
    auto outAt = static_cast<off_t>(done);
    const ssize_t n = ::copy_file_range(in.fd(), &inAt, out.fd(), &outAt, size - done, 0);
    if (n > 0) {
      done += static_cast<std::uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL) {
      osCode = osCodeOf(errno, to);
      return false;
    }
    // The kernel cannot copy between these files: by hand.
    buffer.resize(1 << 20);
    const auto chunk =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - done));
    if (!in.readAt(done, buffer.data(), chunk)) {
      osCode = in.osCode();
      return false;
    }
    if (!out.writeThrough(done, buffer.data(), chunk)) {
      osCode = out.osCode();
      return false;
    }
    done += chunk;
  }
  return true;
}

}  // namespace xbase
