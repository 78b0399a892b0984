// Damaged index files, made from a sound one by changing a few bytes: each ends in a
// corruption report naming the file, never a crash or an endless walk.
#include <gtest/gtest.h>

#include <fstream>

#include "support/CdxModel.h"
#include "xbase/cdx/CdxFormat.h"

namespace {

using namespace cdxtest;
using F = xbase::CdxFormat;
using Image = std::vector<std::uint8_t>;

// Where things are in the sound file.
struct Layout {
  std::uint32_t tagHeader;
  std::uint32_t root;  // interior
  std::uint32_t firstLeaf;
  std::uint32_t secondLeaf;
};

void put32(Image& b, std::size_t at, std::uint32_t v) { xbase::putLe32(b.data() + at, v); }
void put16(Image& b, std::size_t at, std::uint32_t v) { xbase::putLe16(b.data() + at, v); }

struct DamageCase {
  const char* name;
  std::function<void(Image&, const Layout&)> damage;
};

class CdxDamageTest : public ::testing::TestWithParam<DamageCase> {
 protected:
  void SetUp() override {
    Model model(xbase::CdxKeyRules(xbase::CdxKeyKind::Character, 10));
    for (std::uint32_t r = 1; r <= 600; ++r)
      model.add(std::string("K").append(std::to_string(100000 + r * 7 % 600)).append("   "), r);
    {
      auto file = xbase::CdxFile::create(sound_, nullptr);
      file->addTag({"t", "k", "", xbase::CdxKeyKind::Character, 10, false}, model.entries());
      file->close();
    }
    auto file = xbase::CdxFile::open(sound_, false, nullptr);
    xbase::CdxTag* tag = file->tag("T");
    auto pages = tag->pages();
    ASSERT_GE(pages.size(), 3u);
    layout_ = {tag->headerOffset(), tag->header().root, pages[1], pages[2]};
    std::ifstream in(sound_, std::ios::binary);
    image_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Opens the file and uses it every way a viewer would.
  void useFully(const std::string& path) {
    auto file = xbase::CdxFile::open(path, true, nullptr);
    for (const auto& e : file->directory()) {
      xbase::CdxTag* tag = file->tag(e.name);
      walkForward(*tag);
      walkBackward(*tag);
      tag->keyCount();
      xbase::CdxCursor c(*tag);
      c.seek("K1003");
      c.goFraction(0.7);
      c.fraction();
      tag->insert(Model::bytes(std::string("K100000   ")), 601);
    }
  }

  TempDir dir_;
  std::string sound_ = dir_.file("sound.cdx");
  Layout layout_{};
  Image image_;
};

TEST_P(CdxDamageTest, EndsInCorruptionNamingTheFile) {
  Image damaged = image_;
  GetParam().damage(damaged, layout_);
  const std::string path = dir_.file("damaged.cdx");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(damaged.data()),
              static_cast<std::streamsize>(damaged.size()));
  }
  const xbase::Failure f = failureOf([&] { useFully(path); });
  EXPECT_EQ(f.subsystem, "DBFCDX");
  EXPECT_EQ(f.kind, xbase::FailureKind::Corruption) << f.operation;
  EXPECT_EQ(f.fileName, path);
}

const DamageCase kDamage[] = {
    {"Empty", [](Image& b, const Layout&) { b.clear(); }},
    {"OnlyTheHeader", [](Image& b, const Layout&) { b.resize(1024); }},
    {"TruncatedMidTree", [](Image& b, const Layout& l) { b.resize(l.secondLeaf); }},
    {"DirectoryRootOffPage", [](Image& b, const Layout&) { put32(b, F::kHdrRoot, 0x401); }},
    {"DirectoryRootPastEnd", [](Image& b, const Layout&) { put32(b, F::kHdrRoot, 0x7FFFFE00); }},
    {"TagHeaderOffPage",
     [](Image& b, const Layout&) {
       // the directory leaf's single entry: record-number field of the first key info
       b[0x400 + F::kLeafData] ^= 0x01;
     }},
    {"TagKeyLengthZero",
     [](Image& b, const Layout& l) { put16(b, l.tagHeader + F::kHdrKeyLength, 0); }},
    {"TagRootPastEnd",
     [](Image& b, const Layout& l) { put32(b, l.tagHeader + F::kHdrRoot, 0x00100000); }},
    {"TagRootIsHeader", [](Image& b, const Layout& l) { put32(b, l.tagHeader + F::kHdrRoot, 0); }},
    {"ChildPointsToRoot",
     [](Image& b, const Layout& l) {
       xbase::putBe32(b.data() + l.root + F::kInteriorData + 10 + 4, l.root);
     }},
    {"InteriorKeyCountTooBig",
     [](Image& b, const Layout& l) { put16(b, l.root + F::kNodeKeyCount, 200); }},
    {"LeafKeyCountTooBig",
     [](Image& b, const Layout& l) { put16(b, l.firstLeaf + F::kNodeKeyCount, 0xFFFF); }},
    {"LeafInfoBytesZero",
     [](Image& b, const Layout& l) { b[l.firstLeaf + F::kLeafInfoBytes] = 0; }},
    {"LeafBitsOverflow", [](Image& b, const Layout& l) { b[l.firstLeaf + F::kLeafRecBits] = 30; }},
    {"LeafMaskWrong", [](Image& b, const Layout& l) { b[l.firstLeaf + F::kLeafDupMask] = 0xFF; }},
    {"LeafCountsExceedKey",
     [](Image& b, const Layout& l) { b[l.firstLeaf + F::kLeafData + 2] = 0xFF; }},
    {"AttributesUnknown", [](Image& b, const Layout& l) { put16(b, l.firstLeaf, 0x40); }},
    {"SiblingPointsToItself",
     [](Image& b, const Layout& l) { put32(b, l.firstLeaf + F::kNodeRight, l.firstLeaf); }},
    {"SiblingCycleWithAgreeingLinks",
     [](Image& b, const Layout& l) {
       put32(b, l.secondLeaf + F::kNodeRight, l.firstLeaf);
       put32(b, l.firstLeaf + F::kNodeLeft, l.secondLeaf);
     }},
    {"SiblingOffPage",
     [](Image& b, const Layout& l) { put32(b, l.firstLeaf + F::kNodeRight, l.secondLeaf + 3); }},
    {"SiblingIsInterior",
     [](Image& b, const Layout& l) { put32(b, l.firstLeaf + F::kNodeRight, l.root); }},
    {"NotCompound", [](Image& b, const Layout&) { b[F::kHdrOptions] = 0x20; }},
};

INSTANTIATE_TEST_SUITE_P(Cases, CdxDamageTest, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CdxOpenTest, MissingFileIsAnOpenFailureNamingIt) {
  TempDir dir;
  const std::string path = dir.file("none.cdx");
  const xbase::Failure f = failureOf([&] { xbase::CdxFile::open(path, true, nullptr); });
  EXPECT_EQ(f.kind, xbase::FailureKind::Open);
  EXPECT_EQ(f.subsystem, "DBFCDX");
  EXPECT_EQ(f.fileName, path);
  EXPECT_EQ(f.osCode, xbase::oscode::kFileNotFound);
}

}  // namespace
