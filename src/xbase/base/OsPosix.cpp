// The operating-system layer on POSIX (Linux).
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "xbase/base/FailureCodes.h"
#include "xbase/base/Os.h"

namespace xbase::os {

namespace {

// A Handle is wide enough for a Windows HANDLE; here it only ever holds a descriptor, so nothing
// is lost. kNoHandle becomes -1, which the system refuses.
int fdOf(Handle h) { return static_cast<int>(h); }

}  // namespace

int osCodeOf(int err, const std::string& path) { return osCodeOfErrno(err, path); }

Handle open(const std::string& path, Open how, int& osCode) {
  // Close-on-exec keeps the descriptor out of programs started from this one. An flock lock lives
  // as long as any copy of its descriptor, so an inherited one would hold the lock after close.
  int flags = O_CLOEXEC;
  switch (how) {
    case Open::ReadOnly:
      flags |= O_RDONLY;
      break;
    case Open::ReadWrite:
      flags |= O_RDWR;
      break;
    case Open::Create:
      // The old bytes go at the open itself, before a lock can be tried on the handle. A file that
      // others may have locked is opened with OpenOrCreate instead.
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    case Open::OpenOrCreate:
      // O_NOCTTY: a terminal found at path must not become the controlling terminal of the
      // process.
      flags |= O_RDWR | O_CREAT | O_NOCTTY;
      break;
  }
  // Non-blocking: a pipe or device in a file's place must not hang the open.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK, 0644);
  if (fd < 0) {
    osCode = osCodeOf(errno, path);
    return kNoHandle;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

Handle openScratch(const std::string& folder, int& osCode) {
  osCode = 0;
#ifdef O_TMPFILE
  const int fd =
      ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // EOPNOTSUPP comes from a file system without unnamed files, EISDIR from a kernel that does not
  // know the flag; both leave osCode 0, which sends createScratch to a named file. The added slash
  // makes the missing-folder check look at folder itself and not at its parent.
  if (errno != EOPNOTSUPP && errno != EISDIR) osCode = osCodeOf(errno, folder + "/");
#endif
  return kNoHandle;
}

void close(Handle h) {
  if (h != kNoHandle) ::close(fdOf(h));
}

long long readAt(Handle h, std::uint64_t offset, void* data, std::size_t n, int& osCode) {
  for (;;) {
    // pread takes its offset with the call and leaves the file position alone, so reads on one
    // handle do not disturb each other.
    const ssize_t got = ::pread(fdOf(h), data, n, static_cast<off_t>(offset));
    // A signal that arrived before any byte was read is no failure: the call is made again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) osCode = osCodeOf(errno);
    return got;
  }
}

long long writeAt(Handle h, std::uint64_t offset, const void* data, std::size_t n, int& osCode) {
  for (;;) {
    const ssize_t put = ::pwrite(fdOf(h), data, n, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) osCode = osCodeOf(errno);
    // Callers loop until n is used up, and a write that returned 0 would keep them there for ever.
    if (put == 0 && n > 0) {
      osCode = oscode::kDiskFull;
      return -1;
    }
    return put;
  }
}

bool append(Handle h, const void* data, std::size_t n, int& osCode) {
  std::uint64_t end = 0;
  // The end is taken once and then counted on, so no other writer may extend the file meanwhile.
  if (!size(h, end, osCode)) return false;
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const long long put = writeAt(h, end, p, n, osCode);
    if (put < 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
    end += static_cast<std::uint64_t>(put);
  }
  return true;
}

bool syncData(Handle h, int& osCode) {
  // fdatasync also writes the metadata needed to read the data back, such as a new size, but may
  // leave out the times.
  if (::fdatasync(fdOf(h)) == 0) return true;
  osCode = osCodeOf(errno);
  return false;
}

bool size(Handle h, std::uint64_t& bytes, int& osCode) {
  struct stat st {};
  if (::fstat(fdOf(h), &st) != 0) {
    osCode = osCodeOf(errno);
    return false;
  }
  // A folder can be opened for reading and has a size of its own, which must not pass for a
  // file's.
  if (S_ISDIR(st.st_mode)) {
    osCode = oscode::kAccessDenied;
    return false;
  }
  bytes = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool truncate(Handle h, std::uint64_t bytes, int& osCode) {
  if (::ftruncate(fdOf(h), static_cast<off_t>(bytes)) == 0) return true;
  osCode = osCodeOf(errno);
  return false;
}

bool reserve(Handle h, std::uint64_t from, std::uint64_t end, int& osCode) {
  if (end <= from) return true;
  // KEEP_SIZE takes the blocks without moving the file's end, so size still tells what has been
  // written.
  if (::fallocate(fdOf(h), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                  static_cast<off_t>(end - from)) == 0) {
    return true;
  }
  // Only a full disk or a used-up quota refuses. Where fallocate is not supported the caller goes
  // on and meets a full disk at the write.
  if (errno != ENOSPC && errno != EDQUOT) return true;
  osCode = osCodeOf(errno);
  return false;
}

bool lockExclusive(Handle h, int& osCode) {
  // flock ties the lock to the open, not to the process, so a second open in this process is
  // refused as well. Closing the handle releases it.
  if (::flock(fdOf(h), LOCK_EX | LOCK_NB) == 0) return true;
  osCode = osCodeOf(errno);
  return false;
}

bool lockShared(Handle h, int& osCode) {
  if (::flock(fdOf(h), LOCK_SH | LOCK_NB) == 0) return true;
  osCode = osCodeOf(errno);
  return false;
}

MappedView::MappedView(MappedView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), length_(std::exchange(other.length_, 0)) {}

MappedView& MappedView::operator=(MappedView&& other) noexcept {
  if (this != &other) {
    reset();
    data_ = std::exchange(other.data_, nullptr);
    length_ = std::exchange(other.length_, 0);
  }
  return *this;
}

bool MappedView::map(Handle h, std::uint64_t length, int& osCode) {
  // The length is not checked against the file, which lets later appends show in the view.
  // Touching a page wholly past the file's end raises SIGBUS, so readers must stay below the
  // current size.
  void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fdOf(h), 0);
  if (p == MAP_FAILED) {
    osCode = osCodeOf(errno);
    return false;
  }
  // The old view goes only once the new one stands; after a failure it is still there.
  reset();
  data_ = static_cast<const std::uint8_t*>(p);
  length_ = length;
  return true;
}

void MappedView::reset() {
  if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), length_);
  data_ = nullptr;
  length_ = 0;
}

Kind kindOf(const std::string& path) {
  // stat follows links: a link to a folder is a Folder, a dangling link is None. Devices and pipes
  // count as File.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Kind::None;
  return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::File;
}

bool writable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

bool listFolder(const std::string& folder, std::vector<std::string>& names) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                          ::closedir);
  if (!dir) return false;
  while (const dirent* e = ::readdir(dir.get())) {
    const std::string entry = e->d_name;
    // Names are added to what the vector already holds, in the order the folder gives them.
    if (entry != "." && entry != "..") names.push_back(entry);
  }
  return true;
}

