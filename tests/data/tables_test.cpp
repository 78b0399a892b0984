/*
 * Checks how the player and club tables are opened: which index tags are built or kept, what is
 * visible and in which order, and how failures are reported. Most tests write fresh tables into a
 * temporary folder through a workspace of their own, sometimes alter the files, and then call
 * openTables() with a ModuleState naming the folder. That call fills the state's club lists and
 * leaves the tables open in the workspace, where the tests read them. Tables are closed before
 * index bytes are compared or files are removed.
 */
#include "data/Tables.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/failure/FailureReport.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"
#include "xbase/cdx/CdxFile.h"
#include "xbase/text/CodePage.h"

namespace data {
namespace {

namespace fs = std::filesystem;

// One record to write. club is the key looked up in the club table's CLAVE field, and need not
// match any club.
struct Player {
  const char* lic;
  const char* jug;
  int elo;
  const char* club;
  bool deleted;
};
struct Club {
  const char* clave;
  const char* club;
  bool deleted;
};

// Record numbers start at 1. AAAA and ABEL sort before ANDER but are hidden, one by its licence
// and one by deletion, so the first visible player by name is record 3 only if both rules hold.
const Player kPlayers[] = {
    {"K0001", "AAAA", 2000, "C1", false},  // 1: licence K, never visible
    {"k0002",
     "BE\xD1"
     "AT",
     1900, "C2", false},                     // 2: lower-case k, visible
    {"00003", "ANDER", 1800, "XX", false},   // 3: club key matching no club
    {"00004", "CARLOS", 1700, "C3", false},  // 4: club deleted
    {"00005", "ABEL", 1600, "C1", true},     // 5: deleted player
    {"00006", "ZIGOR", 1500, "C1", false},   // 6
};
// Names and keys sort differently: by name the clubs not deleted run C2, C4, C1. A key list left
// in key order would therefore be noticed.
const Club kClubs[] = {
    {"C1", "ZUBIETA", false},
    {"C2", "ARRASATE", false},
    {"C3", "BERGARA", true},
    {"C4", "DONOSTIA", false},
};

// Gives the text as a character field of that width returns it. The text must not be longer than
// width, because the subtraction is unsigned.
std::string padded(const std::string& s, std::size_t width) {
  return s + std::string(width - s.size(), ' ');
}

// The cast to unsigned char is needed because toupper() is undefined for negative values, which
// bytes such as \xD1 are where char is signed.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Only trailing blanks go; a field of blanks becomes empty, which is how a player without a club
// shows as "[]".
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void put(xbase::WorkArea& area, const char* field, const xbase::Value& v) {
  area.writeField(area.fieldIndex(field), v);
}

// SetUp() writes no tables: each test calls writeTables() itself, since some need another code
// page or change the files before opening them.
class TablesTest : public ::testing::Test {
 protected:
  void SetUp() override { st_.dataFolder = dir_; }
  void TearDown() override { ws_.closeAll(); }

