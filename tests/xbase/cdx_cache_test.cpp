// Decoded nodes kept between reads: every read after a change of the file, by any path, sees
// what a freshly opened file shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "support/CdxModel.h"
#include "xbase/text/CodePage.h"

namespace {

using namespace cdxtest;
using xbase::CdxFile;
using xbase::CdxKeyKind;
using xbase::CdxKeyRules;
using xbase::CdxTag;

constexpr int kKeyLength = 12;

std::string nameKey(std::mt19937& rng) {
  std::string key = randomName(rng);
  key.resize(kKeyLength, ' ');
  return key;
}

// Seeks of every length of a few keys, as (key, recNo) pairs, through one cursor.
std::vector<Entry> seeks(CdxTag& tag, const std::vector<Entry>& probes) {
  std::vector<Entry> out;
  xbase::CdxCursor c(tag);
  for (const Entry& p : probes) {
    for (std::size_t len = 1; len <= p.key.size(); len += 3) {
      if (c.seek(p.key.substr(0, len))) out.push_back({std::string(c.key()), c.recNo()});
    }
  }
  return out;
}

std::vector<Entry> freshWalk(const std::string& path, CdxKeyKind kind) {
  auto file = CdxFile::open(path, false, &xbase::collationRank());
  CdxTag* tag = file->tag("A");
  tag->setKeyKind(kind);
  return walkForward(*tag);
}

// Two tags of one file changed in turn, the reads through each warm between the changes:
// pages one tag frees are taken by the other, so a node kept from before would show the
// other tag's entries.
TEST(CdxNodeCacheTest, ReadsAfterWritesToEitherTagAgreeWithTheModel) {
  TempFolder dir;
  const std::string path = dir.file("two.cdx");
  const CdxKeyRules rules(CdxKeyKind::Character, kKeyLength, &xbase::collationRank());
  std::mt19937 rng(5);
  Model a(rules);
  Model b(rules);
  std::vector<Entry> liveA;
  for (std::uint32_t r = 1; r <= 3000; ++r) {
    Entry e{nameKey(rng), r};
    a.add(e.key, e.recNo);
    liveA.push_back(e);
  }
  auto file = CdxFile::create(path, &xbase::collationRank());
  CdxTag* ta = file->addTag({"a", "K", "", CdxKeyKind::Character, kKeyLength, false}, a.entries());
  CdxTag* tb = file->addTag({"b", "K", "", CdxKeyKind::Character, kKeyLength, false}, b.entries());
  xbase::CdxCursor held(*ta);  // stands in the tag while it changes
  ASSERT_TRUE(held.first());
  std::uint32_t nextRec = 5000;
  for (int round = 0; round < 12; ++round) {
    // Warm both tags' nodes, then change one of them.
    ASSERT_EQ(walkForward(*ta), a.sorted()) << "round " << round;
    ASSERT_EQ(walkForward(*tb), b.sorted()) << "round " << round;
    std::vector<Entry> probes(liveA.begin(),
                              liveA.begin() + std::min<std::size_t>(20, liveA.size()));
    std::vector<Entry> want;
    for (const Entry& p : probes) {
      for (std::size_t len = 1; len <= p.key.size(); len += 3) {
        const std::string prefix = p.key.substr(0, len);
        want.push_back(a.sorted()[a.lowerBound(prefix)]);
      }
    }
    ASSERT_EQ(seeks(*ta, probes), want) << "round " << round;
    if (round % 2 == 0) {
      for (int i = 0; i < 400 && !liveA.empty(); ++i) {
        const std::size_t at = rng() % liveA.size();
        ASSERT_TRUE(ta->remove(Model::bytes(liveA[at].key), liveA[at].recNo));
        a.remove(liveA[at].key, liveA[at].recNo);
        liveA.erase(liveA.begin() + static_cast<std::ptrdiff_t>(at));
      }
      for (int i = 0; i < 150; ++i) {
        Entry e{nameKey(rng), nextRec++};
        ta->insert(Model::bytes(e.key), e.recNo);
        a.add(e.key, e.recNo);
        liveA.push_back(e);
      }
    } else {
      for (int i = 0; i < 500; ++i) {
        const std::string key = nameKey(rng);
        tb->insert(Model::bytes(key), nextRec);
        b.add(key, nextRec++);
      }
    }
    ASSERT_EQ(ta->verify(), "");
    ASSERT_EQ(tb->verify(), "");
    if (held.valid()) held.next();
  }
  EXPECT_EQ(walkBackward(*ta), a.sorted());
  file->close();
  EXPECT_EQ(freshWalk(path, CdxKeyKind::Character), a.sorted());
}

// Steps back and forth across leaf boundaries land where the model says, whether the leaf
// was read entry by entry (walking right) or taken decoded (seeking, walking left); keys of
// very different lengths in a wide tag leave long and short blank tails behind each other.
TEST(CdxNodeCacheTest, MixedStepsAgreeWithTheModel) {
  TempFolder dir;
  constexpr int kWide = 100;
  const CdxKeyRules rules(CdxKeyKind::Character, kWide, &xbase::collationRank());
  std::mt19937 rng(9);
  Model model(rules);
  for (std::uint32_t r = 1; r <= 2500; ++r) {
    std::string key;
    for (int words = 1 + static_cast<int>(rng() % 6); words > 0; --words)
      key += randomName(rng) + " ";
    key.resize(kWide, ' ');
    model.add(key, r);
  }
  auto file = CdxFile::create(dir.file("w.cdx"), &xbase::collationRank());
  CdxTag* tag = file->addTag({"w", "K", "", CdxKeyKind::Character, kWide, false}, model.entries());
  const auto& want = model.sorted();
  xbase::CdxCursor c(*tag);
  ASSERT_TRUE(c.first());
  std::size_t at = 0;
  for (int step = 0; step < 6000; ++step) {
    const int choice = static_cast<int>(rng() % 10);
    if (choice < 6 && at + 1 < want.size()) {
      ASSERT_TRUE(c.next());
      ++at;
    } else if (choice < 9 && at > 0) {
      ASSERT_TRUE(c.prev());
      --at;
    } else {
      at = rng() % want.size();
      ASSERT_TRUE(c.seekEntry(want[at].key, want[at].recNo));
    }
    ASSERT_EQ((Entry{std::string(c.key()), c.recNo()}), want[at]) << "step " << step;
  }
  EXPECT_EQ(walkForward(*tag), want);
}

// A key kind set after the first reads pads the keys read afterwards with its own fill.
TEST(CdxNodeCacheTest, KeyKindSetAfterReadsDecodesWithItsPadding) {
  TempFolder dir;
  const std::string path = dir.file("n.cdx");
  const CdxKeyRules rules(CdxKeyKind::Binary, 8);
  Model model(rules);
  for (std::uint32_t r = 1; r <= 2000; ++r) model.add(xbase::cdxEncodeNumber(r % 97), r);
  {
    auto file = CdxFile::create(path, nullptr);
    file->addTag({"a", "K", "", CdxKeyKind::Binary, 8, false}, model.entries());
    file->close();
  }
  auto file = CdxFile::open(path, false, nullptr);
  CdxTag* tag = file->tag("A");
  const auto asCharacter = walkForward(*tag);  // trailing zero bytes read back as blanks
  ASSERT_EQ(asCharacter.size(), model.sorted().size());
  EXPECT_NE(asCharacter, model.sorted());
  tag->setKeyKind(CdxKeyKind::Binary);
  EXPECT_EQ(walkForward(*tag), model.sorted());
  EXPECT_EQ(walkBackward(*tag), model.sorted());
}

// A file changed beneath the open one (as a rollback does) reads anew once forgotten.
TEST(CdxNodeCacheTest, ForgetShowsTheFileAsItIsNowOnDisk) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows replaces no file that is open or mapped";
#endif
  TempFolder dir;
  const CdxKeyRules rules(CdxKeyKind::Character, kKeyLength, &xbase::collationRank());
  // Two files of the same shape: same number of entries of the same widths.
  Model first(rules);
  Model second(rules);
  for (std::uint32_t r = 1; r <= 1500; ++r) {
    std::string k = "K" + std::to_string(100000 + r);
    k.resize(kKeyLength, ' ');
    first.add(k, r);
    std::string other = "Z" + std::to_string(100000 + r);
    other.resize(kKeyLength, ' ');
    second.add(other, r);
  }
  for (auto [name, model] : {std::pair{"one.cdx", &first}, std::pair{"two.cdx", &second}}) {
    auto file = CdxFile::create(dir.file(name), &xbase::collationRank());
    file->addTag({"a", "K", "", CdxKeyKind::Character, kKeyLength, false}, model->entries());
    file->close();
  }
  ASSERT_EQ(std::filesystem::file_size(dir.file("one.cdx")),
            std::filesystem::file_size(dir.file("two.cdx")));
  auto file = CdxFile::open(dir.file("one.cdx"), true, &xbase::collationRank());
  CdxTag* tag = file->tag("A");
  ASSERT_EQ(walkForward(*tag), first.sorted());
  std::filesystem::copy_file(dir.file("two.cdx"), dir.file("one.cdx"),
                             std::filesystem::copy_options::overwrite_existing);
  file->pages().forget();
  EXPECT_EQ(walkForward(*tag), second.sorted());
  xbase::CdxCursor c(*tag);
  ASSERT_TRUE(c.seek("Z1007"));
  EXPECT_EQ(c.recNo(), 700u);
}

}  // namespace
