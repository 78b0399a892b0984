// A relation's child is found again on every move of the parent, also after the child's table,
// order, filter or the deleted setting changed since the same key was last followed.
#include <gtest/gtest.h>

#include <functional>

#include "support/SmallTables.h"
#include "support/TempDir.h"
#include "xbase/area/Workspace.h"

namespace xbase {
namespace {

using testing::TempDir;

class RelationFollowTest : public ::testing::Test {
 public:
  TempDir dir;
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