  // playerMark: the code page the player table's header names (0x03, Windows-1252, as we
  // create tables).
  void writeTables(std::uint8_t playerMark = 0x03) {
    // A workspace apart from ws_, closed at the end, so the tables are complete and no longer held
    // when openTables() gets them. No index is created here; building it is left to the code under
    // test.
    xbase::Workspace maker;
    xbase::Workspace::createTable(dir_ + "/listaelo.dbf", {{"LIC", 'C', 8, 0},
                                                           {"JUG", 'C', 40, 0},
                                                           {"ELO", 'N', 4, 0},
                                                           {"N_PAR", 'N', 4, 0},
                                                           {"CLUB", 'C', 6, 0}});
    // Byte 29 of the table header holds the code page mark. It is changed before the table is
    // opened for writing, so the names below are stored in that code page.
    if (playerMark != 0x03) {
      std::fstream io(dir_ + "/listaelo.dbf", std::ios::binary | std::ios::in | std::ios::out);
      io.seekp(29);
      io.put(static_cast<char>(playerMark));
    }
    xbase::WorkArea* players = maker.use(dir_ + "/listaelo", "listaelo");
    ASSERT_NE(players, nullptr);
    for (const Player& p : kPlayers) {
      players->appendBlank();
      put(*players, "LIC", xbase::Value::character(p.lic));
      put(*players, "JUG", xbase::Value::character(p.jug));
      put(*players, "ELO", xbase::Value::number(p.elo, 4));
      put(*players, "N_PAR", xbase::Value::number(10, 4));
      put(*players, "CLUB", xbase::Value::character(p.club));
      if (p.deleted) players->setDeleted(true);
    }
    xbase::Workspace::createTable(dir_ + "/clubs.dbf",
                                  {{"CLAVE", 'C', 6, 0}, {"CLUB", 'C', 40, 0}});
    xbase::WorkArea* clubs = maker.use(dir_ + "/clubs", "clubs");
    ASSERT_NE(clubs, nullptr);
    for (const Club& c : kClubs) {
      clubs->appendBlank();
      put(*clubs, "CLAVE", xbase::Value::character(c.clave));
      put(*clubs, "CLUB", xbase::Value::character(c.club));
      if (c.deleted) clubs->setDeleted(true);
    }
    maker.closeAll();
  }

