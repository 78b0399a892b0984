// Cp1252: conversion between the program's one-byte texts and UTF-8.
//
// The viewer keeps every text one byte per character: Windows-1252 for its settings, catalogue
// and messages and for the tables marked so; the texts of a table in another code page are the
// bytes the engine pairs with that code page's characters (xbase/text/TableCodePage), whose
// character table (ByteCharacters) the overloads below take. Only the widget boundary, the
// terminal, the CSV files and the catalogue compiler's UTF-8 sources need Unicode. These are
// pure functions over caller-owned buffers; nothing is kept between calls.
//
// All 256 byte values round-trip: the five bytes Windows-1252 leaves undefined (81 8D 8F 90 9D)
// map to the C1 control characters of the same number, as Windows' own conversion does.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// Windows-1252 bytes -> UTF-8. Never fails.
std::string toUtf8(std::string_view cp1252);

// UTF-8 -> Windows-1252 bytes. Returns nullopt when the input is not well-formed UTF-8 or
// holds a character with no Windows-1252 form; then *errorOffset (when given) is the byte
// offset of the first such sequence.
std::optional<std::string> fromUtf8(std::string_view utf8, std::size_t* errorOffset = nullptr);

// As fromUtf8, but each malformed sequence or unrepresentable character becomes
// `replacement`. For text typed into widgets, which must always yield some bytes.
std::string fromUtf8Lossy(std::string_view utf8, char replacement = '?');

// The character each of the 256 byte values of a text stands for. A null table means
// Windows-1252: the overloads below then are the functions above.
using ByteCharacters = std::array<char32_t, 256>;

// Bytes of a text whose bytes stand for characters -> UTF-8. Never fails.
std::string toUtf8(std::string_view bytes, const ByteCharacters* characters);

// UTF-8 -> bytes standing for its characters. nullopt when the input is not well-formed or
// holds a character no byte stands for; *refused (when given) is then that character, or 0 for
// a malformed sequence.
std::optional<std::string> fromUtf8(std::string_view utf8, const ByteCharacters* characters,
                                    char32_t* refused);

// The Unicode code point of one Windows-1252 byte.
char32_t cp1252ToUnicode(unsigned char byte);

// The Windows-1252 byte of a code point, or nullopt when it has none.
std::optional<unsigned char> unicodeToCp1252(char32_t cp);

}  // namespace app
