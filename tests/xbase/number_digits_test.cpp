// Number texts whose digits are many, or sit at the edges of the exact whole-number range, or
// need zeros between the point and the first digit.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "xbase/text/NumberText.h"

namespace xbase {
namespace {

TEST(NumberDigits, LongAndSmallNumbers) {
  struct Case {
    double n;
    int width, decimals;
    std::string text;
  };
  const Case cases[] = {
      {123456789012345.0, 15, 0, "123456789012345"},
      {999999999999999.0, 16, 0, " 999999999999999"},
      {-999999999999999.0, 16, 0, "-999999999999999"},
      {1000000000000000.0, 16, 0, "1000000000000000"},
      {0.001, 6, 3, " 0.001"},
      {-0.001, 6, 3, "-0.001"},
      {-0.5, 5, 2, "-0.50"},
      {5, 6, 3, " 5.000"},
      {1e-15, 17, 15, "0.000000000000001"},
      {0, 4, 2, "0.00"},
      {-3, 2, 0, "-3"},
      {-3, 1, 0, "*"},
      {2600, 4, 0, "2600"},
      {1000, 10, 0, "      1000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberText(c.n, c.width, c.decimals), c.text) << c.n << " w" << c.width;
  }
}

// Beyond 15 digits the rounding nudge shows in the last digits; the leading ones and the
// count of digits are what matter.
TEST(NumberDigits, HugeNumbersGiveAsterisksOrAllTheirDigits) {
  struct Case {
    double n;
    int digits;
    std::string leading;
  };
  const Case cases[] = {
      {1e18, 19, "1000000000000000"},
      {-1e18, 19, "-100000000000000"},
      {9223372036854775808.0, 19, "922337203685477"},   // 2^63
      {18446744073709551616.0, 20, "184467440737095"},  // 2^64
      {1e299, 300, "1000000000000000"},
  };
  for (const Case& c : cases) {
    const int width = c.digits + (c.n < 0 ? 1 : 0);
    const std::string text = numberText(c.n, width, 0);
    EXPECT_EQ(text.size(), static_cast<std::size_t>(width)) << c.n;
    EXPECT_EQ(text.find_first_not_of("0123456789", c.n < 0 ? 1 : 0), std::string::npos) << text;
    EXPECT_EQ(text.substr(0, c.leading.size()), c.leading) << c.n;
  }
  EXPECT_EQ(numberText(1e300, 10, 0), "**********");
  EXPECT_EQ(numberText(1e18, 18, 0), "******************");
}

// Whole numbers up to the largest a short text is read and shown for, and past it; the
// number read back from a field is always the double nearest its digits.
TEST(NumberDigits, WholeNumbersOnBothSidesOfTheShortWay) {
  struct Case {
    double n;
    int width;
    std::string text;
  };
  const Case cases[] = {
      {999999999.0, 10, " 999999999"},
      {-999999999.0, 10, "-999999999"},
      {1000000000.0, 10, "1000000000"},
      {-1000000000.0, 11, "-1000000000"},
      {1000000001.0, 10, "1000000001"},
      {999999999.0, 8, "********"},
      {-999999999.0, 9, "*********"},
      {-0.0, 3, "  0"},
      {2999.9999999, 4, "3000"},
      {2999.4999999, 5, " 2999"},
      {-2.5, 3, " -3"},
      {123456789012.0, 12, "123456789012"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberText(c.n, c.width, 0), c.text) << c.n << " w" << c.width;
    // Written in place: exactly the width, nothing past it.
    std::vector<char> buffer(static_cast<std::size_t>(c.width) + 1, '#');
    putNumberText(buffer.data(), c.n, c.width, 0);
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(c.width)), c.text) << c.n;
    EXPECT_EQ(buffer.back(), '#') << c.n;
  }
  EXPECT_EQ(numberText(5, -2, 0), "");
}

TEST(NumberDigits, ReadingGivesTheDoubleNearestTheDigits) {
  const char* const texts[] = {
      "0.1",
      "0.3",
      "2.675",
      "1.005",
      "-0.285",
      "123456789012345",
      "12345678901234.5",
      "1234567890.12345",
      "0.000000000000001",
      "999999999999999",
      "9007199254740993",  // 16 digits: 2^53 + 1, between two doubles
      "1234567890123456.7",
      "0.1000000000000000055511151231257827",
      "  2600",
      "-17",
      "000000000000000000000000042",
  };
  for (const char* text : texts) {
    std::string digits = text;
    digits.erase(0, digits.find_first_not_of(' '));
    const bool negative = digits[0] == '-';
    if (negative) digits.erase(0, 1);
    double expected = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), expected,
                    std::chars_format::fixed);
    if (negative) expected = -expected;
    EXPECT_EQ(numberFromText(text), expected) << text;
  }
  EXPECT_TRUE(std::signbit(numberFromText("-0")));
  EXPECT_TRUE(std::signbit(numberFromText("-0.000")));
  EXPECT_FALSE(std::signbit(numberFromText("0")));
}

}  // namespace
}  // namespace xbase
