// A journal plays back only into the files it was written for: a run's journal is kept aside,
// and the table opens as it is, when the table beside it was copied in from another period,
// renamed with its journal, or changed by another program since; its own files, as a killed
// run leaves them, still get every durable change back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "support/FileBytes.h"
#include "support/Portable.h"
#include "support/SmallTables.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/Journal.h"
#include "xbase/base/Notices.h"

namespace {

using rankdesk::testing::fileBytes;
using testing_support::TempFolder;
using xbase::JournalMismatch;
using xbase::Notice;
using xbase::Value;
using xbase::WorkArea;
using xbase::Workspace;
namespace fs = std::filesystem;

const std::vector<xbase::testing::PlayerRow> kPlayers = {
    {"L1", "Ana", 2000, "C1"}, {"L2", "Bea", 2100, "C1"}, {"L3", "Carla", 1900, "C2"}};
// The next period's list: other players, one more of them.
const std::vector<xbase::testing::PlayerRow> kNextPeriod = {{"M1", "Maite", 2050, "C3"},
                                                            {"M2", "Nerea", 1950, "C3"},
                                                            {"M3", "Olatz", 2150, "C1"},
                                                            {"M4", "Paula", 1800, "C2"}};

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class JournalOwner : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = xbase::setNoticeHandler([this](const Notice& n) { notices_.push_back(n); });
    fs::create_directory(dir_.file("t"));
    xbase::testing::makePlayers(table_, kPlayers);
    {
      Workspace ws;
      ws.use(table_, "p")->createTag("", "jug", "upper(Jug)");
    }
    // A run killed after two edits and an append were durable: the journal it leaves, and the
    // files as they were before any of its changes reached them and after all had.
    testing_support::copyTree(dir_.file("t"), dir_.file("before"));
    Workspace ws;
    WorkArea* a = ws.use(table_, "p");
    a->goTo(1);
    a->writeField(1, Value::character("Dora"));
    a->goTo(3);
    a->writeField(1, Value::character("Eva"));
    a->changeAtomically([&] {
      a->appendBlank();
      a->writeField(0, Value::character("L4"));
      a->writeField(1, Value::character("Fermina"));
    });
    journal_ = fileBytes(xbase::Journal::pathFor(table_));
    testing_support::copyTree(dir_.file("t"), dir_.file("after"));
    fs::remove(dir_.file("after/p.dbf-journal"));
  }
  void TearDown() override { xbase::setNoticeHandler(previous_); }

  // The table folder as the killed run left it: its files as in folder, and its journal.
  void leftBehind(const std::string& folder) {
    for (const char* ext : {".dbf", ".cdx"}) {
      testing_support::copyFileOver(dir_.file(folder + "/p") + ext, dir_.file("t/p") + ext);
    }
    writeFile(xbase::Journal::pathFor(table_), journal_);
  }

  static std::vector<std::string> names(const std::string& table) {
    Workspace ws;
    WorkArea* a = ws.use(table, "p");
    std::vector<std::string> out;
    a->setOrder("jug");
    for (a->goTop(); !a->eof(); a->skip(1)) {
      std::string n = a->field("Jug").text();
      out.push_back(n.substr(0, n.find_last_not_of(' ') + 1));
    }
    return out;
  }

  // The journal was set aside beside the table under a dated name, once, for why.
  void expectSetAside(JournalMismatch why, const std::string& table) {
    EXPECT_FALSE(fs::exists(xbase::Journal::pathFor(table)));
    ASSERT_EQ(notices_.size(), 1u);
    const Notice& n = notices_.front();
    EXPECT_EQ(n.why, why);
    EXPECT_EQ(fs::path(n.table).filename(), fs::path(table).filename());
    const std::string kept = fs::path(n.keptAs).filename().string();
    EXPECT_TRUE(std::regex_match(kept, std::regex(fs::path(table).filename().string() +
                                                  "-journal\\.stale-[0-9]{8}-[0-9]{6}")))
        << kept;
    EXPECT_EQ(fs::path(n.keptAs).parent_path(), fs::path(table).parent_path());
    EXPECT_EQ(fileBytes(n.keptAs), journal_);
    const std::string text = xbase::noticeText(xbase::noticeTemplate(n), n);
    EXPECT_NE(text.find(kept), std::string::npos) << text;
    // Told once: the next open finds no journal.
    notices_.clear();
    names(table);
    EXPECT_TRUE(notices_.empty());
  }

  TempFolder dir_{TempFolder::inMemory()};
  std::string table_ = dir_.file("t/p.dbf");
  std::string journal_;
  std::vector<Notice> notices_;
  xbase::NoticeHandler previous_;
};

