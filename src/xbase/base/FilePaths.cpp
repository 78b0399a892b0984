#include "xbase/base/FilePaths.h"

#include <algorithm>

#include "xbase/base/OsFile.h"

namespace xbase {

namespace {

char flipCase(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  return c;
}

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return u;
}

// Where the extension of path's file name starts (its dot), or npos when it has none.
std::size_t extensionAt(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return std::string::npos;
  }
  return dot;
}

// path itself, or path with its extension in the other case when only that file exists.
std::string existingSpelling(const std::string& path, std::size_t dot) {
  if (fileExists(path)) return path;
  std::string other = path;
  std::transform(other.begin() + static_cast<std::ptrdiff_t>(dot), other.end(),
                 other.begin() + static_cast<std::ptrdiff_t>(dot), flipCase);
  return fileExists(other) ? other : path;
}

}  // namespace

std::string withExtension(const std::string& path, std::string_view lowerExt) {
  if (extensionAt(path) != std::string::npos) return path;
  return existingSpelling(path + std::string(lowerExt), path.size());
}

std::string besidePath(const std::string& path, std::string_view lowerExt) {
  const std::size_t dot = extensionAt(path);
  const std::string base = dot == std::string::npos ? path : path.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : path.substr(dot);
  const bool upperCase = !ext.empty() && std::none_of(ext.begin(), ext.end(),
                                                      [](char c) { return c >= 'a' && c <= 'z'; });
  return existingSpelling(base + (upperCase ? upper(lowerExt) : std::string(lowerExt)),
                          base.size());
}

}  // namespace xbase
