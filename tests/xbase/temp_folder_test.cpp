// The tests' one temporary folder (tests/support/TempFolder.h): each is new and empty, in the
// folder asked for, and goes with everything in it when the object ends, on Linux and under
// Wine alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(TempFolderTest, EachIsNewAndEmptyAndGoesWithItsContents) {
  std::string first, second;
  {
    const testing_support::TempFolder a;
    const testing_support::TempFolder b;
    first = a.path();
    second = b.path();
    EXPECT_NE(first, second);
    for (const testing_support::TempFolder* f : {&a, &b}) {
      EXPECT_TRUE(fs::is_directory(f->path()));
      EXPECT_TRUE(fs::is_empty(f->path()));
      EXPECT_EQ(fs::path(f->path()).parent_path(), (fs::temp_directory_path() / "x").parent_path());
    }
    fs::create_directories(a.file("sub/deeper"));
    std::ofstream(a.file("sub/deeper/table.dbf"), std::ios::binary) << "bytes";
    std::ofstream(b.file("listaelo.cdx"), std::ios::binary) << "bytes";
  }
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
}

TEST(TempFolderTest, ComesInTheFolderAskedForOrFailsSaying) {
  const testing_support::TempFolder parent;
  {
    const testing_support::TempFolder inside{parent.path()};
    EXPECT_EQ(fs::path(inside.path()).parent_path(), fs::path(parent.path()));
  }
  EXPECT_TRUE(fs::is_empty(parent.path()));
  EXPECT_THROW(testing_support::TempFolder{parent.file("missing")}, std::runtime_error);
}

}  // namespace
