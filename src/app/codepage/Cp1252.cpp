#include "app/codepage/Cp1252.h"

#include <array>

namespace app {
namespace {

// Code points of the bytes 80..9F; the rest of the code page equals Latin-1.
constexpr std::array<char32_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    // Every code point of the code page lies in the Basic Multilingual Plane.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes one well-formed UTF-8 sequence at `pos`. Returns its length and sets `cp`, or 0
// when the bytes there are malformed (truncated, overlong, surrogate, beyond U+10FFFF).
std::size_t decodeUtf8(std::string_view s, std::size_t pos, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    min = 0x80;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    min = 0x800;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    min = 0x10000;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (s.size() - pos < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

char32_t cp1252ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighTable[byte - 0x80];
  return byte;
}

std::optional<unsigned char> unicodeToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  for (std::size_t i = 0; i < kHighTable.size(); ++i) {
    if (kHighTable[i] == cp) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

std::string toUtf8(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size());
  for (char c : cp1252) appendUtf8(out, cp1252ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

namespace {

// The program's byte of a character: its Windows-1252 byte or, with a code page's characters,
// the byte that stands for it there (its own byte first, so letters both hold keep it).
std::optional<unsigned char> programByte(char32_t cp, const ByteCharacters* characters) {
  const auto byte = unicodeToCp1252(cp);
  if (!characters || (byte && (*characters)[*byte] == cp)) return byte;
  for (std::size_t b = 0; b < characters->size(); ++b) {
    if ((*characters)[b] == cp) return static_cast<unsigned char>(b);
  }
  return std::nullopt;
}

// Where a conversion stopped: the offset of the sequence and its character (0 if malformed).
struct Stop {
  std::size_t offset = 0;
  char32_t character = 0;
};

// Without a replacement the first malformed or unrepresentable sequence ends the conversion
// (told in *stop); with one, it stands for the sequence (a malformed one counts as one byte)
// and the conversion goes on.
std::optional<std::string> convertUtf8(std::string_view utf8, const ByteCharacters* characters,
                                       std::optional<char> replacement, Stop* stop) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp = 0;
    const std::size_t len = decodeUtf8(utf8, pos, cp);
    const auto byte = len == 0 ? std::nullopt : programByte(cp, characters);
    if (!byte && !replacement) {
      if (stop) *stop = Stop{pos, len == 0 ? 0 : cp};
      return std::nullopt;
    }
    out.push_back(byte ? static_cast<char>(*byte) : *replacement);
    pos += len == 0 ? 1 : len;
  }
  return out;
}

}  // namespace

std::string toUtf8(std::string_view bytes, const ByteCharacters* characters) {
  if (!characters) return toUtf8(bytes);
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) appendUtf8(out, (*characters)[static_cast<unsigned char>(c)]);
  return out;
}

std::optional<std::string> fromUtf8(std::string_view utf8, const ByteCharacters* characters,
                                    char32_t* refused) {
  Stop stop;
  auto out = convertUtf8(utf8, characters, std::nullopt, &stop);
  if (!out && refused) *refused = stop.character;
  return out;
}

std::optional<std::string> fromUtf8(std::string_view utf8, std::size_t* errorOffset) {
  Stop stop;
  auto out = convertUtf8(utf8, nullptr, std::nullopt, &stop);
  if (!out && errorOffset) *errorOffset = stop.offset;
  return out;
}

std::string fromUtf8Lossy(std::string_view utf8, char replacement) {
  return *convertUtf8(utf8, nullptr, replacement, nullptr);
}

}  // namespace app
