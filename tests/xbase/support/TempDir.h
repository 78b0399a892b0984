// TempDir: a fresh temporary folder for one test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>

#include "support/Portable.h"
#include "xbase/base/Os.h"

namespace xbase::testing {

class TempDir {
 public:
  explicit TempDir(const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    path_ = testing_support::makeTempFolder(parent, "rankdesk-xbase-");
  }
  // A folder in memory where the system has one: for tests that sync often and gain nothing
  // from a disk.
  static std::filesystem::path inMemory() {
    // Under Wine, /dev/shm is found too (as Z:\dev\shm).
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && xbase::os::writable("/dev/shm")) {
      return "/dev/shm";
    }
    return std::filesystem::temp_directory_path();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace xbase::testing
