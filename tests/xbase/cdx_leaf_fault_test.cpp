// Damaged entries of one leaf page: the fault reported is the first in entry order, at the
// offset of its key info and in its own words, whichever other faults follow it; a leaf read
// entry by entry (a walk) and a leaf decoded whole say the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xbase/cdx/CdxFormat.h"
#include "xbase/cdx/CdxLeafReader.h"
#include "xbase/cdx/CdxNode.h"

namespace {

using F = xbase::CdxFormat;

constexpr int kKeyLength = 10;
// Enough entries that whole 10-byte keys would not all fit on the page: the running-in cases
// depend on it, and the tests assert it through firstRunningIn.
constexpr int kEntries = 60;

const xbase::CdxKeyRules& rules() {
  static const xbase::CdxKeyRules r(xbase::CdxKeyKind::Character, kKeyLength);
  return r;
}

// A sound leaf of kEntries keys sharing most of their bytes.
xbase::CdxPage soundLeaf() {
  xbase::CdxLeafBuilder builder(rules());
  // Starting at 1000 keeps every number four digits long, so the keys ascend as bytes. K1000 and
  // K1001 share four bytes, K1009 and K1010 only three. Record numbers are the entry index plus
  // one.
  for (int i = 0; i < kEntries; ++i) {
    std::string key = "K" + std::to_string(1000 + i);
    key.resize(kKeyLength, ' ');
    builder.add(reinterpret_cast<const std::uint8_t*>(key.data()),
                static_cast<std::uint32_t>(i + 1));
  }
  xbase::CdxPage page{};
  builder.finish(F::kAttrLeaf, F::kNoPage, F::kNoPage, page);
  return page;
}

// The width is read from the page because the builder sets it; every info offset here is computed
// from it.
int infoBytes(const xbase::CdxPage& page) { return page[F::kLeafInfoBytes]; }
int infoOffset(const xbase::CdxPage& page, int entry) {
  return F::kLeafData + entry * infoBytes(page);
}

// Gives entry its duplicate and trail counts, its record number kept.
void setCounts(xbase::CdxPage& page, int entry, std::uint64_t dup, std::uint64_t trail) {
  const int bytes = infoBytes(page);
  const int recBits = page[F::kLeafRecBits];
  const int dupBits = page[F::kLeafDupBits];
  const int trailBits = page[F::kLeafTrailBits];
  std::uint8_t* at = page.data() + infoOffset(page, entry);
  std::uint64_t v = 0;
  // Key info is little-endian: the record number takes the lowest bits, the duplicate count the
  // next ones and the trail count those above.
  for (int b = 0; b < bytes; ++b) v |= std::uint64_t{at[b]} << (8 * b);
  const std::uint64_t recMask = (std::uint64_t{1} << recBits) - 1;
  v = (v & recMask) | (dup << recBits) | (trail << (recBits + dupBits));
  // A count too wide for its field would spill into its neighbour. These checks come before the
  // write-back, so a failure leaves the page as it was, but it returns from this helper only, not
  // from the calling test.
  ASSERT_LT(dup, std::uint64_t{1} << dupBits);
  ASSERT_LT(trail, std::uint64_t{1} << trailBits);
  for (int b = 0; b < bytes; ++b) at[b] = static_cast<std::uint8_t>(v >> (8 * b));
}

// Every entry from 0 through last brings all its bytes new.
void allFresh(xbase::CdxPage& page, int last) {
  for (int i = 0; i <= last; ++i) setCounts(page, i, 0, 0);
}

// The first entry whose new bytes, all kKeyLength of each from entry 0 on, reach the key info.
int firstRunningIn(const xbase::CdxPage& page) {
  const int infoEnd = infoOffset(page, kEntries);
  for (int i = 0; i < kEntries; ++i) {
    // Key bytes fill the page from its end downwards, so with whole keys entry 2 starts 30 bytes
    // before the end. Touching the end of the key info is still allowed; only going below it
    // counts. The result is -1 when every key fits whole.
    if (static_cast<int>(F::kPageSize) - (i + 1) * kKeyLength < infoEnd) return i;
  }
  return -1;
}

struct Fault {
  int offset;
  std::string what;
  friend bool operator==(const Fault&, const Fault&) = default;
};

// Lets a failed comparison print the offset and the words.
std::ostream& operator<<(std::ostream& out, const Fault& f) {
  return out << f.offset << ": " << f.what;
}

// Compared in full with the text the decoders give, so a change of wording there must be made here
// too.
const char* const kCounts = "duplicate and trail counts exceed the key length";
const char* const kFirst = "first key of a leaf repeats a previous key";
const char* const kRunsIn = "key bytes run into the key info";

TEST(CdxLeafFaultTest, SoundLeafReadsEveryEntry) {
  const xbase::CdxPage page = soundLeaf();
  ASSERT_GE(firstRunningIn(page), 1);
  xbase::CdxLeafReader reader;
  xbase::CdxDecodeError err;
  ASSERT_TRUE(reader.open(page.data(), rules(), err)) << err.what;
  ASSERT_EQ(reader.count(), static_cast<std::size_t>(kEntries));
  for (int i = 0; i < kEntries; ++i) {
    // open() leaves the reader before the first entry, so advance() comes before each key is read,
    // the first included.
    reader.advance();
    std::string key = "K" + std::to_string(1000 + i);
    key.resize(kKeyLength, ' ');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.key()), kKeyLength), key);
    EXPECT_EQ(reader.recNo(), static_cast<std::uint32_t>(i + 1));
  }
}

