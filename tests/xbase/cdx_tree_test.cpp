// Tags built and changed here, compared walk by walk and seek by seek with a plain sorted model.
#include <gtest/gtest.h>

#include <random>

#include "support/CdxModel.h"
#include "xbase/text/CodePage.h"

namespace {

using namespace cdxtest;
using xbase::CdxFile;
using xbase::CdxKeyKind;
using xbase::CdxKeyRules;
using xbase::CdxTag;

// One shape of tag to test. The first test builds all the entries at once; the second builds half
// of them and then makes at least 40 random changes. eswin chooses the collation table over plain
// byte order, and maxRecNo bounds the record numbers of both tests.
struct TreeCase {
  const char* name;
  CdxKeyKind kind;
  int keyLength;
  bool eswin;
  int entries;
  std::uint32_t maxRecNo;
};

void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }

// Repeated keys are wanted, as equal keys must then sort by record number: numbers are quarters
// from -750 to 750, 6001 values in all, and keys of one or two bytes begin with one of three
// letters. The resize pads shorter keys to the fixed length, with blanks for text and zero bytes
// for numbers, and cuts longer names.
std::string keyFor(const TreeCase& c, std::mt19937& rng) {
  std::string key;
  if (c.kind == CdxKeyKind::Binary) {
    std::uniform_int_distribution<int> value(-3000, 3000);
    key = xbase::cdxEncodeNumber(value(rng) / 4.0);
  } else if (c.keyLength <= 2) {
    key = std::string(1, static_cast<char>('A' + rng() % 3));
  } else {
    key = randomName(rng);
  }
  key.resize(static_cast<std::size_t>(c.keyLength), c.kind == CdxKeyKind::Binary ? '\0' : ' ');
  return key;
}

class CdxTreeTest : public ::testing::TestWithParam<TreeCase> {
 protected:
  CdxKeyRules rules() const {
    const TreeCase& c = GetParam();
    return CdxKeyRules(c.kind, c.keyLength, rank());
  }
  // The same pointer goes to the key rules, to create() and to open(), so that model and file sort
  // alike. Null stands for the cases without the collation table.
  const xbase::CollationRank* rank() const {
    return GetParam().eswin ? &xbase::collationRank() : nullptr;
  }
  // The old file object is gone once this returns, so callers must fetch the tag again from the
  // new file. open() is not told the kind of the keys, which is why it is set here by hand.
  std::unique_ptr<CdxFile> reopen(std::unique_ptr<CdxFile> file) {
    file->close();
    auto again = CdxFile::open(path_, true, rank());
    if (CdxTag* t = again->tag("T")) t->setKeyKind(GetParam().kind);
    return again;
  }

