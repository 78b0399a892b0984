// TerminalText: the character set of the terminal the command-line programs talk to, and the
// conversions between it and the program's one-byte texts: Windows-1252, or the bytes of a
// table in another code page given with that code page's characters (Cp1252.h).
//
// The set comes from the locale the environment names (LC_ALL, LC_CTYPE, LANG) without
// touching the process's own locale. UTF-8 is converted here; any other named set goes through
// iconv. The C and POSIX locales name no set beyond ASCII, so there bytes pass unchanged, as
// they do with bytes() (the --raw switch of the tools). A TerminalText is a small value; the
// conversions keep nothing between calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/codepage/Cp1252.h"

namespace app {

class TerminalText {
 public:
  // The set of the environment's locale.
  static TerminalText fromLocale();
  // No conversion: the bytes as they are stored.
  static TerminalText bytes();
  // The set of that name (as nl_langinfo(CODESET) gives it); ASCII names mean bytes().
  static TerminalText named(std::string codeset);

  // Whether texts pass unchanged.
  bool passesBytes() const { return kind_ == Kind::Bytes; }
  const std::string& codeset() const { return codeset_; }

  // Terminal text -> Windows-1252 bytes; nullopt when it is malformed in the terminal's set or
  // holds a character Windows-1252 lacks.
  std::optional<std::string> toCp1252(std::string_view text) const;
  // Windows-1252 bytes -> terminal text; a character the terminal's set lacks becomes '?'.
  std::string fromCp1252(std::string_view text) const;
  // As those two, for the bytes of a text whose bytes stand for characters (null:
  // Windows-1252). *refused as fromUtf8() gives it.
  std::optional<std::string> toBytes(std::string_view text, const ByteCharacters* characters,
                                     char32_t* refused = nullptr) const;
  std::string fromBytes(std::string_view text, const ByteCharacters* characters) const;

 private:
  enum class Kind { Bytes, Utf8, Iconv };
  TerminalText(Kind kind, std::string codeset) : kind_(kind), codeset_(std::move(codeset)) {}

  Kind kind_;
  std::string codeset_;
};

}  // namespace app
