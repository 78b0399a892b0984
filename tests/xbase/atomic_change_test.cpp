// Changes survive anything: every change of a table and its memo and index files, killed at
// each of its writes and syncs in turn, or failing there as a full disk does, leaves the next
// open with the table as before the change or as after it, never a mix, with every tag in step
// with the records and whole; a change reported done is always there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "support/FaultRuns.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/Journal.h"
#include "xbase/base/Notices.h"
#include "xbase/cdx/CdxFile.h"
#include "xbase/text/CodePage.h"

namespace {

using testing_support::TempFolder;
using xbase::FileFaults;
using xbase::Value;
using xbase::WorkArea;
using xbase::Workspace;
using xbase::testing::FaultRun;
using xbase::testing::forEveryFault;
using xbase::testing::RunEnd;
namespace fs = std::filesystem;

const std::vector<xbase::FieldInfo> kFields = {
    {"Lic", 'C', 6, 0}, {"Jug", 'C', 12, 0}, {"ELO", 'N', 4, 0}, {"Notes", 'M', 10, 0}};
constexpr int kLic = 0, kJug = 1, kElo = 2, kNotes = 3;
const char* const kTags[][2] = {{"jug", "upper(Jug)"}, {"elo", "5000-elo"}, {"lic", "lic"}};

using Rows = std::vector<std::string>;

// Every record as one text: deleted flag and field values.
Rows rowsOf(WorkArea& a) {
  Rows rows;
  for (std::uint32_t r = 1; r <= a.recCount(); ++r) {
    a.goTo(r);
    std::string row = a.deleted() ? "*" : " ";
    for (int f = 0; f < static_cast<int>(a.fields().size()); ++f) {
      const Value v = a.field(f);
      row += '|' + (v.isNumber() ? std::to_string(v.number()) : v.text());
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::uint32_t> walk(WorkArea& a, const std::string& tag) {
  a.setOrder(tag);
  std::vector<std::uint32_t> out;
  for (a.goTop(); !a.eof(); a.skip(1)) out.push_back(a.recNo());
  return out;
}

// The record order each tag should give, from tags built afresh on a copy of the records.
std::map<std::string, std::vector<std::uint32_t>> freshOrders(
    const std::string& dir, const std::vector<xbase::TagInfo>& tags) {
  TempFolder scratch(TempFolder::inMemory());
  for (const char* ext : {".dbf", ".fpt"}) fs::copy_file(dir + "/t" + ext, scratch.file("t") + ext);
  Workspace ws;
  ws.settings().deletedHidden = false;
  WorkArea* a = ws.use(scratch.file("t.dbf"), "t");
  std::map<std::string, std::vector<std::uint32_t>> orders;
  for (const xbase::TagInfo& t : tags) {
    a->createTag("", t.name, t.keyExpr);
    orders[t.name] = walk(*a, t.name);
  }
  return orders;
}

struct Reopened {
  Rows rows;
  std::vector<std::string> tagNames;
};

// Opens the table as the next run would, checks every tag's tree and entries, and returns what
// it holds. Failures are test failures.
Reopened reopen(const std::string& dir) {
  Reopened out;
  std::vector<xbase::TagInfo> tags;
  std::map<std::string, std::vector<std::uint32_t>> orders;
  // Whatever the fault left, the journal is the one of these files.
  const xbase::NoticeHandler previous = xbase::setNoticeHandler([](const xbase::Notice& n) {
    ADD_FAILURE() << "journal set aside: " << xbase::noticeText(xbase::noticeTemplate(n), n);
  });
  {
    Workspace ws;
    ws.settings().deletedHidden = false;
    WorkArea* a = ws.use(dir + "/t.dbf", "t");
    EXPECT_NE(a, nullptr);
    if (!a) return out;
    out.rows = rowsOf(*a);
    tags = a->tags();
    for (const xbase::TagInfo& t : tags) {
      out.tagNames.push_back(t.name);
      orders[t.name] = walk(*a, t.name);
    }
  }
  xbase::setNoticeHandler(previous);
  EXPECT_FALSE(fs::exists(xbase::Journal::pathFor(dir + "/t.dbf")));
  EXPECT_FALSE(fs::exists(dir + "/t.cdx.tmp"));
  if (fs::exists(dir + "/t.cdx")) {
    auto file = xbase::CdxFile::open(dir + "/t.cdx", false, &xbase::collationRank());
    for (const auto& e : file->directory()) {
      EXPECT_EQ(file->tag(e.name)->verify(), "") << e.name;
    }
  }
  EXPECT_EQ(orders, freshOrders(dir, tags));
  return out;
}

class AtomicChange : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_ = dir_.file("fixture");
    fs::create_directory(fixture_);
    const std::string table = fixture_ + "/t.dbf";
    Workspace::createTable(table, kFields);
    Workspace ws;
    WorkArea* a = ws.use(table, "t");
    for (int i = 0; i < 30; ++i) {
      a->appendBlank();
      a->writeField(kLic, Value::character("L" + std::to_string(100 + i)));
      a->writeField(kJug, Value::character(std::string(1, static_cast<char>('A' + (i * 7) % 26)) +
                                           "player" + std::to_string(i)));
      a->writeField(kElo, Value::number(1500 + (i * 37) % 700, 4));
      if (i % 5 == 0) a->writeField(kNotes, Value::character("note " + std::to_string(i)));
    }
    a->goTo(2);
    a->setDeleted(true);
    for (const auto& t : kTags) a->createTag("", t[0], t[1]);
  }

  // The states the table may be found in after each step of op, op run without faults.
  std::vector<Rows> statesOf(const std::function<void(WorkArea&)>& op, int steps) {
    std::vector<Rows> states;
    const std::string copy = dir_.file("model");
    fs::remove_all(copy);
    fs::copy(fixture_, copy, fs::copy_options::recursive);
    Workspace ws;
    ws.settings() = settings_;
    ws.settings().deletedHidden = false;
    WorkArea* a = ws.use(copy + "/t.dbf", "t");
    states.push_back(rowsOf(*a));
    for (int s = 0; s < steps; ++s) {
      a->goTo(1);
      stepOf(op, s)(*a);
      states.push_back(rowsOf(*a));
    }
    return states;
  }

  static std::function<void(WorkArea&)> stepOf(const std::function<void(WorkArea&)>& op, int s) {
    return [op, s](WorkArea& a) {
      stepIndex() = s;
      op(a);
    };
  }
  static int& stepIndex() {
    static int s = 0;
    return s;
  }

  // Runs the steps of op with a fault at every position in mode and checks each outcome.
  // tagsAfter: when given, the tags the table has after op (before it: those of kTags).
  void tryEveryFault(FileFaults::Mode mode, const std::function<void(WorkArea&)>& op, int steps = 1,
                     const std::vector<std::string>& tagsAfter = {},
                     FileFaults::Loss loss = FileFaults::Loss::Drop) {
    const std::vector<Rows> states = statesOf(op, steps);
    const std::string work = dir_.file("work");
    const std::string progress = dir_.file("progress");
    int died = 0;
    const int runs = forEveryFault(
        mode, fixture_, work,
        [&] {
          std::ofstream(progress) << 0;
          Workspace ws;
          ws.settings() = settings_;
          WorkArea* a = ws.use(work + "/t.dbf", "t");
          for (int s = 0; s < steps; ++s) {
            a->goTo(1);
            stepOf(op, s)(*a);
            std::ofstream(progress) << s + 1;  // this step was reported done
          }
          ws.closeAll();
        },
        [&](const FaultRun& run) {
          SCOPED_TRACE("fault at write or sync " + std::to_string(run.n));
          const Reopened r = reopen(work);
          // The latest step that leaves the table as found.
          const auto at = std::find(states.rbegin(), states.rend(), r.rows);
          EXPECT_NE(at, states.rend()) << "a state between two changes";
          int done = 0;
          std::ifstream(progress) >> done;
          EXPECT_GE(states.rend() - at - 1, done) << "a change reported done is missing";
          if (run.end == RunEnd::Finished) {
            EXPECT_EQ(r.rows, states.back()) << "a change reported done is missing";
          }
          if (!tagsAfter.empty()) {
            const std::vector<std::string> before = {"ELO", "JUG", "LIC"};
            EXPECT_TRUE(r.tagNames == before || r.tagNames == tagsAfter) << "a half-built index";
            if (run.end == RunEnd::Finished) {
              EXPECT_EQ(r.tagNames, tagsAfter);
            }
          }
          if (run.end == RunEnd::Died) ++died;
        },
        loss);
    EXPECT_GT(runs, 3);
    if (mode == FileFaults::Mode::Die || mode == FileFaults::Mode::PowerCut) {
      EXPECT_EQ(died, runs - 1);
    }
  }

  TempFolder dir_{TempFolder::inMemory()};
  std::string fixture_;
  xbase::Settings settings_;  // of the workspace the steps run in
};

struct Edit {
  const char* name;
  std::function<void(WorkArea&)> op;
};

const Edit kEdits[] = {
    {"an indexed text",
     [](WorkArea& a) {
       a.goTo(5);
       a.writeField(kJug, Value::character("Zapata"));
     }},
    {"an indexed number",
     [](WorkArea& a) {
       a.goTo(7);
       a.writeField(kElo, Value::number(2999, 4));
     }},
    {"a memo",
     [](WorkArea& a) {
       a.goTo(3);
       a.writeField(kNotes, Value::character(std::string(300, 'm')));
     }},
    {"an append with its values",
     [](WorkArea& a) {
       a.changeAtomically([&] {
         a.appendBlank();
         a.writeField(kLic, Value::character("N1"));
         a.writeField(kJug, Value::character("Nuevo"));
         a.writeField(kElo, Value::number(2100, 4));
       });
     }},
    {"a deletion",
     [](WorkArea& a) {
       a.goTo(9);
       a.setDeleted(true);
     }},
    {"a recall",
     [](WorkArea& a) {
       a.goTo(2);
       a.setDeleted(false);
     }},
};

TEST_F(AtomicChange, KilledAtAnyWriteOrSyncLeavesTheChangeWholeOrAbsent) {
  for (const Edit& e : kEdits) {
    SCOPED_TRACE(e.name);
    tryEveryFault(FileFaults::Mode::Die, e.op);
  }
}

// One failed write, and a disk that fills up and stays full.
TEST_F(AtomicChange, AFullDiskAtAnyWriteOrSyncLeavesTheChangeWholeOrAbsent) {
  for (const FileFaults::Mode mode : {FileFaults::Mode::Fail, FileFaults::Mode::Full}) {
    for (const Edit& e : kEdits) {
      SCOPED_TRACE(e.name);
      tryEveryFault(mode, e.op);
    }
  }
}

TEST_F(AtomicChange, AnIndexBuildStoppedAnywhereLeavesTheOldIndexOrTheNew) {
  const auto build = [](WorkArea& a) { a.createTag("", "jugdesc", "upper(Jug)+Lic"); };
  const std::vector<std::string> after = {"ELO", "JUG", "JUGDESC", "LIC"};
  for (const FileFaults::Mode mode :
       {FileFaults::Mode::Die, FileFaults::Mode::Fail, FileFaults::Mode::Full}) {
    tryEveryFault(mode, build, 1, after);
  }
}

// Keys that come in record order skip the sort: their runs, read one after another from the
// scratch file, and a tag whose last key is out of order, merged as before.
TEST_F(AtomicChange, AnInOrderRebuildStoppedAnywhereLeavesTheOldIndexOrTheNew) {
  settings_.indexThreads = 1;
  settings_.indexMemory = 1;
  const auto rebuild = [](WorkArea& a) {
    a.reindex({{"lic", "lic", "", true},
               {"seq", "str(recno() / 3, 6)", "", false},
               {"last", "iif(recno() = 30, '!', 'A') + str(recno(), 6)", "", false}});
  };
  const std::vector<std::string> after = {"LAST", "LIC", "SEQ"};
  for (const FileFaults::Mode mode :
       {FileFaults::Mode::Die, FileFaults::Mode::Fail, FileFaults::Mode::Full}) {
    tryEveryFault(mode, rebuild, 1, after);
  }
}

// Tags built on threads of their own, their sorts going through scratch files.
TEST_F(AtomicChange, ARebuildOnSeveralThreadsStoppedAnywhereLeavesTheOldIndexOrTheNew) {
  settings_.indexThreads = 3;
  settings_.indexMemory = 1;
  const auto rebuild = [](WorkArea& a) {
    a.reindex({{"jug", "upper(Jug)", "", false},
               {"lic", "lic", "", true},
               {"elo", "5000-elo", "", false},
               {"notes", "left(Notes, 4) + Lic", "", false}});
  };
  const std::vector<std::string> after = {"ELO", "JUG", "LIC", "NOTES"};
  for (const FileFaults::Mode mode :
       {FileFaults::Mode::Die, FileFaults::Mode::Fail, FileFaults::Mode::Full}) {
    tryEveryFault(mode, rebuild, 1, after);
  }
}

// Enough records for each tag's sort to be split in parts, one a thread, each merged into a
// run of its own scratch file before the last part merges them.
TEST_F(AtomicChange, ARebuildInPartsStoppedAnywhereLeavesTheOldIndexOrTheNew) {
  {
    Workspace ws;
    WorkArea* a = ws.use(fixture_ + "/t.dbf", "t");
    for (int i = 0; i < 70; ++i) {
      a->appendBlank();
      a->writeField(kLic, Value::character("M" + std::to_string(100 + i)));
      a->writeField(kJug, Value::character(std::string(1, static_cast<char>('A' + (i * 11) % 26)) +
                                           "part" + std::to_string(i)));
      a->writeField(kElo, Value::number(1400 + (i * 53) % 900, 4));
    }
    ws.closeAll();
  }
  settings_.indexThreads = 3;
  settings_.indexMemory = 1;
  const auto rebuild = [](WorkArea& a) {
    a.reindex({{"jug", "upper(Jug)", "", false},
               {"lic", "lic", "", true},
               {"elo", "5000-elo", "", false}});
  };
  const std::vector<std::string> after = {"ELO", "JUG", "LIC"};
  for (const FileFaults::Mode mode :
       {FileFaults::Mode::Die, FileFaults::Mode::Fail, FileFaults::Mode::Full}) {
    tryEveryFault(mode, rebuild, 1, after);
  }
}

TEST_F(AtomicChange, ARunOfEditsKeepsEveryConfirmedOne) {
  const auto op = [](WorkArea& a) {
    const int s = stepIndex();
    a.goTo(static_cast<std::uint32_t>(4 + s));
    a.writeField(kJug, Value::character("Run" + std::to_string(s)));
  };
  tryEveryFault(FileFaults::Mode::Die, op, 3);
}

// The power goes after any write or sync (or after the whole run): every block not synced is
// lost, or every other one is (torn), and every name not made durable by a folder sync. Each
// kind of change, and an edit followed by an index build (the checkpoint before the index file
// is replaced then has files to sync), then the next open.
TEST_F(AtomicChange, APowerCutAnywhereLeavesTheChangeWholeOrAbsent) {
  for (const FileFaults::Loss loss : {FileFaults::Loss::Drop, FileFaults::Loss::Tear}) {
    SCOPED_TRACE(loss == FileFaults::Loss::Drop ? "unsynced blocks lost" : "torn");
    for (const Edit& e : kEdits) {
      SCOPED_TRACE(e.name);
      tryEveryFault(FileFaults::Mode::PowerCut, e.op, 1, {}, loss);
    }
    const auto editThenBuild = [](WorkArea& a) {
      if (stepIndex() == 0) {
        a.goTo(6);
        a.writeField(kJug, Value::character("Antes"));
      } else {
        a.createTag("", "jugdesc", "upper(Jug)+Lic");
      }
    };
    SCOPED_TRACE("an edit, then an index build");
    tryEveryFault(FileFaults::Mode::PowerCut, editThenBuild, 2, {"ELO", "JUG", "JUGDESC", "LIC"},
                  loss);
  }
}

// A run killed once its changes were durable, before any reached the files, leaves its journal;
// the power then goes at any point of the next open's playback (or after it): the open after
// that still finds every change.
TEST_F(AtomicChange, APowerCutDuringPlaybackKeepsEveryDurableChange) {
  const std::string killed = dir_.file("killed");
  fs::copy(fixture_, killed, fs::copy_options::recursive);
  Rows after;
  {
    const std::string capture = dir_.file("capture");
    fs::copy(fixture_, capture, fs::copy_options::recursive);
    Workspace ws;
    ws.settings().deletedHidden = false;
    WorkArea* a = ws.use(capture + "/t.dbf", "t");
    for (const Edit& e : kEdits) e.op(*a);
    after = rowsOf(*a);
    fs::copy_file(xbase::Journal::pathFor(capture + "/t.dbf"),
                  xbase::Journal::pathFor(killed + "/t.dbf"));
  }
  const std::string work = dir_.file("work");
  for (const FileFaults::Loss loss : {FileFaults::Loss::Drop, FileFaults::Loss::Tear}) {
    const int runs = forEveryFault(
        FileFaults::Mode::PowerCut, killed, work,
        [&] {
          Workspace ws;
          ws.use(work + "/t.dbf", "t");
          ws.closeAll();
        },
        [&](const FaultRun& run) {
          SCOPED_TRACE("power cut at write or sync " + std::to_string(run.n));
          EXPECT_EQ(reopen(work).rows, after);
        },
        loss);
    EXPECT_GT(runs, 3);
  }
}

}  // namespace
