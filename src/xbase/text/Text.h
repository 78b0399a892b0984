// Text: the text rules every part of the program shares (single-byte Windows-1252 texts).
//
// Plain functions without state. The *View forms return a part of their argument and allocate
// nothing; the view lives as long as the argument's characters.
#pragma once

#include <string>
#include <string_view>

namespace xbase {

// The "ESWIN" upper-case map (CodePage.h) applied to each character; same length.
std::string upper(std::string_view text);
std::string lower(std::string_view text);

// Both ends: without leading blanks, tabs, CRs and LFs, and without trailing blanks (trailing
// tabs, CRs and LFs stay).
std::string_view allTrimView(std::string_view text);
std::string allTrim(std::string_view text);
// Without trailing blanks.
std::string_view rTrimView(std::string_view text);
std::string rTrim(std::string_view text);
// Without leading blanks, tabs, CRs and LFs.
std::string_view lTrimView(std::string_view text);
std::string lTrim(std::string_view text);

// The first n characters; the whole text when shorter; empty when n <= 0.
std::string_view leftPart(std::string_view text, long n);
// The last n characters; the whole text when shorter; empty when n <= 0.
std::string_view rightPart(std::string_view text, long n);

// Non-exact equality: true when right is empty, or when left is at least as long as right and
// begins with exactly its characters.
bool textEquals(std::string_view left, std::string_view right);
inline bool textNotEquals(std::string_view left, std::string_view right) {
  return !textEquals(left, right);
}

// True when a is not empty and occurs in b as a run of identical characters.
bool isSubstring(std::string_view a, std::string_view b);

}  // namespace xbase
