// Leaf compression as other engines write it: a key's duplicate count never reaches past the
// previous key's last byte that is not fill. Leaves in the older form (duplicates reaching into
// the previous key's trailing blanks) still read, and are told apart.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "xbase/base/ByteOrder.h"
#include "xbase/cdx/CdxLeafReader.h"
#include "xbase/cdx/CdxNode.h"
#include "xbase/text/CodePage.h"

namespace {

using F = xbase::CdxFormat;

struct LeafEntry {
  int dup;
  int trail;
};

// The counts of each entry, read straight from the page by the published layout.
std::vector<LeafEntry> countsOf(const xbase::CdxPage& page) {
  const std::uint8_t* d = page.data();
  const int bytes = d[F::kLeafInfoBytes];
  const int recBits = d[F::kLeafRecBits];
  const int dupBits = d[F::kLeafDupBits];
  std::vector<LeafEntry> out;
  for (std::size_t i = 0; i < xbase::getLe16(d + F::kNodeKeyCount); ++i) {
    std::uint64_t v = 0;
    for (int b = 0; b < bytes; ++b)
      v |= std::uint64_t{d[F::kLeafData + i * static_cast<std::size_t>(bytes) + b]} << (8 * b);
    out.push_back({static_cast<int>((v >> recBits) & d[F::kLeafDupMask]),
                   static_cast<int>((v >> (recBits + dupBits)) & d[F::kLeafTrailMask])});
  }
  return out;
}

struct FormCase {
  const char* name;
  xbase::CdxKeyKind kind;
  int length;
  std::string first, second;  // padded to length with the kind's fill
  int dup;                    // of the second entry, as other engines count it
};

class CdxLeafFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(CdxLeafFormTest, DuplicatesStopAtThePreviousKeysLastByte) {
  const FormCase& c = GetParam();
  const xbase::CdxKeyRules rules(c.kind, c.length, &xbase::collationRank());
  auto padded = [&](std::string k) {
    k.resize(static_cast<std::size_t>(c.length), static_cast<char>(rules.fill()));
    return k;
  };
  const std::string a = padded(c.first);
  const std::string b = padded(c.second);
  xbase::CdxLeafBuilder builder(rules);
  builder.add(reinterpret_cast<const std::uint8_t*>(a.data()), 1);
  builder.add(reinterpret_cast<const std::uint8_t*>(b.data()), 2);
  xbase::CdxPage page;
  builder.finish(F::kAttrRoot, F::kNoPage, F::kNoPage, page);
  const std::vector<LeafEntry> counts = countsOf(page);
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0].dup, 0);
  EXPECT_EQ(counts[1].dup, c.dup);
  EXPECT_LE(counts[1].dup, c.length - counts[0].trail);

  xbase::CdxLeafReader reader;
  xbase::CdxDecodeError err;
  ASSERT_TRUE(reader.open(page.data(), rules, err)) << err.what;
  EXPECT_FALSE(reader.repeatsFill());
  reader.advance();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.key()), a.size()), a);
  reader.advance();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.key()), b.size()), b);
}

const FormCase kForms[] = {
    {"NameBeforeLongerName", xbase::CdxKeyKind::Character, 20, "GARCIA", "GARCIA LOPEZ, ANA", 6},
    {"GivenNameBeforeTwoGivenNames", xbase::CdxKeyKind::Character, 30, "GARCIA LOPEZ, ANA",
     "GARCIA LOPEZ, ANA MARIA", 17},
    {"AccentedName", xbase::CdxKeyKind::Character, 20, "MU\xD1OZ",
     "MU\xD1OZ \xD1\xDA\xD1"
     "EZ",
     5},
    {"EqualKeysStoreNothing", xbase::CdxKeyKind::Character, 10, "ANA", "ANA", 3},
    {"LongerKeyWithoutBlank", xbase::CdxKeyKind::Character, 10, "AB", "ABC", 2},
    {"NumberZeroFill", xbase::CdxKeyKind::Binary, 8, std::string("\xC0\x8F", 2),
     std::string("\xC0\x8F\x00\x01", 4), 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, CdxLeafFormTest, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

// A leaf as earlier builds wrote it, set down byte by byte from the published layout: key
// length 10, "GARCIA" and then "GARCIA LO" counting 7 duplicates (the blank after GARCIA is the
// first key's trailing fill).
TEST(CdxLeafOldFormTest, ReadsAsBeforeAndIsToldApart) {
  xbase::CdxPage page;
  page.fill(0);
  std::uint8_t* d = page.data();
  xbase::putLe16(d + F::kNodeAttributes, F::kAttrRoot | F::kAttrLeaf);
  xbase::putLe16(d + F::kNodeKeyCount, 2);
  xbase::putLe32(d + F::kNodeLeft, F::kNoPage);
  xbase::putLe32(d + F::kNodeRight, F::kNoPage);
  xbase::putLe16(d + F::kLeafFreeBytes, 488 - 2 * 3 - 8);
  xbase::putLe32(d + F::kLeafRecMask, 0xFFFF);
  d[F::kLeafDupMask] = 0x0F;
  d[F::kLeafTrailMask] = 0x0F;
  d[F::kLeafRecBits] = 16;
  d[F::kLeafDupBits] = 4;
  d[F::kLeafTrailBits] = 4;
  d[F::kLeafInfoBytes] = 3;
  const std::uint32_t infos[] = {1u | (0u << 16) | (4u << 20), 2u | (7u << 16) | (1u << 20)};
  for (int i = 0; i < 2; ++i) {
    for (int b = 0; b < 3; ++b)
      d[F::kLeafData + 3 * i + b] = static_cast<std::uint8_t>(infos[i] >> (8 * b));
  }
  std::memcpy(d + 506, "GARCIA", 6);
  std::memcpy(d + 504, "LO", 2);
  const xbase::CdxKeyRules rules(xbase::CdxKeyKind::Character, 10, &xbase::collationRank());
  xbase::CdxLeafReader reader;
  xbase::CdxDecodeError err;
  ASSERT_TRUE(reader.open(d, rules, err)) << err.what;
  EXPECT_TRUE(reader.repeatsFill());
  reader.advance();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.key()), 10), "GARCIA    ");
  reader.advance();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.key()), 10), "GARCIA LO ");

  // Written again, the same entries take the form other engines write.
  xbase::CdxNode node;
  ASSERT_TRUE(xbase::cdxDecodeNode(d, F::kPageSize, rules, node, err)) << err.what;
  xbase::CdxPage again;
  ASSERT_TRUE(xbase::cdxEncodeNode(node, rules, again));
  ASSERT_TRUE(reader.open(again.data(), rules, err)) << err.what;
  EXPECT_FALSE(reader.repeatsFill());
  EXPECT_EQ(countsOf(again)[1].dup, 6);
}

}  // namespace