  // Every walk and seek of the tag agrees with the model.
  void expectAgrees(CdxTag& tag, Model& model) {
    const auto& want = model.sorted();
    // The walks come first and are fatal, because everything below uses want as the true order. A
    // fatal failure leaves only this helper; the test that called it runs on.
    ASSERT_EQ(walkForward(tag), want);
    ASSERT_EQ(walkBackward(tag), want);
    EXPECT_EQ(tag.keyCount(), want.size());
    EXPECT_EQ(tag.verify(), "");
    xbase::CdxCursor c(tag);
    // Seeks about a hundred entries spread over the tag: 5000 / 97 gives a stride of 51, so 99
    // entries. Below 97 entries the division gives 0, and max turns that into every entry.
    const std::size_t stride = std::max<std::size_t>(1, want.size() / 97);
    for (std::size_t i = 0; i < want.size(); i += stride) {
      const Entry& e = want[i];
      ASSERT_TRUE(c.positionAt(e.key, e.recNo)) << e;
      EXPECT_EQ(c.recNo(), e.recNo);
      // substr stops at the end of the key, so one-byte keys simply try the same prefix three
      // times.
      for (std::size_t len : {std::size_t{1}, std::size_t{3}, e.key.size()}) {
        const std::string prefix = e.key.substr(0, len);
        const std::size_t at = model.lowerBound(prefix);
        ASSERT_TRUE(c.seek(prefix));
        // The record number is compared as well, so among equal keys the seek must stop at the
        // first one.
        EXPECT_EQ((Entry{std::string(c.key()), c.recNo()}), want[at]) << "prefix " << prefix;
        EXPECT_TRUE(c.matches(prefix));
      }
      EXPECT_FALSE(c.positionAt(e.key, e.recNo + 1000000));
    }
    if (!want.empty()) {
      ASSERT_TRUE(c.goFraction(0.0));
      EXPECT_EQ(c.recNo(), want.front().recNo);
      EXPECT_EQ(c.fraction(), 0.0);
      ASSERT_TRUE(c.goFraction(1.0));
      EXPECT_EQ(c.recNo(), want.back().recNo);
      // Starts below any fraction so that the first check passes. Neighbours may share a fraction,
      // but it may never fall on the way forward.
      double before = -1;
      for (bool ok = c.first(); ok; ok = c.next()) {
        double f = c.fraction();
        EXPECT_GE(f, before);
        EXPECT_LE(f, 1.0);
        before = f;
        // Together with the step of the outer loop this checks every 51st entry. The break then
        // keeps the loop from calling next() again after the end.
        for (int skip = 0; skip < 50 && ok; ++skip) ok = c.next();
        if (!ok) break;
      }
    } else {
      EXPECT_FALSE(c.first());
      EXPECT_FALSE(c.last());
      EXPECT_FALSE(c.seek("A"));
    }
  }

  TempFolder dir_;
  // Must stay below dir_: members are initialised in the order they are declared, and this one
  // calls dir_.
  std::string path_ = dir_.file("t.cdx");
};

TEST_P(CdxTreeTest, BuiltTagAgreesWithModelBeforeAndAfterReopen) {
  const TreeCase& c = GetParam();
  std::mt19937 rng(7);
  Model model(rules());
  for (int i = 0; i < c.entries; ++i) {
    // Spreads the record numbers up to maxRecNo: 20000000 / 2000 gives steps of 10000, from 1 to
    // 19990001, while 5000 / 5000 gives plain 1 to 5000.
    model.add(keyFor(c, rng),
              static_cast<std::uint32_t>(i) * (c.maxRecNo / std::max(c.entries, 1)) + 1);
  }
  auto file = CdxFile::create(path_, rank());
  CdxTag* tag = file->addTag({"t", "KEY", "", c.kind, c.keyLength, false}, model.entries());
  ASSERT_NE(tag, nullptr);
  expectAgrees(*tag, model);
  file = reopen(std::move(file));
  ASSERT_NE(file->tag("T"), nullptr);
  expectAgrees(*file->tag("T"), model);
}