TEST_F(JournalOwner, ItsOwnFilesGetEveryDurableChangeBack) {
  const std::vector<std::string> played = {"Bea", "Dora", "Eva", "Fermina"};
  for (const char* folder : {"before", "after"}) {
    SCOPED_TRACE(folder);
    leftBehind(folder);
    EXPECT_EQ(names(table_), played);
    EXPECT_FALSE(fs::exists(xbase::Journal::pathFor(table_)));
    EXPECT_TRUE(notices_.empty());
  }
  // Some of the writes reached the files, in any mix of whole 512-byte blocks.
  const std::string before = fileBytes(dir_.file("before/p.cdx"));
  const std::string after = fileBytes(dir_.file("after/p.cdx"));
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t keep = 0; keep < 2; ++keep) {
    std::string mixed = before;
    for (std::size_t at = keep * 512; at < mixed.size(); at += 1024) {
      mixed.replace(at, 512, after.substr(at, 512));
    }
    leftBehind("after");
    writeFile(dir_.file("t/p.cdx"), mixed);
    EXPECT_EQ(names(table_), played);
    EXPECT_TRUE(notices_.empty());
  }
}

TEST_F(JournalOwner, TheNextPeriodsListCopiedInOpensAsItIs) {
  for (const char* folder : {"before", "after"}) {
    SCOPED_TRACE(folder);
    leftBehind(folder);
    const std::string next = dir_.file("next/p.dbf");
    fs::create_directories(dir_.file("next"));
    xbase::testing::makePlayers(next, kNextPeriod);
    {
      Workspace ws;
      ws.use(next, "p")->createTag("", "jug", "upper(Jug)");
    }
    for (const char* ext : {".dbf", ".cdx"}) {
      testing_support::copyFileOver(dir_.file("next/p") + ext, dir_.file("t/p") + ext);
    }
    const std::string copied = fileBytes(table_);
    notices_.clear();
    EXPECT_EQ(names(table_), (std::vector<std::string>{"Maite", "Nerea", "Olatz", "Paula"}));
    expectSetAside(JournalMismatch::FilesChanged, table_);
    EXPECT_EQ(fileBytes(table_).substr(32), copied.substr(32)) << "a record was written";
    fs::remove_all(dir_.file("next"));
    for (const auto& e : fs::directory_iterator(dir_.file("t"))) {
      if (e.path().string().find(".stale-") != std::string::npos) fs::remove(e.path());
    }
  }
}

TEST_F(JournalOwner, AJournalRenamedWithItsTableWritesNothing) {
  leftBehind("before");
  const std::string renamed = dir_.file("t/q.dbf");
  fs::rename(table_, renamed);
  fs::rename(dir_.file("t/p.cdx"), dir_.file("t/q.cdx"));
  fs::rename(xbase::Journal::pathFor(table_), xbase::Journal::pathFor(renamed));
  // A table under the old name, which the journal's frames once named.
  fs::copy_file(renamed, table_);
  const std::string old = fileBytes(table_);
  EXPECT_EQ(names(renamed), (std::vector<std::string>{"Ana", "Bea", "Carla"}));
  expectSetAside(JournalMismatch::OtherTable, renamed);
  EXPECT_EQ(fileBytes(table_), old);
}