TEST(CdxLeafFaultTest, TheFirstFaultInEntryOrderIsReported) {
  const xbase::CdxPage sound = soundLeaf();
  const int runsIn = firstRunningIn(sound);
  // Entry 2 must come before the running-in entry and the one after it must exist, or the mixed
  // cases would not have their faults in the intended order. This also rules out -1.
  ASSERT_GE(runsIn, 3);
  ASSERT_LT(runsIn + 2, kEntries);
  struct Case {
    const char* name;
    void (*damage)(xbase::CdxPage&, int runsIn);
    // -1 stands for the running-in entry, which is known only once the leaf is built.
    int entry;  // of the fault reported
    const char* what;
  };
  // Counts fail when their sum passes 10: 6 and 5 make 11. For entry 0, 1 and 5 fit, so the repeat
  // itself is the fault, while 8 and 8 make 16 and the count fault is reported ahead of the
  // repeat.
  const Case cases[] = {
      {"CountsExceedTheKey", [](xbase::CdxPage& p, int) { setCounts(p, 5, 6, 5); }, 5, kCounts},
      {"CountsExceedTheKeyInTheLastEntry",
       [](xbase::CdxPage& p, int) { setCounts(p, kEntries - 1, 10, 1); }, kEntries - 1, kCounts},
      {"FirstKeyRepeats", [](xbase::CdxPage& p, int) { setCounts(p, 0, 1, 5); }, 0, kFirst},
      {"FirstKeyRepeatsBeyondTheKey", [](xbase::CdxPage& p, int) { setCounts(p, 0, 8, 8); }, 0,
       kCounts},
      {"KeyBytesRunIntoTheInfo", [](xbase::CdxPage& p, int r) { allFresh(p, r); }, -1, kRunsIn},
      {"RunningInComesBeforeLaterCounts",
       [](xbase::CdxPage& p, int r) {
         allFresh(p, r);
         // 9 and 9 make 18, a fault of its own, but one entry after the key bytes have already run
         // in.
         setCounts(p, r + 1, 9, 9);
       },
       -1, kRunsIn},
      {"CountsComeBeforeLaterRunningIn",
       [](xbase::CdxPage& p, int r) {
         allFresh(p, r);
         setCounts(p, 2, 9, 9);
       },
       2, kCounts},
      {"FirstKeyRepeatsBeforeLaterFaults",
       [](xbase::CdxPage& p, int r) {
         allFresh(p, r);
         setCounts(p, 0, 1, 0);
         setCounts(p, 4, 9, 9);
       },
       0, kFirst},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages its own copy, so faults don't add up from one case to the next.
    xbase::CdxPage page = sound;
    c.damage(page, runsIn);
    const Fault expected{infoOffset(page, c.entry < 0 ? runsIn : c.entry), c.what};
    xbase::CdxLeafReader reader;
    xbase::CdxDecodeError err;
    // No advance() is needed to meet the fault: open() refuses the leaf even when only the last
    // entry is damaged.
    EXPECT_FALSE(reader.open(page.data(), rules(), err));
    // The inner parentheses keep the macro from splitting its arguments at the comma in the
    // braces.
    EXPECT_EQ((Fault{err.offset, err.what}), expected);
    xbase::CdxNode node;
    xbase::CdxDecodeError decodeErr;
    EXPECT_FALSE(xbase::cdxDecodeNode(page.data(), page.size(), rules(), node, decodeErr));
    EXPECT_EQ((Fault{decodeErr.offset, decodeErr.what}), expected);
  }
}

}  // namespace
