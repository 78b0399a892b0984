// TableCodePage: the code page a table's header names (byte 29), and the conversions between
// the table's bytes, the program's bytes and the characters they stand for.
//
// Inside the program a table's text is one byte per character, as the engine has always kept
// it: a table marked with another code page (437, 850, 852, 1250, 1251) is read through a
// byte-for-byte map to Windows-1252 bytes and written back through its inverse. Each character
// both code pages hold maps to itself, so "ñ" reads as "ñ" whatever its byte in the table, and
// the texts of Windows-1252 tables are the table's bytes. The characters Windows-1252 lacks
// (Cyrillic, "ř", "ł", box drawing) are paired with the Windows-1252 bytes no character of the
// code page takes, in code order: the map is one to one, so every text goes back unchanged.
// Such a program byte stands for the table's character, not for its Windows-1252 one:
// characters() says which, and whatever shows or takes a text of the table (the grid, the
// listings, CSV, the terminal) converts through it; programByte() is the way back, and a
// character the code page cannot hold is refused there (notInCodePage()). Index keys on such a
// table are the table's own bytes, ordered by the collation through the letters (rank()).
// Tables are built on first use and live for the whole process; pointers to them stay valid.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/base/Failure.h"

namespace xbase {

class TableCodePage {
 public:
  using ByteMap = std::array<std::uint8_t, 256>;
  // The Unicode character of each of the program's 256 byte values.
  using Characters = std::array<char32_t, 256>;

  // The code page a header's mark names; null for Windows-1252 (marks 0 and 0x03) and for any
  // mark not known here, which read as Windows-1252, as they always have.
  static const TableCodePage* forMark(std::uint8_t mark);
  // The code page of that number (437, 850, 852, 1250, 1251); null for 1252 and the rest.
  static const TableCodePage* forNumber(int number);

  int number() const { return number_; }
  std::uint8_t mark() const { return mark_; }
  // Table byte -> the program's byte, and back.
  const ByteMap& toProgram() const { return toProgram_; }
  const ByteMap& toTable() const { return toTable_; }
  // Whether the program's byte b stands for the same character in the table's code page.
  bool holds(std::uint8_t b) const { return holds_[b] != 0; }
  // The collation rank of the table's bytes: each byte where its character stands in the
  // code page's collation of Windows-1252 characters.
  const ByteMap& rank() const { return rank_; }
  // The character each program byte stands for in a text of such a table: its Windows-1252
  // character where the code page holds it, else the code page's character it was paired with.
  const Characters& characters() const { return characters_; }
  // The program byte standing for character c; nullopt when the code page has no place for it.
  std::optional<std::uint8_t> programByte(char32_t c) const;

  // The table's bytes as the program's, in place.
  void read(std::string& text) const {
    for (char& c : text) c = static_cast<char>(toProgram_[static_cast<std::uint8_t>(c)]);
  }
  // The program's bytes as the table's, in place.
  void write(std::string& text) const {
    for (char& c : text) c = static_cast<char>(toTable_[static_cast<std::uint8_t>(c)]);
  }

 private:
  TableCodePage(int number, std::uint8_t mark, std::size_t table);
  static const std::vector<TableCodePage>& all();
  int number_;
  std::uint8_t mark_;
  ByteMap toProgram_{};
  ByteMap toTable_{};
  ByteMap holds_{};
  ByteMap rank_{};
  Characters characters_{};
};

// The program's Windows-1252 characters, as characters() gives them for the other code pages.
const TableCodePage::Characters& windows1252Characters();

// The refusal of a text with character c for a field of a table whose code page (its number)
// cannot hold it: "Error de tipo de datos" (Subcode::NotInCodePage) naming the character, the
// field and the code page. The character is named as itself where Windows-1252 holds it, else
// by its code ("U+0159").
Failure notInCodePage(char32_t c, std::string_view field, int number, std::string fileName = {});

}  // namespace xbase
