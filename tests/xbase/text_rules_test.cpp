// The text and value rules: code page, trimming, non-exact comparison, number and date texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "xbase/text/CodePage.h"
#include "xbase/text/DateText.h"
#include "xbase/text/NumberText.h"
#include "xbase/text/Text.h"

namespace xbase {
namespace {

// Each literal is broken after a \x escape because such an escape takes in every hex digit that
// follows: \xE1 written straight before bcde would read as one oversized code.
TEST(CodePage, UpperCasesTheLetterListsAndNothingElse) {
  EXPECT_EQ(upper("a\xE1"
                  "bcde\xE9"
                  "fghi\xED"
                  "jklmn\xF1"
                  "o\xF3"
                  "pqrstu\xFA\xFC"
                  "vwxyz"),
            "A\xC1"
            "BCDE\xC9"
            "FGHI\xCD"
            "JKLMN\xD1"
            "O\xD3"
            "PQRSTU\xDA\xDC"
            "VWXYZ");
  // Grave-accented a, c cedilla, o diaeresis, digits and upper-case letters stay.
  EXPECT_EQ(upper("\xE0\xE7\xF6"
                  "09 AZ\xC1"),
            "\xE0\xE7\xF6"
            "09 AZ\xC1");
  EXPECT_EQ(lower("A\xD1\xDC"
                  "Z"),
            "a\xF1\xFC"
            "z");
}

// The expected order is built by hand as a list of codes, each accented letter right after its
// base letter, and then compared with the rank table place by place.
TEST(CodePage, CollationIsTheDocumentedTotalOrder) {
  std::vector<int> order;
  for (int c = 0; c <= 64; ++c) order.push_back(c);
  // A std::string is walked instead of the bare literal, whose closing NUL would otherwise be
  // added as a second code 0.
  for (char c : std::string("A\xC1"
                            "BCDE\xC9"
                            "FGHI\xCD"
                            "JKLMN\xD1"
                            "O\xD3"
                            "PQRSTU\xDA\xDC"
                            "VWXYZ")) {
    // Without the cast a signed char would turn \xC1 into a negative number, which the search
    // below would not match and which could not index the table.
    order.push_back(static_cast<unsigned char>(c));
  }
  for (int c = 91; c <= 96; ++c) order.push_back(c);
  for (char c : std::string("a\xE1"
                            "bcde\xE9"
                            "fghi\xED"
                            "jklmn\xF1"
                            "o\xF3"
                            "pqrstu\xFA\xFC"
                            "vwxyz")) {
    order.push_back(static_cast<unsigned char>(c));
  }
  // The other codes follow in ascending order. The search skips the accented lower-case and
  // upper-case letters already placed, so no code is listed twice.
  for (int c = 123; c < 256; ++c) {
    if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
  }
  // The loop below reads 256 entries, so a wrong count has to stop the test here. The sum is 65 +
  // 33 + 6 + 33 codes placed above and 119 from the last loop.
  ASSERT_EQ(order.size(), 256u);
  // The table goes from code to place, the inverse of the list: A is at place 65, \xC1 at 66 and B
  // at 67.
  for (int place = 0; place < 256; ++place) {
    EXPECT_EQ(collationRank()[order[place]], place) << "code " << order[place];
  }
}

TEST(CodePage, CollateOrdersKeys) {
  struct Case {
    std::string a, b;
    int sign;
  };
  // A text that begins another sorts before it, as "ANA" does before "ANA ". "ANA LUZ" precedes
  // "ANAB" because the space ranks below B at the fourth character.
  const Case cases[] = {
      {"N", "\xD1", -1},       {"\xD1", "O", -1},   {"A", "\xC1", -1}, {"\xC1", "B", -1},
      {"\xDA", "\xDC", -1},    {"\xDC", "V", -1},   {" ", "0", -1},    {"9", "A", -1},
      {"ANA LUZ", "ANAB", -1}, {"ANA", "ANA ", -1}, {"Z", "a", -1},    {"z", "\xE0", -1},
      {"ABC", "ABC", 0},       {"b", "A", 1},
  };
  for (const Case& c : cases) {
    // Just the sign of the result is compared, reduced to -1, 0 or 1, so collate may return a
    // difference of any size.
    const int got = collate(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(Text, Trimming) {
  struct Case {
    std::string in, both, right, left;
  };
  // The two ends differ: the left side drops tabs and line ends as well as spaces, the right side
  // drops spaces alone. So "ab \t " loses its last space and stops at the tab.
  const Case cases[] = {
      {"  ab  ", "ab", "  ab", "ab  "},
      {"\t\r\n ab\t", "ab\t", "\t\r\n ab\t", "ab\t"},
      {"ab \t ", "ab \t", "ab \t", "ab \t "},
      {"", "", "", ""},
      {"   ", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(allTrim(c.in), c.both) << '[' << c.in << ']';
    EXPECT_EQ(rTrim(c.in), c.right) << '[' << c.in << ']';
    EXPECT_EQ(lTrim(c.in), c.left) << '[' << c.in << ']';
  }
}

// A count beyond the length gives the whole text; zero or a negative count gives an empty one.
TEST(Text, LeftAndRightParts) {
  EXPECT_EQ(leftPart("abc", 2), "ab");
  EXPECT_EQ(leftPart("abc", 5), "abc");
  EXPECT_EQ(leftPart("abc", 0), "");
  EXPECT_EQ(leftPart("abc", -1), "");
  EXPECT_EQ(rightPart("abc", 2), "bc");
  EXPECT_EQ(rightPart("abc", 9), "abc");
}

// Equality looks only as far as the right text reaches, so the order of the operands matters:
// "KA123" equals "K", but "K" does not equal "KA". An empty right side equals anything, and
// trailing spaces on the right must be present on the left.
TEST(Text, NonExactEqualityAndSubstring) {
  struct Case {
    std::string left, right;
    bool equal;
  };
  const Case cases[] = {
      {"abc", "", true},
      {"", "", true},
      {"", "a", false},
      {"K", "KA", false},
      {"KA123", "K", true},
      {"kA", "K", false},
      {"ab ", "ab  ", false},
      {"ab  ", "ab ", true},
      {"A0001  ", "A0001  ", true},
      {"A0001 X", "A0001  ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textEquals(c.left, c.right), c.equal) << '[' << c.left << "] = [" << c.right << ']';
    EXPECT_EQ(textNotEquals(c.left, c.right), !c.equal);
  }
  // An empty text counts as contained in nothing, not even in another empty text, unlike
  // std::string::find.
  EXPECT_FALSE(isSubstring("", "abc"));
  EXPECT_FALSE(isSubstring("", ""));
  EXPECT_TRUE(isSubstring("bc", "abcd"));
  EXPECT_FALSE(isSubstring("BC", "abcd"));
}

TEST(NumberText, WithWidthAndDecimals) {
  struct Case {
    double n;
    int width, decimals;
    std::string text;
  };
  // A number that does not fit gives a full width of asterisks, and the sign takes a place: -100
  // needs four. Halves round away from zero, so 12.5 gives 13 and -12.5 gives -13, and a result
  // that rounds to zero loses its minus sign.
  const Case cases[] = {
      {1000, 3, 0, "***"},
      {-15, 4, 0, " -15"},
      {12.5, 4, 0, "  13"},
      {-12.5, 4, 0, " -13"},
      {7, 10, 0, "         7"},
      {0, 3, 0, "  0"},
      {-0.4, 3, 0, "  0"},
      {999, 3, 0, "999"},
      {-100, 3, 0, "***"},
      {2.675, 6, 2, "  2.68"},
      {1234.5, 7, 2, "1234.50"},
      {1234.5, 6, 2, "******"},
      {0.5, 5, 2, " 0.50"},
      {-0.05, 5, 1, " -0.1"},
      {3, 0, 0, ""},
      // halves at two decimals that binary doubles hold a hair below the half
      {1.005, 5, 2, " 1.01"},
      {0.285, 5, 2, " 0.29"},
      {-1.005, 5, 2, "-1.01"},
      {-0.285, 5, 2, "-0.29"},
      {1.015, 4, 2, "1.02"},
      {0.145, 4, 2, "0.15"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberText(c.n, c.width, c.decimals), c.text) << c.n << " w" << c.width;
  }
  // A value made without a width prints in ten places with no decimals; one made with a width and
  // decimals prints with its own.
  EXPECT_EQ(numberText(Value::number(7)), "         7");
  EXPECT_EQ(numberText(Value::number(3.25, 6, 2)), "  3.25");
}

TEST(NumberText, FromText) {
  struct Case {
    std::string text;
    double n;
    int decimals;
  };
  // Reading skips leading blanks and stops at the first character that cannot continue a plain
  // number, so "1e5" is 1 and "2,5" is 2. The decimals are the digits seen after the point,
  // trailing zeros included: "12.250 " reports 3.
  const Case cases[] = {
      {"123abc", 123, 0}, {"2.5", 2.5, 1},         {"2,5", 2, 0}, {" -5", -5, 0}, {"abc", 0, 0},
      {"", 0, 0},         {"\t\n+7x", 7, 0},       {"-", 0, 0},   {".5", 0.5, 1}, {"3.", 3, 0},
      {"1e5", 1, 0},      {"  12.250 ", 12.25, 3}, {"- 5", 0, 0},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows up a call that leaves the count unset, even where 0 is expected.
    int decimals = -1;
    EXPECT_DOUBLE_EQ(numberFromText(c.text, &decimals), c.n) << '[' << c.text << ']';
    EXPECT_EQ(decimals, c.decimals) << '[' << c.text << ']';
  }
}

TEST(NumberText, FromTextBeyondTheRangeOfADouble) {
  constexpr double kLargest = std::numeric_limits<double>::max();
  const std::string zeros(400, '0');
  struct Case {
    std::string text;
    double n;
  };
  const Case cases[] = {
      {"1" + zeros, kLargest},
      {"-1" + zeros, -kLargest},
      {" +1" + zeros + ".5", kLargest},
      {std::string(100000, '9'), kLargest},
      {"0" + zeros + "1" + zeros, kLargest},  // leading zeros do not make it small
      {"0." + zeros + "1", 0},                // too small to tell from 0
      {"-0." + zeros + "1", 0},
      {zeros, 0},
      {"17976931348623157" + std::string(292, '0'), kLargest},  // the largest itself
  };
  for (const Case& c : cases) {
    // The trace shows the first 24 characters and the length, since one case is 100000 characters
    // long.
    SCOPED_TRACE(c.text.substr(0, 24) + "... (" + std::to_string(c.text.size()) + " chars)");
    // The comparison is exact on purpose: EXPECT_DOUBLE_EQ allows a few steps between neighbouring
    // doubles and would accept infinity in place of the largest one.
    EXPECT_EQ(numberFromText(c.text), c.n);
  }
}

TEST(DateText, BothWays) {
  EXPECT_EQ(dateText(Date{}), "  -  -    ");
  EXPECT_EQ(dateText(Date::fromYmd(2024, 2, 29)), "29-02-2024");
  EXPECT_EQ(dateFromText("01-01-2001"), Date::fromYmd(2001, 1, 1));
  // Reading is strict: two digits for day and month, four for the year, and a day that exists.
  // Anything else, the blank date text included, gives the empty date.
  for (const char* bad : {"", "31-02-2001", "1-1-2001", "aa-bb-cccc", "01-13-2000", "00-01-2000",
                          "  -  -    ", "01-01-01"}) {
    EXPECT_TRUE(dateFromText(bad).empty()) << bad;
  }
  EXPECT_EQ(dateKey(Date::fromYmd(1995, 6, 12)), "19950612");
  EXPECT_EQ(dateKey(Date{}), "        ");
  EXPECT_EQ(dateFromKey("19950612"), Date::fromYmd(1995, 6, 12));
  EXPECT_TRUE(dateFromKey("        ").empty());
  EXPECT_TRUE(dateFromKey("1995061").empty());
}

TEST(Date, JulianDayNumbers) {
  EXPECT_EQ(Date::fromYmd(1995, 6, 12).julian, 2449881);
  EXPECT_EQ(Date::fromYmd(2000, 1, 1).julian, 2451545);
  EXPECT_TRUE(Date::fromYmd(1900, 2, 29).empty());
  EXPECT_FALSE(Date::fromYmd(2000, 2, 29).empty());
  EXPECT_LT(Date{}, Date::fromYmd(1, 1, 1));
  // Splitting a day number and joining it again must return the same date, tried at both ends of
  // the four-digit years and on the first day of the Gregorian calendar.
  for (const Date d : {Date::fromYmd(1, 1, 1), Date::fromYmd(1582, 10, 15),
                       Date::fromYmd(2024, 12, 31), Date::fromYmd(9999, 12, 31)}) {
    int y, m, day;
    d.toYmd(y, m, day);
    EXPECT_EQ(Date::fromYmd(y, m, day), d);
  }
}

}  // namespace
}  // namespace xbase
