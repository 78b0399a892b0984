// The grid's row window over small tables in record order: the grid's "Value" and "Refresh",
// the moves, the scroll range, cell texts, and that the table's current record never moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/RowWindow.h"
#include "support/ListTables.h"
#include "xbase/base/Failure.h"

namespace {

using data::RowWindow;
using xbase::Value;

// Players "P01".."Pnn" in record order; those listed in hidden get a licence beginning with K
// (kept out by the filter), those in deleted are marked deleted.
class RowWindowTest : public ::testing::Test {
 protected:
  // Creates p.dbf with count records and opens it under the alias that window() looks up. Each
  // record's values follow from its number, so record 5 holds "L5", "P05" and 2005 and a cell can
  // be traced back to its row.
  void open(int count, std::vector<int> hidden = {}, std::vector<int> deleted = {}) {
    const std::string path = dir_.file("p.dbf");
    xbase::Workspace::createTable(path,
                                  {{"LIC", 'C', 4, 0}, {"JUG", 'C', 10, 0}, {"ELO", 'N', 4, 0}});
    players_ = ws_.use(path, "listaelo");
    ASSERT_NE(players_, nullptr);
    for (int i = 1; i <= count; ++i) {
      players_->appendBlank();
      const bool k = std::find(hidden.begin(), hidden.end(), i) != hidden.end();
      std::string lic(k ? "K" : "L");
      lic += std::to_string(i);
      testlists::put(*players_, "LIC", Value::character(lic));
      testlists::put(*players_, "JUG", Value::character(name(i)));
      testlists::put(*players_, "ELO", Value::number(2000 + i, 4));
      if (std::find(deleted.begin(), deleted.end(), i) != deleted.end()) {
        players_->setDeleted(true);
      }
    }
    // The filter goes in before goTop(), so the table starts out on the first record that passes
    // it. Deleted records are not part of this expression, yet the pages leave them out as well.
    players_->setFilter(players_->compile("left(lic,1)<>\"K\""), "left(lic,1)<>\"K\"");
    players_->goTop();
  }
  // Pads to two digits, which keeps names in record order up to 99: 7 gives "P07" and 12 gives
  // "P12".
  static std::string name(int i) { return (i < 10 ? "P0" : "P") + std::to_string(i); }

  // The page as record numbers.
  static std::vector<std::uint32_t> page(const RowWindow& w) {
    std::vector<std::uint32_t> out;
    for (const data::GridRow& r : w.rows()) out.push_back(r.recNo);
    return out;
  }
  // Both ends are included: run(4, 8) is 4, 5, 6, 7, 8.
  static std::vector<std::uint32_t> run(std::uint32_t from, std::uint32_t to) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = from; i <= to; ++i) out.push_back(i);
    return out;
  }

  // The columns are named in another case than the table's fields. Their order sets the cell
  // index: 0 is the licence, 1 the name, 2 the rating.
  RowWindow window(int rows) { return RowWindow(ws_, "listaelo", {"Lic", "Jug", "ELO"}, rows); }

  // Members are destroyed in reverse order, so the workspace goes before the folder that holds its
  // table. players_ is borrowed from ws_ and must not be used after it.
  testlists::TempFolder dir_;
  xbase::Workspace ws_;
  xbase::WorkArea* players_ = nullptr;
};

// n is handed to setValue(); page and selected are the record numbers and the row index expected
// afterwards.
struct ValueCase {
  const char* what;
  int rows;
  std::uint32_t n;
  std::vector<std::uint32_t> page;
  int selected;
};

