// Tags whose entries went through CdxSorter, in one chunk, in runs merged from memory and in runs
// merged from the scratch file, compared entry by entry with a plain sorted model.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "support/CdxModel.h"
#include "support/FileBytes.h"
#include "xbase/cdx/CdxSorter.h"
#include "xbase/text/CodePage.h"

namespace {

using namespace cdxtest;
using xbase::CdxBuilder;
using xbase::CdxFile;
using xbase::CdxKeyKind;
using xbase::CdxKeyRules;
using xbase::CdxSorter;

struct SortCase {
  const char* name;
  CdxKeyKind kind;
  int keyLength;
  bool unique;
  int entries;
  std::size_t memory;
  bool spills;
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

constexpr std::size_t kLots = std::size_t{32} << 20;

const SortCase kCases[] = {
    {"names in one chunk", CdxKeyKind::Character, 24, false, 300, kLots, false},
    {"names in runs in memory", CdxKeyKind::Character, 24, false, 20000, 1500000, false},
    {"names in runs on disk", CdxKeyKind::Character, 24, false, 20000, 1, true},
    {"long names in runs on disk", CdxKeyKind::Character, 100, false, 5000, 1, true},
    {"unique names across runs", CdxKeyKind::Character, 24, true, 20000, 1, true},
    {"one letter, most keys equal", CdxKeyKind::Character, 1, false, 20000, 1, true},
    {"bytes before the blank", CdxKeyKind::Character, 2, false, 20000, 1, true},
    {"numbers in runs in memory", CdxKeyKind::Binary, 8, false, 20000, 1500000, false},
    {"unique numbers across runs", CdxKeyKind::Binary, 8, true, 20000, 1, true},
};

std::string keyFor(const SortCase& c, std::mt19937& rng) {
  std::string key;
  if (c.kind == CdxKeyKind::Binary) {
    std::uniform_int_distribution<int> value(-500, 500);
    key = xbase::cdxEncodeNumber(value(rng) / 4.0);
  } else if (c.keyLength == 1) {
    key = std::string(1, static_cast<char>('A' + rng() % 3));
  } else if (c.keyLength == 2) {
    // "A" padded sorts after "A\x01": a key may be the one before it cut short.
    const char* const keys[] = {"A", "A\x01", "\x01", ""};
    key = keys[rng() % 4];
  } else {
    key = randomName(rng);
  }
  key.resize(static_cast<std::size_t>(c.keyLength), c.kind == CdxKeyKind::Binary ? '\0' : ' ');
  return key;
}

class CdxSorterTest : public ::testing::TestWithParam<SortCase> {
 protected:
  TempFolder dir_;
};

TEST_P(CdxSorterTest, GivesTheEntriesInTagOrder) {
  const SortCase& c = GetParam();
  const CdxKeyRules rules(c.kind, c.keyLength, &xbase::collationRank());
  Model model(rules);
  const std::string scratch = dir_.file("t.cdx.tmp.sort0");
  CdxSorter sorter(rules, c.memory, scratch, dir_.file("t.cdx"));
  std::mt19937 rng(7);
  for (int i = 1; i <= c.entries; ++i) {
    const std::string key = keyFor(c, rng);
    sorter.add(key, static_cast<std::uint32_t>(i));
    model.add(key, static_cast<std::uint32_t>(i));
  }
  EXPECT_EQ(sorter.spilled(), c.spills);
  // The scratch file is gone from the folder from the moment it is made.
  EXPECT_FALSE(std::filesystem::exists(scratch));
  CdxBuilder builder(rules);
  sorter.drainInto(builder, c.unique);
  EXPECT_EQ(sorter.size(), 0u);

  auto file = CdxFile::create(dir_.file("t.cdx"), &xbase::collationRank());
  xbase::CdxTag* tag = file->addTag({"t", "KEY", "", c.kind, c.keyLength, c.unique}, builder);
  EXPECT_EQ(tag->verify(), "");
  std::vector<Entry> want;
  for (const Entry& e : model.sorted()) {
    if (c.unique && !want.empty() && want.back().key == e.key) continue;
    want.push_back(e);
  }
  EXPECT_EQ(walkForward(*tag), want);
}

INSTANTIATE_TEST_SUITE_P(Cases, CdxSorterTest, ::testing::ValuesIn(kCases));

// Keys that come in tag order skip the sort and the merge: the same entries as sorted ones, with
// equal keys in record order, and a key out of order at the very end still sorted into place.
TEST(CdxSorterInOrder, KeysThatComeInOrderGiveTheEntriesInTagOrder) {
  enum class Arrival { InOrder, InOrderWithTies, LastOutOfOrder };
  struct Case {
    const char* name;
    Arrival arrival;
    int keyLength;
    bool unique;
    std::size_t memory;
  };
  const Case cases[] = {
      {"in order, one chunk", Arrival::InOrder, 24, false, kLots},
      {"in order, runs on disk", Arrival::InOrder, 24, false, 1},
      {"short keys in order, runs on disk", Arrival::InOrder, 8, false, 1},
      {"ties, runs on disk", Arrival::InOrderWithTies, 24, false, 1},
      {"ties, unique, runs on disk", Arrival::InOrderWithTies, 24, true, 1},
      {"one letter, ties, runs in memory", Arrival::InOrderWithTies, 1, false, 1500000},
      {"last out of order, one chunk", Arrival::LastOutOfOrder, 24, false, kLots},
      {"last out of order, runs on disk", Arrival::LastOutOfOrder, 24, false, 1},
      {"short, last out of order, on disk", Arrival::LastOutOfOrder, 8, true, 1},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CdxKeyRules rules(CdxKeyKind::Character, c.keyLength, &xbase::collationRank());
    const SortCase keys{"", rules.kind(), c.keyLength, false, 0, 0, false};
    std::mt19937 rng(3);
    std::vector<std::string> sorted;
    for (int i = 0; i < 20000; ++i) sorted.push_back(keyFor(keys, rng));
    Model order(rules);
    for (const std::string& k : sorted) order.add(k, 0);
    sorted.clear();
    for (const Entry& e : order.sorted()) {
      // Every key but the first few thrice over, when ties are asked for.
      const int times = c.arrival == Arrival::InOrderWithTies && sorted.size() > 3 ? 3 : 1;
      for (int t = 0; t < times; ++t) sorted.push_back(e.key);
    }
    if (c.arrival == Arrival::LastOutOfOrder) {
      std::string least(static_cast<std::size_t>(c.keyLength), ' ');
      least[0] = '!';
      sorted.push_back(least);
    }
    Model model(rules);
    CdxSorter sorter(rules, c.memory, dir.file("t.cdx.tmp.sort0"), dir.file("t.cdx"));
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      sorter.add(sorted[i], static_cast<std::uint32_t>(i + 1));
      model.add(sorted[i], static_cast<std::uint32_t>(i + 1));
    }
    EXPECT_EQ(sorter.cameInOrder(), c.arrival != Arrival::LastOutOfOrder);
    EXPECT_EQ(sorter.spilled(), c.memory == 1);
    CdxBuilder builder(rules);
    sorter.drainInto(builder, c.unique);
    auto file = CdxFile::create(dir.file("t.cdx"), &xbase::collationRank());
    xbase::CdxTag* tag =
        file->addTag({"t", "KEY", "", rules.kind(), c.keyLength, c.unique}, builder);
    EXPECT_EQ(tag->verify(), "");
    std::vector<Entry> want;
    for (const Entry& e : model.sorted()) {
      if (c.unique && !want.empty() && want.back().key == e.key) continue;
      want.push_back(e);
    }
    EXPECT_EQ(walkForward(*tag), want);
  }
}

// A tag's records gathered in parts by sorters of their own, each part merged into one run or
// left in its runs, in memory or on disk, then taken by one sorter and merged: the same index
// file as one sorter gives, for plain and unique tags.
TEST(CdxSorterParts, PartsTakenByOneSorterGiveTheSameFile) {
  TempFolder dir;
  const CdxKeyRules rules(CdxKeyKind::Character, 24, &xbase::collationRank());
  std::vector<std::string> keys;
  std::mt19937 rng(5);
  const SortCase c{"", rules.kind(), 24, false, 0, 0, false};
  for (int i = 0; i < 9000; ++i) keys.push_back(keyFor(c, rng));
  const auto fileOf = [&](CdxBuilder& builder, bool unique, const std::string& name) {
    const std::string path = dir.file(name);
    auto file = CdxFile::create(path, &xbase::collationRank());
    xbase::CdxTag* tag = file->addTag({"t", "KEY", "", rules.kind(), 24, unique}, builder);
    EXPECT_EQ(tag->verify(), "");
    file.reset();
    return rankdesk::testing::fileBytes(path);
  };
  for (const bool unique : {false, true}) {
    SCOPED_TRACE(unique ? "unique" : "plain");
    CdxSorter whole(rules, kLots, dir.file("w.sort"), dir.file("w.cdx"));
    for (std::size_t i = 0; i < keys.size(); ++i) {
      whole.add(keys[i], static_cast<std::uint32_t>(i + 1));
    }
    CdxBuilder one(rules);
    whole.drainInto(one, unique);
    const std::string want = fileOf(one, unique, "one.cdx");

    struct Split {
      std::size_t memory;
      bool mergeEach;
    };
    for (const Split split : {Split{1, true}, Split{1, false}, Split{1500000, false},
                              Split{1500000, true}, Split{kLots, true}}) {
      SCOPED_TRACE("memory " + std::to_string(split.memory) +
                   (split.mergeEach ? ", each part merged" : ""));
      // Three parts of the records, the middle one the last to end, as threads may.
      std::vector<std::unique_ptr<CdxSorter>> parts;
      const std::size_t bounds[] = {0, 2500, 7000, keys.size()};
      for (std::size_t k = 0; k < 3; ++k) {
        parts.push_back(std::make_unique<CdxSorter>(
            rules, split.memory, dir.file("p.sort" + std::to_string(k)), dir.file("p.cdx")));
        for (std::size_t i = bounds[k]; i < bounds[k + 1]; ++i) {
          parts[k]->add(keys[i], static_cast<std::uint32_t>(i + 1));
        }
        if (split.mergeEach) {
          parts[k]->mergeIntoOne();
          EXPECT_TRUE(parts[k]->spilled());
        }
      }
      parts[1]->absorb(*parts[2]);
      parts[1]->absorb(*parts[0]);
      EXPECT_EQ(parts[0]->size(), 0u);
      EXPECT_EQ(parts[1]->size(), keys.size());
      CdxBuilder merged(rules);
      parts[1]->drainInto(merged, unique);
      EXPECT_EQ(fileOf(merged, unique, "parts.cdx"), want);
    }
  }
}

// Leaves that wait in the scratch file for write() come back as they went: the index file is the
// one the builder writes from memory, byte for byte, for long and short keys, whatever number
// of leaves is held.
TEST(CdxBuilderScratch, LeavesFromTheScratchFileGiveTheSameFile) {
  TempFolder dir;
  for (const int keyLength : {40, 8}) {
    SCOPED_TRACE(keyLength);
    const CdxKeyRules rules(keyLength == 8 ? CdxKeyKind::Binary : CdxKeyKind::Character, keyLength,
                            &xbase::collationRank());
    std::vector<Entry> entries;
    std::mt19937 rng(11);
    const SortCase c{"", rules.kind(), keyLength, false, 0, 0, false};
    for (std::uint32_t r = 1; r <= 60000; ++r) {
      // Numbers mostly different, so that they fill many leaves too.
      entries.push_back({keyLength == 8
                             ? xbase::cdxEncodeNumber(static_cast<double>(rng() % 1000000))
                             : keyFor(c, rng),
                         r});
    }
    Model model(rules);
    for (const Entry& e : entries) model.add(e.key, e.recNo);
    const std::vector<Entry> sorted = model.sorted();
    std::vector<std::string> files;
    for (const std::size_t held : {std::size_t{1} << 30, std::size_t{0}, std::size_t{300}}) {
      const std::string path = dir.file("t" + std::to_string(files.size()) + ".cdx");
      CdxBuilder builder(rules, dir.file("t.cdx.tmp.sort"), path, held);
      for (const Entry& e : sorted) {
        builder.add(reinterpret_cast<const std::uint8_t*>(e.key.data()), e.recNo);
      }
      EXPECT_EQ(builder.spilled(), held < 1000);
      auto file = CdxFile::create(path, &xbase::collationRank());
      xbase::CdxTag* tag = file->addTag({"t", "KEY", "", rules.kind(), keyLength, false}, builder);
      EXPECT_EQ(tag->verify(), "");
      EXPECT_EQ(walkForward(*tag), sorted);
      file.reset();
      files.push_back(rankdesk::testing::fileBytes(path));
    }
    EXPECT_EQ(files[1], files[0]);
    EXPECT_EQ(files[2], files[0]);
  }
}

TEST(CdxBuilderScratch, AScratchFileThatCannotBeMadeIsAWriteFailureOfTheIndex) {
  TempFolder dir;
  const CdxKeyRules rules(CdxKeyKind::Character, 10);
  CdxBuilder builder(rules, dir.file("missing/t.cdx.tmp.sort"), dir.file("t.cdx"), 0);
  const xbase::Failure f = failureOf([&] {
    for (std::uint32_t r = 1; r <= 100000; ++r) {
      builder.add(reinterpret_cast<const std::uint8_t*>("ABCDEFGHIJ"), r);
    }
  });
  EXPECT_EQ(f.kind, xbase::FailureKind::Write);
  EXPECT_EQ(f.fileName, dir.file("t.cdx"));
}

TEST(CdxSorterFailure, AScratchFileThatCannotBeMadeIsAWriteFailureOfTheIndex) {
  TempFolder dir;
  const CdxKeyRules rules(CdxKeyKind::Character, 10);
  CdxSorter sorter(rules, 1, dir.file("missing/t.cdx.tmp.sort0"), dir.file("t.cdx"));
  const xbase::Failure f = failureOf([&] {
    for (std::uint32_t r = 1; r <= 1000; ++r) sorter.add("ABCDEFGHIJ", r);
  });
  EXPECT_EQ(f.kind, xbase::FailureKind::Write);
  EXPECT_EQ(f.subcode, xbase::code(xbase::Subcode::Write));
  EXPECT_EQ(f.fileName, dir.file("t.cdx"));
  EXPECT_EQ(f.osCode, xbase::oscode::kPathNotFound);
}

}  // namespace
