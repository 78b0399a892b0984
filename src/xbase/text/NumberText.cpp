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

// Up to 15 decimal digits make a whole number below 2^53, which a double holds exactly.
constexpr std::size_t kExactDigits = 15;
constexpr double kPowersOfTen[kExactDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Below this a whole number's rounding nudge (a few units in its last place) stays far from a
// half.
constexpr double kSmallWhole = 1e9;

std::uint64_t digitAt(std::string_view text, std::size_t i) {
  return static_cast<std::uint64_t>(text[i] - '0');
}

// Scaled by 10^decimals and rounded, a half away from zero. The nudge of a few units in the
// last place keeps values such as 2.675 (stored a hair below) from rounding down.
double roundedScaled(double n, int decimals) {
  // Whole numbers, the common case, need no power (n * 10^0 is n itself).
  const double scaled = decimals == 0 ? n : n * std::pow(10.0, decimals);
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

void putNumberText(char* out, double n, int width, int decimals) {
  if (width < 0) width = 0;
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  if (width == 0) return;  // nothing to write, whatever the number
  const auto room = static_cast<std::size_t>(width);
  const auto stars = [&] { std::memset(out, '*', room); };
  // The text is put together from the right: digits, point, sign; the digits leave room in
  // front of them for the rest (at most 301 digits are printed).
  char buf[400];
  char* p = nullptr;
  double r = 0;
  if (decimals == 0 && n > -kSmallWhole && n < kSmallWhole &&
      static_cast<double>(static_cast<std::int64_t>(n)) == n) {
    // A small whole number, the common case: rounding leaves it as it is (the nudge is far
    // below a half), so its digits are those of the integer.
    r = n;
    auto v = static_cast<std::uint64_t>(n < 0 ? -n : n);
    p = buf + sizeof buf;
    do {
      *--p = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
  } else {
    r = roundedScaled(n, decimals);
    if (!std::isfinite(r) || std::fabs(r) >= 1e300) return stars();
    p = integralDigits(std::fabs(r), buf, sizeof buf);
    if (p == nullptr) return stars();
  }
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
  if (len > room) return stars();
  std::memset(out, ' ', room - len);
  std::memcpy(out + (room - len), p, len);
}

std::string numberText(double n, int width, int decimals) {
  std::string out(static_cast<std::size_t>(std::max(0, width)), ' ');
  putNumberText(out.data(), n, width, decimals);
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
  // The digits are gathered into one whole number on the way; it is used only when there are
  // few enough of them for a double to hold it exactly.
  std::uint64_t whole = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    whole = whole * 10 + digitAt(text, i++);
  std::size_t intDigits = i - start;
  std::size_t fracDigits = 0;
  if (i < text.size() && text[i] == '.') {
    std::size_t j = i + 1;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9')
      whole = whole * 10 + digitAt(text, j++);
    fracDigits = j - i - 1;
    if (fracDigits > 0) i = j;
  }
  if (decimals) *decimals = static_cast<int>(fracDigits);
  if (intDigits + fracDigits == 0) return 0;
  if (intDigits + fracDigits <= kExactDigits) {
    // An exact whole number divided by an exact power of ten: one correctly rounded
    // operation, so the same double a full conversion of the text gives.
    const double value = static_cast<double>(whole) / kPowersOfTen[fracDigits];
    return negative ? -value : value;
  }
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
