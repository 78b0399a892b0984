// Damaged index files, made from a sound one by changing a few bytes: each ends in a
// corruption report naming the file, never a crash or an endless walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>

#include "support/CdxModel.h"
#include "xbase/cdx/CdxCursor.h"
#include "xbase/cdx/CdxFormat.h"
#include "xbase/cdx/CdxNode.h"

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

// A sound file of one tag: an interior root over several leaves.
class CdxSoundFile : public ::testing::Test {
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

  std::string write(const Image& image) {
    const std::string path = dir_.file("changed.cdx");
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    return path;
  }

  TempFolder dir_;
  std::string sound_ = dir_.file("sound.cdx");
  Layout layout_{};
  Image image_;
};

class CdxDamageTest : public CdxSoundFile, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(CdxDamageTest, EndsInCorruptionNamingTheFile) {
  Image damaged = image_;
  GetParam().damage(damaged, layout_);
  const std::string path = write(damaged);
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
    {"LeafMarkedInterior", [](Image& b, const Layout& l) { put16(b, l.firstLeaf, 0x40); }},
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

// A leaf whose header disagrees with its bytes is damage wherever it is read (the first leaf
// is decoded whole by a descent, the second read entry by entry as a walk steps onto it), and
// the report names the tag, the page and the field; nothing is read as fewer entries.
TEST_F(CdxSoundFile, ALeafWhoseHeaderDisagreesWithItsBytesIsNamedWithItsTagAndPage) {
  struct Case {
    const char* name;
    std::function<void(Image&, std::uint32_t leaf)> damage;
    int offset;  // of the field reported
  };
  auto keyCount = [](int n) {
    return [n](Image& b, std::uint32_t leaf) { put16(b, leaf + F::kNodeKeyCount, n); };
  };
  const Case cases[] = {
      {"KeyCount0", keyCount(0), F::kLeafFreeBytes},
      {"KeyCount1", keyCount(1), F::kLeafFreeBytes},
      {"KeyCount2", keyCount(2), F::kLeafFreeBytes},
      {"KeyCount3", keyCount(3), F::kLeafFreeBytes},
      {"KeyCount7", keyCount(7), F::kLeafFreeBytes},
      {"KeyCountOneMore",
       [](Image& b, std::uint32_t leaf) {
         put16(b, leaf + F::kNodeKeyCount, xbase::getLe16(b.data() + leaf + F::kNodeKeyCount) + 1);
       },
       -1},
      {"FreeBytesOneLess",
       [](Image& b, std::uint32_t leaf) {
         put16(b, leaf + F::kLeafFreeBytes,
               xbase::getLe16(b.data() + leaf + F::kLeafFreeBytes) - 1);
       },
       F::kLeafFreeBytes},
      {"InfoWiderThanItsBits", [](Image& b, std::uint32_t leaf) { ++b[leaf + F::kLeafInfoBytes]; },
       F::kLeafRecBits},
  };
  for (const Case& c : cases) {
    for (const std::uint32_t leaf : {layout_.firstLeaf, layout_.secondLeaf}) {
      SCOPED_TRACE(std::string(c.name) + (leaf == layout_.firstLeaf ? " first" : " second"));
      Image damaged = image_;
      c.damage(damaged, leaf);
      const std::string path = write(damaged);
      auto file = xbase::CdxFile::open(path, false, nullptr);
      xbase::CdxTag* tag = file->tag("T");
      const xbase::Failure f = failureOf([&] { walkForward(*tag); });
      EXPECT_EQ(f.kind, xbase::FailureKind::Corruption);
      EXPECT_EQ(f.fileName, path);
      char page[32];
      std::snprintf(page, sizeof page, "page 0x%x offset ", static_cast<unsigned>(leaf));
      EXPECT_EQ(f.operation.rfind(page, 0), 0u) << f.operation;
      if (c.offset >= 0) {
        EXPECT_EQ(f.operation.rfind(page + std::to_string(c.offset) + ":", 0), 0u) << f.operation;
      }
      EXPECT_TRUE(f.operation.ends_with(" in tag T")) << f.operation;
      // A seek lands in the same leaf or walks across it: the same damage, never a miss.
      const xbase::Failure seek = failureOf([&] {
        xbase::CdxCursor cursor(*tag);
        for (bool ok = cursor.seek("K1"); ok; ok = cursor.next()) {
        }
      });
      EXPECT_EQ(seek.kind, xbase::FailureKind::Corruption);
    }
  }
}

// An interior root that lost entries (its key count lowered) would send a seek past its last
// entry back into the wrong leaf, and a walk from the end start in the middle: both are damage.
TEST_F(CdxSoundFile, ARootThatLostEntriesIsDamageForSeeksAndTheEnd) {
  Image damaged = image_;
  put16(damaged, layout_.root + F::kNodeKeyCount, 1);
  const std::string path = write(damaged);
  auto file = xbase::CdxFile::open(path, false, nullptr);
  xbase::CdxTag* tag = file->tag("T");
  for (const auto& use : std::vector<std::function<void()>>{
           [&] { xbase::CdxCursor(*tag).seek("K100599"); },
           [&] { xbase::CdxCursor(*tag).last(); },
       }) {
    const xbase::Failure f = failureOf(use);
    EXPECT_EQ(f.kind, xbase::FailureKind::Corruption);
    EXPECT_EQ(f.fileName, path);
    EXPECT_TRUE(f.operation.ends_with(" in tag T")) << f.operation;
  }
  // A seek within what the root still holds is sound.
  xbase::CdxCursor c(*tag);
  ASSERT_TRUE(c.seek("K100001"));
  EXPECT_EQ(c.key().substr(0, 7), "K100001");
}

// A node that lost its last entry with its header kept consistent (written anew without it):
// a seek for that entry is within the parent's entry but past the node, which is damage, never
// a landing on the next leaf's first entry.
TEST_F(CdxSoundFile, ANodeThatLostItsLastEntryIsDamageForASeekOfIt) {
  const xbase::CdxKeyRules rules(xbase::CdxKeyKind::Character, 10);
  xbase::CdxNode leaf;
  xbase::CdxDecodeError err;
  ASSERT_TRUE(
      xbase::cdxDecodeNode(image_.data() + layout_.firstLeaf, F::kPageSize, rules, leaf, err));
  const std::string lost(reinterpret_cast<const char*>(leaf.key(leaf.count() - 1)), 10);
  leaf.erase(leaf.count() - 1);
  xbase::CdxPage page{};
  ASSERT_TRUE(xbase::cdxEncodeNode(leaf, rules, page));
  Image damaged = image_;
  std::copy(page.begin(), page.end(), damaged.begin() + layout_.firstLeaf);
  const std::string path = write(damaged);
  auto file = xbase::CdxFile::open(path, false, nullptr);
  xbase::CdxTag* tag = file->tag("T");
  const xbase::Failure f = failureOf([&] { xbase::CdxCursor(*tag).seek(lost); });
  EXPECT_EQ(f.kind, xbase::FailureKind::Corruption) << lost;
  EXPECT_TRUE(f.operation.ends_with(" in tag T")) << f.operation;
}

// A tag directory whose root lost its key count names no tag: that is damage, never a file
// without tags.
TEST_F(CdxSoundFile, ADirectoryThatLostItsKeyCountIsDamageNotAnEmptyFile) {
  Image damaged = image_;
  const std::uint32_t root = xbase::getLe32(damaged.data() + F::kHdrRoot);
  put16(damaged, root + F::kNodeKeyCount, 0);
  const std::string path = write(damaged);
  const xbase::Failure f =
      failureOf([&] { xbase::CdxFile::open(path, true, nullptr)->directory(); });
  EXPECT_EQ(f.kind, xbase::FailureKind::Corruption);
  EXPECT_EQ(f.fileName, path);
  EXPECT_TRUE(f.operation.ends_with(" in the tag directory")) << f.operation;
}

// Node attributes as other writers set them: only the root bit (1) and the leaf bit (2) say
// how a node reads; any other bit is ignored. A node whose leaf bit lies is corruption.
struct AttributeCase {
  const char* name;
  bool onRoot;  // the root node, else the first leaf below it
  std::uint16_t value;
  bool reads;  // false: corruption
};

class CdxAttributeTest : public CdxSoundFile,
                         public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(CdxAttributeTest, OnlyTheRootAndLeafBitsDecide) {
  const AttributeCase& c = GetParam();
  Image changed = image_;
  put16(changed, c.onRoot ? layout_.root : layout_.firstLeaf, c.value);
  const std::string path = write(changed);
  std::vector<Entry> sound;
  {
    auto file = xbase::CdxFile::open(sound_, false, nullptr);
    sound = walkForward(*file->tag("T"));
  }
  const xbase::Failure f = failureOf([&] {
    auto file = xbase::CdxFile::open(path, true, nullptr);
    xbase::CdxTag* tag = file->tag("T");
    EXPECT_EQ(walkForward(*tag), sound);
    EXPECT_EQ(walkBackward(*tag), sound);
    EXPECT_EQ(tag->verify(), "");
    xbase::CdxCursor cursor(*tag);
    for (const Entry& e : sound) ASSERT_TRUE(cursor.positionAt(e.key, e.recNo));
    tag->insert(Model::bytes(std::string("K100000   ")), 601);
    EXPECT_EQ(tag->verify(), "");
  });
  if (c.reads) {
    EXPECT_EQ(f.subsystem, "none") << f.operation;
  } else {
    EXPECT_EQ(f.kind, xbase::FailureKind::Corruption);
    EXPECT_EQ(f.fileName, path);
  }
}

const AttributeCase kAttributes[] = {
    {"RootInterior", true, 0x0001, true},
    {"RootInteriorWithIndexBit", true, 0x0005, true},
    {"RootInteriorWithHighBits", true, 0xFF01, true},
    {"LeafPlain", false, 0x0002, true},
    {"LeafWithIndexBit", false, 0x0006, true},
    {"LeafWithEveryOtherBit", false, 0xFFFE, true},
    {"LeafAsInterior", false, 0x0000, false},
    {"LeafAsInteriorWithIndexBit", false, 0x0004, false},
    {"RootInteriorAsLeaf", true, 0x0003, false},
    {"RootInteriorAsLeafWithIndexBit", true, 0x0007, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, CdxAttributeTest, ::testing::ValuesIn(kAttributes),
                         [](const auto& info) { return std::string(info.param.name); });

// A tag of one node, the root leaf, as other engines write it: 7 is root, leaf and index.
TEST(CdxRootLeafTest, ReadsWithTheIndexBitAndOthers) {
  TempFolder dir;
  const std::string path = dir.file("one.cdx");
  Model model(xbase::CdxKeyRules(xbase::CdxKeyKind::Character, 4));
  for (std::uint32_t r = 1; r <= 5; ++r) model.add("KEY" + std::to_string(r), r);
  std::uint32_t root = 0;
  {
    auto file = xbase::CdxFile::create(path, nullptr);
    root = file->addTag({"t", "k", "", xbase::CdxKeyKind::Character, 4, false}, model.entries())
               ->header()
               .root;
    file->close();
  }
  for (std::uint16_t value : {0x0003, 0x0007, 0x00FF}) {
    SCOPED_TRACE(value);
    {
      std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
      io.seekp(root);
      const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
      io.write(bytes, 2);
    }
    auto file = xbase::CdxFile::open(path, false, nullptr);
    xbase::CdxTag* tag = file->tag("T");
    EXPECT_EQ(walkForward(*tag).size(), 5u);
    EXPECT_EQ(tag->verify(), "");
    xbase::CdxCursor c(*tag);
    ASSERT_TRUE(c.seek("KEY3"));
    EXPECT_EQ(c.recNo(), 3u);
  }
}

TEST(CdxOpenTest, MissingFileIsAnOpenFailureNamingIt) {
  TempFolder dir;
  const std::string path = dir.file("none.cdx");
  const xbase::Failure f = failureOf([&] { xbase::CdxFile::open(path, true, nullptr); });
  EXPECT_EQ(f.kind, xbase::FailureKind::Open);
  EXPECT_EQ(f.subsystem, "DBFCDX");
  EXPECT_EQ(f.fileName, path);
  EXPECT_EQ(f.osCode, xbase::oscode::kFileNotFound);
}

}  // namespace
