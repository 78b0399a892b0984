// The journal inside one run: a change refused by a full disk is reported as a write failure
// with the disk-full code and leaves the open table as it was, ready for the next change; a
// closed table leaves no journal behind; a journal left by a killed run is played back by the
// next open, up to its last whole frame.
#include "xbase/base/Journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/FaultRuns.h"
#include "support/FileBytes.h"
#include "support/Portable.h"
#include "support/SmallTables.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/Failure.h"
#include "xbase/base/FileFaults.h"

namespace {

using testing_support::TempFolder;
using xbase::FileFaults;
using xbase::Value;
using xbase::WorkArea;
using xbase::Workspace;
namespace fs = std::filesystem;

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xbase::testing::makePlayers(
        table_,
        {{"L1", "Ana", 2000, "C1"}, {"L2", "Bea", 2100, "C1"}, {"L3", "Carla", 1900, "C2"}});
    Workspace ws;
    ws.use(table_, "p")->createTag("", "jug", "upper(Jug)");
  }
  void TearDown() override { FileFaults::disarm(); }

  static std::vector<std::string> names(WorkArea& a) {
    std::vector<std::string> out;
    a.setOrder("jug");
    for (a.goTop(); !a.eof(); a.skip(1)) out.push_back(a.field("Jug").text().substr(0, 5));
    return out;
  }

  TempFolder dir_{TempFolder::inMemory()};
  std::string table_ = dir_.file("p.dbf");
};

TEST_F(JournalTest, AFullDiskRefusesTheChangeWithItsCodeAndTheTableStaysAsItWas) {
  Workspace ws;
  WorkArea* a = ws.use(table_, "p");
  a->goTo(1);
  FileFaults::arm(FileFaults::Mode::Fail, 1);
  try {
    a->writeField(1, Value::character("Zoe"));
    FAIL() << "the write was reported done";
  } catch (const xbase::FailureError& e) {
    EXPECT_EQ(e.failure().kind, xbase::FailureKind::Write);
    EXPECT_EQ(e.failure().osCode, xbase::oscode::kDiskFull);
    EXPECT_EQ(e.failure().fileName, xbase::Journal::pathFor(table_));
    EXPECT_NE(std::string(e.what()).find("(DOS Error 112)"), std::string::npos);
  }
  FileFaults::disarm();
  EXPECT_EQ(names(*a), (std::vector<std::string>{"Ana  ", "Bea  ", "Carla"}));
  a->goTo(2);
  a->writeField(1, Value::character("Ada"));
  ws.closeAll();
  EXPECT_FALSE(fs::exists(xbase::Journal::pathFor(table_)));
  Workspace again;
  EXPECT_EQ(names(*again.use(table_, "p")), (std::vector<std::string>{"Ada  ", "Ana  ", "Carla"}));
}

TEST_F(JournalTest, PlaysBackTheWholeFramesOfAJournalLeftBehind) {
  // A run killed after its second change was durable, before any reached the files.
  std::string journal;
  {
    Workspace ws;
    WorkArea* a = ws.use(table_, "p");
    fs::copy(dir_.path(), dir_.file("before"));
    for (const char* name : {"Dora", "Eva"}) {
      a->goTo(a->recNo() == 1 ? 2 : 1);
      a->writeField(1, Value::character(name));
    }
    std::ifstream in(xbase::Journal::pathFor(table_), std::ios::binary);
    journal.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(journal.size(), 16u);
  // The second frame cut short: only the first change comes back.
  const std::size_t second = journal.rfind("FRAM");
  for (const std::size_t keep : {journal.size(), second + 20}) {
    for (const char* ext : {".dbf", ".cdx"}) {
      testing_support::copyFileOver(dir_.file("before/p") + ext, dir_.file("p") + ext);
    }
    std::ofstream(xbase::Journal::pathFor(table_), std::ios::binary) << journal.substr(0, keep);
    Workspace ws;
    WorkArea* a = ws.use(table_, "p");
    EXPECT_FALSE(fs::exists(xbase::Journal::pathFor(table_)));
    const std::vector<std::string> both = {"Carla", "Dora ", "Eva  "};
    const std::vector<std::string> first = {"Ana  ", "Carla", "Dora "};
    EXPECT_EQ(names(*a), keep == journal.size() ? both : first);
  }
}

// The room an append needs is reserved before anything is written: a full disk refuses it
// there, naming the table, with no frame in the journal.
TEST_F(JournalTest, AFullDiskIsFoundWhenRoomIsReservedBeforeTheJournalIsWritten) {
  Workspace ws;
  WorkArea* a = ws.use(table_, "p");
  FileFaults::arm(FileFaults::Mode::Fail, 1);
  try {
    a->appendBlank();
    FAIL() << "the append was reported done";
  } catch (const xbase::FailureError& e) {
    EXPECT_EQ(fs::path(e.failure().fileName).filename(), "p.dbf");
    EXPECT_EQ(e.failure().osCode, xbase::oscode::kDiskFull);
  }
  FileFaults::disarm();
  EXPECT_LE(rankdesk::testing::fileBytes(xbase::Journal::pathFor(table_)).size(), 0u);
  EXPECT_EQ(a->recCount(), 3u);
  a->appendBlank();
  EXPECT_EQ(a->recCount(), 4u);
}

// A change refused because its frame could not be made durable (a write or the sync of the
// journal failed) never comes back, even when the program is killed right after the refusal.
TEST_F(JournalTest, ARefusedChangeDoesNotComeBackAfterACrash) {
  const std::string fixture = dir_.file("fixture");
  fs::create_directory(fixture);
  for (const char* ext : {".dbf", ".cdx"})
    fs::copy_file(dir_.file("p") + ext, fixture + "/p" + ext);
  const std::string work = dir_.file("work");
  const std::string refused = dir_.file("refused");
  int journalRefusals = 0;
  xbase::testing::forEveryFault(
      FileFaults::Mode::Fail, fixture, work,
      [&] {
        fs::remove(refused);
        Workspace ws;
        WorkArea* a = ws.use(work + "/p.dbf", "p");
        a->goTo(1);
        try {
          a->writeField(1, Value::character("Zoe"));
        } catch (const xbase::FailureError& e) {
          std::ofstream(refused) << e.failure().fileName;
          FileFaults::die();
        }
      },
      [&](const xbase::testing::FaultRun& run) {
        SCOPED_TRACE("failing at write or sync " + std::to_string(run.n));
        const std::string file = rankdesk::testing::fileBytes(refused);
        Workspace ws;
        const std::vector<std::string> found = names(*ws.use(work + "/p.dbf", "p"));
        if (file == xbase::Journal::pathFor(work + "/p.dbf")) {
          ++journalRefusals;
          EXPECT_EQ(found, (std::vector<std::string>{"Ana  ", "Bea  ", "Carla"}))
              << "the refused edit came back";
        }
      });
  EXPECT_GE(journalRefusals, 2) << "the journal's write and its sync";
}

}  // namespace
