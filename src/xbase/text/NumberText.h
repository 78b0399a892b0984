// NumberText: numbers to text and back, the way the grid, the listings and str()/val() show
// and read them. Independent of the locale: the decimal point is always ".".
#pragma once

#include <string>
#include <string_view>

#include "xbase/base/Value.h"

namespace xbase {

// Exactly width characters: the number rounded to decimals places (a half away from zero),
// right-aligned with blanks, a "-" directly before the first digit when negative; with
// decimals > 0 a "." and that many digits, counting in the width. When it does not fit (or is
// not a finite number), width asterisks. REQUIRES: width >= 0, decimals >= 0.
std::string numberText(double n, int width, int decimals = 0);
// The same text written to out[0, width), for writers that put many numbers into one
// buffer. REQUIRES: out has room for width characters (none when width < 0).
void putNumberText(char* out, double n, int width, int decimals = 0);
// The number in its own width and decimals; a null is width blanks. REQUIRES: v.isNumber().
std::string numberText(const Value& v);

// Skips leading white space, takes an optional sign, the digits, and a "." with the digits
// after it; the first character that does not fit ends the number. No digit: 0. When
// decimals is given it receives the count of digits after the point.
double numberFromText(std::string_view text, int* decimals = nullptr);

}  // namespace xbase