TEST_P(CdxTreeTest, RandomInsertsAndDeletesAgreeWithModel) {
  const TreeCase& c = GetParam();
  std::mt19937 rng(11);
  Model model(rules());
  std::vector<Entry> live;
  for (int i = 0; i < c.entries / 2; ++i) {
    Entry e{keyFor(c, rng), static_cast<std::uint32_t>(i + 1)};
    model.add(e.key, e.recNo);
    live.push_back(e);
  }
  auto file = CdxFile::create(path_, rank());
  CdxTag* tag = file->addTag({"t", "KEY", "", c.kind, c.keyLength, false}, model.entries());
  std::uint32_t nextRec = static_cast<std::uint32_t>(live.size()) + 1;
  const int ops = std::max(c.entries, 40);
  for (int i = 0; i < ops; ++i) {
    // The tag grows in the first half, with 65 inserts in 100, and shrinks in the second with 30.
    // An empty list forces an insert, as there is nothing to remove.
    const bool insert = live.empty() || rng() % 100 < (i < ops / 2 ? 65 : 30);
    if (insert) {
      // Record numbers wrap round within 1 to maxRecNo: with 5000, a nextRec of 4999 gives 5000
      // and 5000 gives 1. A number may so come back under another key, and a pair already in the
      // tag is skipped below to keep live free of doubles.
      Entry e{keyFor(c, rng), nextRec++ % c.maxRecNo + 1};
      if (tag->contains(Model::bytes(e.key), e.recNo)) continue;
      tag->insert(Model::bytes(e.key), e.recNo);
      model.add(e.key, e.recNo);
      live.push_back(e);
    } else {
      std::size_t at = rng() % live.size();
      ASSERT_TRUE(tag->remove(Model::bytes(live[at].key), live[at].recNo)) << live[at];
      model.remove(live[at].key, live[at].recNo);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (i % 97 == 0) {
      ASSERT_EQ(tag->verify(), "") << "after operation " << i;
    }
  }
  expectAgrees(*tag, model);
  // Equal, entry by entry, to a fresh build of the same entries.
  CdxTag* fresh = file->addTag({"fresh", "KEY", "", c.kind, c.keyLength, false}, model.entries());
  EXPECT_EQ(walkForward(*fresh), walkForward(*tag));
  file = reopen(std::move(file));
  expectAgrees(*file->tag("T"), model);
  // Deleting everything leaves an empty, sound tag.
  CdxTag* t = file->tag("T");
  for (const Entry& e : live) ASSERT_TRUE(t->remove(Model::bytes(e.key), e.recNo));
  EXPECT_EQ(t->verify(), "");
  EXPECT_EQ(t->keyCount(), 0u);
  EXPECT_TRUE(walkForward(*t).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CdxTreeTest,
    ::testing::Values(TreeCase{"names30", CdxKeyKind::Character, 30, true, 5000, 5000},
                      TreeCase{"bytewise10", CdxKeyKind::Character, 10, false, 700, 700},
                      TreeCase{"single", CdxKeyKind::Character, 10, true, 1, 1},
                      TreeCase{"empty", CdxKeyKind::Character, 20, true, 0, 1},
                      TreeCase{"wide240", CdxKeyKind::Character, 240, true, 400, 400},
                      TreeCase{"dups1", CdxKeyKind::Character, 1, true, 3000, 3000},
                      TreeCase{"numbers", CdxKeyKind::Binary, 8, false, 3000, 3000},
                      TreeCase{"bigRecNos", CdxKeyKind::Binary, 8, false, 2000, 20000000}),
    [](const auto& info) { return std::string(info.param.name); });

// A cursor keeps its place while the tag changes under it.
TEST(CdxCursorTest, FollowsChangesToItsTag) {
  TempFolder dir;
  const CdxKeyRules rules(CdxKeyKind::Character, 4);
  Model model(rules);
  // Record r has the key 1000 + r, from "1001" to "1600". All are four digits wide, so byte order
  // is also number order.
  for (std::uint32_t r = 1; r <= 600; ++r) model.add(std::to_string(1000 + r), r);
  auto file = CdxFile::create(dir.file("c.cdx"), nullptr);
  CdxTag* tag = file->addTag({"c", "K", "", CdxKeyKind::Character, 4, false}, model.entries());
  xbase::CdxCursor c(*tag);
  ASSERT_TRUE(c.positionAt("1300", 300));
  ASSERT_TRUE(tag->remove(Model::bytes(std::string("1300")), 300));
  ASSERT_TRUE(c.next());
  EXPECT_EQ(c.recNo(), 301u);  // the entry that followed the removed one
  tag->insert(Model::bytes(std::string("1300")), 300);
  ASSERT_TRUE(c.prev());
  EXPECT_EQ(c.recNo(), 300u);
  ASSERT_TRUE(tag->remove(Model::bytes(std::string("1300")), 300));
  ASSERT_TRUE(c.prev());
  EXPECT_EQ(c.recNo(), 299u);
  // The last entry is the edge case: once it is removed nothing follows the cursor, yet prev()
  // must still find the new last one.
  ASSERT_TRUE(c.positionAt("1600", 600));
  ASSERT_TRUE(tag->remove(Model::bytes(std::string("1600")), 600));
  ASSERT_TRUE(c.prev());
  EXPECT_EQ(c.recNo(), 599u);
}

}  // namespace
