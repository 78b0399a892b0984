// TempFolder: a fresh, empty folder of a test's own, removed with everything in it when the
// object ends (also when an assertion leaves the test early).
//
// Every test that writes files makes its folder here: in the system's temporary folder
// (std::filesystem::temp_directory_path(): TMPDIR on Linux, TEMP under Windows and Wine), or in
// memory where the system has a folder there, for tests that sync often. Throws when no folder
// can be made, which fails the test that asked.
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "xbase/base/Os.h"

namespace testing_support {

class TempFolder {
 public:
  explicit TempFolder(const std::filesystem::path& parent = std::filesystem::temp_directory_path())
      : path_(made(parent)) {}
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // A folder in memory where the system has one (Linux, and Wine, which finds it as
  // Z:\dev\shm); else the temporary folder.
  static std::filesystem::path inMemory() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && xbase::os::writable("/dev/shm")) {
      return "/dev/shm";
    }
    return std::filesystem::temp_directory_path();
  }

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  // A new folder in parent named "rankdesk-" and six random letters.
  static std::string made(const std::filesystem::path& parent) {
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = "rankdesk-";
      for (int i = 0; i < 6; ++i) name += static_cast<char>('a' + random() % 26);
      std::error_code ec;
      const std::filesystem::path p = parent / name;
      if (std::filesystem::create_directory(p, ec)) return p.string();
      if (ec) break;
    }
    throw std::runtime_error("no temporary folder can be made in " + parent.string());
  }

  std::string path_;
};

}  // namespace testing_support
