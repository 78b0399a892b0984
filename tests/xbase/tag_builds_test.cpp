// Tags built together: on one thread or several, in memory or through scratch files, the index
// file comes out byte for byte the same; tags whose keys read more than their own record are
// built through the area; a key failing on a thread of its own is raised on the program's
// thread exactly as when one thread builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "support/FileBytes.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/Failure.h"
#include "xbase/dbf/TableBuilder.h"

namespace {

using testing_support::TempFolder;
using xbase::TagDefinition;
using xbase::Value;
using xbase::WorkArea;
using xbase::Workspace;
namespace fs = std::filesystem;

constexpr int kRecords = 3000;

const std::vector<TagDefinition> kTags = {
    {"jug", "upper(Jug)", "", false},
    {"lic", "lic", "", true},
    {"elo", "5000-elo", "", false},
    {"born", "Born", "", false},
    {"active", "Active", "", false},
    {"club1", "Jug", "Club = 'C1'", false},
    {"notes", "left(Notes, 8) + Lic", "", false},  // reads the memo file
    {"other", "clubs->Name + Lic", "", false},     // reads another area
    {"names", "upper(Jug) + Lic", "", true},       // long and unique, sorted in parts
    // Keys that come in record order need no sort: in order, with ties, the last one out.
    {"seq", "recno()", "", false},
    {"seqties", "str(recno() / 7, 6) + '....................'", "", false},
    {"seqlast", "str(recno() % 3000, 6) + '....................'", "", false},
};

using ::rankdesk::testing::fileBytes;

class TagBuildsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto clubs = xbase::TableBuilder::create(dir_.file("clubs.dbf"),
                                             {{"Club", 'C', 4, 0}, {"Name", 'C', 12, 0}});
    clubs->appendBlank();
    clubs->writeField(0, Value::character("C1"));
    clubs->writeField(1, Value::character("Zornotza"));
    clubs->finish();
    auto t = xbase::TableBuilder::create(dir_.file("t.dbf"), {{"Lic", 'C', 6, 0},
                                                              {"Jug", 'C', 30, 0},
                                                              {"Elo", 'N', 4, 0},
                                                              {"Born", 'D', 8, 0},
                                                              {"Active", 'L', 1, 0},
                                                              {"Club", 'C', 4, 0},
                                                              {"Notes", 'M', 10, 0}});
    std::mt19937 rng(11);
    const char* const names[] = {"\xC1lvarez",
                                 "Ib\xE1\xF1"
                                 "ez",
                                 "Agirre",
                                 "agirre",
                                 "Nu\xF1"
                                 "ez",
                                 "Zubia",
                                 "",
                                 "Etxe"};
    for (int i = 0; i < kRecords; ++i) {
      t->appendBlank();
      t->writeField(0, Value::character("L" + std::to_string(rng() % 2000)));  // some twice
      t->writeField(1, Value::character(std::string(names[rng() % 8]) + " " + names[rng() % 8]));
      t->writeField(2, Value::number(1000 + rng() % 1800, 4));
      if (i % 7 != 0)
        t->writeField(3, Value::date(xbase::Date::fromYmd(1950 + i % 60, 1 + i % 12, 1 + i % 28)));
      t->writeField(4, Value::logical(i % 3 == 0));
      t->writeField(5, Value::character(i % 4 == 0 ? "C1" : "C2"));
      if (i % 5 == 0) t->writeField(6, Value::character("memo " + std::to_string(i % 13)));
      if (i % 11 == 0) t->setDeleted(true);
    }
    t->finish();
  }

  // The index file reindex writes with these settings; failures go to handler when given.
  std::string build(int threads, std::size_t memory, const std::vector<TagDefinition>& tags) {
    Workspace ws;
    ws.settings().indexThreads = threads;
    ws.settings().indexMemory = memory;
    ws.use(dir_.file("clubs.dbf"), "clubs");
    WorkArea* a = ws.use(dir_.file("t.dbf"), "t");
    a->reindex(tags);
    ws.closeAll();
    return fileBytes(dir_.file("t.cdx"));
  }

  TempFolder dir_;
};

TEST_F(TagBuildsTest, TheSameFileWhateverTheThreadsAndTheMemory) {
  const std::string one = build(1, std::size_t{32} << 20, kTags);
  ASSERT_GT(one.size(), 1024u);
  struct Setting {
    int threads;
    std::size_t memory;
  };
  // In little memory the tags' records are sorted in parts, one a thread, whose runs are
  // merged by the part that ends last.
  for (const Setting s :
       {Setting{4, std::size_t{32} << 20}, Setting{0, std::size_t{32} << 20}, Setting{3, 1},
        Setting{1, 1}, Setting{4, std::size_t{1} << 16}, Setting{8, 1}}) {
    SCOPED_TRACE("threads " + std::to_string(s.threads) + ", memory " + std::to_string(s.memory));
    EXPECT_EQ(build(s.threads, s.memory, kTags), one);
  }
  EXPECT_FALSE(fs::exists(dir_.file("t.cdx.tmp")));
}

// A FOR condition that is not logical fails at every record it is asked of.
TEST_F(TagBuildsTest, AKeyFailingOnAThreadIsRaisedAsWithOneThread) {
  std::vector<TagDefinition> tags = kTags;
  tags.push_back({"bad", "lic", "Jug", false});
  struct Outcome {
    int failures = 0;
    std::string file;
  };
  const std::thread::id programThread = std::this_thread::get_id();
  const auto withPassingHandler = [&](int threads) {
    Outcome out;
    const xbase::FailureHandlerScope passing([&](const xbase::Failure& f) {
      EXPECT_EQ(f.subcode, xbase::code(xbase::Subcode::NotLogical));
      // The handler may open a window: it is asked on the program's thread only.
      EXPECT_EQ(std::this_thread::get_id(), programThread);
      ++out.failures;
    });
    out.file = build(threads, 1, tags);
    return out;
  };
  const Outcome one = withPassingHandler(1);
  const Outcome four = withPassingHandler(4);
  EXPECT_EQ(one.failures, kRecords);
  EXPECT_EQ(four.failures, one.failures);
  EXPECT_EQ(four.file, one.file);

  // Raised by the handler: the build stops and the index file stays as it was.
  const std::string before = fileBytes(dir_.file("t.cdx"));
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    try {
      build(threads, 1, tags);
      ADD_FAILURE() << "the build went through";
    } catch (const xbase::FailureError& e) {
      EXPECT_EQ(e.failure().subcode, xbase::code(xbase::Subcode::NotLogical));
    }
    EXPECT_EQ(fileBytes(dir_.file("t.cdx")), before);
  }
}

}  // namespace
