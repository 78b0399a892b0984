/*
 * Checks the conversion between Windows-1252 bytes and UTF-8 in both directions. Known texts and a
 * sweep over the 256 byte values cover what converts; malformed or unconvertible UTF-8 is then
 * given to the strict form, which reports an offset, and to the lossy form, which substitutes a
 * character.
 */
#include "app/codepage/Cp1252.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace app {
namespace {

TEST(Cp1252Test, KnownCharactersBothWays) {
  const struct {
    const char* name;
    std::string cp1252;
    std::string utf8;
  } cases[] = {
      {"Ascii", "Lista Elo ZKF", "Lista Elo ZKF"},
      {"Empty", "", ""},
      {"AccentedSpanish", "C\363d.ZKF \xBFN\xFAmero? \xA1S\xED!", "Cód.ZKF ¿Número? ¡Sí!"},
      {"EnyeBothCases", "\xD1\xF1", "Ññ"},
      {"EuroSign", "\x80", "€"},
      {"QuotesAndDashes", "\x93\x94\x91\x92\x96\x97\x85", "“”‘’–—…"},
      {"CaronsAndLigatures", "\x8A\x9A\x8E\x9E\x8C\x9C\x9F", "ŠšŽžŒœŸ"},
      {"TradeMarkAndPerMille", "\x99\x89", "™‰"},
      {"LastByte", "\xFF", "ÿ"},
      {"NulKept", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(fromUtf8(c.utf8), c.cp1252);
  }
}

TEST(Cp1252Test, EveryByteRoundTripsAndMapsToADistinctCodePoint) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(fromUtf8(toUtf8(all)), all);
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = cp1252ToUnicode(static_cast<unsigned char>(b));
    // Getting each byte back also proves the code points distinct: two bytes sharing one could not
    // both return.
    EXPECT_EQ(unicodeToCp1252(cp), static_cast<unsigned char>(b)) << "byte " << b;
  }
  // Undefined positions become the C1 controls of the same number.
  for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    EXPECT_EQ(cp1252ToUnicode(static_cast<unsigned char>(b)), static_cast<char32_t>(b));
  }
}

TEST(Cp1252Test, UnconvertibleOrMalformedUtf8IsReportedWithItsOffset) {
  const struct {
    const char* name;
    std::string utf8;
    // Position of the first byte of the bad sequence, not of the byte that breaks it: "abc\xC3"
    // gives 3.
    std::size_t offset;
  } cases[] = {
      {"NoCp1252Form",
       "ab\xC5\x82"
       "c",
       2},                                         // U+0142 l with stroke
      {"C1ControlWithoutMeaning", "\xC2\x80", 0},  // U+0080 is not the euro sign
      {"OutsideBmp", "x\xF0\x9F\x98\x80", 1},      // emoji
      {"TruncatedSequence", "abc\xC3", 3},
      {"LoneContinuation", "\x80", 0},
      {"OverlongSlash", "\xC0\xAF", 0},
      {"OverlongThreeBytes", "\xE0\x80\xAF", 0},
      {"Surrogate", "\xED\xA0\x80", 0},
      {"BeyondUnicode", "\xF4\x90\x80\x80", 0},
      {"BadContinuation", "\xC3(", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Larger than any offset expected here, so a call that fails without setting it is noticed.
    std::size_t offset = 999;
    EXPECT_EQ(fromUtf8(c.utf8, &offset), std::nullopt);
    EXPECT_EQ(offset, c.offset);
  }
}

TEST(Cp1252Test, LossyConversionReplacesOnlyTheBadParts) {
  // One replacement stands for a whole sequence: the two bytes C5 82 give a single '?', the euro
  // sign converts to 80, and the lone C3 at the end gives another '?'.
  EXPECT_EQ(fromUtf8Lossy("a\xC5\x82"
                          "b\xE2\x82\xAC\xC3"),
            "a?b\x80?");
  EXPECT_EQ(fromUtf8Lossy("x\xF0\x9F\x98\x80y", '_'), "x_y");
}

}  // namespace
}  // namespace app
