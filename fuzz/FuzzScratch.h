// FuzzScratch: the one scratch folder of a fuzz run, made in the system's temporary folder on
// first use and removed with its contents when the process ends, so runs leave nothing behind.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace fuzzing {

inline const std::filesystem::path& scratchFolder() {
  static const std::filesystem::path folder = [] {
    namespace fs = std::filesystem;
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
      fs::path candidate = fs::temp_directory_path() / ("rankdesk-fuzz-" + std::to_string(seed()));
      std::error_code ec;
      if (fs::create_directory(candidate, ec)) return candidate;
    }
    std::abort();
  }();
  static const bool removedAtExit = [] {
    return std::atexit([] {
             std::error_code ec;
             std::filesystem::remove_all(folder, ec);
           }) == 0;
  }();
  (void)removedAtExit;
  return folder;
}

}  // namespace fuzzing
