// Building a new table in one pass gives the same file as appending and writing each field
// through a work area, and refuses the values a work area refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/FileBytes.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/Failure.h"
#include "xbase/dbf/TableBuilder.h"

namespace xbase {
namespace {

using testing_support::TempFolder;

using ::rankdesk::testing::fileBytes;

// The same generated rows are written once through a work area and once through the builder, and
// the two files must match byte for byte. A second test feeds the builder values that do not suit
// their fields, then reopens the table to see what was kept. Both tests write by position, so the
// order of these fields matters.
const std::vector<FieldInfo> kFields = {{"NAME", 'C', 10, 0},
                                        {"ELO", 'N', 4, 0},
                                        {"RATE", 'N', 6, 2},
                                        {"BORN", 'D', 8, 0},
                                        {"ACTIVE", 'L', 1, 0}};

struct Row {
  Value name, elo, rate, born, active;
  bool deleted;
};

std::vector<Row> rows(int n) {
  std::vector<Row> out;
  for (int i = 0; i < n; ++i) {
    // Row 3 gets 1003, 0.75, an empty date and the deleted mark; row 1 gets the date 1951-02-01.
    // Quarters need at most two decimals, so RATE holds them exactly.
    out.push_back({Value::character("P" + std::to_string(i)), Value::number(1000 + i, 4),
                   Value::number(i / 4.0, 6, 2),
                   Value::date(i % 3 == 0 ? Date{} : Date::fromYmd(1950 + i % 50, 1 + i % 12, 1)),
                   Value::logical(i % 2 == 0), i % 7 == 3});
  }
  return out;
}

TEST(TableBuilder, WritesTheFileAWorkAreaWrites) {
  // No rows compares tables without records; 25 rows include deleted ones (3, 10, 17 and 24).
  for (int n : {0, 1, 25}) {
    TempFolder dir;
    {
      Workspace::createTable(dir.file("slow.dbf"), kFields);
      Workspace ws;
      WorkArea* a = ws.use(dir.file("slow"), "slow");
      ASSERT_NE(a, nullptr);
      for (const Row& r : rows(n)) {
        a->appendBlank();
        a->writeField(0, r.name);
        a->writeField(1, r.elo);
        a->writeField(2, r.rate);
        a->writeField(3, r.born);
        a->writeField(4, r.active);
        if (r.deleted) a->setDeleted(true);
      }
    }
    {
      auto b = TableBuilder::create(dir.file("fast.dbf"), kFields);
      ASSERT_NE(b, nullptr);
      for (const Row& r : rows(n)) {
        b->appendBlank();
        // The field is declared as NAME, so this lookup must ignore case.
        b->writeField(b->fieldIndex("name"), r.name);
        b->writeField(1, r.elo);
        b->writeField(2, r.rate);
        b->writeField(3, r.born);
        b->writeField(4, r.active);
        if (r.deleted) b->setDeleted(true);
      }
      EXPECT_TRUE(b->finish());
    }
    EXPECT_EQ(fileBytes(dir.file("fast.dbf")), fileBytes(dir.file("slow.dbf"))) << n;
  }
}

TEST(TableBuilder, RefusesWhatDoesNotFitAndStoresNothing) {
  TempFolder dir;
  auto b = TableBuilder::create(dir.file("t.dbf"), kFields);
  ASSERT_NE(b, nullptr);
  b->appendBlank();
  // A good value goes in first, so the check after reopening can tell a refused write from one
  // that damaged the field.
  EXPECT_TRUE(b->writeField(1, Value::number(2100, 4)));
  struct Case {
    int field;
    Value value;
    FailureKind kind;
  };
  // 12345 needs five digits where ELO has four; the other two cases give a field a value of the
  // wrong type.
  const Case cases[] = {
      {1, Value::number(12345, 5), FailureKind::DataWidth},
      {1, Value::character("x"), FailureKind::DataType},
      {3, Value::number(1), FailureKind::DataType},
  };
  for (const Case& c : cases) {
    try {
      b->writeField(c.field, c.value);
      ADD_FAILURE() << "no failure for field " << c.field;
    } catch (const FailureError& e) {
      EXPECT_EQ(e.failure().kind, c.kind) << c.field;
    }
  }
  EXPECT_TRUE(b->finish());
  // The builder is destroyed before the workspace opens the same file.
  b.reset();
  Workspace ws;
  WorkArea* a = ws.use(dir.file("t"), "t");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->recCount(), 1u);
  EXPECT_EQ(a->field(1).number(), 2100);
  EXPECT_TRUE(a->field(3).date().empty());
}

}  // namespace
}  // namespace xbase
