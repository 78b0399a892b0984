// The index files of an open table: an entry naming no record of the table is corruption, never
// a blank row; an own index file that cannot be written makes the table one that cannot be
// written, refused as a table held elsewhere is; a folder where the index file should be is
// reported with access denied; a half-built index file left by a killed build is removed.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>

#include "support/Portable.h"
#include "support/SmallTables.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/Failure.h"
#include "xbase/base/Os.h"
#include "xbase/cdx/CdxFile.h"
#include "xbase/text/CodePage.h"

namespace {

using testing_support::TempFolder;
using xbase::Failure;
using xbase::FailureKind;
using xbase::Value;
using xbase::WorkArea;
using xbase::Workspace;
using xbase::testing::PlayerRow;
namespace fs = std::filesystem;

const std::vector<PlayerRow> kFive = {{"L1", "Ana", 2000, "C1"},
                                      {"L2", "Bea", 2100, "C1"},
                                      {"L3", "Carla", 1900, "C2"},
                                      {"L4", "Dora", 1800, "C2"},
                                      {"L5", "Eva", 1700, "C3"}};

// Makes a file one this process cannot write for its lifetime: by its permissions, or for root,
// who writes whatever the permissions say, by the file system's immutable flag.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(std::string path) : path_(std::move(path)) {
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read);
    if (!xbase::os::writable(path_)) return;
#ifndef _WIN32
    const int fd = ::open(path_.c_str(), O_RDONLY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) ::close(fd);
#endif
  }
  ~ReadOnlyFile() {
#ifndef _WIN32
    if (immutable_) {
      const int fd = ::open(path_.c_str(), O_RDONLY);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) ::close(fd);
    }
#endif
    fs::permissions(path_, fs::perms::owner_all);
  }
  bool holds() const { return !xbase::os::writable(path_); }

 private:
  std::string path_;
  bool immutable_ = false;
};

// Walks the tag to its end; the failure raised on the way.
Failure failureOfWalk(WorkArea& a, const std::string& tag) {
  try {
    a.setOrder(tag);
    for (a.goTop(); !a.eof(); a.skip(1)) {
    }
  } catch (const xbase::FailureError& e) {
    return e.failure();
  }
  ADD_FAILURE() << "the walk found no damage";
  return {};
}

class TableIndexesTest : public ::testing::Test {
 protected:
  TempFolder dir_{TempFolder::inMemory()};
  std::string table_ = dir_.file("p.dbf");
  std::string index_ = dir_.file("p.cdx");
};

TEST_F(TableIndexesTest, AnEntryNamingNoRecordIsCorruptionNamingTheIndexFile) {
  // Index entries for five records beside a table of three.
  xbase::testing::makePlayers(dir_.file("five.dbf"), kFive);
  {
    Workspace ws;
    ws.use(dir_.file("five.dbf"), "f")->createTag("", "jug", "upper(Jug)");
  }
  xbase::testing::makePlayers(table_, {kFive.begin(), kFive.begin() + 3});
  testing_support::copyFileOver(dir_.file("five.cdx"), index_);
  {
    Workspace ws;
    const Failure f = failureOfWalk(*ws.use(table_, "p"), "jug");
    EXPECT_EQ(f.kind, FailureKind::Corruption);
    EXPECT_EQ(f.fileName, index_);
    EXPECT_NE(f.operation.find("record 4"), std::string::npos) << f.operation;
  }
  // An entry for record 0.
  testing_support::copyFileOver(dir_.file("five.cdx"), index_);
  xbase::testing::makePlayers(table_, kFive);
  {
    auto file = xbase::CdxFile::open(index_, true, &xbase::collationRank());
    xbase::CdxTag* tag = file->tag("jug");
    const std::string key = tag->rules().keyOf(Value::character("BETA        "));
    tag->insert(reinterpret_cast<const std::uint8_t*>(key.data()), 0);
    file->close();
  }
  Workspace ws;
  const Failure f = failureOfWalk(*ws.use(table_, "p"), "jug");
  EXPECT_EQ(f.kind, FailureKind::Corruption);
  EXPECT_EQ(f.fileName, index_);
}

TEST_F(TableIndexesTest, AnIndexOrMemoFileThatCannotBeWrittenRefusesTheTableQuietly) {
  Workspace::createTable(table_, {{"Jug", 'C', 12, 0}, {"Notes", 'M', 10, 0}});
  {
    Workspace ws;
    WorkArea* a = ws.use(table_, "p");
    a->appendBlank();
    a->writeField(0, Value::character("Ana"));
    a->createTag("", "jug", "upper(Jug)");
  }
  for (const std::string& file : {index_, dir_.file("p.fpt")}) {
    SCOPED_TRACE(file);
    const ReadOnlyFile readOnly(file);
    if (!readOnly.holds()) GTEST_SKIP() << "this file system lets us write every file";
    std::vector<Failure> seen;
    {
      const xbase::FailureHandlerScope recording([&](const Failure& f) {
        seen.push_back(f);
        if (!xbase::isQuiet(f)) throw xbase::FailureError(f);
      });
      Workspace ws;
      EXPECT_EQ(ws.use(table_, "p"), nullptr);
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(xbase::isQuiet(seen[0]));
    EXPECT_EQ(seen[0].kind, FailureKind::Open);
    EXPECT_EQ(seen[0].fileName, file);
  }
}

TEST_F(TableIndexesTest, AFolderWhereTheTableShouldBeIsAccessDeniedInFull) {
  fs::create_directory(table_);
  try {
    Workspace ws;
    ws.use(table_, "p");
    FAIL() << "a folder was opened as a table";
  } catch (const xbase::FailureError& e) {
    EXPECT_EQ(e.failure().kind, FailureKind::Open);
    EXPECT_EQ(e.failure().osCode, xbase::oscode::kAccessDenied);
    EXPECT_NE(std::string(e.what()).find("(DOS Error 5)"), std::string::npos);
  }
}

TEST_F(TableIndexesTest, AFolderWhereTheIndexFileShouldBeIsAccessDenied) {
  xbase::testing::makePlayers(table_, kFive);
  fs::create_directory(index_);
  Workspace ws;
  WorkArea* a = ws.use(table_, "p");
  try {
    a->createTag("", "jug", "upper(Jug)");
    FAIL() << "a tag was built";
  } catch (const xbase::FailureError& e) {
    EXPECT_EQ(e.failure().kind, FailureKind::Create);
    EXPECT_EQ(e.failure().fileName, index_);
    EXPECT_EQ(e.failure().osCode, xbase::oscode::kAccessDenied);
  }
  EXPECT_TRUE(fs::is_directory(index_));
}

TEST_F(TableIndexesTest, AHalfBuiltIndexFileIsRemovedAtOpen) {
  xbase::testing::makePlayers(table_, kFive);
  std::ofstream(index_ + ".tmp") << "half";
  Workspace ws;
  ws.use(table_, "p");
  EXPECT_FALSE(fs::exists(index_ + ".tmp"));
  EXPECT_FALSE(fs::exists(index_));
}

}  // namespace
