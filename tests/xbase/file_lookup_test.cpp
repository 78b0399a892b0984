#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TempFolder.h"
#include "xbase/base/FileLookup.h"

namespace xbase {
namespace {

namespace fs = std::filesystem;

// A folder as copied from Windows: upper-case and mixed-case names, accented names in
// Windows-1252 and in UTF-8, and two names that differ only in case.
class FileLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root("DATOS/Lista2006"));
    touch("DATOS/LISTAELO.DBF");
    touch("DATOS/Lista2006/Clubs.Dbf");
    touch("\xC1LAVA.TXT");      // Windows-1252
    touch("\xC3\x89IBAR.TXT");  // UTF-8
    touch("twice.dbf");
    touch("TWICE.dbf");
  }
  std::string root(const std::string& name) const { return dir_.file(name); }
  void touch(const std::string& name) const { std::ofstream(root(name)).put('x'); }

  testing_support::TempFolder dir_;
};

TEST_F(FileLookupTest, FindsEachComponentWhateverItsCase) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows' file names ignore case: a path that names a file is taken as given";
#endif
  struct Case {
    std::string given;
    std::string found;
  };
  const Case cases[] = {
      {"DATOS/LISTAELO.DBF", "DATOS/LISTAELO.DBF"},                    // as given
      {"datos/listaelo.dbf", "DATOS/LISTAELO.DBF"},                    // file and folder
      {"datos//listaelo.dbf", "DATOS//LISTAELO.DBF"},                  // the joining rule's "//"
      {"./Datos/lista2006/CLUBS.DBF", "./DATOS/Lista2006/Clubs.Dbf"},  // every level
      {"datos/listaelo.cdx", "DATOS/listaelo.cdx"},                    // new file: folder found
      {"nada/listaelo.dbf", "nada/listaelo.dbf"},                      // the rest as given
      {"\xE1lava.txt", "\xC1LAVA.TXT"},                                // accented, Windows-1252
      {"\xC3\xA9ibar.txt", "\xC3\x89IBAR.TXT"},                        // accented, UTF-8
      {"Twice.DBF", "Twice.DBF"},                                      // two match: as given
      {"twice.dbf", "twice.dbf"},                                      // exact beats the others
  };
  for (const Case& c : cases) EXPECT_EQ(findPath(root(c.given)), root(c.found)) << c.given;
}

TEST_F(FileLookupTest, RelativePathsAndDriveLetters) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows' file names ignore case: a path that names a file is taken as given";
#endif
  const fs::path before = fs::current_path();
  fs::current_path(dir_.file(""));
  EXPECT_EQ(findPath("datos/listaelo.dbf"), "DATOS/LISTAELO.DBF");
  EXPECT_EQ(findPath("C:\\datos\\listaelo.dbf"), "C:\\datos\\listaelo.dbf");
  fs::current_path(before);
}

TEST(PlatformPath, BackslashesAreSeparatorsButNotInADrivePath) {
  const std::pair<std::string, std::string> cases[] = {
      {"datos\\", "datos/"}, {".\\datos\\", "./datos/"},     {"datos\\2006\\", "datos/2006/"},
      {"datos", "datos"},    {"C:\\datos\\", "C:\\datos\\"}, {"d:/datos", "d:/datos"},
  };
  for (const auto& [given, platform] : cases) {
#ifdef _WIN32  // the path is Windows' own there
    EXPECT_EQ(platformPath(given), given);
#else
    EXPECT_EQ(platformPath(given), platform) << given;
#endif
  }
  EXPECT_TRUE(hasDriveLetter("C:\\x"));
  EXPECT_FALSE(hasDriveLetter("datos:x"));
}

}  // namespace
}  // namespace xbase
