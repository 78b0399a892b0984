// The program's command line: what starts the viewer, what is a usage problem (exit 2, the
// usage on stderr, never the viewer), -C DIR for the headless commands, a missing settings
// file named, and --sample.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/support/ListTables.h"
#include "main/CommandLine.h"
#include "main/HeadlessCommands.h"
#include "main/SampleCopy.h"
#include "main/support/CommandRun.h"
#include "report/PlayerListing.h"
#include "support/FileBytes.h"

namespace {

namespace fs = std::filesystem;

// What one call left behind: the decision runTopLevel returned and the text printed on each
// stream. Whether the viewer should start is only a flag in top, so a test can check it beside the
// exit code and the folders.
struct Outcome {
  cli::TopLevel top;
  std::string out, err;
};

// args holds what follows the program's name, so an empty vector is the program called with no
// arguments.
Outcome run(std::vector<std::string> args) {
  ::rankdesk::testing::Printed printed;
  // printed is filled during this call, so its strings are read only in the statement after it.
  const cli::TopLevel top =
      ::rankdesk::testing::runCommand(cli::runTopLevel, std::move(args), printed);
  return {top, printed.out, printed.err};
}

TEST(CommandLineTest, NothingButFoldersStartsTheViewer) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> folders;
  };
  // Each entry is the arguments, then the folders expected. A repeated -C does not replace the one
  // before: "-C a -C b" must give both a and b, in that order.
  const Case cases[] = {{{}, {}}, {{"-C", "d"}, {"d"}}, {{"-C", "a", "-C", "b"}, {"a", "b"}}};
  for (const Case& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_TRUE(r.top.startViewer);
    EXPECT_EQ(r.top.folders, c.folders);
    // Joined, the two streams are empty only if each one is, so one check covers both.
    EXPECT_EQ(r.out + r.err, "");
  }
}

TEST(CommandLineTest, AWrongCommandLineIsTwoWithTheUsageAndNeverTheViewer) {
  // The wrong part stands in different places: alone, after a good -C, or behind a command's name.
  // -C without its folder is refused on both sides of a command, and --sample takes exactly one
  // folder, so none and two are both wrong.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"bogus"},
      {"-platform", "offscreen"},
      {"-C"},
      {"-C", "d", "bad"},
      {"--sample"},
      {"--sample", "a", "b"},
      {"-x"},
      {"listing", "-C"},
      {"stats", "--bad"},
      {"help"},
  };
  for (const auto& args : cases) {
    // The last argument labels a failure. back() needs a non-empty vector, so a case without
    // arguments cannot be added here.
    SCOPED_TRACE(args.back());
    const Outcome r = run(args);
    EXPECT_FALSE(r.top.startViewer);
    EXPECT_EQ(r.top.exitCode, cli::kExitUsage);
    EXPECT_EQ(r.out, "");
    // rfind from position 0 can match only at the very start, so a result of 0 means the text
    // begins with this prefix.
    EXPECT_EQ(r.err.rfind("rankdesk: ", 0), 0u) << r.err;
    // The newline in the pattern makes the usage start on a line of its own, below the message.
    EXPECT_NE(r.err.find("\nUsage:"), std::string::npos) << r.err;
  }
}

TEST(CommandLineTest, HelpAndVersionGoToStdoutWithZero) {
  for (const char* ask : {"--help", "-h"}) {
    const Outcome r = run({ask});
    EXPECT_EQ(r.top.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, cli::programUsage());
    // The loop follows the command table itself: a command added there must show up in the
    // program's usage and answer --help, or this test fails.
    for (const cli::HeadlessCommand& c : cli::headlessCommands()) {
      EXPECT_NE(r.out.find(std::string("rankdesk [-C DIR] ") + c.name), std::string::npos);
      // Each command has a help of its own on stdout.
      const Outcome own = run({c.name, "--help"});
      EXPECT_EQ(own.top.exitCode, 0) << c.name;
      EXPECT_EQ(own.err, "") << c.name;
      EXPECT_NE(own.out.find(std::string("rankdesk [-C DIR] ") + c.name), std::string::npos);
    }
    EXPECT_NE(r.out.find("--sample DIR"), std::string::npos);
  }
  const Outcome version = run({"--version"});
  EXPECT_EQ(version.top.exitCode, 0);
  // RANKDESK_VERSION has to be a string literal, since the compiler joins it to the literals on
  // both sides.
  EXPECT_EQ(version.out, "rankdesk " RANKDESK_VERSION "\n");
}

// A list in folder/club/datos with its settings in folder/club; the test runs from folder.
class FolderOptionTest : public ::testing::Test {
 protected:
  // The folders come first because an ofstream creates a file but not its folder. PATHFICHS is the
  // relative name datos, so the list is found with club as the current folder, not from where the
  // test starts.
  void SetUp() override {
    fs::create_directories(dir.file("club/datos"));
    testlists::writePlayers(dir.file("club/datos"), {{.lic = "B1", .jug = "UNO", .club = "C1"}});
    testlists::writeClubs(dir.file("club/datos"), {{"C1", "CLUB"}});
    std::ofstream(dir.file("club/rankdesk.ini"))
        << "[LISTA]\r\nLISTA=L1\r\n[L1]\r\nPATHFICHS=datos\r\nTITLISTA=Lista\r\n";
  }