  // Upper case and sorted: the order of a compound file's tag directory is its own.
  std::vector<std::string> tagNames(const char* alias) const {
    std::vector<std::string> names;
    for (const xbase::TagInfo& t : ws_.require(alias).tags()) names.push_back(upper(t.name));
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string bytes(const std::string& name) const {
    return ::rankdesk::testing::fileBytes(dir_ + "/" + name);
  }

  // Licence, name and club name of every visible player in the active order.
  std::vector<std::string> visiblePlayers() {
    // The club name is read from wherever the club table stands; no seek is made here, so the rows
    // are right only if the relation set up by openTables() moves that table along. The walk
    // leaves the player table at its end.
    xbase::WorkArea& players = ws_.require("listaelo");
    std::vector<std::string> rows;
    for (players.goTop(); !players.eof(); players.skip(1)) {
      rows.push_back(trimmed(players.field("LIC").text()) + " " +
                     trimmed(players.field("JUG").text()) + " [" +
                     trimmed(ws_.require("clubs").field("CLUB").text()) + "]");
    }
    return rows;
  }

  // dir_ is initialised from folder_, so folder_ has to be declared first. It is also destroyed
  // last, after the workspace.
  testing_support::TempFolder folder_;
  std::string dir_ = folder_.path();
  app::ModuleState st_;
  xbase::Workspace ws_;
  // In force for the whole life of the fixture; the failure tests below catch app::ChainedFailure
  // under this handler.
  const xbase::FailureHandlerScope failures_{app::reportingFailureHandler()};
};

TEST_F(TablesTest, FirstStartBuildsBothIndexFilesSecondStartAttachesThem) {
  writeTables();
  openTables(ws_, st_);
  EXPECT_EQ(tagNames("listaelo"), (std::vector<std::string>{"ELO", "JUG", "LIC", "NPAR"}));
  EXPECT_EQ(tagNames("clubs"), (std::vector<std::string>{"CLAVE", "CLUB"}));
  closeTables(ws_);
  ASSERT_TRUE(fs::exists(dir_ + "/listaelo.cdx"));
  ASSERT_TRUE(fs::exists(dir_ + "/clubs.cdx"));
  // The bytes are kept to show that a second start attaches the index files without rewriting
  // them.
  const std::string playerIndex = bytes("listaelo.cdx");
  const std::string clubIndex = bytes("clubs.cdx");

  // A new state starts with empty club lists, so equal names prove that the second start read them
  // again.
  app::ModuleState again;
  again.dataFolder = dir_;
  openTables(ws_, again);
  EXPECT_EQ(again.clubNames, st_.clubNames);
  EXPECT_EQ(tagNames("listaelo").size(), 4u);
  closeTables(ws_);
  EXPECT_EQ(bytes("listaelo.cdx"), playerIndex);
  EXPECT_EQ(bytes("clubs.cdx"), clubIndex);
}

TEST_F(TablesTest, AnIndexFileLackingTagsGetsThemBuiltAndKeepsItsOwn) {
  writeTables();
  {
    xbase::Workspace other;
    // A tag of the same name over another key: kept as it is, not rebuilt.
    other.use(dir_ + "/listaelo", "listaelo")->createTag(dir_ + "/listaelo.cdx", "jug", "lic");
    other.closeAll();
  }
  openTables(ws_, st_);
  EXPECT_EQ(tagNames("listaelo"), (std::vector<std::string>{"ELO", "JUG", "LIC", "NPAR"}));
  xbase::WorkArea& players = ws_.require("listaelo");
  // The name tag must still be keyed on the licence. The check on tagNames() above makes sure that
  // there is a tag for this loop to find.
  for (const xbase::TagInfo& t : players.tags()) {
    if (t.name == "JUG") {
      EXPECT_EQ(t.keyExpr, "lic");
    }
  }
  // NPAR was missing from the file, so selecting it shows that the tag added on opening can be
  // used as an order.
  players.setOrder("npar");
  EXPECT_EQ(upper(players.order()), "NPAR") << "never a silent record-number order";
}

// An earlier build kept the name tag in the code page's collation without recording it; read
// as the byte order its header then declares, seeks would miss. The viewer builds it anew,
// as it builds a missing tag, and leaves the other tags as they are.
TEST_F(TablesTest, ATagInAnOrderItsHeaderDoesNotDeclareIsBuiltAnew) {
  writeTables();
  {
    xbase::Workspace other;
    xbase::WorkArea* players = other.use(dir_ + "/listaelo", "listaelo");
    // All four tags are created here, so none is missing on opening and only the wrong collation
    // can cause a rebuild. The subtraction puts high figures first: ratings 2000 and 1500 give the
    // keys 3000 and 3500.
    players->createTag(dir_ + "/listaelo.cdx", "jug", "upper(Jug)");
    players->createTag(dir_ + "/listaelo.cdx", "lic", "lic");
    players->createTag(dir_ + "/listaelo.cdx", "elo", "5000-elo");
    players->createTag(dir_ + "/listaelo.cdx", "npar", "999-N_Par");
    players->goTo(3);
    put(*players, "JUG", xbase::Value::character("\xC1NDER"));  // before BE\xD1AT, after Z in bytes
    other.closeAll();
  }
  // The offsets say where each tag's header starts in the file. The index is opened in a block of
  // its own, so it is released before the bytes are overwritten.
  std::uint32_t jugHeader = 0;
  std::uint32_t licHeader = 0;
  {
    auto file = xbase::CdxFile::open(dir_ + "/listaelo.cdx", false, &xbase::collationRank());
    jugHeader = file->tag("JUG")->headerOffset();
    licHeader = file->tag("LIC")->headerOffset();
  }
  {
    // Blanks out the collation name in both headers and leaves the keys alone. The name tag's keys
    // then contradict its header, because \xC1NDER stands before BE\xD1AT, while the licence keys
    // are in the same order either way.
    std::fstream io(dir_ + "/listaelo.cdx", std::ios::binary | std::ios::in | std::ios::out);
    const std::string zeros(xbase::CdxFormat::kCollationSize, '\0');
    for (std::uint32_t at : {jugHeader, licHeader}) {
      io.seekp(at + xbase::CdxFormat::kHdrCollation);
      io.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
  }
  openTables(ws_, st_);
  xbase::WorkArea& players = ws_.require("listaelo");
  EXPECT_FALSE(players.outOfRecordedOrder("jug"));
  players.setOrder("jug");
  // A partial key is enough to find \xC1NDER. In the mismatched tag this search would have looked
  // after Z and missed it.
  EXPECT_EQ(players.seek(xbase::Value::character("\xC1ND"), false), xbase::SeekResult::Found);
  EXPECT_EQ(players.recNo(), 3u);
  closeTables(ws_);
  auto file = xbase::CdxFile::open(dir_ + "/listaelo.cdx", false, &xbase::collationRank());
  EXPECT_EQ(file->tag("JUG")->header().collation, xbase::CdxFormat::kCollationOfCodePage);
  // Plain licences are in byte order too: that tag is left as its header declares it.
  EXPECT_EQ(file->tag("LIC")->header().collation, "");
  EXPECT_EQ(file->tag("LIC")->verify(), "");
}

TEST_F(TablesTest, OpenTablesStandAsTheViewerExpects) {
  writeTables();
  openTables(ws_, st_);
  xbase::WorkArea& players = ws_.require("listaelo");
  EXPECT_EQ(ws_.selected(), &players);
  // Records 1 and 5 have earlier names, but one has a K licence and the other is deleted.
  EXPECT_EQ(players.recNo(), 3u) << "first visible player in name order";
  EXPECT_EQ(players.filterText(), "left(lic,1)<>\"K\"");
  EXPECT_EQ(upper(players.order()), "JUG");
  EXPECT_EQ(upper(ws_.require("clubs").order()), "CLAVE");

  // The two lists run in parallel: the key at an index belongs to the name at that index, so
  // ARRASATE goes with C2. Both keep the blanks of their fields' widths, 40 and 6, and the deleted
  // BERGARA is in neither.
  EXPECT_EQ(st_.clubNames, (std::vector<std::string>{padded("ARRASATE", 40), padded("DONOSTIA", 40),
                                                     padded("ZUBIETA", 40)}));
  EXPECT_EQ(st_.clubKeys,
            (std::vector<std::string>{padded("C2", 6), padded("C4", 6), padded("C1", 6)}));

  // K licences hidden, k shown; unknown and deleted clubs read blank; deleted players hidden.
  EXPECT_EQ(visiblePlayers(),
            (std::vector<std::string>{"00003 ANDER []",
                                      "k0002 BE\xD1"
                                      "AT [ARRASATE]",
                                      "00004 CARLOS []", "00006 ZIGOR [ZUBIETA]"}));
}

// A player table in code page 850 (a DOS program's): the viewer shows its letters, orders the
// names through them, and its index keys are the table's own bytes.
TEST_F(TablesTest, APlayerTableInAnotherCodePageShowsAndOrdersItsLetters) {
  // 0x02 is the mark for code page 850. Text is still passed in and read back as Windows-1252;
  // only the stored bytes differ.
  writeTables(0x02);
  {
    xbase::Workspace other;
    xbase::WorkArea* players = other.use(dir_ + "/listaelo", "listaelo");
    players->goTo(3);
    put(*players, "JUG", xbase::Value::character("\xC1NDER"));
  }
  // Read after the block has ended and its workspace is gone. The bytes prove that the letters
  // were translated on writing, not just relabelled in the header.
  const std::string table = bytes("listaelo.dbf");
  EXPECT_NE(table.find("BE\xA5"
                       "AT"),
            std::string::npos)
      << "\xD1 is 0xA5 in code page 850";
  EXPECT_NE(table.find("\xB5NDER"), std::string::npos) << "\xC1 is 0xB5 in code page 850";
  openTables(ws_, st_);
  EXPECT_EQ(visiblePlayers(),
            (std::vector<std::string>{"00003 \xC1NDER []",
                                      "k0002 BE\xD1"
                                      "AT [ARRASATE]",
                                      "00004 CARLOS []", "00006 ZIGOR [ZUBIETA]"}));
  // The key is given in Windows-1252 although the index holds 0xA5 for that letter, so the search
  // has to translate it first.
  EXPECT_EQ(ws_.require("listaelo").seek(xbase::Value::character("BE\xD1"), false),
            xbase::SeekResult::Found);
  closeTables(ws_);
  EXPECT_NE(bytes("listaelo.cdx")
                .find("BE\xA5"
                      "AT"),
            std::string::npos);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes("listaelo.dbf")[29]), 0x02);
}

TEST_F(TablesTest, EmptyClubTableGivesEmptyClubLists) {
  writeTables();
  // Swaps the club table for one with the same fields and no records; opening must succeed and
  // leave both lists empty.
  fs::remove(dir_ + "/clubs.dbf");
  xbase::Workspace::createTable(dir_ + "/clubs.dbf", {{"CLAVE", 'C', 6, 0}, {"CLUB", 'C', 40, 0}});
  openTables(ws_, st_);
  EXPECT_TRUE(st_.clubNames.empty());
  EXPECT_TRUE(st_.clubKeys.empty());
}

// The separator the program puts between a folder and a name ("\\" on Windows).
const std::string kSep(1, static_cast<char>(std::filesystem::path::preferred_separator));

// The file taken away, and the name the failure is expected to report.
struct MissingCase {
  const char* removed;
  const char* fileName;
};

TEST_F(TablesTest, MissingTableIsAnOpenError) {
  const MissingCase cases[] = {{"listaelo.dbf", "listaelo.dbf"}, {"clubs.dbf", "clubs.dbf"}};
  for (const MissingCase& c : cases) {
    // Each round starts from new tables, because the end of the loop clears the folder.
    writeTables();
    fs::remove(dir_ + "/" + c.removed);
    app::ModuleState st;
    st.dataFolder = dir_;
    try {
      openTables(ws_, st);
      ADD_FAILURE() << c.removed << ": not raised";
    } catch (const app::ChainedFailure& e) {
      EXPECT_EQ(e.failure().kind, xbase::FailureKind::Open) << c.removed;
      EXPECT_EQ(e.failure().description, "Error de apertura");
      // 2 is the system's code for a file not found, on Windows as on POSIX systems.
      EXPECT_EQ(e.failure().osCode, 2);
      EXPECT_EQ(e.failure().fileName, dir_ + kSep + c.fileName);
      ASSERT_FALSE(e.chain().empty());
      EXPECT_EQ(e.chain().front().name, "ABRIRFICHEROS");
    }
    // When the club table is the missing one, the player table may already be open, so everything
    // is closed before the folder is cleared. The folder itself is created again because
    // writeTables() expects it to exist.
    ws_.closeAll();
    fs::remove_all(dir_);
    fs::create_directory(dir_);
  }
}

#ifdef _WIN32
// Windows' locks belong to the handle: a second workspace of this process holds the table as
// another program would.
class Holder {
 public:
  explicit Holder(const std::string& table) : held_(ws_.use(table, "held") != nullptr) {}
  bool held() const { return held_; }

