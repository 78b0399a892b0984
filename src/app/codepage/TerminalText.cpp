#include "app/codepage/TerminalText.h"

#ifndef _WIN32
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "app/codepage/Cp1252.h"

namespace app {

namespace {

constexpr const char* kCp1252 = "CP1252";

std::string normalized(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c != '-' && c != '_') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

#ifdef _WIN32
// Windows: the programs set their console to UTF-8 at start (xbase/base/Os.h), and there is no
// iconv; a set named otherwise passes bytes.
std::string localeCodeset() { return "UTF-8"; }

std::optional<std::string> convert(const std::string&, const std::string&, std::string_view text,
                                   std::optional<char>) {
  return std::string(text);
}
#else
// The locale name in force for character types, as the C library picks it.
std::string localeName() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    if (const char* v = std::getenv(var); v && *v) return v;
  }
  return "C";
}

// The set of the locale; when the locale is not installed, the one its name carries
// ("es_ES.UTF-8@euro" -> "UTF-8"), else ASCII.
std::string localeCodeset() {
  if (locale_t loc = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
    std::string set = ::nl_langinfo_l(CODESET, loc);
    ::freelocale(loc);
    return set;
  }
  const std::string name = localeName();
  const auto dot = name.find('.');
  if (dot == std::string::npos) return "ANSI_X3.4-1968";
  return name.substr(dot + 1, name.find('@', dot) - dot - 1);
}

// Converts with iconv; a sequence that cannot be converted either ends the conversion
// (nullopt) or, with a replacement, stands as that byte for one input byte.
std::optional<std::string> convert(const std::string& to, const std::string& from,
                                   std::string_view text, std::optional<char> replacement) {
  iconv_t cd = ::iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::string input(text);
  char* in = input.data();
  std::size_t inLeft = input.size();
  char buffer[256];
  bool ok = true;
  for (;;) {
    char* put = buffer;
    std::size_t putLeft = sizeof buffer;
    const std::size_t r = ::iconv(cd, inLeft ? &in : nullptr, &inLeft, &put, &putLeft);
    out.append(buffer, static_cast<std::size_t>(put - buffer));
    if (r != static_cast<std::size_t>(-1)) {
      if (inLeft == 0) break;
      continue;
    }
    if (errno == E2BIG) continue;
    if (!replacement) {
      ok = false;
      break;
    }
    out += *replacement;
    ++in;
    --inLeft;
    if (inLeft == 0) break;
  }
  ::iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
}

#endif

}  // namespace

TerminalText TerminalText::fromLocale() { return named(localeCodeset()); }

TerminalText TerminalText::bytes() { return TerminalText(Kind::Bytes, {}); }

TerminalText TerminalText::named(std::string codeset) {
  const std::string n = normalized(codeset);
  if (n.empty() || n == "ANSIX3.41968" || n == "ASCII" || n == "USASCII" || n == "646") {
    return bytes();
  }
  if (n == "UTF8") return TerminalText(Kind::Utf8, std::move(codeset));
#ifdef _WIN32
  return bytes();
#else
  // A set iconv does not know cannot be converted; its bytes pass as they are.
  iconv_t probe = ::iconv_open(kCp1252, codeset.c_str());
  if (probe == reinterpret_cast<iconv_t>(-1)) return bytes();
  ::iconv_close(probe);
  return TerminalText(Kind::Iconv, std::move(codeset));
#endif
}

std::optional<std::string> TerminalText::toCp1252(std::string_view text) const {
  switch (kind_) {
    case Kind::Bytes:
      return std::string(text);
    case Kind::Utf8:
      return fromUtf8(text);
    case Kind::Iconv:
      return convert(kCp1252, codeset_, text, std::nullopt);
  }
  return std::nullopt;
}

std::string TerminalText::fromCp1252(std::string_view text) const {
  switch (kind_) {
    case Kind::Bytes:
      return std::string(text);
    case Kind::Utf8:
      return toUtf8(text);
    case Kind::Iconv:
      return convert(codeset_, kCp1252, text, '?').value_or(std::string(text));
  }
  return std::string(text);
}

std::optional<std::string> TerminalText::toBytes(std::string_view text,
                                                 const ByteCharacters* characters,
                                                 char32_t* refused) const {
  if (!characters || kind_ == Kind::Bytes) {
    std::optional<std::string> out = toCp1252(text);
    if (!out && refused) *refused = 0;
    return out;
  }
  if (kind_ == Kind::Utf8) return fromUtf8(text, characters, refused);
  const std::optional<std::string> utf8 = convert("UTF-8", codeset_, text, std::nullopt);
  if (!utf8) {
    if (refused) *refused = 0;
    return std::nullopt;
  }
  return fromUtf8(*utf8, characters, refused);
}

std::string TerminalText::fromBytes(std::string_view text, const ByteCharacters* characters) const {
  if (!characters || kind_ == Kind::Bytes) return fromCp1252(text);
  const std::string utf8 = toUtf8(text, characters);
  if (kind_ == Kind::Utf8) return utf8;
  return convert(codeset_, "UTF-8", utf8, '?').value_or(utf8);
}

}  // namespace app
