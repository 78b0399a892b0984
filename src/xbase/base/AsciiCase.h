// AsciiCase: upper and lower case of the ASCII letters only (a-z, A-Z), whatever the locale.
//
// For the names that are compared or folded without a code page: file and tag names, field
// and column names, the expression language's words, and the case functions of engines that
// know no code page. Every other byte maps to itself. Stateless; the maps are built at compile
// time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

namespace ascii_detail {

constexpr std::array<std::uint8_t, 256> caseMap(char from, char to) {
  std::array<std::uint8_t, 256> map{};
  for (int c = 0; c < 256; ++c) {
    map[static_cast<std::size_t>(c)] =
        static_cast<std::uint8_t>(c >= from && c <= from + 25 ? c - from + to : c);
  }
  return map;
}

inline constexpr std::array<std::uint8_t, 256> kLower = caseMap('A', 'a');
inline constexpr std::array<std::uint8_t, 256> kUpper = caseMap('a', 'A');

}  // namespace ascii_detail

// The byte maps: only A-Z (a-z) change.
inline const std::array<std::uint8_t, 256>& asciiLowerMap() { return ascii_detail::kLower; }
inline const std::array<std::uint8_t, 256>& asciiUpperMap() { return ascii_detail::kUpper; }

inline char asciiLower(char c) {
  return static_cast<char>(ascii_detail::kLower[static_cast<std::uint8_t>(c)]);
}
inline char asciiUpper(char c) {
  return static_cast<char>(ascii_detail::kUpper[static_cast<std::uint8_t>(c)]);
}

inline std::string asciiLowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiLower(c);
  return out;
}

inline std::string asciiUppered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiUpper(c);
  return out;
}

// Whether a and b are the same text but for the case of ASCII letters.
inline bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace xbase
