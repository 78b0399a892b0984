// FigureText: figures as the statistics show them to people, in the window, on the page and
// in their charts.
//
// Both languages of the interface, Spanish and Basque, write a figure the same way: thousands
// grouped with "." and decimals after ",": 975.132, 1.804,6, -12,5. Rounding is the program's
// (a half away from zero, xbase/text/NumberText.h). Plain functions; the results own their
// texts.
#pragma once

#include <string>

namespace report {

inline constexpr char kThousandsSeparator = '.';
inline constexpr char kDecimalSeparator = ',';

// The value rounded to decimals places, grouped. Not a finite number: "*".
// REQUIRES: 0 <= decimals <= 9.
std::string figureText(double value, int decimals);

// A whole figure without decimals, any other with one: counts, ratings, games.
std::string figureText(double value);

// A mean, always with one decimal, so that a column of means reads alike.
std::string meanText(double value);

}  // namespace report
