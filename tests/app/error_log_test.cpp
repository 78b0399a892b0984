/*
 * Checks the HTML error log: where it lives, what an entry looks like, and what happens when it
 * cannot be written. Most tests call appendErrorLog on a log in a temporary folder and compare the
 * complete file, with RecordingDialogs standing in for message boxes. The failure tests also
 * capture stderr, where the message must appear when the log cannot take it. The last tests check
 * the choice of folder, without touching the environment.
 */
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
#include "support/TempFolder.h"
#include "xbase/base/FileFaults.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Answers at once, so no test waits for a user. Only stop boxes are recorded, as "title|text"; a
// box of another kind would pass unnoticed.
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
  std::string read() const { return ::rankdesk::testing::fileBytes(errorLogPath(dir_)); }

  testing_support::TempFolder folder_;
  // Initialised from folder_, so it must stay declared after it.
  std::string dir_ = folder_.path();
  RecordingDialogs dialogs_;
};

// The form that the log splits up: the error line, a blank line, then one line for each call of
// the chain.
const char kMessage[] =
    "Error DBFCDX/1001  Error de apertura: ./listaelo.dbf (DOS Error 2)\r\n\r\n"
    "Called from ABRIRFICHEROS(31)\r\n"
    "Called from MAIN(64)\r\n";

// The second argument of appendErrorLog appears twice, in the title and in the heading. Files are
// compared byte for byte, so a change of style or line ending in the head has to be repeated here.
const char kHead[] =
    "<HTML><HEAD><TITLE>Rankdesk Error Log<br>Qt 6.4.2</TITLE></HEAD>"
    "<style> body{ font-family: sans-serif;background-color: #ffffff;font-size: 75%;color: "
    "#000000;}h1{font-family: sans-serif;font-size: 150%;color: #0000cc;font-weight: "
    "bold;background-color: #f0f0f0;}.updated{font-family: sans-serif;color: #cc0000;font-size: "
    "110%;}.normaltext{font-family: sans-serif;font-size: 100%;color: #000000;font-weight: "
    "normal;text-transform: none;text-decoration: none;}</style><BODY>\r\n"
    "<H1 Align=Center>Rankdesk Error Log<br>Qt 6.4.2</H1><BR>\r\n"
    "<HR>\r\n";

// What kMessage becomes at kWhen. The error line shares the paragraph with the date; each chain
// line keeps its own line break and gets "<BR>" and another one after it.
const char kEntry[] =
    "<p class=\"updated\">Date:07-03-2005  Time: 09:05:01<BR>\r\n"
    "Error DBFCDX/1001  Error de apertura: ./listaelo.dbf (DOS Error 2)</p><BR>\r\n"
    "Called from ABRIRFICHEROS(31)\r\n<BR>\r\n"
    "Called from MAIN(64)\r\n<BR>\r\n"
    "<HR>\r\n";

// Year, month, day, hour, minute, second. The one-digit values show the padding and the order:
// 07-03-2005 and 09:05:01.
const LogTime kWhen{2005, 3, 7, 9, 5, 1};

TEST_F(ErrorLogTest, FirstFailureCreatesHeadAndEntry) {
  EXPECT_EQ(appendErrorLog(dir_, "Qt 6.4.2", kMessage, kWhen, dialogs_), LogOutcome::Written);
  EXPECT_EQ(read(), std::string(kHead) + kEntry);
  EXPECT_TRUE(dialogs_.stops.empty());
}

TEST_F(ErrorLogTest, SecondFailureAppendsUnderTheSameHead) {
  appendErrorLog(dir_, "Qt 6.4.2", kMessage, kWhen, dialogs_);
  // The two-digit day 31 cannot be taken for a month, which settles the date order. The other
  // version text must not appear in the file, since the head is already there, and a message
  // without a chain yields no chain lines.
  const LogTime later{2006, 12, 31, 23, 59, 58};
  appendErrorLog(dir_, "another version", "Warning BASE/???  Error de tipo de datos   \r\n\r\n",
                 later, dialogs_);
  EXPECT_EQ(read(), std::string(kHead) + kEntry +
                        "<p class=\"updated\">Date:31-12-2006  Time: 23:59:58<BR>\r\n"
                        "Warning BASE/???  Error de tipo de datos   </p><BR>\r\n"
                        "<HR>\r\n");
}

// Content that has no head of its own does not get one: any existing bytes count as a log already
// begun, and just the entry is added.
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

// '<', '>' and '&' are replaced in the error line and in the chain lines alike. "R&D" becomes
// "R&amp;D", while the '&' of a new "&lt;" is not replaced again. The log's own tags stay as they
// are.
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

// A log that cannot be created brings up a stop box as well as the text on stderr. The missing
// folder is not created on the way.
TEST_F(ErrorLogTest, UncreatableLogIsReportedAndNotWritten) {
  const std::string missingFolder = dir_ + "/gone";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(appendErrorLog(missingFolder, "Qt", kMessage, kWhen, dialogs_),
            LogOutcome::CannotCreate);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(kMessage), std::string::npos);
  EXPECT_EQ(dialogs_.stops, std::vector<std::string>{"Error|Can`t open errorlog file " +
                                                     errorLogPath(missingFolder)});
  EXPECT_FALSE(fs::exists(missingFolder));
}

