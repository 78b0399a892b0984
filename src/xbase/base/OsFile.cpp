#include "xbase/base/OsFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "xbase/base/Failure.h"
#include "xbase/base/FileLookup.h"

namespace xbase {

OsFile::~OsFile() {
  if (fd_ >= 0) ::close(fd_);
}

OsFile::OsFile(OsFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), osCode_(other.osCode_), path_(std::move(other.path_)) {}

OsFile& OsFile::operator=(OsFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    osCode_ = other.osCode_;
    path_ = std::move(other.path_);
  }
  return *this;
}

bool OsFile::openReadWrite(const std::string& path) {
  path_ = path;
  fd_ = ::open(findPath(path).c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) osCode_ = osCodeOf(errno, path);
  return fd_ >= 0;
}

bool OsFile::create(const std::string& path) {
  path_ = path;
  fd_ = ::open(findPath(path).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) osCode_ = osCodeOf(errno, path);
  return fd_ >= 0;
}

bool OsFile::lockExclusive() {
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  osCode_ = osCodeOf(errno, path_);
  return false;
}

std::uint64_t OsFile::size() {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

bool OsFile::readAt(std::uint64_t offset, void* data, std::size_t n) {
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
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      osCode_ = put < 0 ? osCodeOf(errno, path_) : 0;
      return false;
    }
    p += put;
    n -= static_cast<std::size_t>(put);
    offset += static_cast<std::uint64_t>(put);
  }
  return true;
}

bool fileExists(const std::string& path) {
  struct stat st;
  return ::stat(findPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace xbase
