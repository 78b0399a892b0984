/*
 * Builds the names of a table's files by adding or swapping the extension, looking on disk so that
 * the result follows the case found there.
 */
#include "xbase/base/FilePaths.h"

#include <algorithm>

#include "xbase/base/AsciiCase.h"
#include "xbase/base/FileLookup.h"
#include "xbase/base/Os.h"

namespace xbase {

namespace {

std::string upper(std::string_view s) { return asciiUppered(s); }

// Where the extension of path's file name starts (its dot), or npos when it has none.
std::size_t extensionAt(const std::string& path) {
  const auto slash = path.find_last_of(os::kSeparators);
  const auto dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "data.old/LISTA" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return std::string::npos;
  }
  return dot;
}

}  // namespace

std::string withExtension(const std::string& path, std::string_view lowerExt) {
  return extensionAt(path) == std::string::npos ? path + std::string(lowerExt) : path;
}

std::string besidePath(const std::string& tablePath, std::string_view lowerExt) {
  // The table is looked up first because its case on disk decides the companion's.
  const std::string path = findPath(tablePath);
  const std::size_t dot = extensionAt(path);
  const std::string base = dot == std::string::npos ? path : path.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : path.substr(dot);
  // One lower-case letter is enough for a lower-case result, so ".Dbf" gives ".cdx", as does no
  // extension.
  const bool upperCase = !ext.empty() && std::none_of(ext.begin(), ext.end(),
                                                      [](char c) { return c >= 'a' && c <= 'z'; });
  return findPath(base + (upperCase ? upper(lowerExt) : std::string(lowerExt)));
}

}  // namespace xbase
