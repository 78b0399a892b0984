// OsFile: the few POSIX file operations the engine needs, with errors turned into the
// Windows-numbered OS codes the failure messages show.
//
// An OsFile owns one file descriptor from open() until destruction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

class OsFile {
 public:
  OsFile() = default;
  ~OsFile();
  OsFile(OsFile&& other) noexcept;
  OsFile& operator=(OsFile&& other) noexcept;
  OsFile(const OsFile&) = delete;
  OsFile& operator=(const OsFile&) = delete;

  // Opens for reading and writing. false with osCode() set on failure.
  bool openReadWrite(const std::string& path);
  // Creates (or truncates) for reading and writing.
  bool create(const std::string& path);
  // Takes an exclusive non-blocking lock for the life of the descriptor; another descriptor
  // of the same file, in this process or any other, cannot take it meanwhile.
  bool lockExclusive();

  int fd() const { return fd_; }
  int osCode() const { return osCode_; }  // of the last failed call
  // REQUIRES: the file is open.
  std::uint64_t size();
  bool readAt(std::uint64_t offset, void* data, std::size_t n);  // all n bytes or false
  bool writeAt(std::uint64_t offset, const void* data, std::size_t n);

 private:
  int fd_ = -1;
  int osCode_ = 0;
  std::string path_;
};

// A file (not a folder) exists at path.
bool fileExists(const std::string& path);

}  // namespace xbase
