// Tables written by another xBase engine: every one opens and lists all its records.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/Fixtures.h"
#include "support/Portable.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/Failure.h"
#include "xbase/text/DateText.h"

namespace xbase {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// Copies the tables and memo files of folder (not their index files) into dir.
std::vector<std::string> copyTables(const fs::path& folder, const TempFolder& dir) {
  // The returned list holds full paths of the copied .DBF files; memo files are copied beside them
  // but not listed.
  std::vector<std::string> tables;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    // The comparison is case-sensitive, so a file named in lower case would be passed over.
    if (ext != ".DBF" && ext != ".FPT" && ext != ".DBT") continue;
    const fs::path to = fs::path(dir.path()) / entry.path().filename();
    testing_support::copyFileOver(entry.path(), to);
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
    if (ext == ".DBF") tables.push_back(to.string());
  }
  // directory_iterator gives no fixed order; sorting makes the tables run in the same sequence
  // each time.
  std::sort(tables.begin(), tables.end());
  return tables;
}

TEST(ForeignTables, EveryTableOpensAndEveryFieldOfEveryRecordReads) {
  RANKDESK_FIXTURE_DIR(foreign, "foreign");
  TempFolder dir;
  const std::vector<std::string> tables = copyTables(foreign, dir);
  // Keeps the test from passing on an empty or partly filled fixture folder.
  ASSERT_GE(tables.size(), 40u);
  for (const std::string& path : tables) {
    SCOPED_TRACE(path);
    Workspace ws;
    // recCount() includes deleted records, so hiding them would make the walk come up short of it.
    ws.settings().deletedHidden = false;
    WorkArea* a = nullptr;
    ASSERT_NO_THROW(a = ws.use(path, "t"));
    ASSERT_NE(a, nullptr);
    std::uint32_t listed = 0;
    for (a->goTop(); !a->eof(); a->skip(1)) {
      ++listed;
      for (std::size_t i = 0; i < a->fields().size(); ++i) {
        // The value is dropped: the check is that decoding the field throws nothing.
        ASSERT_NO_THROW(a->field(static_cast<int>(i)));
      }
    }
    EXPECT_EQ(listed, a->recCount());
  }
}

TEST(ForeignTables, KnownValues) {
  RANKDESK_FIXTURE_DIR(foreign, "foreign");
  TempFolder dir;
  copyTables(foreign, dir);
  Workspace ws;
  WorkArea* file = ws.use(dir.file("FILE.DBF"), "file");
  ASSERT_NE(file, nullptr);
  file->goTo(1);
  // Character fields keep their full width, here "Leo" and seven spaces for ten characters.
  EXPECT_EQ(file->field("name").text(), "Leo       ");
  EXPECT_DOUBLE_EQ(file->field("wage").number(), 2.5);
  EXPECT_EQ(file->field("wage").decimals(), 2);
  EXPECT_EQ(dateText(file->field("born").date()), "16-07-1952");
  EXPECT_TRUE(file->field("graduated").logical());
  // The odd spelling is the stored data, so it must stay as it is.
  EXPECT_EQ(file->field("ambition").text(), "To own a restaruant");
  file->goTo(3);
  EXPECT_FALSE(file->field("graduated").logical());

  WorkArea* dates = ws.use(dir.file("DATEFILE"), "dates");  // finds DATEFILE.DBF
  ASSERT_NE(dates, nullptr);
#ifndef _WIN32  // where names ignore case, the path stays as given
  EXPECT_EQ(dates->path(), dir.file("DATEFILE.DBF"));
#endif
  // No goTo comes first: a table just opened is expected to stand on a record already.
  EXPECT_EQ(dateText(dates->field("date").date()), "31-05-1995");
}

TEST(ForeignTables, OddFolderTablesOpen) {
  RANKDESK_FIXTURE_DIR(odd, "foreign/odd");
  TempFolder dir;
  for (const std::string& path : copyTables(odd, dir)) {
    SCOPED_TRACE(path);
    Workspace ws;
    WorkArea* a = nullptr;
    try {
      a = ws.use(path, "t");
    } catch (const FailureError& e) {
      // Their stale index files may be refused; the failure must name a file.
      EXPECT_FALSE(e.failure().fileName.empty());
      // Only a FailureError is accepted as a refusal; another exception type still fails the test.
      continue;
    }
    ASSERT_NE(a, nullptr);
    // The default settings apply here, so deleted records are skipped, and one field per record is
    // enough.
    for (a->goTop(); !a->eof(); a->skip(1)) a->field(0);
  }
}

}  // namespace
}  // namespace xbase