TEST_F(RowWindowTest, SetValuePutsTheRecordOnTheMiddleRowOrHigher) {
  // With 5 rows, 5 / 2 = 2 records go above the chosen one, so record 6 gives 4..8 with row 2
  // selected. Record 2 has just one record above it and lands on row 1. Record 12 keeps its two
  // rows above and the page ends after three rows instead of being filled from higher up.
  const std::vector<ValueCase> cases = {
      {"first record on the first row", 5, 1, run(1, 5), 0},
      {"one record before it", 5, 2, run(1, 5), 1},
      {"middle of the list", 5, 6, run(4, 8), 2},
      {"even page: rows / 2 above", 4, 6, run(4, 7), 2},
      {"near the end the page runs short", 5, 12, run(10, 12), 2},
      {"one row per page", 1, 7, {7}, 0},
  };
  open(12);
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.what);
    RowWindow w = window(c.rows);
    w.setValue(c.n);
    EXPECT_EQ(page(w), c.page);
    EXPECT_EQ(w.selectedRow(), c.selected);
    EXPECT_EQ(w.value(), c.n);
  }
}

TEST_F(RowWindowTest, SetValueOutsideTheTableIsIgnoredAndPastTheEndEmpties) {
  open(6);
  RowWindow w = window(4);
  w.setValue(3);
  // With six records, 7 is the place past the end, so 8 is the first number beyond what setValue()
  // accepts.
  for (std::uint32_t ignored : {0u, 8u, 1000u}) {
    w.setValue(ignored);
    EXPECT_EQ(w.value(), 3u) << ignored;
    EXPECT_EQ(page(w), run(1, 4)) << ignored;
  }
  w.setValue(7);  // recCount + 1
  EXPECT_TRUE(w.rows().empty());
  EXPECT_EQ(w.value(), 0u);
  EXPECT_EQ(w.selectedRow(), -1);
}

TEST_F(RowWindowTest, PagesSkipFilteredAndDeletedRecords) {
  // Counting goes by visible records: the two rows above 5 are 2 and 1, since 3 and 4 are filtered
  // out, and the two below are 7 and 8, since 6 is deleted.
  open(10, /*hidden=*/{3, 4}, /*deleted=*/{6});
  RowWindow w = window(5);
  w.setValue(5);
  EXPECT_EQ(page(w), (std::vector<std::uint32_t>{1, 2, 5, 7, 8}));
  EXPECT_EQ(w.selectedRow(), 2);
  EXPECT_EQ(w.rows()[2].cells, (std::vector<std::string>{"L5", "P05", "2005"}));
}

TEST_F(RowWindowTest, RefreshKeepsTheSelectedRecordOnItsRow) {
  open(12);
  RowWindow w = window(5);
  w.setValue(6);  // rows 4..8, selected row 2
  w.down();       // selected record 7 on row 3
  // The record is changed through the table, behind the window's back, so only a fresh read can
  // show the new name. The table is then left on record 1 to prove that refresh() goes by the
  // selected record. Row 3 must hold too: centring record 7 again would give 5..9 with row 2.
  players_->goTo(7);
  testlists::put(*players_, "JUG", Value::character("Changed"));
  players_->goTo(1);
  w.refresh();
  EXPECT_EQ(page(w), run(4, 8));
  EXPECT_EQ(w.selectedRow(), 3);
  EXPECT_EQ(w.rows()[3].cells[1], "Changed");
}

