// Documents reach the desktop's launcher by absolute path; when no program can open one, the
// user is told where the file is. The launchers here are stand-in scripts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/FileBytes.h"
#include "support/TempFolder.h"
#include "ui/QtShell.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the program's dialogs and keeps each message in the order it was shown, so no box
// opens and nothing has to be answered.
class RecordingDialogs : public app::Dialogs {
 public:
  struct Box {
    std::string text, title;
  };
  std::vector<Box> boxes;
  void information(const std::string& text, const std::string& title) override {
    boxes.push_back({text, title});
  }
  void stop(const std::string& text, const std::string& title) override {
    // The prefix tells a stop from an information, so a test that compares the exact text also
    // checks which kind was used.
    boxes.push_back({"stop: " + text, title});
  }
  bool question(const std::string&, const std::string&) override { return false; }
  std::string input(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
};

// A launcher that writes the argument it was given beside itself and ends with exitCode.
std::string launcher(const testing_support::TempFolder& dir, const std::string& name,
                     int exitCode) {
  const std::string path = dir.file(name);
  // printf adds no newline, so the file beside the script holds exactly the argument. The stream
  // is a temporary and closes at the end of this statement, which leaves the script complete
  // before it is started.
  std::ofstream(path) << "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.arg\"\nexit " << exitCode << "\n";
  ::chmod(path.c_str(), 0755);
  return path;
}

using ::rankdesk::testing::fileBytes;

TEST(QtShell, DocumentsAreHandedOverByAbsolutePath) {
  testing_support::TempFolder dir;
  RecordingDialogs dialogs;
  // Exit code 0 means the document was opened, so no message may follow.
  ui::QtShell shell(dialogs, QString::fromStdString(launcher(dir, "opens", 0)));
  const std::string relative = "datos/torneos.htm";
  shell.openDocument(relative);
  // openDocument returns while the launcher is still running. qWaitFor keeps the event loop going,
  // so the end of the process can be noticed, for at most 30 seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shell.running() == 0; }, 30000));
  // The shell was given a relative path; the launcher must receive it joined to the current
  // folder.
  EXPECT_EQ(fileBytes(dir.file("opens.arg")), (fs::current_path() / relative).string());
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST(QtShell, ADocumentNoProgramCanOpenIsReportedWithItsFullPath) {
  testing_support::TempFolder dir;
  const std::string page = dir.file("EloZKF.htm");
  std::ofstream(page) << "<HTML></HTML>";
  struct Case {
    const char* what;
    QString launcher;
  };
  // Three ways to fail: the launcher runs and exits with 3, its path does not exist, or its bare
  // name is not found. All three must lead to the same message.
  const std::vector<Case> cases = {
      {"the launcher finds no program", QString::fromStdString(launcher(dir, "fails", 3))},
      {"the launcher cannot start", QString::fromStdString(dir.file("missing/launcher"))},
      {"no launcher on the path", QStringLiteral("rankdesk-no-such-launcher")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingDialogs dialogs;
    ui::QtShell shell(dialogs, c.launcher);
    shell.openDocument(page);
    // Waits for the message as well as the count, because a count of 0 alone does not show that
    // the failure has been reported.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shell.running() == 0 && !dialogs.boxes.empty(); }, 30000));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "");
    EXPECT_EQ(dialogs.boxes[0].text, ui::cannotOpenMessage(page));
    // The path starts a line of its own, so the user can pick it out of the message.
    EXPECT_NE(dialogs.boxes[0].text.find("\n" + page), std::string::npos);
    EXPECT_EQ(fileBytes(page), "<HTML></HTML>") << "the page stays written";
  }
}

TEST(QtShell, AFoundPageOrAnAddressTheBrowserCannotOpenIsToldAsSuch) {
  testing_support::TempFolder dir;
  const std::string page = dir.file("torneos.htm");
  std::ofstream(page) << "<HTML></HTML>";
  const std::string url = "https://www.example.org/";
  RecordingDialogs dialogs;
  ui::QtShell shell(dialogs, QString::fromStdString(launcher(dir, "fails", 3)));
  shell.openFoundDocument(page);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shell.running() == 0; }, 30000));
  // Called only after the first launcher has ended. Both runs write the same .arg file, and the
  // boxes are compared by position.
  shell.openUrl(url);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shell.running() == 0; }, 30000));
  // The second run has overwritten the argument, and the address arrives unchanged, not turned
  // into a path.
  EXPECT_EQ(fileBytes(dir.file("fails.arg")), url);
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].text, "No se pudo abrir " + page + " con el navegador.");
  EXPECT_EQ(dialogs.boxes[1].text, "No se pudo abrir " + url + " con el navegador.");
  // A page that was only found was not written just now, so the message must not speak of saving.
  EXPECT_EQ(dialogs.boxes[0].text.find("guardado"), std::string::npos);

  RecordingDialogs none;
  ui::QtShell missing(none, QStringLiteral("rankdesk-no-such-launcher"));
  missing.openUrl(url);
  // Checked without waiting: a launcher that does not exist is reported before openUrl returns.
  ASSERT_EQ(none.boxes.size(), 1u);
  EXPECT_EQ(none.boxes[0].text, ui::cannotBrowseMessage(url));
}

TEST(QtShell, ALauncherStillWaitingWhenTheProgramEndsIsLeftRunning) {
  testing_support::TempFolder dir;
  const std::string path = dir.file("waits");
  // Writes its process id, then stops itself: a launcher waiting for its browser.
  std::ofstream(path) << "#!/bin/sh\necho $$ > \"$0.pid\"\nkill -STOP $$\n";
  ::chmod(path.c_str(), 0755);
  RecordingDialogs dialogs;
  {
    // The inner block destroys the shell while its launcher is still alive, as happens when the
    // program ends.
    ui::QtShell shell(dialogs, QString::fromStdString(path));
    shell.openDocument(dir.file("EloZKF.htm"));
    // Once the id is in the file the script has really started, so the shell is not destroyed
    // before there is a process to leave behind.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileBytes(path + ".pid").empty(); }, 30000));
  }
  // stoi stops at the newline that echo wrote after the number.
  const pid_t pid = std::stoi(fileBytes(path + ".pid"));
  // Signal 0 delivers nothing and only tests that the process exists; a stopped process counts as
  // existing. The script cannot end by itself, so the next line kills it.
  EXPECT_EQ(::kill(pid, 0), 0) << "the launcher was stopped with the shell";
  ::kill(pid, SIGKILL);
  // Gives any late report of the killed launcher a chance to arrive before the boxes are checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialogs.boxes.empty());
}

}  // namespace
