// CodePageCases: one name per code page a table may be marked with, written in that code page's
// letters, for the tests of every layer a table's texts reach (engine, grid, listings, CSV,
// terminal). Each case gives the name as UTF-8, the bytes the table stores for it (from the code
// page's published mapping), and a character the code page cannot hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rankdesk::testing {

struct CodePageCase {
  const char* name;    // the case's name in test output
  std::uint8_t mark;   // the header's byte 29
  int number;          // the code page
  std::string utf8;    // a player's name, at most 16 characters
  std::string stored;  // the same letters as the table stores them
  std::string lacked;  // UTF-8 of a character the code page lacks; empty: none refused
};

inline const CodePageCase kCodePageCases[] = {
    {"Dos437", 0x01, 437,
     "Mu\u00F1oz \u00D1\u00FA\u00F1"
     "ez \u256C",
     "Mu\xA4oz \xA5\xA3\xA4"
     "ez \xCE",
     "\u0159"},
    {"Dos850", 0x02, 850, "\u00C1lvarez Mu\u00F1oz", "\xB5lvarez Mu\xA4oz", "\u0416"},
    {"Dos852", 0x64, 852, "Micha\u0142 Dvo\u0159\u00E1k", "Micha\x88 Dvo\xFD\xA0k", "\u00F1"},
    {"Windows1250", 0xC8, 1250, "Micha\u0142 Dvo\u0159\u00E1k", "Micha\xB3 Dvo\xF8\xE1k", "\u0416"},
    {"Windows1251", 0xC9, 1251,
     "\u0418\u0432\u0430\u043D\u043E\u0432 \u0416\u0443\u043A\u043E\u0432",
     "\xC8\xE2\xE0\xED\xEE\xE2 \xC6\xF3\xEA\xEE\xE2", "\u00E9"},
    {"Windows1252", 0x03, 1252,
     "Mu\u00F1oz \u00D1\u00FA\u00F1"
     "ez",
     "Mu\xF1oz \xD1\xFA\xF1"
     "ez",
     ""},
    {"NoMarkIsWindows1252", 0x00, 1252,
     "Mu\u00F1oz \u00D1\u00FA\u00F1"
     "ez",
     "Mu\xF1oz \xD1\xFA\xF1"
     "ez",
     ""},
};

// The characters of a well-formed UTF-8 text.
inline std::u32string characters(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += c;
    i += n;
  }
  return out;
}

}  // namespace rankdesk::testing
