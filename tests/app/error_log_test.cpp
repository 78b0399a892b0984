#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/failure/ErrorLog.h"
#include "app/failure/ErrorLogPlace.h"
#include "support/FileBytes.h"
#include "xbase/support/TempDir.h"

namespace app {
namespace {

namespace fs = std::filesystem;

class RecordingDialogs : public Dialogs {
 public:
  std::vector<std::string> stops;
  void information(const std::string&, const std::string&) override {}
  void stop(const std::string& text, const std::string& title) override {
    stops.push_back(title + "|" + text);
  }
  bool question(const std::string&, const std::string&) override { return false; }
  std::string input(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
};

class ErrorLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/rankdesk-errorlog-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string read() const { return ::rankdesk::testing::fileBytes(errorLogPath(dir_)); }

  std::string dir_;
  RecordingDialogs dialogs_;
};

const char kMessage[] =
    "Error DBFCDX/1001  Error de apertura: ./listaelo.dbf (DOS Error 2)\r\n\r\n"
    "Called from ABRIRFICHEROS(31)\r\n"
    "Called from MAIN(64)\r\n";

const char kHead[] =
    "<HTML><HEAD><TITLE>Rankdesk Error Log<br>Qt 6.4.2</TITLE></HEAD>"
    "<style> body{ font-family: sans-serif;background-color: #ffffff;font-size: 75%;color: "
    "#000000;}h1{font-family: sans-serif;font-size: 150%;color: #0000cc;font-weight: "
    "bold;background-color: #f0f0f0;}.updated{font-family: sans-serif;color: #cc0000;font-size: "
    "110%;}.normaltext{font-family: sans-serif;font-size: 100%;color: #000000;font-weight: "
    "normal;text-transform: none;text-decoration: none;}</style><BODY>\r\n"
    "<H1 Align=Center>Rankdesk Error Log<br>Qt 6.4.2</H1><BR>\r\n"
    "<HR>\r\n";

const char kEntry[] =
    "<p class=\"updated\">Date:07-03-2005  Time: 09:05:01<BR>\r\n"
    "Error DBFCDX/1001  Error de apertura: ./listaelo.dbf (DOS Error 2)</p><BR>\r\n"
    "Called from ABRIRFICHEROS(31)\r\n<BR>\r\n"
    "Called from MAIN(64)\r\n<BR>\r\n"
    "<HR>\r\n";

const LogTime kWhen{2005, 3, 7, 9, 5, 1};

TEST_F(ErrorLogTest, FirstFailureCreatesHeadAndEntry) {
  EXPECT_EQ(appendErrorLog(dir_, "Qt 6.4.2", kMessage, kWhen, dialogs_), LogOutcome::Written);
  EXPECT_EQ(read(), std::string(kHead) + kEntry);
  EXPECT_TRUE(dialogs_.stops.empty());
}

TEST_F(ErrorLogTest, SecondFailureAppendsUnderTheSameHead) {
  appendErrorLog(dir_, "Qt 6.4.2", kMessage, kWhen, dialogs_);
  const LogTime later{2006, 12, 31, 23, 59, 58};
  appendErrorLog(dir_, "another version", "Warning BASE/???  Error de tipo de datos   \r\n\r\n",
                 later, dialogs_);
  EXPECT_EQ(read(), std::string(kHead) + kEntry +
                        "<p class=\"updated\">Date:31-12-2006  Time: 23:59:58<BR>\r\n"
                        "Warning BASE/???  Error de tipo de datos   </p><BR>\r\n"
                        "<HR>\r\n");
}

TEST_F(ErrorLogTest, ExistingBytesAreKeptAsTheyAre) {
  { std::ofstream(errorLogPath(dir_), std::ios::binary) << "older log"; }
  appendErrorLog(dir_, "Qt 6.4.2", kMessage, kWhen, dialogs_);
  EXPECT_EQ(read(), std::string("older log") + kEntry);
}

TEST_F(ErrorLogTest, TrailingBlanksOfEachTextAreRemoved) {
  const std::string entry =
      errorLogEntry("Error BASE/1  Error de argumento\r\n\r\nCalled from X(1)   \r\n", kWhen);
  EXPECT_NE(entry.find("Error BASE/1  Error de argumento</p><BR>\r\n"), std::string::npos);
  EXPECT_NE(entry.find("Called from X(1)   \r\n<BR>\r\n"), std::string::npos)
      << "only blanks at the very end are removed; the line break protects the frame line";
  // A last chain line without its own line break loses its blanks before "<BR>".
  const std::string last = errorLogEntry(
      "Error BASE/1  Error de argumento\r\n\r\nCalled from X(1)\r\nCalled from MAIN(2)   ", kWhen);
  EXPECT_NE(last.find("Called from X(1)\r\n<BR>\r\nCalled from MAIN(2)<BR>\r\n<HR>\r\n"),
            std::string::npos)
      << last;
}

TEST_F(ErrorLogTest, TheTextsOfAnEntryCannotInjectMarkup) {
  const std::string entry = errorLogEntry(
      "Error DBFCDX/1001  Error de apertura: ./<b>R&D</b>/listaelo.dbf (DOS Error 2)\r\n\r\n"
      "Called from <SCRIPT>(1)\r\n",
      kWhen);
  EXPECT_EQ(entry,
            "<p class=\"updated\">Date:07-03-2005  Time: 09:05:01<BR>\r\n"
            "Error DBFCDX/1001  Error de apertura: ./&lt;b&gt;R&amp;D&lt;/b&gt;/listaelo.dbf "
            "(DOS Error 2)</p><BR>\r\n"
            "Called from &lt;SCRIPT&gt;(1)\r\n<BR>\r\n"
            "<HR>\r\n");
}

TEST_F(ErrorLogTest, UncreatableLogIsReportedAndNotWritten) {
  const std::string missingFolder = dir_ + "/gone";
  EXPECT_EQ(appendErrorLog(missingFolder, "Qt", kMessage, kWhen, dialogs_),
            LogOutcome::CannotCreate);
  EXPECT_EQ(dialogs_.stops, std::vector<std::string>{"Error|Can`t open errorlog file " +
                                                     errorLogPath(missingFolder)});
  EXPECT_FALSE(fs::exists(missingFolder));
}

TEST_F(ErrorLogTest, UnopenableExistingLogIsLeftSilently) {
  // A folder in the log's place exists but cannot be opened as a file, even by root.
  fs::create_directory(errorLogPath(dir_));
  EXPECT_EQ(appendErrorLog(dir_, "Qt", kMessage, kWhen, dialogs_), LogOutcome::CannotOpen);
  EXPECT_TRUE(dialogs_.stops.empty());
  EXPECT_TRUE(fs::is_empty(errorLogPath(dir_)));
}

TEST(ErrorLogPath, OneSeparatorAddedAndCaseKept) {
  EXPECT_EQ(errorLogPath("/opt/RankDesk/bin"), "/opt/RankDesk/bin/ErrorLog.htm");
  EXPECT_EQ(errorLogPath("/opt/x/"), "/opt/x//ErrorLog.htm");
}

}  // namespace
}  // namespace app

