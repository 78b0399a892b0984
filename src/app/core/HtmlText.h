// HtmlText: texts put into an HTML page as text, never as markup.
//
// The listings escape the texts that come from the tables, and the error log the texts of an
// entry (message, file names, call chain), so that a name holding "<" or "&" cannot change the
// page. Stateless.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace app {

namespace html_detail {

// Whether any of the eight bytes of word is '&', '<', '>' (or '"' when quotes): each test
// finds a zero byte of word XOR the character repeated, exactly, without a branch per byte.
inline bool anySpecial(std::uint64_t word, bool quotes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  const auto zeroByte = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
  std::uint64_t hit = zeroByte(word ^ (kOnes * '&')) | zeroByte(word ^ (kOnes * '<')) |
                      zeroByte(word ^ (kOnes * '>'));
  if (quotes) hit |= zeroByte(word ^ (kOnes * '"'));
  return hit != 0;
}

// The entity for c, or null when c goes in unchanged.
inline const char* entityFor(char c, bool quotes) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return quotes ? "&quot;" : nullptr;
    default:
      return nullptr;
  }
}

// The length of the first run of text from `from` on with nothing to escape. The text is
// looked at eight bytes at a time, byte by byte only where one of them may need an entity, so
// a text with nothing to escape (most names) costs a quick scan.
inline std::size_t plainRun(std::string_view text, std::size_t from, bool quotes) {
  const std::size_t n = text.size();
  std::size_t i = from;
  while (i + 8 <= n) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (anySpecial(word, quotes)) break;
    i += 8;
  }
  while (i < n && entityFor(text[i], quotes) == nullptr) ++i;
  return i - from;
}

}  // namespace html_detail

// Appends text with "&", "<", ">" (and '"' when quotes) as entities; the runs between them go
// in whole.
inline void appendHtmlEscaped(std::string& out, std::string_view text, bool quotes) {
  std::size_t from = 0;
  while (true) {
    const std::size_t run = html_detail::plainRun(text, from, quotes);
    out.append(text.data() + from, run);
    from += run;
    if (from == text.size()) return;
    out += html_detail::entityFor(text[from++], quotes);
  }
}

// The most bytes an escaped text takes: an entity ("&quot;") per byte.
inline constexpr std::size_t kMaxEscapedPerByte = 6;

// The same text written to out, for writers that fill one buffer; returns where it ends.
// REQUIRES: out has room for kMaxEscapedPerByte * text.size() bytes.
inline char* putHtmlEscaped(char* out, std::string_view text, bool quotes) {
  std::size_t from = 0;
  while (true) {
    const std::size_t run = html_detail::plainRun(text, from, quotes);
    if (run != 0) std::memcpy(out, text.data() + from, run);
    out += run;
    from += run;
    if (from == text.size()) return out;
    const std::string_view entity = html_detail::entityFor(text[from++], quotes);
    std::memcpy(out, entity.data(), entity.size());
    out += entity.size();
  }
}

inline std::string htmlEscaped(std::string_view text, bool quotes) {
  std::string out;
  out.reserve(text.size());
  appendHtmlEscaped(out, text, quotes);
  return out;
}

}  // namespace app
