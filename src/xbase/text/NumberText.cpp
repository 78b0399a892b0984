#include "xbase/text/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace xbase {

namespace {

constexpr int kMaxDecimals = 15;

// Scaled by 10^decimals and rounded, a half away from zero. The nudge of a few units in the
// last place keeps values such as 2.675 (stored a hair below) from rounding down.
double roundedScaled(double n, int decimals) {
  const double scaled = n * std::pow(10.0, decimals);
  return std::round(scaled + std::copysign(std::fabs(scaled) * 4e-16, scaled));
}

// The decimal digits of an integral r >= 0, written at the end of buf; returns where they start.
// Exact: below 1e18 the double converts to the integer it holds, larger ones are printed.
char* integralDigits(double r, char* buf, std::size_t size) {
  char* end = buf + size;
  char* p = end;
  if (r < 1e18) {
    auto v = static_cast<std::uint64_t>(r);
    do {
      *--p = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    return p;
  }
  const int len = std::snprintf(buf, size, "%.0f", r);
  if (len <= 0 || static_cast<std::size_t>(len) >= size) return nullptr;
  std::memmove(end - len, buf, static_cast<std::size_t>(len));
  return end - len;
}

}  // namespace

std::string numberText(double n, int width, int decimals) {
  if (width < 0) width = 0;
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  const double r = roundedScaled(n, decimals);
  if (!std::isfinite(r) || std::fabs(r) >= 1e300) return std::string(width, '*');

  // The text is put together from the right: digits, point, sign; the digits leave room in
  // front of them for the rest (at most 301 digits are printed).
  char buf[400];
  char* p = integralDigits(std::fabs(r), buf, sizeof buf);
  if (p == nullptr) return std::string(width, '*');
  std::size_t len = static_cast<std::size_t>(buf + sizeof buf - p);
  if (decimals > 0) {
    const auto d = static_cast<std::size_t>(decimals);
    while (len <= d) {
      *--p = '0';
      ++len;
    }
    // The whole part moves one place left to make room for the point.
    std::memmove(p - 1, p, len - d);
    --p;
    p[len - d] = '.';
    ++len;
  }
  if (r < 0) {
    *--p = '-';
    ++len;
  }
  if (len > static_cast<std::size_t>(width)) return std::string(width, '*');
  std::string out(static_cast<std::size_t>(width) - len, ' ');
  out.append(p, len);
  return out;
}

std::string numberText(const Value& v) {
  if (v.isNull()) return std::string(static_cast<std::size_t>(std::max(0, v.width())), ' ');
  return numberText(v.number(), v.width(), v.decimals());
}

double numberFromText(std::string_view text, int* decimals) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  std::size_t intDigits = i - start;
  std::size_t fracDigits = 0;
  if (i < text.size() && text[i] == '.') {
    std::size_t j = i + 1;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    fracDigits = j - i - 1;
    if (fracDigits > 0) i = j;
  }
  if (decimals) *decimals = static_cast<int>(fracDigits);
  if (intDigits + fracDigits == 0) return 0;
  double value = 0;
  const auto read =
      std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
  if (read.ec == std::errc::result_out_of_range) {
    // Beyond a double's range: a whole part with a digit other than 0 is too large, and the
    // largest number stands for it ("the first n" then means all of them); anything else is
    // too small to tell from 0.
    const bool tooLarge = text.substr(start, intDigits).find_first_not_of('0') != std::string::npos;
    value = tooLarge ? std::numeric_limits<double>::max() : 0;
  }
  return negative ? -value : value;
}

}  // namespace xbase
