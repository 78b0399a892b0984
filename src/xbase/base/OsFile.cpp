/*
 * Opens, reads, writes, locks and removes files by joining three parts: the system layer in os,
 * the fault points in FileFaults, and a Journal that a file may be enlisted in. Opens resolve the
 * name through findPath and then own the handle until close. While a file is enlisted, writeAt
 * goes to the journal, and size and readAt merge what is staged there with what is on disk. The
 * calls ending in Through, and diskSize, skip the journal and see the disk alone. Once FileFaults
 * reports the process dead, writes, syncs, truncations, renames and removals claim success and
 * change nothing.
 */
#include "xbase/base/OsFile.h"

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
#include "xbase/base/Os.h"

namespace xbase {

namespace {

// The folder part of a path, which may be relative: "a/b" gives "a", "/b" gives "/", and a bare
// "b" gives ".".
std::string parentOf(const std::string& path) {
  const auto slash = path.find_last_of(os::kSeparators);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// One write loop. When the fault point says this write dies or fails, only the whole 512-byte
// blocks of the file in its first half are written: a disk tears a write between blocks.
bool writeLoop(os::Handle h, const std::string& path, std::uint64_t offset, const void* data,
               std::size_t n, int& osCode) {
  if (FileFaults::dead()) return true;
  const FileFaults::Action action = FileFaults::next();
  // n is cut before the loop, so the torn part really reaches the file before the death or the
  // failure is acted on below.
  if (action != FileFaults::Action::Proceed) n = FileFaults::tornLength(offset, n);
  FileFaults::beforeWrite(path, offset, n);
  const auto* p = static_cast<const char*>(data);
  // One call may write less than asked, so the loop carries on from where it stopped. It always
  // ends: os::writeAt turns a write of no bytes into an error.
  while (n > 0) {
    const long long put = os::writeAt(h, offset, p, n, osCode);
    if (put < 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
    offset += static_cast<std::uint64_t>(put);
  }
  if (action == FileFaults::Action::Die) FileFaults::die();
  if (action == FileFaults::Action::Fail) {
    osCode = oscode::kDiskFull;
    return false;
  }
  return true;
}

}  // namespace

OsFile::~OsFile() { close(); }

// A moved file leaves its journal: the journal knows files by their address.
OsFile::OsFile(OsFile&& other) noexcept {
  // The pointer is cleared first, and forget gets other while it still holds its handle. The new
  // object starts without a journal and must be enlisted again at its new address.
  if (other.journal_) std::exchange(other.journal_, nullptr)->forget(other);
  // Taking the handle out of other keeps its destructor from closing the file that now belongs
  // here.
  fd_ = std::exchange(other.fd_, os::kNoHandle);
  osCode_ = other.osCode_;
  path_ = std::move(other.path_);
}

OsFile& OsFile::operator=(OsFile&& other) noexcept {
  if (this != &other) {
    close();
    if (other.journal_) std::exchange(other.journal_, nullptr)->forget(other);
    fd_ = std::exchange(other.fd_, os::kNoHandle);
    osCode_ = other.osCode_;
    path_ = std::move(other.path_);
  }
  return *this;
}

void OsFile::close() {
  // The journal lets go before the handle is closed, so it never holds a file whose handle is
  // gone. Both fields are reset, which makes a second close, such as the destructor's, do nothing.
  if (journal_) std::exchange(journal_, nullptr)->forget(*this);
  if (fd_ != os::kNoHandle) os::close(std::exchange(fd_, os::kNoHandle));
}

bool OsFile::openWith(const std::string& path, os::Open how) {
  close();
  // path_ keeps the name as the caller gave it, while the open below uses what findPath found.
  // After a failed open the object is closed but already bears the new path.
  path_ = path;
  if (FileFaults::dead() && how != os::Open::ReadOnly && how != os::Open::ReadWrite) {
    osCode_ = oscode::kGenFailure;  // a dead process makes no file
    return false;
  }
  const std::string found = findPath(path);
  // Told before the open, because Create empties an existing file and its old bytes are gone
  // afterwards.
  if (how == os::Open::Create || how == os::Open::OpenOrCreate) FileFaults::beforeCreate(found);
  fd_ = os::open(found, how, osCode_);
  return fd_ != os::kNoHandle;
}

bool OsFile::openReadWrite(const std::string& path) { return openWith(path, os::Open::ReadWrite); }

bool OsFile::openReadOnly(const std::string& path) { return openWith(path, os::Open::ReadOnly); }

bool OsFile::openFileReadOnly(const std::string& path) {
  // POSIX opens a folder for reading without complaint, so it has to be caught beforehand. The
  // refusal leaves the same state as a failed openWith: closed, with path_ and osCode_ set.
  if (folderExists(path)) {
    close();
    path_ = path;
    osCode_ = oscode::kAccessDenied;
    return false;
  }
  return openReadOnly(path);
}

bool OsFile::create(const std::string& path) { return openWith(path, os::Open::Create); }

bool OsFile::openOrCreate(const std::string& path) {
  return openWith(path, os::Open::OpenOrCreate);
}

bool OsFile::createScratch(const std::string& path) {
  close();
  path_ = path;
  const std::string folder = parentOf(findPath(path));
  fd_ = os::openScratch(folder, osCode_);
  if (fd_ != os::kNoHandle) return true;
  // Code 0 means that the file system cannot make unnamed files, which the named file below gets
  // round. Any other code is a real failure and is reported.
  if (osCode_ != 0) return false;
  // File systems without unnamed files: a named one, removed at once.
  if (!create(path)) return false;
  removeFile(path);
  return true;
}

bool OsFile::lockExclusive() { return os::lockExclusive(fd_, osCode_); }

bool OsFile::lockShared() { return os::lockShared(fd_, osCode_); }

std::uint64_t OsFile::diskSize() {
  // A size that cannot be read counts as 0, and osCode_ keeps its earlier value.
  std::uint64_t bytes = 0;
  int ignored = 0;
  return os::size(fd_, bytes, ignored) ? bytes : 0;
}

std::uint64_t OsFile::size() {
  const std::uint64_t onDisk = diskSize();
  // With 1000 bytes on disk and staged writes reaching 1200 the size is 1200; with staged writes
  // ending at 300 it stays 1000.
  return journal_ ? std::max(onDisk, journal_->stagedEnd(*this)) : onDisk;
}

bool OsFile::readAt(std::uint64_t offset, void* data, std::size_t n) {
  auto* p = static_cast<char*>(data);
  const std::uint64_t start = offset;
  const std::size_t length = n;
  const std::uint64_t end = journal_ ? journal_->stagedEnd(*this) : 0;
  while (n > 0) {
    const long long got = os::readAt(fd_, offset, p, n, osCode_);
    // Example: 1000 bytes on disk, staged end 1200, a read of 200 at 900. The first pass gets 100
    // bytes, the second gets none at 1000, the remaining 100 become zeros, and the overlay then
    // puts the staged bytes over them.
    if (got == 0 && offset < end) {
      // Past the end on disk but inside what the open change has written.
      std::fill_n(p, n, 0);
      break;
    }
    if (got <= 0) {
      // Code 0 tells a caller that the file was too short, not that the system failed.
      if (got == 0) osCode_ = 0;
      return false;
    }
    p += got;
    n -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  // Comes last, so that staged bytes win over those on disk. It needs start and length because the
  // loop has used up offset and n.
  if (journal_) journal_->overlay(*this, start, data, length);
  return true;
}

bool OsFile::readThrough(std::uint64_t offset, void* data, std::size_t n) {
  auto* p = static_cast<char*>(data);
  while (n > 0) {
    const long long got = os::readAt(fd_, offset, p, n, osCode_);
    if (got <= 0) {
      if (got == 0) osCode_ = 0;
      return false;
    }
    p += got;
    n -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

bool OsFile::readUpTo(std::size_t limit, std::string& bytes) {
  // The buffer grows by what arrives, so a huge limit costs no memory for a small file. A file of
  // 100000 bytes is read as 65536, 34464 and then 0 bytes.
  constexpr std::size_t kChunk = 64 << 10;
  std::size_t got = 0;
  bytes.clear();
  while (got < limit) {
    const std::size_t chunk = std::min(kChunk, limit - got);
    bytes.resize(got + chunk);
    const long long n = os::readAt(fd_, got, bytes.data() + got, chunk, osCode_);
    if (n < 0) {
      bytes.resize(got);
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return true;
}

bool OsFile::writeAt(std::uint64_t offset, const void* data, std::size_t n) {
  if (!journal_) return writeThrough(offset, data, n);
  // Inside a change the bytes are only staged: true does not mean that they are on disk.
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
  return writeLoop(fd_, path_, offset, data, n, osCode_);
}

bool OsFile::sync() {
  if (FileFaults::dead()) return true;
  const FileFaults::Action action = FileFaults::next();
  if (action == FileFaults::Action::Die) FileFaults::die();
  if (action == FileFaults::Action::Fail) {
    osCode_ = oscode::kDiskFull;
    return false;
  }
  if (!os::syncData(fd_, osCode_)) return false;
  // Reported only after the system has confirmed the sync.
  FileFaults::synced(path_);
  return true;
}

bool OsFile::truncate(std::uint64_t size) {
  if (FileFaults::dead()) return true;
  // Unlike a write or a sync, a truncation draws no action from FileFaults::next().
  FileFaults::beforeTruncate(path_, size);
  return os::truncate(fd_, size, osCode_);
}

bool OsFile::reserve(std::uint64_t end) {
  // Room is asked for from the present end only: at 4096 bytes, an end of 10000 asks for the 5904
  // between.
  const std::uint64_t now = diskSize();
  if (end <= now) return true;
  // Under the fault point like a write: a full disk is found here first.
  const FileFaults::Action action = FileFaults::next();
  if (action == FileFaults::Action::Die) FileFaults::die();
  if (action == FileFaults::Action::Fail) {
    osCode_ = oscode::kDiskFull;
    return false;
  }
  return os::reserve(fd_, now, end, osCode_);
}

void OsFile::enlist(Journal& journal) {
  // File and journal now point at each other; close and the moves undo both sides.
  journal_ = &journal;
  journal.enlist(*this);
}

bool fileExists(const std::string& path) { return os::kindOf(findPath(path)) == os::Kind::File; }

bool folderExists(const std::string& path) {
  return os::kindOf(findPath(path)) == os::Kind::Folder;
}

bool isWritable(const std::string& path) { return os::writable(findPath(path)); }

bool syncFolderOf(const std::string& path) {
  if (FileFaults::dead()) return true;
  const FileFaults::Action action = FileFaults::next();
  if (action == FileFaults::Action::Die) FileFaults::die();
  if (action != FileFaults::Action::Proceed || !os::syncFolder(parentOf(path))) return false;
  FileFaults::folderSynced(parentOf(path));
  return true;
}

bool renameFile(const std::string& from, const std::string& to, int& osCode) {
  if (FileFaults::dead()) return true;
  FileFaults::beforeRename(from, to);
  return os::replaceFile(from, to, osCode);
}

bool removeFile(const std::string& path) {
  int ignored = 0;
  return removeFile(path, ignored);
}

bool removeFile(const std::string& path, int& osCode) {
  if (FileFaults::dead()) return true;
  FileFaults::beforeRemove(path);
  return os::removeFile(path, osCode);
}

namespace os {

Utf8Arguments::Utf8Arguments(int& argc, char**& argv) : texts_(arguments(argc, argv)) {
  // The pointers lead into the strings of texts_, which must not change or be copied elsewhere
  // from here on.
  for (std::string& t : texts_) pointers_.push_back(t.data());
  // C promises that argv[argc] is null; argc below does not count this entry.
  pointers_.push_back(nullptr);
  argc = static_cast<int>(texts_.size());
  argv = pointers_.data();
}

}  // namespace os

bool copyFile(const std::string& from, const std::string& to, int& osCode) {
  OsFile in;
  OsFile out;
  // The source is opened first, so a missing one leaves an existing target as it was.
  if (!in.openReadOnly(from)) {
    osCode = in.osCode();
    return false;
  }
  if (!out.create(to)) {
    osCode = out.osCode();
    return false;
  }
  const std::uint64_t size = in.diskSize();
  // A full disk shows here, before any bytes are copied.
  if (!out.reserve(size)) {
    osCode = out.osCode();
    return false;
  }
  std::uint64_t done = 0;
  std::vector<char> buffer;
  while (done < size) {
    buffer.resize(1 << 20);
    const auto chunk =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - done));
    // Pieces of at most 1 MiB: a file of 2.5 MiB takes three passes, the last of half a MiB.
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
  // The copy is written but not synced.
  return true;
}

}  // namespace xbase