TEST_F(ErrorLogTest, UnopenableExistingLogIsLeftWithoutABoxAndTheEntryGoesToStderr) {
  // A folder in the log's place exists but cannot be opened as a file, even by root.
  fs::create_directory(errorLogPath(dir_));
  ::testing::internal::CaptureStderr();
  // Here the path exists, so the outcome is CannotOpen, not CannotCreate, and no box appears.
  // Stderr is compared as a whole: one line with the reason, then the unchanged message.
  EXPECT_EQ(appendErrorLog(dir_, "Qt", kMessage, kWhen, dialogs_), LogOutcome::CannotOpen);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Can`t write errorlog file " + errorLogPath(dir_) + " (DOS Error 5)\n" + kMessage);
  EXPECT_TRUE(dialogs_.stops.empty());
  EXPECT_TRUE(fs::is_empty(errorLogPath(dir_)));
}

// A disk that fills up at the log's write, for a new log and for one with an entry: the log is
// left as it was (none, or its bytes), never empty, headless or with half an entry; the entry
// goes to stderr; the next failure on a disk with room writes it as ever.
TEST_F(ErrorLogTest, AFullDiskLeavesTheLogWholeAndTellsTheEntryOnStderr) {
  const std::string told =
      "Can`t write errorlog file " + errorLogPath(dir_) + " (DOS Error 112)\n" + kMessage;
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "existing log" : "new log");
    // Clears what the previous round wrote, so that each round starts from a known state; removing
    // a file that is not there does no harm.
    fs::remove(errorLogPath(dir_));
    if (existing) {
      ASSERT_EQ(appendErrorLog(dir_, "Qt 6.4.2", kMessage, kWhen, dialogs_), LogOutcome::Written);
    }
    const std::string before = existing ? read() : std::string();
    // Fails the first counted operation, then the second. When an append finishes before reaching
    // number n, the fault never struck and the entry was written normally, which ends the loop.
    for (std::uint64_t n = 1; n <= 2; ++n) {
      ::testing::internal::CaptureStderr();
      xbase::FileFaults::arm(xbase::FileFaults::Mode::Full, n);
      const LogOutcome outcome = appendErrorLog(dir_, "Qt 6.4.2", kMessage, kWhen, dialogs_);
      const bool reached = xbase::FileFaults::count() >= n;
      // Disarmed before the checks and before the next round, so the fault stays limited to the
      // one append.
      xbase::FileFaults::disarm();
      // Taken on both paths, since it also ends the capture; starting another one while this is
      // still active would abort the test program.
      const std::string err = ::testing::internal::GetCapturedStderr();
      // No partial file may stay beside the log, whether the append failed or succeeded.
      EXPECT_FALSE(fs::exists(errorLogPath(dir_) + ".part"));
      if (!reached) {
        EXPECT_EQ(outcome, LogOutcome::Written);
        break;
      }
      EXPECT_EQ(outcome, LogOutcome::CannotWrite);
      EXPECT_EQ(err, told);
      // After a failure a new log must still not exist, and an existing one must keep its exact
      // bytes.
      EXPECT_EQ(fs::exists(errorLogPath(dir_)), existing);
      if (existing) {
        EXPECT_EQ(read(), before);
      }
    }
    // Holds only if the loop ended with an append that the fault did not reach. Exactly one entry
    // has then been added, and the failed attempts have left no trace.
    EXPECT_EQ(read(), std::string(kHead) + kEntry + (existing ? kEntry : ""));
  }
  EXPECT_TRUE(dialogs_.stops.empty());
}

// An empty log, as a full disk left one before, gets its head with the entry.
TEST_F(ErrorLogTest, AnEmptyLogGetsItsHead) {
  // Opening and closing the stream creates a file of zero bytes. It exists, but the head is still
  // due, unlike in a log that already holds bytes.
  std::ofstream(errorLogPath(dir_)).close();
  EXPECT_EQ(appendErrorLog(dir_, "Qt 6.4.2", kMessage, kWhen, dialogs_), LogOutcome::Written);
  EXPECT_EQ(read(), std::string(kHead) + kEntry);
}

TEST(ErrorLogPath, OneSeparatorAddedAndCaseKept) {
  const std::string sep(1, static_cast<char>(fs::path::preferred_separator));  // "\\" on Windows
  EXPECT_EQ(errorLogPath("/opt/RankDesk/bin"), "/opt/RankDesk/bin" + sep + "ErrorLog.htm");
  // The separator is added even when the folder already ends in one, so the result has two in a
  // row.
  EXPECT_EQ(errorLogPath("/opt/x/"), "/opt/x/" + sep + "ErrorLog.htm");
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// A null stands for a variable that is not set. An empty or relative XDG_STATE_HOME is treated in
// the same way, and without a usable HOME the result is empty, which means no state folder.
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
    // The lookup is passed in as a function, so each case supplies its own two variables and the
    // real environment plays no part.
    const std::string folder = userStateFolder([&](const char* name) -> const char* {
      return std::string(name) == "XDG_STATE_HOME" ? c.state
             : std::string(name) == "HOME"         ? c.home
                                                   : nullptr;
    });
    EXPECT_EQ(folder, c.folder) << (c.state ? c.state : "-") << " " << (c.home ? c.home : "-");
  }
}

// The state folder is used only when the program's folder cannot take the log, and the fallback
// flag says so. With no state folder to turn to, the program's folder is returned even though it
// is missing.
TEST(ErrorLogPlaceTest, TheProgramsFolderWhileItsLogCanBeWritten) {
  testing_support::TempFolder dir;
  EXPECT_EQ(errorLogPlace(dir.path(), "/state").folder, dir.path());
  EXPECT_FALSE(errorLogPlace(dir.path(), "/state").fallback);
  const std::string missing = dir.file("none");
  EXPECT_EQ(errorLogPlace(missing, "/state").folder, "/state");
  EXPECT_TRUE(errorLogPlace(missing, "/state").fallback);
  EXPECT_EQ(errorLogPlace(missing, "").folder, missing) << "no state folder: as before";
}

}  // namespace
}  // namespace app
