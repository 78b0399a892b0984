// TableCodePage: the code page a table's header names (byte 29), and the conversions between
// the table's bytes and the program's Windows-1252 bytes.
//
// The program keeps every text as Windows-1252 bytes; a table marked with another code page
// (437, 850, 852, 1250, 1251) is read through a byte-for-byte map to them and written back
// through its inverse. Each character both code pages hold maps to itself, so "ñ" reads as
// "ñ" whatever its byte in the table. The characters Windows-1252 lacks are paired with the
// Windows-1252 bytes no character of the code page takes, in code order: the map is one to one,
// so that every text read goes back unchanged, while a text typed with such a byte is refused
// (the table's code page cannot hold it). Index keys on such a table are the table's own
// bytes, ordered by the collation through the letters (rank()). Tables are built on first use
// and live for the whole process; pointers to them stay valid.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xbase {

class TableCodePage {
 public:
  using ByteMap = std::array<std::uint8_t, 256>;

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

  // The table's bytes as the program's, in place.
  void read(std::string& text) const {
    for (char& c : text) c = static_cast<char>(toProgram_[static_cast<std::uint8_t>(c)]);
  }
  // The program's bytes as the table's, in place; false (text unchanged from the first
  // character on that the code page cannot hold, *bad its position) when one cannot be held.
  bool write(std::string& text, std::size_t* bad = nullptr) const;

 private:
  TableCodePage(int number, std::uint8_t mark, std::size_t table);
  static const std::vector<TableCodePage>& all();
  int number_;
  std::uint8_t mark_;
  ByteMap toProgram_{};
  ByteMap toTable_{};
  ByteMap holds_{};
  ByteMap rank_{};
};

}  // namespace xbase