TEST_F(JournalOwner, AChangeByAnotherProgramSinceIsKept) {
  struct Change {
    const char* name;
    std::function<void(std::string& dbf)> apply;
    const char* folder = "after";  // the state of the files the other program found
  };
  const auto recordAt = [](const std::string& dbf, std::uint32_t recNo) {
    const std::size_t header = static_cast<std::uint8_t>(dbf[8]) | static_cast<std::uint8_t>(dbf[9])
                                                                       << 8;
    const std::size_t length =
        static_cast<std::uint8_t>(dbf[10]) | static_cast<std::uint8_t>(dbf[11]) << 8;
    return header + (recNo - 1) * length;
  };
  const Change changes[] = {
      // The name the journal's first edit wrote, changed again.
      {"an edit", [&](std::string& dbf) { dbf.replace(recordAt(dbf, 1) + 7, 4, "Zoe "); }},
      // A record appended after the one the journal appended, with the count raised.
      {"an append",
       [&](std::string& dbf) {
         const std::size_t length =
             static_cast<std::uint8_t>(dbf[10]) | static_cast<std::uint8_t>(dbf[11]) << 8;
         const std::size_t end = recordAt(dbf, 5);
         std::string record = dbf.substr(recordAt(dbf, 4), length);
         record.replace(7, 7, "Gorka  ");
         dbf = dbf.substr(0, end) + record + '\x1A';
         dbf[4] = 5;
       }},
      // Before any of the journal's writes reached the table, a record appended where the
      // journal's append goes.
      {"an append where the journal's goes",
       [&](std::string& dbf) {
         const std::size_t length =
             static_cast<std::uint8_t>(dbf[10]) | static_cast<std::uint8_t>(dbf[11]) << 8;
         const std::size_t end = recordAt(dbf, 4);
         std::string record = dbf.substr(recordAt(dbf, 3), length);
         record.replace(7, 7, "Gorka  ");
         dbf = dbf.substr(0, end) + record + '\x1A';
         dbf[4] = 4;
       },
       "before"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    leftBehind(c.folder);
    std::string dbf = fileBytes(table_);
    c.apply(dbf);
    writeFile(table_, dbf);
    notices_.clear();
    names(table_);
    expectSetAside(JournalMismatch::FilesChanged, table_);
    EXPECT_EQ(fileBytes(table_).substr(32), dbf.substr(32));
    EXPECT_EQ(fileBytes(table_).substr(4, 4), dbf.substr(4, 4));
    for (const auto& e : fs::directory_iterator(dir_.file("t"))) {
      if (e.path().string().find(".stale-") != std::string::npos) fs::remove(e.path());
    }
  }
}

// A frame of full length whose bytes were damaged ends the playback: the changes before it come
// back, it and those after it do not.
TEST_F(JournalOwner, AWholeLengthFrameWithDamagedBytesIsNotPlayed) {
  std::vector<std::size_t> frames;
  for (std::size_t at = journal_.find("FRAM"); at != std::string::npos;
       at = journal_.find("FRAM", at + 1)) {
    frames.push_back(at);
  }
  ASSERT_EQ(frames.size(), 3u);
  const std::string whole = journal_;
  for (const std::size_t damaged : {frames[1] + 40, frames[1] + 8, frames[2] - 1}) {
    journal_ = whole;
    journal_[damaged] = static_cast<char>(journal_[damaged] ^ 0x20);
    leftBehind("before");
    EXPECT_EQ(names(table_), (std::vector<std::string>{"Bea", "Carla", "Dora"}));
    EXPECT_TRUE(notices_.empty());
  }
}

TEST_F(JournalOwner, AJournalOfAnEarlierVersionIsSetAside) {
  journal_ = std::string("RDJRNL01") + std::string(8, '\0') + "FRAM" + std::string(40, 'x');
  leftBehind("before");
  EXPECT_EQ(names(table_), (std::vector<std::string>{"Ana", "Bea", "Carla"}));
  expectSetAside(JournalMismatch::OlderFormat, table_);
}

}  // namespace