bool replaceFile(const std::string& from, const std::string& to, int& osCode) {
  // The swap is atomic, so others see the old file or the new one. It outlasts a power loss only
  // once syncFolder has run on the folder.
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  osCode = osCodeOf(errno, to);
  return false;
}

bool removeFile(const std::string& path, int& osCode) {
  if (::unlink(path.c_str()) == 0) return true;
  osCode = osCodeOf(errno, path);
  return false;
}

bool syncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::FILE* openStream(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::filesystem::path fsPath(const std::string& utf8) { return utf8; }

std::string utf8Path(const std::filesystem::path& path) { return path.string(); }

std::vector<std::string> arguments(int argc, char** argv) { return {argv, argv + argc}; }

void useRawStandardStreams() {}

std::string programFolder() {
  std::error_code ec;
  // The link leads to the running binary, whatever the current folder or the name it was started
  // by.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

bool windowFrame(std::uintptr_t, WindowFrame&) { return false; }

std::string localDataFolder() {
  // The XDG rules have relative values ignored, hence the test for a leading slash. With
  // HOME=/home/u the fallback is /home/u/.local/state; nothing here creates the folder.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') return state;
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::string(home) + "/.local/state";
  }
  return {};
}

std::tm localTime(std::time_t t) {
  // Zeroed, so the fields are defined even when the time cannot be converted.
  std::tm local{};
  ::localtime_r(&t, &local);
  return local;
}

void killSelf() {
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);  // not reached
}

}  // namespace xbase::os
