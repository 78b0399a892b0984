/*
 * Checks how the settings file is read into a ModuleState and how a failed opening is told to the
 * user. Most tests write bytes into a temporary folder of their own, fill a state with sentinel
 * values, call readSettings() and compare the three fields and the recorded messages. Three
 * outcomes are kept apart: a missing file leaves the state as it was, a file that cannot be opened
 * gives one message and the defaults, and a readable file sets each field from its key or its
 * default. The last tests take the message text, the parser and the case folding on their own.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/IniFile.h"
#include "app/settings/SettingsFile.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"
#include "xbase/base/OsFile.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Answers at once in place of a user, so no test waits for one. Only information() leaves a trace
// to compare.
class RecordingDialogs : public Dialogs {
 public:
  std::vector<std::string> infos;  // title + "|" + text
  void information(const std::string& text, const std::string& title) override {
    infos.push_back(title + "|" + text);
  }
  void stop(const std::string&, const std::string&) override {}
  bool question(const std::string&, const std::string&) override { return false; }
  std::string input(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
};

class SettingsTest : public ::testing::Test {
 protected:
  // Gives back the permissions one test takes away. The error_code overload keeps a missing file,
  // as after NoFileChangesNothing, from throwing here.
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_ / kSettingsFileName, fs::perms::owner_all, ec);
  }
  fs::path iniPath() const { return dir_ / kSettingsFileName; }
  // Binary mode keeps the line ends as the case spells them on every platform. The stream is a
  // temporary, so the file is closed before the next statement reads it, and an earlier content is
  // replaced.
  void writeIni(const std::string& bytes) const {
    std::ofstream(iniPath(), std::ios::binary) << bytes;
  }
  std::string readIni() const { return ::rankdesk::testing::fileBytes(iniPath()); }
  // A state with recognisable values, so that "nothing changes" can be seen.
  static ModuleState sentinelState() {
    ModuleState s;
    s.listSection = "unchanged-lista";
    s.dataFolder = "unchanged-path";
    s.listTitle = "unchanged-title";
    return s;
  }
  // For a file that exists but cannot be opened: the sentinels must have given way to the
  // defaults.
  static void expectDefaults(const ModuleState& s) {
    EXPECT_EQ(s.listSection, kDefaultListSection);
    EXPECT_EQ(s.dataFolder, kDefaultDataFolder);
    EXPECT_EQ(s.listTitle, kDefaultListTitle);
  }

  // Must stay above dir_, which is initialised from it; members are initialised in the order of
  // their declaration.
  testing_support::TempFolder folder_;
  fs::path dir_ = folder_.path();
};

// The text in ini is written as it stands; lista, path and title are the listSection, dataFolder
// and listTitle expected from it.
struct SettingsCase {
  const char* name;
  std::string ini;
  std::string lista, path, title;
};

// Must stay above kSettingsCases, whose initialiser copies it. With 1100 characters it is 77
// longer than the 1023 kept of a value. In quotes it shows the order of the steps: cutting first
// would lose the closing quote and leave the opening one in the value.
const std::string kLong(1100, 'x');

// TwoLevelLookup traced: the key LISTA in [LISTA] names the section L05, and the other two values
// come from there, d05 and T05, while "old" in [ELOZKFJL04] is passed over. Without that key the
// default section is read. A value that is empty after trimming and unquoting counts as missing
// and gives way to the default; blanks inside the quotes are part of the value.
const std::vector<SettingsCase> kSettingsCases = {
    {"Empty file", "", "ELOZKFJL04", ".", "Lista Elo ZKF"},
    {"NoListaSectionUsesDefaultSection", "[ELOZKFJL04]\nPATHFICHS=datos\nTITLISTA=Lista de julio\n",
     "ELOZKFJL04", "datos", "Lista de julio"},
    {"NoListaSectionNoDefaultSection", "[OTRA]\nPATHFICHS=x\n", "ELOZKFJL04", ".", "Lista Elo ZKF"},
    {"TwoLevelLookup",
     "[LISTA]\nLISTA=L05\n[ELOZKFJL04]\nPATHFICHS=old\n[L05]\nPATHFICHS=d05\nTITLISTA=T05\n", "L05",
     "d05", "T05"},
    {"ListaNamesMissingSection", "[LISTA]\nLISTA=NADA\n", "NADA", ".", "Lista Elo ZKF"},
    {"EmptyValueIsMissing", "[LISTA]\nLISTA=\n[ELOZKFJL04]\nPATHFICHS=\nTITLISTA=   \n",
     "ELOZKFJL04", ".", "Lista Elo ZKF"},
    {"KeyLineWithoutEquals", "[ELOZKFJL04]\nPATHFICHS\n", "ELOZKFJL04", ".", "Lista Elo ZKF"},
    {"LowerCaseNames", "[lista]\nlista=L05\n[l05]\npathfichs=d\ntitlista=t\n", "L05", "d", "t"},
    {"AccentedNamesMatchAcrossCase", "[LISTA]\nLISTA=a\xF1o\n[A\xD1O]\nTITLISTA=x\n", "a\xF1o", ".",
     "x"},
    {"BlanksAroundNamesAndValues",
     "  [ LISTA ]  \n\t LISTA \t=  L05 \t\n[L05]\n PATHFICHS = c:\\datos \n", "L05", "c:\\datos",
     "Lista Elo ZKF"},
    {"CrLfLineEnds", "[LISTA]\r\nLISTA=L05\r\n[L05]\r\nTITLISTA=T\r\n", "L05", ".", "T"},
    {"Utf8ByteOrderMark", "\xEF\xBB\xBF[LISTA]\nLISTA=L05\n", "L05", ".", "Lista Elo ZKF"},
    {"DoubleQuotesRemovedInnerBlanksKept", "[ELOZKFJL04]\nTITLISTA=  \" Lista  \"  \n",
     "ELOZKFJL04", ".", " Lista  "},
    {"SingleQuotesRemoved", "[ELOZKFJL04]\nTITLISTA='Lista'\n", "ELOZKFJL04", ".", "Lista"},
    {"OnlyOnePairRemoved", "[ELOZKFJL04]\nTITLISTA=\"\"x\"\"\n", "ELOZKFJL04", ".", "\"x\""},
    {"MismatchedQuotesKept", "[ELOZKFJL04]\nTITLISTA=\"x'\n", "ELOZKFJL04", ".", "\"x'"},
    {"LoneQuoteKept", "[ELOZKFJL04]\nTITLISTA=\"\n", "ELOZKFJL04", ".", "\""},
    {"EmptyQuotesAreMissing", "[ELOZKFJL04]\nTITLISTA=\"\"\n", "ELOZKFJL04", ".", "Lista Elo ZKF"},
    {"LongValueCutTo1023", "[ELOZKFJL04]\nTITLISTA=" + kLong + "\n", "ELOZKFJL04", ".",
     kLong.substr(0, 1023)},
    {"QuotedLongValueCutAfterUnquoting", "[ELOZKFJL04]\nTITLISTA=\"" + kLong + "\"\n", "ELOZKFJL04",
     ".", kLong.substr(0, 1023)},
    {"TrailingBackslashKept", "[ELOZKFJL04]\nPATHFICHS=datos\\\n", "ELOZKFJL04", "datos\\",
     "Lista Elo ZKF"},
    {"EqualsInsideValue", "[ELOZKFJL04]\nTITLISTA=a = b\n", "ELOZKFJL04", ".", "a = b"},
    {"CommentsIgnored", "; [LISTA]\n[ELOZKFJL04]\n  ;PATHFICHS=x\nTITLISTA=t ; not a comment\n",
     "ELOZKFJL04", ".", "t ; not a comment"},
    {"FirstOfDuplicateKeys", "[ELOZKFJL04]\nTITLISTA=first\nTITLISTA=second\n", "ELOZKFJL04", ".",
     "first"},
    {"KeysBeforeAnySectionIgnored", "LISTA=L05\n[ELOZKFJL04]\n", "ELOZKFJL04", ".",
     "Lista Elo ZKF"},
    {"OtherKeysIgnored", "[ELOZKFJL04]\nFICHTRNS=torneos\nPATHFICHSX=y\n", "ELOZKFJL04", ".",
     "Lista Elo ZKF"},
    {"SectionWithoutClosingBracket", "[ELOZKFJL04\nTITLISTA=t\n", "ELOZKFJL04", ".", "t"},
    {"LastLineWithoutLineEnd", "[ELOZKFJL04]\nTITLISTA=t", "ELOZKFJL04", ".", "t"},
};

TEST_F(SettingsTest, AFileNamedOnWindowsIsReadWhateverItsCase) {
  // Written by hand and not through writeIni(), because the spelling of the file name is what is
  // tested.
  std::ofstream(dir_ / "RANKDESK.INI", std::ios::binary)
      << "[ELOZKFJL04]\r\nPATHFICHS=.\\datos\\\r\n";
  ModuleState state = sentinelState();
  RecordingDialogs dialogs;
  readSettings(state, dialogs, dir_.string());
  EXPECT_EQ(state.dataFolder, ".\\datos\\");  // as written; joining makes it a folder here
  EXPECT_TRUE(dialogs.infos.empty());
}

TEST_F(SettingsTest, ReadsEachCase) {
  for (const SettingsCase& c : kSettingsCases) {
    SCOPED_TRACE(c.name);
    writeIni(c.ini);
    // A new state for each row: a field that was not set would show its sentinel, not a value left
    // by the row before that happens to fit.
    ModuleState state = sentinelState();
    RecordingDialogs dialogs;
    readSettings(state, dialogs, dir_.string());
    EXPECT_EQ(state.listSection, c.lista);
    EXPECT_EQ(state.dataFolder, c.path);
    EXPECT_EQ(state.listTitle, c.title);
    EXPECT_TRUE(dialogs.infos.empty());
    EXPECT_EQ(readIni(), c.ini) << "the settings file must never be written";
  }
}

TEST_F(SettingsTest, NoFileChangesNothing) {
  // A new state already has "." as its folder but no section or title, and a missing file does not
  // fill those two with defaults.
  ModuleState fresh;
  RecordingDialogs dialogs;
  readSettings(fresh, dialogs, dir_.string());
  EXPECT_EQ(fresh.listSection, "");
  EXPECT_EQ(fresh.dataFolder, ".");
  EXPECT_EQ(fresh.listTitle, "");

  ModuleState state = sentinelState();
  readSettings(state, dialogs, dir_.string());
  EXPECT_EQ(state.listSection, "unchanged-lista");
  EXPECT_EQ(state.dataFolder, "unchanged-path");
  EXPECT_EQ(state.listTitle, "unchanged-title");
  EXPECT_TRUE(dialogs.infos.empty());
  EXPECT_FALSE(fs::exists(iniPath())) << "a missing settings file must not be created";
}

TEST_F(SettingsTest, FileHeldExclusivelyElsewhereGivesSharingViolation) {
  writeIni("[ELOZKFJL04]\nTITLISTA=never read\n");
  // A second handle on the same file plays the other program. The ASSERTs end the test if the lock
  // is not had, since the read would then succeed. The code expected is the Windows one, 32, on
  // every platform.
  xbase::OsFile holder;
  ASSERT_TRUE(holder.openReadOnly(iniPath().string()));
  ASSERT_TRUE(holder.lockExclusive());

  ModuleState state = sentinelState();
  RecordingDialogs dialogs;
  readSettings(state, dialogs, dir_.string());
  // The lock has to last until readSettings() is back; closing the handle gives it up.
  holder.close();

  // Nothing stands before the bar because the message has an empty title.
  EXPECT_EQ(dialogs.infos, std::vector<std::string>{"|Error opening a file INI. DOS ERROR: 32"});
  expectDefaults(state);
}

TEST_F(SettingsTest, FolderInPlaceOfFileGivesAccessDenied) {
  // Something of that name exists, so this counts as a failed opening and not as a missing file.
  fs::create_directory(iniPath());
  ModuleState state = sentinelState();
  RecordingDialogs dialogs;
  readSettings(state, dialogs, dir_.string());
  EXPECT_EQ(dialogs.infos, std::vector<std::string>{"|Error opening a file INI. DOS ERROR:  5"});
  expectDefaults(state);
}

TEST_F(SettingsTest, UnreadableFileGivesAccessDenied) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no permission that stops its owner reading";
#else
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
#endif
  // Written before the permissions go, since the next line takes away writing as well.
  writeIni("[ELOZKFJL04]\nTITLISTA=never read\n");
  fs::permissions(iniPath(), fs::perms::none);
  ModuleState state = sentinelState();
  RecordingDialogs dialogs;
  readSettings(state, dialogs, dir_.string());
  EXPECT_EQ(dialogs.infos, std::vector<std::string>{"|Error opening a file INI. DOS ERROR:  5"});
  expectDefaults(state);
}

// Only the first MiB counts: a key past it is not read, one just before it is.
TEST_F(SettingsTest, OnlyTheFirstMebibyteIsRead) {
  const std::string head = "[LISTA]\nLISTA=L05\n[L05]\nTITLISTA=T\n;";
  const std::string tail = "\nPATHFICHS=late\n";
  // The text so far ends in an open comment line, which the filler continues. It takes 36 bytes
  // and the line end that starts the tail takes one, so with kMaxFileBytes - 37 bytes of filler
  // that line end is the last byte read and PATHFICHS starts on the first byte past the limit.
  std::string bytes = head + std::string(IniFile::kMaxFileBytes - head.size() - 1, 'x');
  bytes += tail;
  writeIni(bytes);
  ModuleState state = sentinelState();
  RecordingDialogs dialogs;
  readSettings(state, dialogs, dir_.string());
  EXPECT_TRUE(dialogs.infos.empty());
  EXPECT_EQ(state.listSection, "L05");
  EXPECT_EQ(state.listTitle, "T");
  EXPECT_EQ(state.dataFolder, kDefaultDataFolder);

  // Within the limit the same key is read.
  writeIni(head + "\nPATHFICHS=early\n" + std::string(IniFile::kMaxFileBytes, ';'));
  // This file is too long as well, but the cut falls in the closing semicolons, a comment. The
  // state still holds the default folder from the first read, so "early" can only come from this
  // one.
  readSettings(state, dialogs, dir_.string());
  EXPECT_EQ(state.dataFolder, "early");
}

// The reason a settings file cannot be opened is the message shown for it.
TEST_F(SettingsTest, OpeningTellsTheMessageOfTheFailure) {
  fs::create_directory(iniPath());
  const Outcome<IniFile> opened = openIniFile(iniPath().string());
  EXPECT_FALSE(opened);
  EXPECT_EQ(opened.reason(), "Error opening a file INI. DOS ERROR:  5");
  // The folder has to go first: the stream in writeIni() could not open a file of that name and
  // would fail without an exception.
  fs::remove(iniPath());
  writeIni("[LISTA]\nLISTA=L05\n");
  const Outcome<IniFile> read = openIniFile(iniPath().string());
  ASSERT_TRUE(read) << read.reason();
  EXPECT_EQ(read->get("LISTA", "LISTA"), "L05");
}

// One digit gets a blank before it, two fill the width, and 123 runs over it without being cut.
TEST(SettingsMessageTest, OsCodeRightAlignedInTwoCharacters) {
  const struct {
    int code;
    const char* tail;
  } cases[] = {{5, " 5"}, {2, " 2"}, {32, "32"}, {0, " 0"}, {123, "123"}};
  for (const auto& c : cases) {
    EXPECT_EQ(iniOpenErrorText(c.code),
              std::string("Error opening a file INI. DOS ERROR: ") + c.tail);
  }
}

TEST(IniFileTest, GetWithoutFallbackGivesEmptyForMissing) {
  const IniFile ini = IniFile::parse("[S]\nK=v\n");
  EXPECT_EQ(ini.get("s", "k"), "v");
  // The names asked for are trimmed like those in the file.
  EXPECT_EQ(ini.get(" S ", " K "), "v");
  EXPECT_EQ(ini.get("S", "other"), "");
  EXPECT_EQ(ini.get("T", "K", "dflt"), "dflt");
}

TEST(IniFileTest, CaseFoldingCoversWindows1252Letters) {
  // No single offset joins these pairs: C7 and E7 lie 20 hex apart, 8A and 9A 10, 9F and FF 60.
  EXPECT_TRUE(equalsIgnoringCase("\xC7\xD1\xC9\x8A\x8C\x8E\x9F", "\xE7\xF1\xE9\x9A\x9C\x9E\xFF"));
  EXPECT_FALSE(equalsIgnoringCase("\xD7", "\xF7")) << "multiply and divide signs are no letters";
  EXPECT_FALSE(equalsIgnoringCase("ab", "abc"));
  // These two lie 20 hex apart, just as ASCII letters and their capitals do, and so do the signs
  // D7 and F7 above. Folding by that bit alone would make them equal.
  EXPECT_FALSE(equalsIgnoringCase("[", "{"));
}

}  // namespace
}  // namespace app