  // Declared before here, whose constructor needs its path. Members are destroyed in reverse
  // order, so here also ends while this folder object still exists.
  testlists::TempFolder dir;
  testlists::CurrentFolder here{dir.path()};
};

TEST_F(FolderOptionTest, CommandsWorkAsIfStartedInTheFolder) {
  // -C works before and after the command. In the last case each step starts from the one before:
  // "." stays, club/datos goes down two levels, and ".." comes back up to club.
  const std::vector<std::vector<std::string>> cases = {
      {"-C", "club", "listing"},
      {"listing", "-C", "club"},
      {"-C", "club", "stats", "--output", "p.htm"},
      {"stats", "--output", "p.htm", "-C", "club"},
      {"-C", ".", "-C", "club/datos", "listing", "-C", "..", "--output", "p.htm"},
  };
  for (const auto& args : cases) {
    // Each case has at least three arguments, which these two indexes rely on.
    SCOPED_TRACE(args[1] + " " + args[2]);
    const Outcome r = run(args);
    ASSERT_EQ(r.top.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The output is one path and a newline, so dropping the last character leaves the path. With
    // no output the length wraps round to the largest value and written is just empty, which the
    // next checks report.
    const std::string written = r.out.substr(0, r.out.size() - 1);
    EXPECT_EQ(fs::path(written).parent_path(), fs::canonical(dir.file("club")));
    EXPECT_TRUE(fs::exists(written)) << written;
    EXPECT_EQ(fs::current_path(), fs::canonical(dir.path())) << "the folder is changed back";
    // Several cases write the same club/p.htm. Without this, a file left by one case could pass
    // for the output of the next.
    fs::remove(written);
  }
  EXPECT_FALSE(fs::exists(dir.file(report::kListingFile)));
}

TEST_F(FolderOptionTest, AFolderThatCannotBeEnteredIsAFailure) {
  const Outcome r = run({"listing", "-C", "none"});
  EXPECT_EQ(r.top.exitCode, cli::kExitFailure);
  // Only the beginning is compared: the folder as it was typed, then a reason whose wording is
  // left open.
  EXPECT_EQ(r.err.rfind("rankdesk: cannot change to folder none: ", 0), 0u) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(FolderOptionTest, AFailureWithoutSettingsFileNamesIt) {
  for (const char* command : {"listing", "stats"}) {
    // No -C here: the command runs in the test's own folder, which has no rankdesk.ini because the
    // settings lie in club.
    const Outcome r = run({command});
    EXPECT_EQ(r.top.exitCode, cli::kExitFailure);
    EXPECT_EQ(r.err.rfind("rankdesk: Error DBFCDX/1001", 0), 0u) << r.err;
    EXPECT_NE(
        r.err.find("\nrankdesk: there is no rankdesk.ini in " + fs::canonical(dir.path()).string()),
        std::string::npos)
        << r.err;
  }
  // With the settings file there, a failure says nothing about it.
  fs::remove(dir.file("club/datos/listaelo.dbf"));
  // The player table has just been removed, so this run fails too, but with its settings file
  // present.
  const Outcome r = run({"listing", "-C", "club"});
  EXPECT_EQ(r.top.exitCode, cli::kExitFailure);
  EXPECT_EQ(r.err.find("rankdesk.ini"), std::string::npos) << r.err;
}

TEST_F(FolderOptionTest, TheSampleIsCopiedWithoutOverwritingAnything) {
  const fs::path from = dir.file("club");
  std::ostringstream out, err;
  // The target is relative and neither mine nor mine/list exists yet, so the copy has to create
  // both levels. What it prints is the full path.
  ASSERT_EQ(cli::copySample(from, "mine/list", out, err), 0) << err.str();
  EXPECT_EQ(out.str(), fs::canonical(dir.file("mine/list")).string() + "\n");
  for (const char* name : {"rankdesk.ini", "datos/listaelo.dbf", "datos/clubs.dbf"}) {
    EXPECT_EQ(rankdesk::testing::fileBytes(dir.file(std::string("mine/list/") + name)),
              rankdesk::testing::fileBytes(from / name))
        << name;
  }
  // The copy is a list the commands read.
  EXPECT_EQ(run({"-C", "mine/list", "listing"}).top.exitCode, 0);

  // A folder already holding a file of the sample is left as it is.
  fs::create_directories(dir.file("other/datos"));
  // Only clubs.dbf clashes. rankdesk.ini does not, so its absence afterwards shows that a single
  // clash leaves no other part of the sample behind.
  std::ofstream(dir.file("other/datos/clubs.dbf")) << "mine";
  std::ostringstream out2, err2;
  EXPECT_EQ(cli::copySample(from, "other", out2, err2), 1);
  EXPECT_EQ(err2.str().rfind("rankdesk: cannot copy the sample into other: it already holds", 0),
            0u)
      << err2.str();
  EXPECT_EQ(rankdesk::testing::fileBytes(dir.file("other/datos/clubs.dbf")), "mine");
  EXPECT_FALSE(fs::exists(dir.file("other/rankdesk.ini")));

  std::ostringstream out3, err3;
  // The empty source path stands for a program without a sample. The target folder must not be
  // created either.
  EXPECT_EQ(cli::copySample({}, "third", out3, err3), 1);
  EXPECT_EQ(err3.str(), "rankdesk: no sample list is installed with this program\n");
  EXPECT_FALSE(fs::exists(dir.file("third")));
}

}  // namespace
