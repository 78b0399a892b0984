// IniFile: a read-only Windows INI (profile) file held in memory, looked up the way the Windows
// profile reader does it.
//
// parse() copies what it needs from the caller's bytes; the IniFile then owns its sections and
// lives as long as the caller keeps it. Nothing here writes a file. Texts are Windows-1252 bytes
// and are returned unconverted.
//
// Reading rules:
//   - lines end in LF or CR LF; a UTF-8 byte-order mark at the very start is skipped;
//   - blanks (space, tab) around a line, a section name, a key name and a value are ignored;
//   - a line whose first non-blank character is ";" is a comment;
//   - "[" name "]" opens a section (a missing "]" takes the rest of the line as the name);
//   - name "=" value is a key; a line without "=" is a key with an empty value;
//   - section and key names match without regard to case (Windows-1252 letters included);
//     when a name occurs twice, the first occurrence is used;
//   - a value enclosed in one pair of double or single quotation marks loses them;
//   - a value is cut to its first 1,023 bytes (the reader's 1,024-byte buffer);
//   - an empty value counts as missing and gives the default.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

class IniFile {
 public:
  static constexpr std::size_t kMaxValueLength = 1023;
  // Bytes of a settings file taken into account; the rest is ignored. Settings files are a
  // few lines long; the limit keeps a stray huge file from filling memory.
  static constexpr std::size_t kMaxFileBytes = 1 << 20;

  IniFile() = default;

  // REQUIRES: nothing; any bytes are accepted (beyond kMaxFileBytes they are ignored).
  static IniFile parse(std::string_view text);

  // The value of `key` in `section`, after the rules above, or `fallback` when the section or
  // the key is missing or the value is empty.
  std::string get(std::string_view section, std::string_view key,
                  std::string_view fallback = {}) const;

  // The names of the sections in the order of the file, each once (as its first occurrence
  // spells it).
  std::vector<std::string> sectionNames() const;

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;  // name, raw trimmed value
  };
  std::vector<Section> sections_;
};

// Equality of two names without regard to Windows-1252 letter case.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace app
