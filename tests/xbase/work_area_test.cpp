// Work areas in record order: movement over visible records, filters, locate, evaluate,
// writes, relations and the failures of operations on areas that are not open.
#include <gtest/gtest.h>

#include "support/SmallTables.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/Failure.h"
#include "xbase/base/FileFaults.h"

namespace xbase {
namespace {

using testing::PlayerRow;
using testing_support::TempFolder;

// Gives each test a fresh five-record table, open in ws as listaelo and reached through p. Members
// are destroyed in reverse order, so the workspace goes before the folder that holds its files.
// Record 3 is deleted, and the licences K2 and k4 differ in the case of their first letter, which
// the filter test relies on.
class WorkAreaTest : public ::testing::Test {
 protected:
  TempFolder dir;
  Workspace ws;
  WorkArea* p = nullptr;

  void SetUp() override {
    testing::makePlayers(dir.file("listaelo.dbf"),
                         {
                             {"A1", "ANA", 2100, "C1"},        // 1
                             {"K2", "KEPA", 1900, "C2"},       // 2  licence begins with K
                             {"A3", "BEA", 2200, "C9", true},  // 3  deleted
                             {"k4", "LUIS", 1800, "C1"},       // 4  lower-case k
                             {"A5", "MIREN", 2000, "C2"},      // 5
                         });
    p = ws.use(dir.file("listaelo"), "listaelo");
    ASSERT_NE(p, nullptr);
  }

