// Orders held in memory as lists of record numbers, the whole-table scan and the change count.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/SmallTables.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"

namespace xbase {
namespace {

using testing::PlayerRow;
using testing_support::TempFolder;
using Recs = std::vector<std::uint32_t>;

constexpr int kClub = 3;

Recs walk(WorkArea& a) {
  Recs r;
  for (a.goTop(); !a.eof(); a.skip(1)) r.push_back(a.recNo());
  return r;
}

Recs walkBack(WorkArea& a) {
  Recs r;
  for (a.goBottom(); !a.eof(); a.skip(-1)) {
    r.push_back(a.recNo());
    if (a.bof()) break;
  }
  if (!r.empty() && a.bof()) r.pop_back();
  return r;
}

class ListOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 40 players; every eighth is in club "X", record 9 is deleted.
    std::vector<PlayerRow> rows;
    for (int i = 1; i <= 40; ++i) {
      rows.push_back({"L" + std::to_string(i), "P" + std::to_string(i), 1000.0 + i,
                      i % 8 == 1 ? "X" : "Y", i == 9});
    }
    testing::makePlayers(dir.file("p.dbf"), rows);
    area = ws.use(dir.file("p.dbf"), "p");
    ASSERT_NE(area, nullptr);
    area->createTag("", "jug", "jug");
  }

  TempFolder dir;
  Workspace ws;
  WorkArea* area = nullptr;
};

TEST_F(ListOrderTest, WalksTheListBothWaysSkippingWhatIsNotVisible) {
  // Every record from the last to the first.
  auto reversed = std::make_shared<Recs>();
  for (std::uint32_t r = 40; r >= 1; --r) reversed->push_back(r);
  area->setListOrder(reversed);
  EXPECT_TRUE(area->listOrdered());
  EXPECT_EQ(area->order(), "");
  Recs expected;
  for (std::uint32_t r = 40; r >= 1; --r) {
    if (r != 9) expected.push_back(r);
  }
  EXPECT_EQ(walk(*area), expected);
  EXPECT_EQ(walkBack(*area), Recs(expected.rbegin(), expected.rend()));
  EXPECT_EQ(area->keyCount(), 40u);

  // A filter few records pass is walked as its short list, in the list's order.
  area->setFilter(area->compile("club = 'X'"));
  EXPECT_EQ(walk(*area), (Recs{33, 25, 17, 1}));
  area->goTo(25);
  area->skip(1);
  EXPECT_EQ(area->recNo(), 17u);
  area->skip(-2);
  EXPECT_EQ(area->recNo(), 33u);

  // So few that the area walks its own short list of them, placed by the list order.
  area->setFilter(area->compile("lic = 'L33' .or. lic = 'L2 '"));
  EXPECT_EQ(walk(*area), (Recs{33, 2}));

  // A tag replaces the list.
  area->setFilter(nullptr);
  area->setOrder("jug");
  EXPECT_FALSE(area->listOrdered());
  EXPECT_EQ(area->order(), "JUG");
}

TEST_F(ListOrderTest, RecordsMissingFromTheListAreNotReached) {
  area->setListOrder(std::make_shared<Recs>(Recs{5, 3, 7}));
  EXPECT_EQ(walk(*area), (Recs{5, 3, 7}));
  area->goTo(3);
  area->skip(1);
  EXPECT_EQ(area->recNo(), 7u);
  area->skip(1);
  EXPECT_TRUE(area->eof());
  area->goFraction(0.5);
  EXPECT_EQ(area->recNo(), 3u);
}

TEST_F(ListOrderTest, ScanVisitsEveryRecordWithoutMoving) {
  area->setOrder("jug");
  area->goTo(12);
  const ExpressionPtr club = area->compile("club");
  Recs seen, deleted;
  std::string clubs;
  area->scan(*club, [&](std::uint32_t r, bool isDeleted, const Value& v) {
    seen.push_back(r);
    if (isDeleted) deleted.push_back(r);
    clubs += v.text().substr(0, 1);
  });
  ASSERT_EQ(seen.size(), 40u);
  EXPECT_EQ(seen.front(), 1u);
  EXPECT_EQ(seen.back(), 40u);
  EXPECT_EQ(deleted, Recs{9});
  EXPECT_EQ(clubs.substr(0, 10), "XYYYYYYYXY");
  EXPECT_EQ(area->recNo(), 12u);
  EXPECT_EQ(area->field("lic").text().substr(0, 3), "L12");
}

TEST_F(ListOrderTest, TheChangeCountGrowsWithEveryChange) {
  const std::uint64_t start = area->changeCount();
  area->goTo(3);
  area->skip(1);
  area->setOrder("jug");
  EXPECT_EQ(area->changeCount(), start);
  area->writeField(kClub, Value::character("Z"));
  const std::uint64_t written = area->changeCount();
  EXPECT_GT(written, start);
  area->setDeleted(true);
  EXPECT_GT(area->changeCount(), written);
  const std::uint64_t deleted = area->changeCount();
  area->appendBlank();
  EXPECT_GT(area->changeCount(), deleted);
}

}  // namespace
}  // namespace xbase
