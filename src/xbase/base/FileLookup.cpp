#include "xbase/base/FileLookup.h"

#include <algorithm>
#include <vector>

#include "xbase/base/AsciiCase.h"
#include "xbase/base/Os.h"

namespace xbase {

namespace {

bool exists(const std::string& path) { return os::kindOf(path) != os::Kind::None; }

// A name folded to lower case: ASCII letters, Windows-1252 accented capitals (0xC0-0xDE but
// the multiplication sign), and the UTF-8 forms of those same capitals (0xC3 0x80-0x9E).
std::string folded(const std::string& name) {
  std::string f = name;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const auto c = static_cast<unsigned char>(f[i]);
    // The UTF-8 test comes before the single-byte capitals, 0xC3 being one of them too.
    if (c == 0xC3 && i + 1 < f.size() && static_cast<unsigned char>(f[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(f[i + 1]) <= 0xBF) {
      const auto next = static_cast<unsigned char>(f[i + 1]);
      if (next <= 0x9E && next != 0x97) f[i + 1] = static_cast<char>(next + 32);
      ++i;
    } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
      f[i] = static_cast<char>(c + 32);
    } else {
      f[i] = asciiLower(f[i]);
    }
  }
  return f;
}

// The one entry of folder whose name matches name ignoring case; empty when none or several.
std::string matchIn(const std::string& folder, const std::string& name) {
  std::vector<std::string> names;
  if (!os::listFolder(folder, names)) return {};
  const std::string want = folded(name);
  std::string found;
  int matches = 0;
  for (const std::string& entry : names) {
    if (folded(entry) == want) {
      found = entry;
      ++matches;
    }
  }
  return matches == 1 ? found : std::string();
}

}  // namespace

bool hasDriveLetter(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::string platformPath(std::string path) {
#ifndef _WIN32  // on Windows the path is this platform's already
  if (!hasDriveLetter(path)) std::replace(path.begin(), path.end(), '\\', '/');
#endif
  return path;
}

std::string findPath(const std::string& path) {
  if (path.empty() || hasDriveLetter(path) || exists(path)) return path;
  std::string resolved;  // the components found so far, with their separators
  std::size_t at = 0;
  if (path[0] == '/') {
    resolved = "/";
    at = 1;
  }
  while (at < path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(at, end - at);
    std::string folder = resolved;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (!name.empty() && name != "." && name != ".." && !exists(resolved + name)) {
      const std::string match = matchIn(folder, name);
      if (match.empty()) return resolved + path.substr(at);
      resolved += match;
    } else {
      resolved += name;
    }
    if (end < path.size()) resolved += '/';
    at = end + 1;
  }
  return resolved;
}

}  // namespace xbase
