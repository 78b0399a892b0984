// Filters that the work area remembers per record: every movement must show what evaluating
// the filter afresh would show, through writes that make records pass or fail, appends,
// deletions and order changes. The expected records come from a plain model of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/SmallTables.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"
#include "xbase/dbf/TableBuilder.h"

namespace xbase {
namespace {

using testing::PlayerRow;
using testing_support::TempFolder;
using Recs = std::vector<std::uint32_t>;

constexpr int kPlayers = 320;  // 8 pass "club = 'X'": few enough for the short list

// Field indexes in SmallTables' player table.
constexpr int kJug = 1;
constexpr int kClub = 3;

struct ModelRow {
  std::string jug;  // padded to the field's 12 bytes, as the tag compares it
  std::string club;
  bool deleted = false;
};

std::string padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

class FilterCacheTest : public ::testing::Test {
 public:
  TempFolder dir{TempFolder::inMemory()};
  Workspace ws;
  WorkArea* p = nullptr;
  std::vector<ModelRow> model;  // model[r - 1] is record r
  std::string passClub = "X";
  bool byName = true;

  void SetUp() override {
    std::vector<PlayerRow> rows;
    for (int i = 0; i < kPlayers; ++i) {
      // Names out of record order.
      const std::string jug = "N" + std::to_string((i * 7919) % 1009);
      const std::string club = i % 41 == 4 ? "X" : "C" + std::to_string(i % 5);
      rows.push_back({"L" + std::to_string(i), jug, 1500, club, i % 29 == 7});
      model.push_back({padded(jug, 12), club, i % 29 == 7});
    }
    testing::makePlayers(dir.file("p.dbf"), rows);
    p = ws.use(dir.file("p"), "p");
    ASSERT_NE(p, nullptr);
    p->createTag("", "jug", "jug");
    setFilter("club = 'X'");
  }

  void setFilter(const std::string& text) {
    p->setFilter(p->compile(text), text);
    p->goTop();
  }
  // When set, what the filter passes instead of a club.
  std::function<bool(const ModelRow&)> passOverride;

  bool passes(const ModelRow& m) const {
    if (passOverride) return passOverride(m);
    return passClub.empty() ? m.club.rfind('X', 0) != 0 : m.club.rfind(passClub, 0) == 0;
  }

  // The visible records in the active order, by the model.
  Recs expected() {
    Recs order;
    for (std::uint32_t r = 1; r <= model.size(); ++r) order.push_back(r);
    if (byName) {
      std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return model[a - 1].jug < model[b - 1].jug;
      });
    }
    Recs out;
    for (std::uint32_t r : order) {
      const ModelRow& m = model[r - 1];
      if (passes(m) && !(ws.settings().deletedHidden && m.deleted)) out.push_back(r);
    }
    return out;
  }

  Recs walkForward() {
    Recs seen;
    for (p->goTop(); !p->eof(); p->skip(1)) seen.push_back(p->recNo());
    return seen;
  }
  Recs walkBackward() {
    Recs seen;
    for (p->goBottom(); !p->eof() && !p->bof(); p->skip(-1)) seen.push_back(p->recNo());
    return seen;
  }

  // Every kind of movement agrees with the model.
  void expectModel(const std::string& after) {
    SCOPED_TRACE(after);
    const Recs want = expected();
    EXPECT_EQ(walkForward(), want);
    Recs back = want;
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(walkBackward(), back);
    p->goTop();
    p->skip(2);
    EXPECT_EQ(p->eof() ? 0u : p->recNo(), want.size() > 2 ? want[2] : 0u);
    p->goBottom();
    p->skip(-2);
    if (want.size() > 2) {
      EXPECT_EQ(p->recNo(), want[want.size() - 3]);
      EXPECT_FALSE(p->bof());
    }
    if (!want.empty()) {
      p->goBottom();
      p->skip(-static_cast<long>(want.size()));
      EXPECT_TRUE(p->bof());
      EXPECT_EQ(p->recNo(), want[0]);
    }
    p->goTo(p->recCount() + 1);
    p->skip(-1);
    EXPECT_EQ(p->eof() ? 0u : p->recNo(), want.empty() ? 0u : want.back());
    EXPECT_EQ(p->keyCount(), model.size());
  }

  void write(std::uint32_t r, int field, const std::string& text) {
    p->goTo(r);
    p->writeField(field, Value::character(text));
    if (field == kJug) model[r - 1].jug = padded(text, 12);
    if (field == kClub) model[r - 1].club = text;
  }
  void firstFailing(std::uint32_t& r) const {
    for (r = 1; r <= model.size() && passes(model[r - 1]); ++r) {
    }
  }
};

