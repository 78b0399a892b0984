/*
 * Checks the history built from several dated player lists that a settings file names: their order
 * by date, one player's Elo from list to list, and the changes between two lists. Most tests write
 * the same set of periods to a temporary folder, and several work out the expected result from the
 * model behind those periods instead of reading the tables back. Others cover lists that cannot be
 * opened, a list another workspace holds, and a folder without usable settings. Reading must leave
 * the files untouched, which is tested by comparing snapshots of the folder. The settings are
 * looked up in the current folder, so a test makes its own folder current before opening.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "app/settings/IniFile.h"
#include "data/FilterCondition.h"
#include "data/ListChanges.h"
#include "data/ListHistory.h"
#include "data/support/ListPeriods.h"
#include "support/FileBytes.h"
#include "xbase/base/Failure.h"
#include "xbase/text/DateText.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;
using testlists::CurrentFolder;

// Every file under root with its bytes and its time of last change.
std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot(
    const std::string& root) {
  std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    // The time is kept beside the bytes so that a file rewritten with the same content still
    // counts as changed. The path is the key, so an added or removed file makes two snapshots
    // differ as well.
    files[e.path().string()] = {rankdesk::testing::fileBytes(e.path()), e.last_write_time()};
  }
  return files;
}

class ListHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { testlists::writePeriods(dir_.path()); }

  data::ListHistory openHistory() {
    // openFromSettings takes no path and works from the current folder. The switch lasts only for
    // this call, so the returned history has to go on working after it.
    CurrentFolder here(dir_.path());
    return data::ListHistory::openFromSettings();
  }

  void addSection(const std::string& text) {
    // Appends after the sections the fixture wrote; binary mode keeps the line ends as given. It
    // must run before the history is opened.
    std::ofstream(dir_.file("rankdesk.ini"), std::ios::binary | std::ios::app) << text;
  }

  TempFolder dir_;
};

TEST_F(ListHistoryTest, ListsGoByTheirDateFromFechaOrTheHeader) {
  const data::ListHistory history = openHistory();
  ASSERT_EQ(history.lists().size(), 3u);
  EXPECT_TRUE(history.notes().empty());
  // In the file: P3, P1, P2. P1's date is its header's; P2's FECHA wins over its header (2020).
  const char* sections[] = {"P1", "P2", "P3"};
  const char* dates[] = {"15-01-2003", "01-07-2003", "01-01-2004"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(history.lists()[i].section, sections[i]);
    EXPECT_EQ(xbase::dateText(history.lists()[i].date), dates[i]);
  }
  // P1 has no date in the settings, so its date came from the table's header.
  EXPECT_FALSE(history.lists()[0].dateFromSettings);
  EXPECT_EQ(history.lists()[1].title, "Julio 2003");
  // Both are positions in lists(), which runs from the oldest: 2 is P3 and 1 is P2.
  EXPECT_EQ(history.inForce(), 2u);
  EXPECT_EQ(history.previous(), 1u);
}

TEST_F(ListHistoryTest, EqualDatesKeepTheOrderOfTheSections) {
  // Opening without append replaces the fixture's settings but keeps its folders p1 to p3, which
  // the new sections use with dates of their own.
  std::ofstream(dir_.file("rankdesk.ini"), std::ios::binary)
      << "[LISTA]\nLISTA=B\n[B]\nPATHFICHS=p2\nFECHA=01-01-2004\n"
         "[A]\nPATHFICHS=p1\nFECHA=01-01-2004\n[C]\nPATHFICHS=p3\nFECHA=31-12-2003\n";
  const data::ListHistory history = openHistory();
  ASSERT_EQ(history.lists().size(), 3u);
  EXPECT_EQ(history.lists()[0].section, "C");
  EXPECT_EQ(history.lists()[1].section, "B");
  EXPECT_EQ(history.lists()[2].section, "A");
  // LISTA names B, and A has the same date. The previous list is C at position 0, the one with an
  // earlier date.
  EXPECT_EQ(history.previous(), 0u);
}

TEST(ListDate, TakesOnlyAWholeValidDay) {
  // Blanks around the date are ignored, and the day is real because 2004 is a leap year.
  EXPECT_EQ(xbase::dateText(data::listDate(" 29-02-2004 ")), "29-02-2004");
  // The second has the right shape but names no real day. The others fail on an empty text,
  // missing digits, the order of the parts, the separator, a short year or a character left over.
  for (const char* bad :
       {"", "30-02-2004", "1-7-2004", "2004-07-01", "01/07/2004", "01-07-04", "01-07-2004x"}) {
    EXPECT_TRUE(data::listDate(bad).empty()) << bad;
  }
}

TEST_F(ListHistoryTest, PlayerHistoryMatchesTheModel) {
  const data::ListHistory history = openHistory();
  for (const char* lic : {"1001", "1002", "1003", "1004", "1005", "1006", "K001", "9999"}) {
    std::vector<std::pair<std::string, double>> expected;
    // The model's periods in date order are P1, P2, P3, as written.
    for (const testlists::Period& p : testlists::periods()) {
      // A period that does not show the player adds no point, so a history may be shorter than the
      // number of lists, or empty.
      const auto shown = testlists::shownPlayers(p);
      if (const auto it = shown.find(lic); it != shown.end()) {
        expected.emplace_back(p.section, it->second.elo);
      }
    }
    std::vector<std::pair<std::string, double>> got;
    for (const data::HistoryPoint& point : history.playerHistory(lic)) {
      // A point holds the position of its list in lists(), not the section's name.
      got.emplace_back(history.lists()[point.list].section, point.elo);
    }
    EXPECT_EQ(got, expected) << lic;
  }
  // Blanks after the licence do not matter: this finds the same player as "1001".
  const std::vector<data::HistoryPoint> jon = history.playerHistory("1001  ");
  ASSERT_EQ(jon.size(), 3u);
  EXPECT_EQ(jon[2].games, 20);
}

// The changes from P2 to P3 computed from the model: by licence, kind and Elo before and after.
std::set<std::tuple<std::string, std::string, int, int>> modelChanges(char province) {
  const auto before = testlists::shownPlayers(testlists::periods()[1]);
  const auto after = testlists::shownPlayers(testlists::periods()[2]);
  const auto shows = [&](const testlists::Player& p) {
    // Province 0 lets each player through; otherwise the first letter decides.
    return province == 0 || p.prov.front() == province;
  };
  std::set<std::tuple<std::string, std::string, int, int>> out;
  for (const auto& [lic, p] : after) {
    if (!shows(p)) continue;
    // Looked up among the earlier players without regard to province, so someone who moved into
    // the chosen province is a change of Elo or nothing, not an addition.
    const auto was = before.find(lic);
    if (was == before.end()) {
      out.emplace(lic, "Alta", 0, static_cast<int>(p.elo));
    } else if (was->second.elo != p.elo) {
      out.emplace(lic, "Cambio", static_cast<int>(was->second.elo), static_cast<int>(p.elo));
    }
  }
  for (const auto& [lic, p] : before) {
    // The province tested here is the one in the earlier list, the only list that still shows the
    // player. Someone who is in both lists but has left the province is not counted as gone.
    if (!after.count(lic) && shows(p)) out.emplace(lic, "Baja", static_cast<int>(p.elo), 0);
  }
  return out;
}

std::set<std::tuple<std::string, std::string, int, int>> asSet(
    const std::vector<data::PlayerChange>& changes) {
  std::set<std::tuple<std::string, std::string, int, int>> out;
  for (const data::PlayerChange& c : changes) {
    // The side a kind does not have is set to 0, as the model does, so the comparison does not
    // depend on what compareLists leaves there. A set forgets the order, which has its own test
    // below.
    out.emplace(c.licence, data::changeKindText(c.kind),
                c.kind == data::ChangeKind::Added ? 0 : c.eloBefore,
                c.kind == data::ChangeKind::Gone ? 0 : c.eloAfter);
  }
  return out;
}

TEST_F(ListHistoryTest, ChangesMatchTheModelWithAndWithoutAFilter) {
  const data::ListHistory history = openHistory();
  xbase::WorkArea& current = history.players(*history.inForce());
  xbase::WorkArea& previous = history.players(*history.previous());
  // The model takes '\0' as no province, so composeFilter has to read it the same way for the two
  // sets to agree.
  for (const char province : {'\0', 'G', 'B'}) {
    data::FilterChoices choices;
    choices.province = province;
    const data::FilterCondition condition = data::composeFilter(choices);
    // The caller filters the current list itself, while compareLists is handed the condition for
    // the previous one. Both sides need the same condition, or players hidden on one side only
    // would appear as added or gone.
    current.setFilter(current.compile(condition.text, condition.variables));
    EXPECT_EQ(asSet(data::compareLists(previous, condition, current)), modelChanges(province))
        << province;
  }
}

TEST_F(ListHistoryTest, ChangesGoLargestGainFirstThenAddedThenGone) {
  const data::ListHistory history = openHistory();
  xbase::WorkArea& current = history.players(*history.inForce());
  current.setFilter(current.compile(data::kBaseCondition));
  const std::vector<data::PlayerChange> changes =
      data::compareLists(history.players(*history.previous()), data::composeFilter({}), current);
  std::vector<std::string> order;
  for (const data::PlayerChange& c : changes) order.push_back(c.licence);
  // 1001 +30, 1005 -20; 1006 added; 1003 (1690) and 1004 (1450, deleted now) gone.
  EXPECT_EQ(order, (std::vector<std::string>{"1001", "1005", "1006", "1003", "1004"}));
  // The difference is the later Elo minus the earlier one, so a loss is negative.
  EXPECT_EQ(changes[1].difference(), -20);
  // Someone who is gone still has a name in the result, although the current list no longer shows
  // them.
  EXPECT_EQ(changes[3].name, "LASA, UNAI");
}

TEST_F(ListHistoryTest, NoFileOfAnyListChanges) {
  // A build left half done beside the index-less list, and a journal beside a list held by
  // nobody: neither is touched, and that list is left out.
  std::ofstream(dir_.file("p1/listaelo.cdx.tmp"), std::ios::binary) << "partial";
  // Taken after the partial file is written, so that file must also survive unchanged.
  const auto before = snapshot(dir_.path());
  {
    // The history lives only in this block, so the second snapshot also covers whatever closing it
    // does to the files.
    data::ListHistory history = openHistory();
    ASSERT_EQ(history.lists().size(), 3u);
    history.playerHistory("1001");
    xbase::WorkArea& current = history.players(*history.inForce());
    current.setFilter(current.compile(data::kBaseCondition));
    data::compareLists(history.players(*history.previous()), data::composeFilter({}), current);
    // Writes are refused, not carried out.
    xbase::ThrowingFailures throwing;
    xbase::WorkArea& old = history.players(0);
    // Puts the area on a record first, so the field write has one to aim at.
    old.goTop();
    EXPECT_THROW(old.writeField(old.fieldIndex("elo"), xbase::Value::number(1, 5)),
                 xbase::FailureError);
    EXPECT_THROW(old.appendBlank(), xbase::FailureError);
    EXPECT_THROW(old.createTag("", "lic", "lic"), xbase::FailureError);
  }
  EXPECT_EQ(snapshot(dir_.path()), before);
  EXPECT_FALSE(fs::exists(dir_.file("p1/listaelo.cdx")));
}

TEST_F(ListHistoryTest, ListsThatCannotBeOpenedAreNotes) {
  fs::create_directories(dir_.file("roto"));
  std::ofstream(dir_.file("roto/listaelo.dbf"), std::ios::binary) << "not a table";
  // p1 is a good list until this journal appears beside it with nobody holding the table; that
  // alone turns it into a note.
  std::ofstream(dir_.file("p1/listaelo.dbf-journal"), std::ios::binary) << "left behind";
  addSection("[FALTA]\r\nPATHFICHS=no-such-folder\r\n[ROTO]\r\nPATHFICHS=roto\r\n");
  const auto before = snapshot(dir_.path());
  const data::ListHistory history = openHistory();
  ASSERT_EQ(history.lists().size(), 2u);
  EXPECT_EQ(history.lists()[0].section, "P2");
  ASSERT_EQ(history.notes().size(), 3u);
  // The notes are joined so that the checks do not depend on their order, and a failure prints the
  // whole set.
  std::string notes;
  for (const std::string& n : history.notes()) notes += n + "\n";
  EXPECT_NE(notes.find("P1: "), std::string::npos) << notes;
  EXPECT_NE(notes.find("FALTA: no player table in no-such-folder"), std::string::npos) << notes;
  EXPECT_NE(notes.find("ROTO: "), std::string::npos) << notes;
  // Failed openings must not tidy up either: the journal and the broken table keep their bytes.
  EXPECT_EQ(snapshot(dir_.path()), before);
}

TEST_F(ListHistoryTest, AListHeldByAViewerIsReadAllTheSame) {
  // The viewer holds the list in force exclusively, with its journal open beside it.
  xbase::Workspace viewer;
  // The viewer stays open until the end of the test, so p3 is still held when the history opens
  // and reads it. Its journal belongs to a living holder, and the list is therefore accepted.
  xbase::WorkArea& held = *viewer.use(dir_.file("p3/listaelo.dbf"), "listaelo");
  held.goTop();
  held.writeField(held.fieldIndex("n_par"), xbase::Value::number(21, 4));
  const data::ListHistory history = openHistory();
  ASSERT_EQ(history.lists().size(), 3u);
  const std::vector<data::HistoryPoint> jon = history.playerHistory("1001");
  ASSERT_EQ(jon.size(), 3u);
  // The periods were written with 20 games for this player; 21 shows that the history reads the
  // viewer's change while the table is still open there.
  EXPECT_EQ(jon[2].games, 21);
}

TEST(ListHistoryNoSettings, TheCurrentFolderIsTheOneList) {
  TempFolder dir;
  testlists::writePlayers(dir.path(), {{.lic = "1001", .jug = "A", .elo = 1234}});
  CurrentFolder here(dir.path());
  const data::ListHistory history = data::ListHistory::openFromSettings();
  // Without a settings file the folder's own table is the single list and is in force. There is
  // nothing before it, so previous() is empty.
  ASSERT_EQ(history.lists().size(), 1u);
  EXPECT_EQ(history.inForce(), 0u);
  EXPECT_FALSE(history.previous());
  ASSERT_EQ(history.playerHistory("1001").size(), 1u);
  EXPECT_EQ(history.playerHistory("1001")[0].elo, 1234);
}

// A settings file that cannot be opened is the first note; the folder's own list is read.
TEST(ListHistoryNoSettings, ASettingsFileThatCannotBeOpenedIsANote) {
  TempFolder dir;
  testlists::writePlayers(dir.path(), {{.lic = "1001", .jug = "A", .elo = 1234}});
  // A folder with the settings file's name exists but cannot be opened as a file, which brings
  // about the failure.
  fs::create_directory(dir.file("rankdesk.ini"));
  CurrentFolder here(dir.path());
  const data::ListHistory history = data::ListHistory::openFromSettings();
  // Asserted because the next line reads the first note.
  ASSERT_FALSE(history.notes().empty());
  EXPECT_EQ(history.notes()[0], "Error opening a file INI. DOS ERROR:  5");
  ASSERT_EQ(history.lists().size(), 1u);
  EXPECT_EQ(history.playerHistory("1001").size(), 1u);
}

}  // namespace