TEST_F(RowWindowTest, RefreshWithoutSelectionStartsAtTheCurrentRecord) {
  open(8, /*hidden=*/{8});
  struct Case {
    const char* what;
    std::uint32_t current;  // 0: past the last record
    std::vector<std::uint32_t> page;
  };
  const std::vector<Case> cases = {
      {"current record starts the page", 3, run(3, 6)},
      {"past the end: the first record of the order", 0, run(1, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RowWindow w = window(4);
    w.setValue(9);  // past the end: nothing selected
    // 9 is one past the eight records, which puts the table at its end. The window was emptied
    // just before, so refresh() has no selected record to go by and has to look at the table's
    // position.
    players_->goTo(c.current == 0 ? 9 : c.current);
    w.refresh();
    EXPECT_EQ(page(w), c.page);
    EXPECT_EQ(w.selectedRow(), 0);
    EXPECT_EQ(w.value(), c.page.front());
  }
}

TEST_F(RowWindowTest, RefreshWithNothingVisibleLeavesTheGridEmpty) {
  // With no record passing the filter, refresh() and the moves have nothing to land on and must
  // leave the page empty.
  open(3, /*hidden=*/{1, 2, 3});
  RowWindow w = window(4);
  w.refresh();
  EXPECT_TRUE(w.rows().empty());
  EXPECT_EQ(w.value(), 0u);
  w.home();
  w.end();
  w.down();
  EXPECT_TRUE(w.rows().empty());
}

// The moves run in order from the page that setValue(start) gives; page and value are checked
// once, after the last move.
struct MoveCase {
  const char* what;
  std::uint32_t start;  // setValue
  std::vector<void (RowWindow::*)()> moves;
  std::vector<std::uint32_t> page;
  std::uint32_t value;
};

TEST_F(RowWindowTest, KeysMoveTheSelectionAndThePage) {
  using W = RowWindow;
  // Start 6 shows 4..8 with row 2 selected. Two downs reach record 8 on the bottom row, and the
  // third shifts the page to 5..9. Page down from 17 (page 15..19) has no full page left below, so
  // it shows the last five records and selects 20. Start 21 is one past the twenty records and
  // gives an empty grid.
  const std::vector<MoveCase> cases = {
      {"down inside the page", 6, {&W::down}, run(4, 8), 7},
      {"down past the bottom shifts by one", 6, {&W::down, &W::down, &W::down}, run(5, 9), 9},
      {"down at the last record stays", 20, {&W::down, &W::down, &W::down}, run(18, 20), 20},
      {"up past the top shifts by one", 3, {&W::up, &W::up, &W::up}, run(1, 5), 1},
      {"page down keeps the row", 6, {&W::pageDown}, run(9, 13), 11},
      {"page down at the end fills the page", 17, {&W::pageDown}, run(16, 20), 20},
      {"page up keeps the row", 12, {&W::pageUp}, run(5, 9), 7},
      {"page up at the start goes to the first", 3, {&W::pageUp}, run(1, 5), 1},
      {"home", 12, {&W::home}, run(1, 5), 1},
      {"end", 3, {&W::end}, run(16, 20), 20},
      {"home from an empty grid", 21, {&W::home}, run(1, 5), 1},
      {"end from an empty grid", 21, {&W::end}, run(16, 20), 20},
      {"up and down on an empty grid do nothing", 21, {&W::up, &W::down, &W::pageDown}, {}, 0},
  };
  open(20);
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    RowWindow w = window(5);
    w.setValue(c.start);
    for (auto move : c.moves) (w.*move)();
    EXPECT_EQ(page(w), c.page);
    EXPECT_EQ(w.value(), c.value);
  }
}

TEST_F(RowWindowTest, NoOperationMovesTheTablesCurrentRecord) {
  // Record 5 is hidden by the filter, but the table can still stand on it. Putting the position
  // back by moving among visible records would miss it, so this case is tried along with a visible
  // record and the end.
  open(12, /*hidden=*/{5});
  RowWindow w = window(4);
  for (std::uint32_t current : {7u, 5u, 13u}) {  // a visible, a filtered, past the end
    SCOPED_TRACE(current);
    players_->goTo(current);
    w.setValue(9);
    w.refresh();
    w.down();
    w.pageDown();
    w.end();
    w.pageUp();
    w.home();
    w.scrollTo(w.scrollMaximum() / 2);
    (void)w.scrollPosition();
    (void)w.fieldValue(0, 1);
    w.store(0, 1, Value::character("P01"));
    // At the end the record number is 13, one past the last; eof() is checked as well, so that
    // state has to be restored along with the number.
    EXPECT_EQ(players_->recNo(), current);
    EXPECT_EQ(players_->eof(), current == 13u);
  }
}

TEST_F(RowWindowTest, ScrollRangeIsOneStepPerKeyUntilAHundredThenAPercentage) {
  struct Case {
    int records;
    int maximum;
  };
  // Below a hundred records the maximum is the count less one: 99 gives 98. From a hundred on it
  // is 100, whatever the count. A single record gives 0, where the first and last positions
  // coincide.
  for (const Case& c : std::vector<Case>{{1, 0}, {10, 9}, {99, 98}, {100, 100}, {150, 100}}) {
    SCOPED_TRACE(c.records);
    xbase::Workspace ws;
    testlists::TempFolder dir;
    xbase::Workspace::createTable(dir.file("t.dbf"), {{"LIC", 'C', 4, 0}});
    xbase::WorkArea& a = *ws.use(dir.file("t.dbf"), "listaelo");
    for (int i = 0; i < c.records; ++i) a.appendBlank();
    RowWindow w(ws, "listaelo", {"LIC"}, 5);
    w.home();
    EXPECT_EQ(w.scrollMaximum(), c.maximum);
    EXPECT_EQ(w.scrollPosition(), 0);
    w.end();
    EXPECT_EQ(w.scrollPosition(), c.maximum);
  }
}

TEST_F(RowWindowTest, ThumbJumpsToTheProportionalPlace) {
  open(11);
  RowWindow w = window(3);
  w.scrollTo(0);
  EXPECT_EQ(w.value(), 1u);
  w.scrollTo(w.scrollMaximum());
  EXPECT_EQ(w.value(), 11u);
  w.scrollTo(5);  // 11 keys: position 5 of 0..10 is the sixth record
  EXPECT_EQ(w.value(), 6u);
}

TEST_F(RowWindowTest, StoreWritesTheRowsRecordAndRefusesATooWideNumber) {
  open(5);
  RowWindow w = window(5);
  w.setValue(1);
  // The table stands on record 4 while row 2 of the page is record 3, so a write to the table's
  // current record would show up as a wrong value.
  players_->goTo(4);
  w.store(2, 2, Value::number(1234, 4));
  EXPECT_EQ(players_->recNo(), 4u);
  players_->goTo(3);
  EXPECT_EQ(players_->field("ELO").number(), 1234);
  try {
    // Five digits do not fit the field's width of 4. The write must raise a width failure and
    // leave the 1234 stored before.
    w.store(2, 2, Value::number(12345, 4));
    ADD_FAILURE() << "a number too wide was stored";
  } catch (const xbase::FailureError& e) {
    EXPECT_EQ(e.failure().kind, xbase::FailureKind::DataWidth);
  }
  players_->goTo(3);
  EXPECT_EQ(players_->field("ELO").number(), 1234);
}

TEST(CellText, FollowsTheFieldType) {
  struct Case {
    const char* what;
    Value value;
    char type;
    std::string text;
  };
  // The type letter decides the format: the memo case passes an ordinary character value and still
  // reads "<Memo>". A number too wide fills its width with asterisks, four here. An empty date
  // keeps its separators, while a null one is blank.
  const std::vector<Case> cases = {
      {"number without leading blanks", Value::number(2350, 5), 'N', "2350"},
      {"negative with decimals", Value::number(-3.456, 7, 2), 'N', "-3.46"},
      {"number too wide", Value::number(123456, 4), 'N', "****"},
      {"date", Value::date(xbase::Date::fromYmd(1990, 3, 5)), 'D', "05-03-1990"},
      {"empty date", Value::date(xbase::Date{}), 'D', "  -  -    "},
      {"true", Value::logical(true), 'L', ".T."},
      {"false", Value::logical(false), 'L', ".F."},
      {"character loses trailing blanks", Value::character("  Ana  "), 'C', "  Ana"},
      {"memo", Value::character("long text"), 'M', "<Memo>"},
      {"null number is blank", Value::null(xbase::ValueType::Number, 4), 'N', ""},
      {"null date is blank", Value::null(xbase::ValueType::Date), 'D', ""},
      {"null logical is blank", Value::null(xbase::ValueType::Logical), 'L', ""},
      {"null character is blank", Value::null(xbase::ValueType::Character), 'C', ""},
  };
  for (const Case& c : cases) EXPECT_EQ(data::cellText(c.value, c.type), c.text) << c.what;
}

}  // namespace
