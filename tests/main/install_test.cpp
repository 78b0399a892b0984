// `cmake --install` of this build into a temporary root: every file the install rules promise,
// in its place; the desktop entry and the AppStream metadata valid; the installed programs run
// from a folder of their own and the installed viewer's catalogue folder holds the catalogue.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "main/InstalledFiles.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// code stays -1 when the command did not end by exiting, for example when a signal killed it. Real
// exit codes run from 0 to 255, so the two cannot be confused.
struct Ran {
  int code = -1;
  std::string out;
};

// Runs a shell command in folder; its stdout and stderr together.
Ran run(const std::string& folder, const std::string& command) {
  // The log lies in the folder the command runs in, so that folder must exist and be writable. The
  // next run there overwrites it, which is why the text is read back before returning.
  const std::string log = folder + "/run.log";
  // The quotes keep a path with spaces in one piece, and && stops the command from running
  // elsewhere if cd fails. 2>&1 has to follow the redirection to the log, or stderr would not go
  // there.
  const int status =
      std::system(("cd '" + folder + "' && " + command + " >'" + log + "' 2>&1").c_str());
  std::ifstream in(log, std::ios::binary);
  // system() returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512, and
  // WEXITSTATUS turns it back into 2. The stream iterators read the log to its end, white space
  // included.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, {std::istreambuf_iterator<char>(in), {}}};
}

// Each test gets a complete installation of its own, so it may delete installed files without
// disturbing the others.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The macros are string literals joined to the quotes around them. cmake --install copies what
    // is already built and builds nothing itself, so the build folder must be complete before this
    // test runs.
    const Ran install =
        run(dir_.path(),
            "'" RANKDESK_CMAKE "' --install '" RANKDESK_BINARY_DIR "' --prefix '" + root() + "'");
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so a failed
    // installation is reported once, with its output.
    ASSERT_EQ(install.code, 0) << install.out;
  }
  // A level below dir_, so that run.log and the folders the tests create stay out of the installed
  // tree.
  std::string root() const { return dir_.path() + "/root"; }

  testing_support::TempFolder dir_;
};

using ::rankdesk::testing::fileBytes;

TEST_F(InstallTest, EveryFileInItsPlace) {
  // Paths below the prefix. A file missing from the installation fails the test, while an extra
  // one goes unnoticed, so a new install rule needs its line here.
  const char* const files[] = {
      "bin/rankdesk",
      "bin/xbtool",
      "bin/hitc",
      "share/rankdesk/i18n/eu_EU.hit",
      "share/applications/org.example.Rankdesk.desktop",
      "share/icons/hicolor/32x32/apps/rankdesk.png",
      "share/icons/hicolor/scalable/apps/rankdesk.svg",
      "share/metainfo/org.example.Rankdesk.metainfo.xml",
      "share/man/man1/rankdesk.1.gz",
      "share/man/man1/xbtool.1.gz",
      "share/man/man1/hitc.1.gz",
      "share/doc/rankdesk/copyright",
      "share/doc/rankdesk/changelog.gz",
      "share/rankdesk/sample/rankdesk.ini",
      "share/rankdesk/sample/datos/listaelo.dbf",
      "share/rankdesk/sample/datos/clubs.dbf",
      "share/lintian/overrides/rankdesk",
  };
  for (const char* f : files) {
    EXPECT_TRUE(fs::is_regular_file(fs::path(root()) / f)) << f;
  }
  for (const char* program : {"rankdesk", "xbtool", "hitc"}) {
    // The execute bit for others is the one that lets users outside the file's owner and group
    // start the program.
    const fs::perms p = fs::status(fs::path(root()) / "bin" / program).permissions();
    EXPECT_NE(p & fs::perms::others_exec, fs::perms::none) << program;
  }
}

TEST_F(InstallTest, TheInstalledViewerFindsItsCatalogue) {
  // The folder is worked out from the program's own path: root/bin/rankdesk gives
  // root/share/rankdesk/i18n. The viewer itself is not started.
  const std::string folder =
      app::startup::installedCatalogueFolder(fs::path(root()) / "bin" / "rankdesk");
  EXPECT_EQ(fs::path(folder),
            (fs::path(root()) / "share" / "rankdesk" / "i18n").lexically_normal());
  EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / "eu_EU.hit"));
}

