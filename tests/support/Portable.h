// Portable: the few things tests need from the system, on Linux and on Windows (under Wine):
// setting or removing an environment variable, copying files and folders (temporary folders:
// TempFolder.h).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

inline void setEnv(const char* name, const std::string& value) {
#ifdef _WIN32
  ::_putenv_s(name, value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

inline void unsetEnv(const char* name) {
#ifdef _WIN32
  ::_putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

}  // namespace testing_support

namespace testing_support {

// Copies a file over to (replacing one there), the copy writable by its owner whatever the
// original's mode: the shared fixtures are read-only, and on Windows a read-only file is one
// no program may write, even one run by an administrator. (The MinGW library's copy_file
// also refuses to replace an existing file.)
inline void copyFileOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::remove(to);
  std::filesystem::copy_file(from, to);
  std::filesystem::permissions(
      to, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
      std::filesystem::perm_options::add);
}

}  // namespace testing_support

namespace testing_support {

// Copies the folder from into to (made when missing), folders within it too, every file
// replacing one of its name: std::filesystem::copy as the MinGW library cannot do it (it takes
// any two existing files for the same one).
inline void copyTree(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::create_directories(to);
  for (const auto& e : std::filesystem::recursive_directory_iterator(from)) {
    const std::filesystem::path target = to / std::filesystem::relative(e.path(), from);
    if (e.is_directory()) {
      std::filesystem::create_directories(target);
    } else if (e.is_regular_file()) {
      copyFileOver(e.path(), target);
    }
  }
}

}  // namespace testing_support
