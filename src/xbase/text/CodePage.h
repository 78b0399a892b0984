// CodePage: the "ESWIN" code page, the only one the engine knows.
//
// Two letter lists of 33 letters each (Windows-1252 bytes) define it: the upper-case letters
// "AÁBCDEÉFGHIÍJKLMNÑOÓPQRSTUÚÜVWXYZ" and their lower-case partners in the same order. From
// them come the upper- and lower-case maps and the collation of character keys. The tables are
// built once, on first use, and live for the whole process.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace xbase {

// The byte's upper-case partner; every byte that is not a lower-case letter of the lists
// (including accented letters outside them) maps to itself.
const std::array<std::uint8_t, 256>& upperMap();
// The inverse: each upper-case letter of the lists to its lower-case partner.
const std::array<std::uint8_t, 256>& lowerMap();
// The case maps of engines that know no code page are asciiUpperMap() and asciiLowerMap()
// (xbase/base/AsciiCase.h).

// Each byte's place (0..255) in the total order of the collation: codes 0-64 in code order,
// the upper-case letters, codes 91-96, the lower-case letters, then the remaining codes
// 123-255 in code order. No two bytes share a place.
const std::array<std::uint8_t, 256>& collationRank();

// Orders two keys by their first differing byte in the collation; a key that is a beginning
// of the other comes first. Returns <0, 0 or >0.
int collate(std::string_view a, std::string_view b);

}  // namespace xbase
