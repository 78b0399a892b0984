/*
 * Converts Date values to and from two fixed-position texts. Both readers collect their numbers
 * through digitsAt(), where -1 marks a missing or non-digit character, and pass only complete sets
 * to Date::fromYmd.
 */
#include "xbase/text/DateText.h"

#include <cstdio>

namespace xbase {

namespace {

// The digits of text[pos, pos+len) as a number; -1 when any is not a digit or missing.
int digitsAt(std::string_view text, std::size_t pos, std::size_t len) {
  if (pos + len > text.size()) return -1;
  int n = 0;
  for (std::size_t i = pos; i < pos + len; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

}  // namespace

std::string dateText(Date d) {
  if (d.empty()) return "  -  -    ";
  int y, m, day;
  d.toYmd(y, m, day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", day, m, y);
  return buf;
}

Date dateFromText(std::string_view text) {
  const int day = digitsAt(text, 0, 2);
  const int month = digitsAt(text, 3, 2);
  const int year = digitsAt(text, 6, 4);
  // Neither the separators nor anything after the tenth character is looked at: "05/03/2024 x"
  // reads like "05-03-2024".
  if (day < 0 || month < 0 || year < 0) return Date{};
  return Date::fromYmd(year, month, day);
}

std::string dateKey(Date d) {
  if (d.empty()) return std::string(8, ' ');
  int y, m, day;
  d.toYmd(y, m, day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, day);
  return buf;
}

Date dateFromKey(std::string_view key) {
  const int year = digitsAt(key, 0, 4);
  const int month = digitsAt(key, 4, 2);
  const int day = digitsAt(key, 6, 2);
  // The three reads cover only the first eight characters, so without the length test "20240305x"
  // would be taken as a date.
  if (key.size() != 8 || year < 0 || month < 0 || day < 0) return Date{};
  return Date::fromYmd(year, month, day);
}

}  // namespace xbase