TEST_F(InstallTest, TheInstalledProgramsRunFromAFolderOfTheirOwn) {
  fs::create_directory(dir_.path() + "/elsewhere");
  const std::string elsewhere = dir_.path() + "/elsewhere";
  // The whole output is compared and run() mixes in stderr, so even a stray warning would fail the
  // check.
  EXPECT_EQ(run(elsewhere, "'" + root() + "/bin/rankdesk' --version").out,
            "rankdesk " RANKDESK_VERSION "\n");
  EXPECT_EQ(run(elsewhere, "'" + root() + "/bin/xbtool' --version").out,
            "xbtool " RANKDESK_VERSION "\n");
  // Without arguments hitc has nothing to work on and must exit with 2.
  EXPECT_EQ(run(elsewhere, "'" + root() + "/bin/hitc'").code, 2);
  EXPECT_EQ(run(elsewhere, "'" + root() + "/bin/hitc' --version").out,
            "hitc " RANKDESK_VERSION "\n");
}

// The installed program copies the installed sample, never the build's, and a folder of the
// installation's is never written.
TEST_F(InstallTest, TheInstalledSampleIsCopiedIntoTheUsersFolder) {
  const std::string user = dir_.path() + "/user";
  fs::create_directory(user);
  const Ran copy = run(user, "'" + root() + "/bin/rankdesk' --sample mine");
  ASSERT_EQ(copy.code, 0) << copy.out;
  EXPECT_EQ(copy.out, user + "/mine\n");
  // Deleted from the installation only after the copy. exists() follows links, so the next check
  // would fail if the user's file were merely a link to this one.
  fs::remove(fs::path(root()) / "share/rankdesk/sample/datos/torneos.htm");
  EXPECT_TRUE(fs::exists(user + "/mine/datos/torneos.htm")) << "copied from the installation";
  // The listing runs inside the copy, so its CSV must appear in mine and not in the installed
  // sample.
  const Ran listing = run(user, "'" + root() + "/bin/rankdesk' -C mine listing --format csv");
  EXPECT_EQ(listing.code, 0) << listing.out;
  EXPECT_FALSE(fs::exists(fs::path(root()) / "share/rankdesk/sample/ListaElo.csv"));
  EXPECT_TRUE(fs::exists(user + "/mine/ListaElo.csv"));
}

TEST_F(InstallTest, TheLicenceIsInTheCopyrightFileAndTheMetadata) {
  const std::string copyright = fileBytes(fs::path(root()) / "share/doc/rankdesk/copyright");
  EXPECT_NE(copyright.find("License: GPL-3+\n"), std::string::npos);
  EXPECT_NE(copyright.find("/usr/share/common-licenses/GPL-3"), std::string::npos);
  const std::string metadata =
      fileBytes(fs::path(root()) / "share/metainfo/org.example.Rankdesk.metainfo.xml");
  EXPECT_NE(metadata.find("<project_license>GPL-3.0-or-later</project_license>"),
            std::string::npos);
  // This one is read from the source tree, not from the installation, and only its opening lines
  // are compared.
  EXPECT_EQ(fileBytes(fs::path(RANKDESK_SOURCE_DIR) / "LICENSE")
                .rfind("                    GNU GENERAL PUBLIC LICENSE\n"
                       "                       Version 3, 29 June 2007\n",
                       0),
            0u);
}

TEST_F(InstallTest, DesktopEntryAndMetadataAreValid) {
  const std::string share = root() + "/share";
  // The tool's path is kept apart from the full command so that its presence can be tested before
  // it is run. --no-net lets the metadata check work without a network.
  const struct {
    const char* tool;
    std::string command;
  } checks[] = {
      {RANKDESK_DESKTOP_VALIDATE,
       "'" RANKDESK_DESKTOP_VALIDATE "' '" + share + "/applications/org.example.Rankdesk.desktop'"},
      {RANKDESK_APPSTREAMCLI, "'" RANKDESK_APPSTREAMCLI "' validate --no-net '" + share +
                                  "/metainfo/org.example.Rankdesk.metainfo.xml'"},
  };
  for (const auto& c : checks) {
    SCOPED_TRACE(c.command);
    // GTEST_SKIP returns from the whole test, not just from this turn of the loop, so the first
    // absent validator ends it.
    if (!fs::exists(c.tool)) GTEST_SKIP() << "no validator " << c.tool << " (scripts/bootstrap)";
    const Ran r = run(dir_.path(), c.command);
    EXPECT_EQ(r.code, 0) << r.out;
  }
}

}  // namespace
