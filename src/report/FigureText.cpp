/*
 * Builds display text by editing the engine's plain rendering of a number: the two-argument
 * figureText() rounds, groups and swaps the decimal sign, and the other two functions only choose
 * its decimals.
 */
#include "report/FigureText.h"

#include <cmath>

#include "xbase/text/NumberText.h"
#include "xbase/text/Text.h"

namespace report {

std::string figureText(double value, int decimals) {
  constexpr int kWidth = 40;
  const std::string plain = xbase::allTrim(xbase::numberText(value, kWidth, decimals));
  if (plain.empty() || plain[0] == '*') return "*";
  const bool negative = plain[0] == '-';
  const std::size_t digitsFrom = negative ? 1 : 0;
  const std::size_t point = plain.find('.');
  const std::size_t wholeEnd = point == std::string::npos ? plain.size() : point;

  std::string out = negative ? "-" : "";
  const std::size_t wholeDigits = wholeEnd - digitsFrom;
  for (std::size_t i = 0; i < wholeDigits; ++i) {
    // A separator goes in where the digits left are a multiple of three: 1234567 gets one at i = 1
    // and i = 4, giving 1.234.567.
    if (i > 0 && (wholeDigits - i) % 3 == 0) out += kThousandsSeparator;
    out += plain[digitsFrom + i];
  }
  if (point != std::string::npos) out += kDecimalSeparator + plain.substr(point + 1);
  // A value that rounds to zero carries no sign.
  if (negative && out.find_first_not_of("-0.,") == std::string::npos) out.erase(0, 1);
  return out;
}

std::string figureText(double value) {
  // The unrounded value decides: 12 shows as "12", but 12.04 as "12,0".
  return figureText(value, std::isfinite(value) && value == std::floor(value) ? 0 : 1);
}

std::string meanText(double value) { return figureText(value, 1); }

}  // namespace report