TEST_F(FilterCacheTest, MovementFollowsEveryChangeOfTheTable) {
  struct Step {
    const char* what;
    std::function<void(FilterCacheTest&)> change;
  };
  const Step steps[] = {
      {"nothing changed", [](FilterCacheTest&) {}},
      {"a record starts to pass", [](FilterCacheTest& t) { t.write(10, kClub, "X"); }},
      {"a passing record stops passing", [](FilterCacheTest& t) { t.write(5, kClub, "C0"); }},
      {"a passing record moves in the order", [](FilterCacheTest& t) { t.write(10, kJug, "A"); }},
      {"a passing record moves to the end", [](FilterCacheTest& t) { t.write(46, kJug, "ZZ"); }},
      {"a failing record's key changes", [](FilterCacheTest& t) { t.write(11, kJug, "AA"); }},
      {"a passing record is deleted",
       [](FilterCacheTest& t) {
         t.p->goTo(87);
         t.p->setDeleted(true);
         t.model[86].deleted = true;
       }},
      {"deleted records are shown",
       [](FilterCacheTest& t) { t.ws.settings().deletedHidden = false; }},
      {"deleted records are hidden again",
       [](FilterCacheTest& t) { t.ws.settings().deletedHidden = true; }},
      {"a deleted record is recalled",
       [](FilterCacheTest& t) {
         t.p->goTo(87);
         t.p->setDeleted(false);
         t.model[86].deleted = false;
       }},
      {"a failing record is appended",
       [](FilterCacheTest& t) {
         t.p->appendBlank();
         t.model.push_back({padded("", 12), "", false});
       }},
      {"a passing record is appended",
       [](FilterCacheTest& t) {
         t.p->appendBlank();
         t.model.push_back({padded("", 12), "", false});
         t.write(static_cast<std::uint32_t>(t.model.size()), kClub, "X");
         t.write(static_cast<std::uint32_t>(t.model.size()), kJug, "N5");
       }},
      {"record order",
       [](FilterCacheTest& t) {
         t.p->setOrder("");
         t.byName = false;
       }},
      {"a record passes in record order", [](FilterCacheTest& t) { t.write(2, kClub, "X"); }},
      {"too many pass for the short list", [](FilterCacheTest& t) { t.write(3, kClub, "X"); }},
      {"name order again",
       [](FilterCacheTest& t) {
         t.p->setOrder("jug");
         t.byName = true;
       }},
      {"most records pass",
       [](FilterCacheTest& t) {
         t.passClub.clear();
         t.setFilter("club <> 'X'");
       }},
      {"a record stops passing a wide filter", [](FilterCacheTest& t) { t.write(1, kClub, "X"); }},
      {"no record passes",
       [](FilterCacheTest& t) {
         t.passClub = "Q";
         t.setFilter("club = 'Q'");
       }},
      {"one record passes", [](FilterCacheTest& t) { t.write(50, kClub, "Q"); }},
  };
  for (const Step& s : steps) {
    s.change(*this);
    expectModel(s.what);
  }
}

// A filter on DELETED() with deleted records shown: deleting or recalling a record changes what
// the filter passes, also the record the area stands on.
TEST_F(FilterCacheTest, DeletingUnderADeletedFilterWithDeletedRecordsShown) {
  ws.settings().deletedHidden = false;
  for (const bool wantDeleted : {true, false}) {
    SCOPED_TRACE(wantDeleted ? "deleted()" : ".not. deleted()");
    passOverride = [wantDeleted](const ModelRow& m) { return m.deleted == wantDeleted; };
    setFilter(wantDeleted ? "deleted()" : ".not. deleted()");
    expectModel("the filter set");
    const auto setDeleted = [&](std::uint32_t r, bool on) {
      p->goTo(r);
      p->setDeleted(on);
      model[r - 1].deleted = on;
    };
    setDeleted(10, true);
    expectModel("a record deleted");
    setDeleted(8, false);  // deleted from the start
    expectModel("a record recalled");
    // The current record, reached through the filter, deleted where it stands.
    p->goTop();
    p->skip(1);
    const std::uint32_t here = p->recNo();
    p->setDeleted(wantDeleted ? false : true);
    model[here - 1].deleted = !wantDeleted;
    expectModel("the current record changes side");
  }
}

TEST_F(FilterCacheTest, SeekAndFractionLandOnPassingRecords) {
  const Recs want = expected();
  ASSERT_GE(want.size(), 2u);
  const std::string second = model[want[1] - 1].jug;
  EXPECT_EQ(p->seek(Value::character(second), false), SeekResult::Found);
  EXPECT_EQ(p->recNo(), want[1]);
  // Soft seek of a key before every name: the first passing record.
  EXPECT_EQ(p->seek(Value::character("A"), true), SeekResult::After);
  EXPECT_EQ(p->recNo(), want[0]);

  // In record order the thumb's place is exact: the first passing record at or after it.
  p->setOrder("");
  byName = false;
  const Recs inRecords = expected();
  for (double f : {0.0, 0.25, 0.5, 0.99, 1.0}) {
    const auto at = 1 + static_cast<std::uint32_t>(std::lround(f * (model.size() - 1)));
    const auto it = std::lower_bound(inRecords.begin(), inRecords.end(), at);
    const std::uint32_t expect = it != inRecords.end() ? *it : inRecords.back();
    p->goFraction(f);
    EXPECT_EQ(p->recNo(), expect) << f;
  }
  EXPECT_EQ(p->keyCount(), model.size());
}

