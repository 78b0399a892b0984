// A table opened for reading only: it reads as an ordinary area does (through its own index
// when there is one, in record order without), refuses every change, and no byte of its
// files, nor any new file, comes of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "support/FileBytes.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/Failure.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;
using xbase::Value;

// The map is keyed by bare file name, so two snapshots compare equal only when the folder holds
// the same names with the same bytes; an added, missing or altered file makes them differ.
std::map<std::string, std::string> files(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    out[e.path().filename().string()] = rankdesk::testing::fileBytes(e.path());
  }
  return out;
}

// A table with a memo field and three records: codes C, A, B.
void writeTable(const std::string& path, bool indexed) {
  xbase::Workspace::createTable(path, {{"CODE", 'C', 4, 0}, {"NOTE", 'M', 10, 0}});
  xbase::Workspace ws;
  xbase::WorkArea& t = *ws.use(path, "t");
  for (const char* code : {"C", "A", "B"}) {
    t.appendBlank();
    t.writeField(0, Value::character(code));
    t.writeField(1, Value::character(std::string("note ") + code));
  }
  // Built once the three records are in, so the tag sorts them A, B, C while record order stays C,
  // A, B.
  if (indexed) t.reindex({{"code", "code", "", false}});
  ws.closeAll();
}

// Walks the table in its active order and joins the first letter of each code, the field being
// four wide. It leaves the cursor at the end of the file, so a caller must move it before using a
// record.
std::string codes(xbase::WorkArea& t) {
  std::string out;
  for (t.goTop(); !t.eof(); t.skip(1)) out += t.field(0).text().substr(0, 1);
  return out;
}

TEST(ReadOnlyArea, ReadsThroughItsIndexOrInRecordOrderAndChangesNothing) {
  for (const bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "indexed" : "without an index");
    TempFolder dir;
    writeTable(dir.file("t.dbf"), indexed);
    // Taken after the writer has closed its workspace, so the table's own creation is not counted
    // as a change.
    const auto before = files(dir.path());
    {
      xbase::ThrowingFailures throwing;
      xbase::Workspace ws;
      xbase::WorkArea& t = *ws.useReadOnly(dir.file("t.dbf"), "t");
      // Holds for the indexed table too: record order applies until an order is set.
      EXPECT_EQ(codes(t), "CAB");
      if (indexed) {
        t.setOrder("code");
        EXPECT_EQ(codes(t), "ABC");
        EXPECT_EQ(t.seek(Value::character("B"), false), xbase::SeekResult::Found);
        // The memo text is read from the record the seek landed on, so index, record and memo must
        // agree.
        EXPECT_EQ(t.field(1).text(), "note B");
      } else {
        EXPECT_TRUE(t.tags().empty());
      }
      // The walks above ended past the last record; the writes below need a real one to aim at.
      t.goTop();
      EXPECT_THROW(t.writeField(0, Value::character("X")), xbase::FailureError);
      EXPECT_THROW(t.writeField(1, Value::character("a longer note")), xbase::FailureError);
      EXPECT_THROW(t.setDeleted(true), xbase::FailureError);
      EXPECT_THROW(t.appendBlank(), xbase::FailureError);
      EXPECT_THROW(t.createTag("", "two", "code"), xbase::FailureError);
      EXPECT_THROW(t.reindex({{"code", "code", "", false}}), xbase::FailureError);
      // Had the "X" been stored, the walk would give "BCX" through the tag, or "XAB" in record
      // order.
      EXPECT_EQ(codes(t), indexed ? "ABC" : "CAB");
      ws.closeAll();
    }
    // Compared outside the block, so whatever closing the table and destroying the workspace might
    // write is covered as well.
    EXPECT_EQ(files(dir.path()), before);
  }
}

TEST(ReadOnlyArea, ARefusedWriteIsAWriteFailureOnTheTable) {
  TempFolder dir;
  writeTable(dir.file("t.dbf"), false);
  xbase::ThrowingFailures throwing;
  xbase::Workspace ws;
  xbase::WorkArea& t = *ws.useReadOnly(dir.file("t.dbf"), "t");
  // Caught by hand because the fields of the failure are checked, not just that one was thrown.
  try {
    t.writeField(0, Value::character("X"));
    FAIL() << "the write was not refused";
  } catch (const xbase::FailureError& e) {
    EXPECT_EQ(e.failure().kind, xbase::FailureKind::Write);
    EXPECT_EQ(e.failure().osCode, xbase::oscode::kAccessDenied);
    EXPECT_EQ(fs::path(e.failure().fileName).filename(), "t.dbf");
  }
}

TEST(ReadOnlyArea, AJournalLeftBesideATableNobodyHoldsIsRefusedAndKept) {
  TempFolder dir;
  writeTable(dir.file("t.dbf"), false);
  {
    // The inner block closes the stream, which puts the bytes on disk before the snapshot below
    // reads them.
    std::ofstream journal(dir.file("t.dbf-journal"), std::ios::binary);
    journal << "unfinished";
  }
  const auto before = files(dir.path());
  xbase::ThrowingFailures throwing;
  xbase::Workspace ws;
  try {
    ws.useReadOnly(dir.file("t.dbf"), "t");
    FAIL() << "the table was opened";
  } catch (const xbase::FailureError& e) {
    EXPECT_EQ(e.failure().kind, xbase::FailureKind::Open);
  }
  // The snapshot includes the journal, so this fails if the refused opening removes it, alters it
  // or plays it back into the table.
  EXPECT_EQ(files(dir.path()), before);
}

}  // namespace