namespace app {
namespace {

TEST(ErrorLogPlaceTest, TheStateFolderFollowsTheXdgRules) {
  struct Case {
    const char* state;
    const char* home;
    std::string folder;
  };
  const Case cases[] = {
      {"/s", "/h", "/s/rankdesk"},
      {nullptr, "/h", "/h/.local/state/rankdesk"},
      {"", "/h", "/h/.local/state/rankdesk"},
      {"relative", "/h", "/h/.local/state/rankdesk"},  // the rules ignore a relative path
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    const std::string folder = userStateFolder([&](const char* name) -> const char* {
      return std::string(name) == "XDG_STATE_HOME" ? c.state
             : std::string(name) == "HOME"         ? c.home
                                                   : nullptr;
    });
    EXPECT_EQ(folder, c.folder) << (c.state ? c.state : "-") << " " << (c.home ? c.home : "-");
  }
}

TEST(ErrorLogPlaceTest, TheProgramsFolderWhileItsLogCanBeWritten) {
  xbase::testing::TempDir dir;
  EXPECT_EQ(errorLogPlace(dir.path(), "/state").folder, dir.path());
  EXPECT_FALSE(errorLogPlace(dir.path(), "/state").fallback);
  const std::string missing = dir.file("none");
  EXPECT_EQ(errorLogPlace(missing, "/state").folder, "/state");
  EXPECT_TRUE(errorLogPlace(missing, "/state").fallback);
  EXPECT_EQ(errorLogPlace(missing, "").folder, missing) << "no state folder: as before";
}

}  // namespace
}  // namespace app
