/*
 * Checks how figures are turned into text: a point between thousands, a comma before decimals, and
 * an asterisk for values that are not finite.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "report/FigureText.h"

namespace {

// Rounding comes before the sign: -0.04 to one decimal is "0,0", without a minus.
TEST(FigureTextTest, ThousandsTakeAPointAndDecimalsAComma) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {975132, 0, "975.132"},
      {1804.6, 1, "1.804,6"},
      {999, 0, "999"},
      {1000, 0, "1.000"},
      {1234567.89, 1, "1.234.567,9"},
      {-12.5, 1, "-12,5"},
      {-1500, 0, "-1.500"},
      {0, 1, "0,0"},
      {-0.04, 1, "0,0"},
      {0.05, 1, "0,1"},
      {12.25, 2, "12,25"},
      {100000, 0, "100.000"},
      {NAN, 1, "*"},
      {INFINITY, 0, "*"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(report::figureText(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
  }
}

// figureText without a count gives 1691.666 one decimal; meanText keeps the ",0" of 1670.
TEST(FigureTextTest, WholeFiguresHaveNoDecimalsAndMeansAlwaysOne) {
  EXPECT_EQ(report::figureText(2300), "2.300");
  EXPECT_EQ(report::figureText(1691.666), "1.691,7");
  EXPECT_EQ(report::meanText(1670), "1.670,0");
  EXPECT_EQ(report::meanText(1846.75), "1.846,8");
}

}  // namespace
