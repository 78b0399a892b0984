/*
 * Splits INI text into sections of name and value pairs, then answers lookups by scanning them in
 * file order. parse trims and stores values raw; quotes, the length cut and the fallback for empty
 * values are applied by get at each lookup.
 */
#include "app/settings/IniFile.h"

namespace app {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Lower-case form of a Windows-1252 letter; other bytes unchanged.
unsigned char foldCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // Skips D7, the multiplication sign, which has no lower case; C9 becomes E9.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A:  // S caron
    case 0x8C:  // OE
    case 0x8E:  // Z caron
      return static_cast<unsigned char>(c + 16);
    case 0x9F:  // Y diaeresis
      return 0xFF;
    default:
      return c;
  }
}

// The value as the reader hands it out: one enclosing pair of quotes removed, then cut.
std::string finishValue(std::string_view raw) {
  // A lone quotation mark is kept, hence the size test. Blanks inside the quotes survive, as
  // trimming came earlier, and the quotes do not count towards the length limit.
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
    raw = raw.substr(1, raw.size() - 2);
  }
  if (raw.size() > IniFile::kMaxValueLength) raw = raw.substr(0, IniFile::kMaxValueLength);
  return std::string(raw);
}

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldCase(static_cast<unsigned char>(a[i])) != foldCase(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

IniFile IniFile::parse(std::string_view text) {
  if (text.size() > kMaxFileBytes) text = text.substr(0, kMaxFileBytes);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  IniFile ini;
  Section* current = nullptr;  // keys before the first section belong to none
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // Without a final line end the rest is consumed whole; npos + 1 would wrap to 0 and the loop
    // would never advance.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trimBlanks(line);
    if (line.empty() || line.front() == ';') continue;

    if (line.front() == '[') {
      line.remove_prefix(1);
      const std::size_t close = line.find(']');
      ini.sections_.push_back({std::string(trimBlanks(line.substr(0, close))), {}});
      // push_back may move the sections, so the pointer is taken anew after each one.
      current = &ini.sections_.back();
      continue;
    }
    if (current == nullptr) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      current->keys.emplace_back(std::string(line), std::string());
    } else {
      // Splits at the first "=", so "a=b=c" is key "a" with value "b=c".
      current->keys.emplace_back(std::string(trimBlanks(line.substr(0, eq))),
                                 std::string(trimBlanks(line.substr(eq + 1))));
    }
  }
  return ini;
}

std::string IniFile::get(std::string_view section, std::string_view key,
                         std::string_view fallback) const {
  section = trimBlanks(section);
  key = trimBlanks(key);
  for (const Section& s : sections_) {
    if (!equalsIgnoringCase(s.name, section)) continue;
    for (const auto& [name, value] : s.keys) {
      if (!equalsIgnoringCase(name, key)) continue;
      std::string result = finishValue(value);
      // The first matching key settles the result: if its value is empty, even as a quoted "", the
      // fallback is returned and later duplicates are not tried. The same holds for the first
      // matching section.
      return result.empty() ? std::string(fallback) : result;
    }
    return std::string(fallback);
  }
  return std::string(fallback);
}

std::vector<std::string> IniFile::sectionNames() const {
  std::vector<std::string> names;
  for (const Section& s : sections_) {
    bool seen = false;
    for (const std::string& n : names) seen = seen || equalsIgnoringCase(n, s.name);
    if (!seen) names.push_back(s.name);
  }
  return names;
}

}  // namespace app
