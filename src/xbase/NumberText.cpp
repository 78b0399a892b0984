/*
 * Writes numbers as right-aligned text of a fixed width and reads them back. Writing rounds to a
 * whole number of the last decimal place, prints its digits and sets the point by hand; what does
 * not fit becomes asterisks. Reading takes the number at the start and ignores what follows.
 */
#include "xbase/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace xbase {

namespace {

constexpr int kMaxDecimals = 15;

// Scaled by 10^decimals and rounded, a half away from zero. The nudge of a few units in the
// last place keeps values such as 2.675 (stored a hair below) from rounding down.
double roundedScaled(double n, int decimals) {
  // 1.005 at two decimals scales to just under 100.5; the nudge lifts it over, so it rounds to 101
  // and not 100.
  const double scaled = n * std::pow(10.0, decimals);
  return std::round(scaled + std::copysign(std::fabs(scaled) * 4e-16, scaled));
}

}  // namespace

std::string numberText(double n, int width, int decimals) {
  if (width < 0) width = 0;
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  const double r = roundedScaled(n, decimals);
  // Also catches NaN and infinity; the limit keeps the digits well within the buffer below.
  if (!std::isfinite(r) || std::fabs(r) >= 1e300) return std::string(width, '*');

  char digits[400];
  const int len = std::snprintf(digits, sizeof digits, "%.0f", std::fabs(r));
  if (len <= 0 || len >= static_cast<int>(sizeof digits)) return std::string(width, '*');
  std::string body(digits, len);
  if (decimals > 0) {
    // Zeros make room for a digit before the point: 0.05 at two decimals is "5", then "005", then
    // "0.05".
    if (static_cast<int>(body.size()) <= decimals) {
      body.insert(0, decimals + 1 - body.size(), '0');
    }
    body.insert(body.size() - decimals, 1, '.');
  }
  // The sign comes from the rounded value, so -0.001 at two decimals shows as 0.00 without a
  // minus.
  if (r < 0) body.insert(0, 1, '-');
  if (static_cast<int>(body.size()) > width) return std::string(width, '*');
  return std::string(width - body.size(), ' ') + body;
}

std::string numberText(const Value& v) { return numberText(v.number(), v.width(), v.decimals()); }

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
    // A point with no digit after it is not taken: "12." reads as 12 with no decimals.
    if (fracDigits > 0) i = j;
  }
  if (decimals) *decimals = static_cast<int>(fracDigits);
  if (intDigits + fracDigits == 0) return 0;
  double value = 0;
  // The range starts after the sign, since from_chars accepts no plus. A number too large for a
  // double leaves value at 0.
  std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
  return negative ? -value : value;
}

}  // namespace xbase
