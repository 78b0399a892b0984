// The player-to-club relation through the club table's tag, and seeks under a filter; the
// child found again on every move of the parent, also after the child's table, order, filter
// or the deleted setting changed since the same key was last followed.
#include <gtest/gtest.h>

#include <functional>

#include "support/SmallTables.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/Failure.h"

namespace xbase {
namespace {

using testing_support::TempFolder;

class RelationTest : public ::testing::Test {
 protected:
  TempFolder dir;
  Workspace ws;
  WorkArea* p = nullptr;
  WorkArea* c = nullptr;

  void SetUp() override {
    testing::makePlayers(dir.file("listaelo.dbf"),
                         {
                             {"A1", "ANA", 2100, "C1"},
                             {"A2", "BEA", 1900, "C9"},  // C9: no such club
                             {"A3", "EDU", 2000, "C2"},
                             {"A4", "IKER", 1800, "C3"},  // C3: a deleted club
                             {"K5", "KOLDO", 1700, "C1"},
                         });
    testing::makeClubs(dir.file("clubs.dbf"), {{"C3", "Tres"}, {"C2", "Dos"}, {"C1", "Uno"}});
    {
      Workspace w;
      WorkArea* a = w.use(dir.file("clubs"), "clubs");
      a->goTo(1);
      a->setDeleted(true);
    }
    p = ws.use(dir.file("listaelo"), "listaelo");
    c = ws.use(dir.file("clubs"), "clubs");
    ASSERT_TRUE(p && c);
    c->createTag(dir.file("clubs.cdx"), "clave", "clave");
    ws.select("listaelo");
    p->setRelation(*c, p->compile("listaelo->club"), "listaelo->club");
  }
};

TEST_F(RelationTest, ChildFollowsEveryMoveOfTheParent) {
  struct Step {
    std::uint32_t player;
    const char* club;
  };
  const Step steps[] = {{1, "Uno       "},
                        {2, "          "},
                        {3, "Dos       "},
                        {4, "          "},
                        {1, "Uno       "}};
  for (const Step& s : steps) {
    p->goTo(s.player);
    EXPECT_EQ(c->field("club").text(), s.club) << s.player;
  }
  p->goTop();
  EXPECT_EQ(c->field("club").text(), "Uno       ");
  p->skip(2);
  EXPECT_EQ(c->field("clave").text(), "C2 ");
  p->goBottom();
  EXPECT_EQ(c->field("clave").text(), "C1 ");
  p->skip(1);
  EXPECT_TRUE(c->eof());
}

TEST_F(RelationTest, CreatedTagIsActiveAndMarksTheTable) {
  EXPECT_EQ(c->order(), "CLAVE");
  ws.closeAll();
  std::FILE* f = std::fopen(dir.file("clubs.dbf").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char header[32];
  ASSERT_EQ(std::fread(header, 1, sizeof header, f), sizeof header);
  std::fclose(f);
  EXPECT_EQ(header[28], 1);
}

TEST_F(RelationTest, SeekSoftAndNotSoftUnderAFilter) {
  p->createTag("", "jug", "upper(Jug)");
  p->setFilter(p->compile("left(lic,1)<>\"K\""), "left(lic,1)<>\"K\"");
  struct Case {
    const char* key;
    bool soft;
    SeekResult result;
    std::uint32_t rec;
  };
  const Case cases[] = {
      {"BEA", false, SeekResult::Found, 2}, {"B", true, SeekResult::Found, 2},
      {"C", true, SeekResult::After, 3},    {"C", false, SeekResult::End, 6},
      {"KOLDO", true, SeekResult::End, 6},  // hidden by the filter, nothing after it
      {"", true, SeekResult::Found, 1},     {"ZZZ", true, SeekResult::End, 6},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(p->seek(Value::character(k.key), k.soft), k.result) << k.key;
    EXPECT_EQ(p->recNo(), k.rec) << k.key;
    EXPECT_EQ(p->found(), k.result == SeekResult::Found) << k.key;
  }
}

// The passes over the records: record order whatever the active order, the filter and
// the deleted flag obeyed, and the cursor, its place in the order and the child unmoved.
TEST_F(RelationTest, ScansVisitTheirRecordsAndMoveNothing) {
  p->createTag("", "jug", "upper(Jug)");
  p->goTo(1);
  p->setDeleted(true);
  p->setFilter(p->compile("elo<>2000"), "elo<>2000");
  p->goBottom();  // KOLDO, record 5, club C1
  const int elo = p->fieldIndex("ELO");
  const double elos[] = {0, 2100, 1900, 2000, 1800, 1700};
  std::vector<std::uint32_t> seen;
  p->scanVisible([&](std::uint32_t r, const std::uint8_t* record) {
    seen.push_back(r);
    EXPECT_EQ(decodeNumber(p->fieldLayout()[elo], record), elos[r]);
  });
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{2, 4, 5}));
  // The pass over every record: the deleted one and the one the filter hides too.
  std::vector<std::uint32_t> all;
  p->scanAll([&](std::uint32_t r, const std::uint8_t* record) {
    all.push_back(r);
    EXPECT_EQ(decodeNumber(p->fieldLayout()[elo], record), elos[r]);
    EXPECT_EQ(record[0] == '*', r == 1);
  });
  EXPECT_EQ(all, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(p->recNo(), 5u);
  EXPECT_EQ(p->field("jug").text(), "KOLDO       ");
  EXPECT_EQ(c->field("club").text(), "Uno       ");
  p->skip(-1);
  EXPECT_EQ(p->recNo(), 4u);  // IKER, before KOLDO in name order
}

class RelationFollowTest : public ::testing::Test {
 public:
  TempFolder dir;
  Workspace ws;
  WorkArea* p = nullptr;
  WorkArea* c = nullptr;