 private:
  // Declared before held_, whose initialiser already uses it.
  xbase::Workspace ws_;
  bool held_;
};
#else
// A child process holds the player table open until the parent closes the pipe.
class Holder {
 public:
  // The ready pipe brings back one byte saying whether the child got the table; the release pipe
  // keeps the child waiting. If a pipe cannot be made, held() stays false and the test stops at
  // its assertion.
  explicit Holder(const std::string& table) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      xbase::Workspace ws;
      const char held = ws.use(table, "held") != nullptr ? '1' : '0';
      (void)!::write(ready[1], &held, 1);
      // This read blocks until the parent closes its end. The child has closed its own copy of
      // that end, without which the end of the pipe would never come. _exit() then leaves without
      // running destructors, so the child does not remove the fixture's folder that it inherited
      // through fork().
      char c;
      (void)!::read(release[0], &c, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    // The parent has closed its copy of the writing end, so if the child dies before answering,
    // the read returns 0 instead of hanging and held_ becomes false.
    char held = '0';
    held_ = ::read(ready[0], &held, 1) == 1 && held == '1';
    ::close(ready[0]);
  }
  // The pipe must be closed before the wait: the child ends only once its read returns, so the
  // other order would wait forever.
  ~Holder() {
    if (release_ >= 0) ::close(release_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};
#endif

TEST_F(TablesTest, TableHeldElsewhereOpensQuietlyThenFailsAsUnusedArea) {
  writeTables();
  // Stays alive until the test ends, so the table is held during the whole of openTables().
  Holder holder(dir_ + "/listaelo.dbf");
  ASSERT_TRUE(holder.held());
  try {
    openTables(ws_, st_);
    FAIL() << "not raised";
  } catch (const app::ChainedFailure& e) {
    // The failure is about an area with no table in it, not about opening a file, which is what
    // sets this case apart from a missing table.
    EXPECT_EQ(e.failure().kind, xbase::FailureKind::NoTable);
    EXPECT_EQ(e.failure().description, "Area de trabajo no usada");
  }
  EXPECT_EQ(ws_.area("listaelo"), nullptr);
}

// A data folder copied from Windows as it is: upper-case names, a mixed-case folder and a
// settings path with backslashes. The index files are made in the case of the tables' names.
TEST_F(TablesTest, AFolderCopiedFromWindowsOpensAsItIs) {
  writeTables();
  const std::string windows = dir_ + "/Datos";
  fs::create_directory(windows);
  fs::rename(dir_ + "/listaelo.dbf", windows + "/LISTAELO.DBF");
  fs::rename(dir_ + "/clubs.dbf", windows + "/CLUBS.DBF");
  app::ModuleState st;
  // Combines a forward slash, backslashes, a trailing separator and a folder name in another case
  // than the "Datos" on disk.
  st.dataFolder = dir_ + "/.\\DATOS\\";
  openTables(ws_, st);
  EXPECT_EQ(tagNames("listaelo").size(), 4u);
  EXPECT_EQ(st.clubNames.size(), 3u);
  closeTables(ws_);
  EXPECT_TRUE(fs::exists(windows + "/LISTAELO.CDX"));
  EXPECT_TRUE(fs::exists(windows + "/CLUBS.CDX"));
#ifndef _WIN32  // where names ignore case, that is the same file
  EXPECT_FALSE(fs::exists(windows + "/listaelo.cdx"));
#endif

  openTables(ws_, st);  // attaches the files it built
  EXPECT_EQ(tagNames("clubs"), (std::vector<std::string>{"CLAVE", "CLUB"}));
  closeTables(ws_);
  // Two tables and two index files. An index written a second time under another case would make
  // it five.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(windows)) ++files;
  EXPECT_EQ(files, 4u);
}

TEST_F(TablesTest, ADrivePathIsAnOpenFailureNamingThePathAsWritten) {
  writeTables();
  app::ModuleState st;
  // Other backslash paths are converted where the separator is a slash, but one with a drive
  // letter must appear in the failure as it was written, with the usual separator and file name
  // added.
  st.dataFolder = "C:\\ELO\\";
  try {
    openTables(ws_, st);
    ADD_FAILURE() << "not raised";
  } catch (const app::ChainedFailure& e) {
    EXPECT_EQ(e.failure().kind, xbase::FailureKind::Open);
    EXPECT_EQ(e.failure().fileName, "C:\\ELO\\" + kSep + "listaelo.dbf");
  }
}

TEST(DataPath, OneSeparatorAlwaysAdded) {
  // The separator is added even after a folder that already ends in one, so "datos/" gives
  // "datos//clubs.cdx" where the separator is a slash.
  EXPECT_EQ(dataPath(".", "listaelo"), "." + kSep + "listaelo");
  EXPECT_EQ(dataPath("datos/", "clubs.cdx"), "datos/" + kSep + "clubs.cdx");
#ifdef _WIN32  // the settings' backslashes are this platform's own
  EXPECT_EQ(dataPath(".\\datos\\", "clubs.cdx"), ".\\datos\\\\clubs.cdx");
#else
  EXPECT_EQ(dataPath(".\\datos\\", "clubs.cdx"), "./datos//clubs.cdx");
#endif
}

}  // namespace
}  // namespace data