  // Lists the record numbers from top to end in the order and under the filter then in force. It
  // leaves the area past the end, so a test must move back before it writes.
  std::vector<std::uint32_t> walkForward() {
    std::vector<std::uint32_t> seen;
    for (p->goTop(); !p->eof(); p->skip(1)) seen.push_back(p->recNo());
    return seen;
  }
  std::vector<std::uint32_t> walkBackward() {
    std::vector<std::uint32_t> seen;
    // Both ends are tested: skipping back from the first record sets bof but stays on that record,
    // so without that test the loop would not stop. The eof test covers a table with nothing
    // visible.
    for (p->goBottom(); !p->eof() && !p->bof(); p->skip(-1)) seen.push_back(p->recNo());
    return seen;
  }
};

using Recs = std::vector<std::uint32_t>;

TEST_F(WorkAreaTest, OpensOnTheFirstRecordAndSkipsDeletedRecords) {
  EXPECT_EQ(p->recNo(), 1u);
  EXPECT_EQ(p->recCount(), 5u);
  EXPECT_EQ(p->path(), dir.file("listaelo.dbf"));
  EXPECT_EQ(walkForward(), (Recs{1, 2, 4, 5}));
  EXPECT_EQ(walkBackward(), (Recs{5, 4, 2, 1}));
  // The setting is read as the area moves, so the next walk shows record 3 without reopening the
  // table.
  ws.settings().deletedHidden = false;
  EXPECT_EQ(walkForward(), (Recs{1, 2, 3, 4, 5}));
}

// Past the end the record number is the count plus one, here 6, and a further skip stays there.
// Before the start the area remains on record 1 with bof set. Skips count visible records: two
// steps from record 1 reach 4, because 3 is deleted.
TEST_F(WorkAreaTest, SkipPastEitherEnd) {
  p->goTop();
  p->skip(-1);
  EXPECT_TRUE(p->bof());
  EXPECT_EQ(p->recNo(), 1u);
  p->goBottom();
  p->skip(1);
  EXPECT_TRUE(p->eof());
  EXPECT_EQ(p->recNo(), 6u);
  p->skip(1);
  EXPECT_TRUE(p->eof());
  p->skip(-1);
  EXPECT_EQ(p->recNo(), 5u);
  p->goTop();
  p->skip(2);
  EXPECT_EQ(p->recNo(), 4u);
  p->skip(-10);
  EXPECT_TRUE(p->bof());
  EXPECT_EQ(p->recNo(), 1u);
}

// goTo ignores visibility and can land on a deleted record. Zero and numbers beyond the count all
// lead to the same place past the end, where fields read blank but keep their declared widths.
TEST_F(WorkAreaTest, GoToAnyRecordAndPastTheEndEveryFieldIsBlank) {
  p->goTo(3);
  EXPECT_EQ(p->recNo(), 3u);
  EXPECT_TRUE(p->deleted());
  for (std::uint32_t r : {0u, 6u, 99u}) {
    p->goTo(r);
    EXPECT_TRUE(p->eof());
    EXPECT_EQ(p->recNo(), 6u);
    EXPECT_EQ(p->field("jug").text(), std::string(12, ' '));
    EXPECT_EQ(p->field("elo").number(), 0);
    EXPECT_EQ(p->field("elo").width(), 4);
    EXPECT_TRUE(p->field("fecha_ult").date().empty());
  }
}

TEST_F(WorkAreaTest, FilterHidesRecordsWithoutMovingTheCurrentOne) {
  p->goTo(2);
  // The filter hides record 2 (K2) and yet it stays current until the area moves. The comparison
  // minds case, so k4 remains visible.
  p->setFilter(p->compile("left(lic,1)<>\"K\""), "left(lic,1)<>\"K\"");
  EXPECT_EQ(p->recNo(), 2u);
  EXPECT_EQ(p->filterText(), "left(lic,1)<>\"K\"");
  EXPECT_EQ(walkForward(), (Recs{1, 4, 5}));
  p->setFilter(nullptr);
  EXPECT_EQ(walkForward(), (Recs{1, 2, 4, 5}));
  p->setFilter(p->compile("elo > 5000"));
  p->goTop();
  EXPECT_TRUE(p->eof());
}

// A blank record appended under a filter it fails is current but hidden; once written so that
// it passes, every walk shows it, in record order and in a tag's order.
TEST_F(WorkAreaTest, RecordAppendedUnderAFilterIsWalkedOnceItPasses) {
  p->setFilter(p->compile("elo >= 2000"));
  EXPECT_EQ(walkForward(), (Recs{1, 5}));
  p->appendBlank();
  EXPECT_EQ(p->recNo(), 6u);
  EXPECT_FALSE(p->eof());
  EXPECT_EQ(walkForward(), (Recs{1, 5}));
  // The walk left the area past the end, so the new record has to be made current again before its
  // fields are written.
  p->goTo(6);
  p->writeField(p->fieldIndex("jug"), Value::character("AAA"));
  p->writeField(p->fieldIndex("elo"), Value::number(2050));
  EXPECT_EQ(walkForward(), (Recs{1, 5, 6}));
  EXPECT_EQ(walkBackward(), (Recs{6, 5, 1}));

  p->createTag(dir.file("listaelo.cdx"), "jug", "upper(jug)");
  p->setOrder("jug");
  // By upper(jug) the order is AAA (6), ANA (1), MIREN (5). BBB, written to record 7 below, falls
  // between ANA and MIREN, which shows that the writes move the key in the tag.
  EXPECT_EQ(walkForward(), (Recs{6, 1, 5}));
  p->appendBlank();
  EXPECT_EQ(p->recNo(), 7u);
  EXPECT_EQ(walkForward(), (Recs{6, 1, 5}));
  p->goTo(7);
  p->writeField(p->fieldIndex("jug"), Value::character("BBB"));
  p->writeField(p->fieldIndex("elo"), Value::number(3000));
  EXPECT_EQ(walkForward(), (Recs{6, 1, 7, 5}));
  EXPECT_EQ(walkBackward(), (Recs{5, 7, 1, 6}));
}

TEST_F(WorkAreaTest, LocateAndContinue) {
  // The second argument tells whether the search starts at the current record; false starts from
  // the top. BEA also holds an "A", but record 3 is deleted and so passed over.
  EXPECT_TRUE(p->locate(p->compile("'A' $ jug"), false));
  EXPECT_EQ(p->recNo(), 1u);
  EXPECT_TRUE(p->continueLocate());
  EXPECT_EQ(p->recNo(), 2u);          // KEPA
  EXPECT_FALSE(p->continueLocate());  // neither LUIS nor MIREN holds an "A"
  EXPECT_TRUE(p->eof());
  EXPECT_FALSE(p->found());
  EXPECT_TRUE(p->locate(p->compile("elo < 2000"), false));
  EXPECT_EQ(p->recNo(), 2u);
  p->goTo(5);
  EXPECT_FALSE(p->locate(p->compile("elo < 2000"), true));  // from the current record on
}

TEST_F(WorkAreaTest, EvaluateOverAllOrWhileAConditionHolds) {
  Recs seen;
  p->goBottom();
  // Without a condition the whole table is visited from the top, wherever the area stood, and it
  // ends past the end.
  p->evaluate([&] { seen.push_back(p->recNo()); }, nullptr);
  EXPECT_EQ(seen, (Recs{1, 2, 4, 5}));
  EXPECT_TRUE(p->eof());
  seen.clear();
  p->goTo(2);
  // With a condition the run starts at the current record and stops on the first one that fails
  // it: 1900 and 1800 pass, 2000 does not, so the area rests on record 5.
  p->evaluate([&] { seen.push_back(p->recNo()); }, p->compile("elo >= 1800 .and. elo < 2000"));
  EXPECT_EQ(seen, (Recs{2, 4}));
  EXPECT_EQ(p->recNo(), 5u);
}

TEST_F(WorkAreaTest, WriteFieldIsOnDiskAtOnceAndRefusesValuesThatDoNotFit) {
  p->goTo(1);
  p->writeField(p->fieldIndex("ELO"), Value::number(2345));
  // ELO is four places wide and jug twelve, so five digits and thirteen characters are refused.
  // The values read back below show that neither refusal changed the record.
  EXPECT_THROW(p->writeField(p->fieldIndex("ELO"), Value::number(12345)), FailureError);
  EXPECT_THROW(p->writeField(p->fieldIndex("jug"), Value::character(std::string(13, 'x'))),
               FailureError);
  {
    Workspace other;  // a second process would see the same file; the lock is ours, so reopen
    // The table must be released first, since opening one that another workspace holds gives null.
    // From here on p must not be used.
    ws.closeAll();
    WorkArea* again = other.use(dir.file("listaelo.dbf"), "again");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->field("elo").number(), 2345);
    EXPECT_EQ(again->field("jug").text(), "ANA         ");
  }
}

TEST_F(WorkAreaTest, SeekWithoutTagIsNotIndexed) {
  try {
    p->seek(Value::character("A"), true);
    FAIL() << "not raised";
  } catch (const FailureError& e) {
    EXPECT_EQ(e.failure().kind, FailureKind::NoIndex);
    EXPECT_EQ(e.failure().description, "Area de trabajo no indexada");
  }
}

TEST_F(WorkAreaTest, AliasesAndSelection) {
  EXPECT_EQ(ws.area("LISTAELO"), p);
  EXPECT_EQ(ws.selected(), p);
  EXPECT_EQ(&ws.require("ListaElo"), p);
  EXPECT_EQ(ws.area("clubs"), nullptr);
  // area() answers null for an unknown alias, while require() and select() raise a failure;
  // aliases match in any letter case.
  for (auto op : std::vector<std::function<void()>>{[&] { ws.require("clubs"); },
                                                    [&] { ws.select("clubs"); }}) {
    try {
      op();
      FAIL() << "not raised";
    } catch (const FailureError& e) {
      EXPECT_EQ(e.failure().kind, FailureKind::NoTable);
      EXPECT_EQ(e.failure().subsystem, "DBCMD");
      EXPECT_EQ(e.failure().description, "Area de trabajo no usada");
    }
  }
}

TEST_F(WorkAreaTest, OperationsOnAnAreaThatIsNotOpenKeepFailing) {
  std::vector<FailureKind> seen;
  {
    // With a handler that returns, a failure does not throw and the caller goes on. The four calls
    // on the missing area, require, goTop, createTag and eof, are then expected to record four
    // failures. eof answers true, so a loop over such an area ends.
    const FailureHandlerScope recording([&](const Failure& f) { seen.push_back(f.kind); });
    WorkArea& none = ws.require("clubs");
    none.goTop();
    none.createTag("", "clave", "clave");
    EXPECT_TRUE(none.eof());
  }
  EXPECT_EQ(seen, std::vector<FailureKind>(4, FailureKind::NoTable));
}

// The fixture already holds the table, so a second workspace gets null instead of an exception and
// registers no area under the alias.
TEST_F(WorkAreaTest, UseOfAHeldTableReturnsNullQuietly) {
  Workspace second;
  EXPECT_EQ(second.use(dir.file("listaelo"), "listaelo"), nullptr);
  EXPECT_EQ(second.area("listaelo"), nullptr);
}

TEST_F(WorkAreaTest, RelationInRecordOrderFollowsNumericKeys) {
  testing::makeClubs(dir.file("clubs.dbf"), {{"C1", "Uno"}, {"C2", "Dos"}});
  WorkArea* c = ws.use(dir.file("clubs"), "clubs");
  ASSERT_NE(c, nullptr);
  // The related area has no tag in use, so the numeric key is taken as a record number: C1 gives
  // 1, any other club 2. When the parent is past the end, so is the related area.
  p->setRelation(*c, p->compile("iif(club = 'C1', 1, 2)"), "");
  p->goTo(1);
  EXPECT_EQ(c->recNo(), 1u);
  p->goTo(2);
  EXPECT_EQ(c->recNo(), 2u);
  p->goTo(0);
  EXPECT_TRUE(c->eof());
}

TEST_F(WorkAreaTest, FractionAndGoFraction) {
  EXPECT_EQ(p->keyCount(), 5u);
  p->goFraction(0.0);
  EXPECT_EQ(p->recNo(), 1u);
  p->goFraction(1.0);
  EXPECT_EQ(p->recNo(), 5u);
  // Positions are spread over all five records, the deleted one included: 0.5 falls on record 3
  // and moves on to 4, whose own fraction is (4 - 1) / (5 - 1) = 0.75.
  p->goFraction(0.5);  // record 3 is deleted: the nearest visible one after it
  EXPECT_EQ(p->recNo(), 4u);
  EXPECT_DOUBLE_EQ(p->fraction(), 0.75);
}

// An append the disk refuses leaves the open area as it was: its record count, its last record,
// its tag and its filter; the next append takes the number the failed one would have had.
TEST_F(WorkAreaTest, AFailedAppendLeavesTheRecordCountAsItWas) {
  p->createTag("", "jug", "jug");
  p->setOrder("jug");
  p->setFilter(p->compile("lic <> 'K'"), "lic <> 'K'");
  const Recs before = walkForward();
  const std::uint32_t count = p->recCount();
  // Two kinds of fault, each with a blank append and with one inside a change, make four failed
  // appends in a row, so anything left behind by one would show in the next round.
  for (const FileFaults::Mode mode : {FileFaults::Mode::Fail, FileFaults::Mode::Full}) {
    for (const bool withValues : {false, true}) {
      SCOPED_TRACE(withValues ? "with values" : "blank");
      FileFaults::arm(mode, 1);
      EXPECT_THROW(
          {
            if (withValues) {
              p->changeAtomically([&] {
                p->appendBlank();
                p->writeField(0, Value::character("A9"));
                p->writeField(1, Value::character("AAA"));
              });
            } else {
              p->appendBlank();
            }
          },
          FailureError);
      // The fault is lifted before the checks, so that they and the next append work with an
      // undisturbed disk.
      FileFaults::disarm();
      EXPECT_EQ(p->recCount(), count);
      EXPECT_EQ(walkForward(), before);
      // Going to the number the failed append would have used must end past the end, and the tag
      // must hold no key for it. keyCount equals the record count here although the filter and the
      // deletion hide some records.
      p->goTo(count + 1);
      EXPECT_TRUE(p->eof());
      EXPECT_EQ(p->keyCount(), count);
    }
  }
  p->appendBlank();
  EXPECT_EQ(p->recNo(), count + 1);
  EXPECT_EQ(p->recCount(), count + 1);
  ws.closeAll();
  // A new workspace reads the count from the file itself, not from what the open area remembered.
  Workspace again;
  WorkArea* reopened = again.use(dir.file("listaelo"), "l");
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->recCount(), count + 1);
}

}  // namespace
}  // namespace xbase
