/*
 * Holds a command's arguments in one shrinking list. flag() and option() search it and erase what
 * they find, so positional indexes are settled only once the command has taken all its switches;
 * expect() then checks what is left. Text for tables is converted when it is asked for, and a
 * failure there is a UsageError.
 */
#include "Args.h"

#include <algorithm>

#include "app/codepage/Cp1252.h"

namespace xbtool {

// Only a reference to terminal is kept, so it must outlive this object.
Args::Args(std::vector<std::string> given, const app::TerminalText& terminal)
    : given_(std::move(given)), terminal_(terminal) {}

bool Args::flag(const std::string& name) {
  const auto it = std::find(given_.begin(), given_.end(), name);
  if (it == given_.end()) return false;
  // Erases one occurrence; a switch such as "--all" given twice leaves the second for expect() to
  // refuse.
  given_.erase(it);
  return true;
}

std::optional<std::string> Args::option(const std::string& name) {
  const auto it = std::find(given_.begin(), given_.end(), name);
  if (it == given_.end()) return std::nullopt;
  if (it + 1 == given_.end()) throw UsageError(name + " needs a value");
  // Converted before the erase, while the iterator is still valid. The value is taken whatever it
  // looks like, even when it begins with "--".
  std::string value = converted(*(it + 1), name);
  given_.erase(it, it + 2);
  return value;
}

void Args::expect(std::size_t min, std::size_t max) {
  for (const std::string& a : given_) {
    // Only longer words that begin with "--" count as switches, so a value such as -5 passes as
    // positional.
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) throw UsageError("unknown switch " + a);
  }
  if (given_.size() < min || given_.size() > max) throw UsageError("");
}

const std::string& Args::path(std::size_t i) const { return given_.at(i); }

std::string Args::text(std::size_t i, const std::string& what) const {
  return converted(given_.at(i), what);
}

std::string Args::text(std::size_t i, const std::string& what,
                       const xbase::TableCodePage* page) const {
  if (page == nullptr) return text(i, what);
  const std::string& given = given_.at(i);
  if (terminal_.passesBytes()) {
    // The bytes as the table stores them.
    std::string out = given;
    page->read(out);
    return out;
  }
  char32_t refused = 0;
  // A failure that leaves refused at 0 means that the argument could not be read in the terminal's
  // set at all.
  std::optional<std::string> out = terminal_.toBytes(given, &page->characters(), &refused);
  if (!out) {
    throw UsageError(what + " \"" + given + "\" " +
                     (refused != 0 ? "holds a character that the table's code page, " +
                                         std::to_string(page->number()) + ", cannot hold"
                                   : "is not text of the terminal's set, " + terminal_.codeset()));
  }
  return *out;
}

std::string Args::converted(const std::string& given, const std::string& what) const {
  std::optional<std::string> text = terminal_.toCp1252(given);
  if (!text) {
    throw UsageError(what + " \"" + given + "\" holds a character that the tables' code page, " +
                     "Windows-1252, cannot hold (the terminal's set is " + terminal_.codeset() +
                     ")");
  }
  return *text;
}

std::string Args::shownPath(const std::string& path) const {
  if (terminal_.passesBytes()) return path;
  if (std::optional<std::string> text = terminal_.toCp1252(path)) return *text;
  std::string out;
  for (unsigned char c : path) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

std::pair<std::string, std::string> Args::tagDefinition(std::size_t i) const {
  const std::string definition = text(i, "NAME=EXPR");
  // The first equals sign splits, so EXPR may hold more: "KEY=A=B" gives "KEY" and "A=B". Neither
  // side may be empty.
  const auto eq = definition.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == definition.size()) {
    throw UsageError("NAME=EXPR expected: " + path(i));
  }
  return {definition.substr(0, eq), definition.substr(eq + 1)};
}

}  // namespace xbtool