TEST_F(FilterCacheTest, StepsFromARecordTheFilterHides) {
  const Recs want = expected();
  std::uint32_t hidden = 0;
  firstFailing(hidden);
  ASSERT_LE(hidden, model.size());
  // Next after a hidden record is the next passing one after its place in the order.
  const auto place = std::find_if(want.begin(), want.end(), [&](std::uint32_t r) {
    return model[r - 1].jug > model[hidden - 1].jug ||
           (model[r - 1].jug == model[hidden - 1].jug && r > hidden);
  });
  p->goTo(hidden);
  p->skip(1);
  EXPECT_EQ(p->eof() ? 0u : p->recNo(), place == want.end() ? 0u : *place);
}

TEST_F(FilterCacheTest, FilterReadingAnotherAreaFollowsThatArea) {
  testing::makeClubs(dir.file("c.dbf"), {{"X", "EX"}, {"C1", "ONE"}});
  WorkArea* c = ws.use(dir.file("c"), "c");
  ASSERT_NE(c, nullptr);
  ws.select("p");
  p->setOrder("");
  p->setFilter(p->compile("club = c->clave"), "club = c->clave");
  c->goTo(1);
  p->goTop();
  EXPECT_EQ(p->recNo(), 5u);  // the first club "X"
  c->goTo(2);
  p->goTop();
  EXPECT_EQ(p->recNo(), 2u);  // the first club "C1"
  c->writeField(0, Value::character("C2"));
  p->goTop();
  EXPECT_EQ(p->recNo(), 3u);
}

// A table of several blocks of records: writes and appends made before a block is first looked
// at, or after, show in every walk; a few passing records are placed by their keys in the tag.
TEST(FilterCacheBlocksTest, RecordsLearntLaterAgreeWithAFreshTest) {
  TempFolder dir{TempFolder::inMemory()};
  constexpr std::uint32_t kMany = 6 * 256 + 17;
  {
    auto b = TableBuilder::create(dir.file("p.dbf"), testing::playerFields());
    ASSERT_NE(b, nullptr);
    for (std::uint32_t i = 0; i < kMany; ++i) {
      b->appendBlank();
      b->writeField(0, Value::character("L" + std::to_string(i)));
      b->writeField(1, Value::character("N" + std::to_string((i * 7919) % 2003)));
      b->writeField(3, Value::character(i % 97 == 3 ? "X" : "C"));
    }
    ASSERT_TRUE(b->finish());
  }
  Workspace ws;
  WorkArea* p = ws.use(dir.file("p"), "p");
  ASSERT_NE(p, nullptr);
  p->createTag("", "jug", "jug");
  // The same condition read through another area is never kept: the plain answer.
  testing::makeClubs(dir.file("c.dbf"), {{"X", "EX"}});
  WorkArea* c = ws.use(dir.file("c"), "c");
  ws.select("p");
  c->goTo(1);
  const auto walk = [&](const char* text, const std::string& order) {
    p->setOrder(order);
    Recs seen;
    for (p->goTop(); !p->eof(); p->skip(1)) seen.push_back(p->recNo());
    Recs back;
    for (p->goBottom(); !p->eof() && !p->bof(); p->skip(-1)) back.push_back(p->recNo());
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, seen) << text;
    return seen;
  };
  const auto plain = [&](const std::string& order) {
    p->setFilter(p->compile("club = c->clave"), "club = c->clave");
    return walk("plain", order);
  };
  const auto kept = [&](const std::string& order) {
    p->setFilter(p->compile("club = 'X'"), "club = 'X'");
    return walk("kept", order);
  };
  for (const std::string order : {"", "jug"}) {
    SCOPED_TRACE(order);
    EXPECT_EQ(kept(order), plain(order));
    p->setFilter(p->compile("club = 'X'"), "club = 'X'");
    p->setOrder(order);
    p->goTo(1);  // one block known at most
    p->skip(0);
    p->goTo(kMany - 5);
    p->writeField(3, Value::character("X"));  // in a block not looked at yet
    p->goTo(4);
    p->writeField(3, Value::character("C"));
    p->appendBlank();
    p->writeField(3, Value::character("X"));
    p->goTop();
    const Recs after = walk("after writes", order);
    EXPECT_EQ(after, plain(order));
    EXPECT_NE(std::find(after.begin(), after.end(), p->recCount()), after.end());
  }
}

}  // namespace
}  // namespace xbase
