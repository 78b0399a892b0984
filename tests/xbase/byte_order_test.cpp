// Byte order: every width in both orders against bytes written out by hand, and the
// variable-width forms agreeing with the fixed ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/base/ByteOrder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Eight distinct bytes, each with its high bit set in turn, so a shift by the wrong amount,
// a lost byte or a sign extension shows.
constexpr std::array<std::uint8_t, 8> kPattern = {0x81, 0x02, 0xF3, 0x44, 0x95, 0x66, 0xA7, 0x08};

std::uint64_t littleOf(int width) {
  std::uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | kPattern[static_cast<std::size_t>(i)];
  return v;
}

std::uint64_t bigOf(int width) {
  std::uint64_t v = 0;
  for (int i = 0; i < width; ++i) v = (v << 8) | kPattern[static_cast<std::size_t>(i)];
  return v;
}

TEST(ByteOrderTest, FixedWidthsReadAndWriteTheirBytes) {
  EXPECT_EQ(xbase::getLe16(kPattern.data()), 0x0281);
  EXPECT_EQ(xbase::getLe32(kPattern.data()), 0x44F30281u);
  EXPECT_EQ(xbase::getLe64(kPattern.data()), 0x08A7669544F30281u);
  EXPECT_EQ(xbase::getBe16(kPattern.data()), 0x8102);
  EXPECT_EQ(xbase::getBe32(kPattern.data()), 0x8102F344u);
  EXPECT_EQ(xbase::getBe64(kPattern.data()), 0x8102F3449566A708u);

  struct Case {
    const char* what;
    void (*put)(std::uint8_t*, std::uint64_t);
    int width;
    std::uint64_t value;
  };
  const Case cases[] = {
      {"le16", [](std::uint8_t* p, std::uint64_t v) { xbase::putLe16(p, std::uint32_t(v)); }, 2,
       littleOf(2)},
      {"le32", [](std::uint8_t* p, std::uint64_t v) { xbase::putLe32(p, std::uint32_t(v)); }, 4,
       littleOf(4)},
      {"le64", [](std::uint8_t* p, std::uint64_t v) { xbase::putLe64(p, v); }, 8, littleOf(8)},
      {"be16", [](std::uint8_t* p, std::uint64_t v) { xbase::putBe16(p, std::uint32_t(v)); }, 2,
       bigOf(2)},
      {"be32", [](std::uint8_t* p, std::uint64_t v) { xbase::putBe32(p, std::uint32_t(v)); }, 4,
       bigOf(4)},
      {"be64", [](std::uint8_t* p, std::uint64_t v) { xbase::putBe64(p, v); }, 8, bigOf(8)},
  };
  for (const Case& c : cases) {
    Bytes out(10, 0xEE);
    c.put(out.data() + 1, c.value);
    Bytes want(10, 0xEE);
    std::copy(kPattern.begin(), kPattern.begin() + c.width, want.begin() + 1);
    EXPECT_EQ(out, want) << c.what;  // nothing written outside the width
  }
}

TEST(ByteOrderTest, VariableWidthsMatchTheBytesOfEveryWidth) {
  for (int width = 1; width <= 8; ++width) {
    SCOPED_TRACE("width " + std::to_string(width));
    EXPECT_EQ(xbase::getLe(kPattern.data(), width), littleOf(width));
    const std::string text(kPattern.begin(), kPattern.end());
    EXPECT_EQ(xbase::getLe(std::string_view(text), 0, width), littleOf(width));
    if (width < 8) {
      EXPECT_EQ(xbase::getLe(std::string_view(text), 1, width), littleOf(width + 1) >> 8);
    }

    // Bits above the width are dropped, never written past it.
    const std::uint64_t noisy =
        littleOf(width) | (width < 8 ? ~std::uint64_t{0} << (8 * width) : 0);
    Bytes out(9, 0xEE);
    xbase::putLe(out.data(), noisy, width);
    Bytes want(9, 0xEE);
    std::copy(kPattern.begin(), kPattern.begin() + width, want.begin());
    EXPECT_EQ(out, want);

    std::string appended = "x";
    xbase::appendLe(appended, noisy, width);
    EXPECT_EQ(appended, "x" + text.substr(0, static_cast<std::size_t>(width)));
  }
}

}  // namespace
