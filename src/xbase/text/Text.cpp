/*
 * Case mapping, trimming, slicing and matching of single-byte text. The functions returning a view
 * copy nothing: the result points into the caller's text and is valid only as long as that text
 * is. allTrim(), rTrim() and lTrim() wrap the views and return copies of their own.
 */
#include "xbase/text/Text.h"

#include <cstdint>
#include <cstring>

#include "xbase/text/CodePage.h"

namespace xbase {

namespace {

bool isLeadingSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string mapped(std::string_view text, const std::array<std::uint8_t, 256>& map) {
  std::string out(text);
  // The cast keeps bytes from 0x80 up, such as 0xF1, from becoming negative indexes where char is
  // signed.
  for (char& c : out) c = static_cast<char>(map[static_cast<std::uint8_t>(c)]);
  return out;
}

}  // namespace

std::string upper(std::string_view text) { return mapped(text, upperMap()); }
std::string lower(std::string_view text) { return mapped(text, lowerMap()); }

std::string_view rTrimView(std::string_view text) {
  std::size_t n = text.size();
  // Fields are padded with many blanks: eight at a time first.
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  // memcpy reads the word at any alignment, and byte order does not matter as all eight bytes are
  // equal. "Ana" with 17 blanks goes from 20 to 12 to 4, and the loop below ends at 3.
  for (std::uint64_t word = 0; n >= 8; n -= 8) {
    std::memcpy(&word, text.data() + n - 8, 8);
    if (word != kBlanks) break;
  }
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}

std::string_view lTrimView(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isLeadingSpace(text[i])) ++i;
  return text.substr(i);
}

// The ends differ: tabs and line breaks go only from the front, so "\tAna\t" keeps its last tab.
std::string_view allTrimView(std::string_view text) { return rTrimView(lTrimView(text)); }

std::string allTrim(std::string_view text) { return std::string(allTrimView(text)); }
std::string rTrim(std::string_view text) { return std::string(rTrimView(text)); }
std::string lTrim(std::string_view text) { return std::string(lTrimView(text)); }

std::string_view leftPart(std::string_view text, long n) {
  if (n <= 0) return {};
  return text.substr(0, static_cast<std::size_t>(n) < text.size() ? n : text.size());
}

std::string_view rightPart(std::string_view text, long n) {
  if (n <= 0) return {};
  if (static_cast<std::size_t>(n) >= text.size()) return text;
  return text.substr(text.size() - n);
}

// A prefix test in which the order of arguments matters: "Ana Ruiz" equals "Ana", but not the
// reverse, and an empty right side matches everything.
bool textEquals(std::string_view left, std::string_view right) {
  if (right.empty()) return true;
  if (left.size() < right.size()) return false;
  // Filters compare a field with a short key on every record: a loop beats a call here.
  for (std::size_t i = 0; i < right.size(); ++i) {
    if (left[i] != right[i]) return false;
  }
  return true;
}

bool isSubstring(std::string_view a, std::string_view b) {
  // find() locates an empty text at position 0, so the first test is what makes an empty a give
  // false.
  return !a.empty() && b.find(a) != std::string_view::npos;
}

}  // namespace xbase