  void SetUp() override {
    // Players 1 and 3 belong to C1, player 2 to C2.
    testing::makePlayers(
        dir.file("p.dbf"),
        {{"A1", "ANA", 2100, "C1"}, {"A2", "BEA", 1900, "C2"}, {"A3", "EDU", 2000, "C1"}});
    testing::makeClubs(dir.file("c.dbf"), {{"C1", "Uno"}, {"C2", "Dos"}, {"C4", "Cuatro"}});
    p = ws.use(dir.file("p"), "p");
    c = ws.use(dir.file("c"), "c");
    ASSERT_TRUE(p && c);
    c->createTag("", "clave", "clave");
    c->createTag("", "club", "club");
    c->setOrder("clave");
    ws.select("p");
    p->setRelation(*c, p->compile("club"), "club");
  }

  // The child's record on player 1, reached from player 2 so that the key is followed anew.
  std::uint32_t clubOfFirst() {
    p->goTo(2);
    p->goTo(1);
    return c->eof() ? 0 : c->recNo();
  }
};

TEST_F(RelationFollowTest, ChildChangesAreSeenByTheNextFollow) {
  struct Step {
    const char* what;
    std::function<void(RelationFollowTest&)> change;
    std::uint32_t club;  // expected child record on player 1; 0: none
  };
  const Step steps[] = {
      {"as built", [](RelationFollowTest&) {}, 1},
      {"the club's key changes",
       [](RelationFollowTest& t) {
         t.c->goTo(1);
         t.c->writeField(0, Value::character("C9"));
       },
       0},
      {"another club takes the key",
       [](RelationFollowTest& t) {
         t.c->goTo(3);
         t.c->writeField(0, Value::character("C1"));
       },
       3},
      {"that club is deleted",
       [](RelationFollowTest& t) {
         t.c->goTo(3);
         t.c->setDeleted(true);
       },
       0},
      {"deleted records are shown",
       [](RelationFollowTest& t) { t.ws.settings().deletedHidden = false; }, 3},
      {"deleted records are hidden",
       [](RelationFollowTest& t) { t.ws.settings().deletedHidden = true; }, 0},
      {"a club with the key is appended",
       [](RelationFollowTest& t) {
         t.c->appendBlank();
         t.c->writeField(0, Value::character("C1"));
       },
       4},
      {"a filter hides it",
       [](RelationFollowTest& t) { t.c->setFilter(t.c->compile("recno() < 4")); }, 0},
      {"the filter goes", [](RelationFollowTest& t) { t.c->setFilter(nullptr); }, 4},
      {"an order on another key", [](RelationFollowTest& t) { t.c->setOrder("club"); },
       0},  // no club is named "C1"
  };
  for (const Step& s : steps) {
    s.change(*this);
    EXPECT_EQ(clubOfFirst(), s.club) << s.what;
  }
}

TEST_F(RelationFollowTest, FoundAndPositionAfterFollowingTheSameKeyAgain) {
  for (std::uint32_t player : {1u, 3u, 2u, 1u, 3u}) {
    p->goTo(player);
    EXPECT_TRUE(c->found()) << player;
    EXPECT_EQ(c->field("clave").text(), player == 2 ? "C2 " : "C1 ");
    // The child moves on from where the relation left it.
    c->skip(1);
    EXPECT_EQ(c->field("clave").text(), player == 2 ? "C4 " : "C2 ");
  }
}

}  // namespace
}  // namespace xbase
