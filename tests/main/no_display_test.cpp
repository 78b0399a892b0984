// Without a graphical display the viewer says so in one line and ends with 1; the listing
// command and the help need no display at all.
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <string>
#include <vector>

#include "main/DisplayGuard.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode = -1;
  std::string out, err;
};

Outcome runProgram(const QStringList& args, const std::vector<std::pair<QString, QString>>& display,
                   const fs::path& folder) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "RANKDESK_AUTOCONFIRM",
                           "LANG", "LC_ALL"}) {
    env.remove(QString::fromLatin1(name));
  }
  for (const auto& [name, value] : display) env.insert(name, value);
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(QString::fromStdString(folder.string()));
  process.start(QStringLiteral(RANKDESK_PROGRAM), args);
  Outcome run;
  if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) return run;
  run.exitCode = process.exitCode();
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

TEST(NoDisplay, TheViewerSaysSoInOneLineAndEndsWithOne) {
  if (!fs::exists(RANKDESK_PROGRAM)) GTEST_SKIP() << "the rankdesk program is not built";
  const testing_support::TempFolder made;
  const fs::path folder = made.path();
  struct Case {
    const char* what;
    std::vector<std::pair<QString, QString>> display;
  };
  const std::vector<Case> cases = {
      {"no display named", {}},
      {"a display nobody serves", {{"DISPLAY", ":7391"}}},
      {"the X11 platform asked for by name", {{"QT_QPA_PLATFORM", "xcb"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = runProgram({}, c.display, folder);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, std::string(app::startup::kNoDisplayMessage) + "\n");
    EXPECT_EQ(run.out, "");
  }
}

TEST(NoDisplay, ListingAndHelpNeedNone) {
  if (!fs::exists(RANKDESK_PROGRAM)) GTEST_SKIP() << "the rankdesk program is not built";
  const testing_support::TempFolder made;
  const fs::path folder = made.path();

  const Outcome help = runProgram({QStringLiteral("--help")}, {}, folder);
  EXPECT_EQ(help.exitCode, 0) << help.err;
  EXPECT_NE(help.out.find("rankdesk [-C DIR] listing"), std::string::npos) << help.out;

  // No settings file and no tables here: the listing fails on its own terms, not the display's.
  const Outcome listing = runProgram({QStringLiteral("listing")}, {}, folder);
  EXPECT_EQ(listing.exitCode, 1);
  EXPECT_EQ(listing.err.find("graphical display"), std::string::npos) << listing.err;
  EXPECT_NE(listing.err, "");
}

// With a display the viewer would start and wait; a wrong command line must end first, with
// code 2 and the usage, whatever display there is.
TEST(NoDisplay, AWrongCommandLineNeverStartsTheViewer) {
  if (!fs::exists(RANKDESK_PROGRAM)) GTEST_SKIP() << "the rankdesk program is not built";
  const testing_support::TempFolder made;
  const fs::path folder = made.path();
  const std::vector<std::pair<QString, QString>> offscreen = {{"QT_QPA_PLATFORM", "offscreen"}};
  for (const auto& display : {std::vector<std::pair<QString, QString>>{}, offscreen}) {
    for (const QStringList& args :
         {QStringList{"--bogus"}, QStringList{"bogus"}, QStringList{"-platform", "offscreen"}}) {
      SCOPED_TRACE(args.join(' ').toStdString() + (display.empty() ? "" : " offscreen"));
      const Outcome run = runProgram(args, display, folder);
      EXPECT_EQ(run.exitCode, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err.rfind("rankdesk: unknown ", 0), 0u) << run.err;
      EXPECT_NE(run.err.find("\nUsage:"), std::string::npos) << run.err;
    }
  }
  const Outcome help = runProgram({QStringLiteral("-h")}, offscreen, folder);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage:", 0), 0u) << help.out;
}

// The program run from its build tree copies the build's sample, a list the commands read.
TEST(NoDisplay, TheSampleIsCopiedIntoAFolderOfTheUsers) {
  if (!fs::exists(RANKDESK_PROGRAM)) GTEST_SKIP() << "the rankdesk program is not built";
  const testing_support::TempFolder made;
  const fs::path folder = made.path();
  const Outcome copy = runProgram({"--sample", "lista"}, {}, folder);
  ASSERT_EQ(copy.exitCode, 0) << copy.err;
  EXPECT_EQ(copy.out, (folder / "lista").string() + "\n");
  EXPECT_TRUE(fs::exists(folder / "lista/rankdesk.ini"));
  const Outcome listing = runProgram({"-C", "lista", "listing"}, {}, folder);
  EXPECT_EQ(listing.exitCode, 0) << listing.err;
  EXPECT_EQ(listing.out, (folder / "lista/EloZKF.htm").string() + "\n");
  // A second copy would overwrite the first: refused.
  const Outcome again = runProgram({"--sample", "lista"}, {}, folder);
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(again.err.rfind("rankdesk: cannot copy the sample into lista", 0), 0u) << again.err;
}

}  // namespace
