// The test helper that finds the fixture folders: the variable wins over the folder beside the
// source tree, an absent folder is reported with its path, and the "required" switch.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/Fixtures.h"
#include "support/Portable.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using rankdesk::testing::fixtureDir;
using rankdesk::testing::fixturesMissing;
using rankdesk::testing::fixturesRequired;
using rankdesk::testing::fixturesRoot;

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      testing_support::setEnv(name, value);
    } else {
      testing_support::unsetEnv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      testing_support::setEnv(name_, *old_);
    } else {
      testing_support::unsetEnv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(FixtureFinder, WithoutTheVariableLooksBesideTheSourceTreeAndItsParents) {
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    ScopedEnv env("RANKDESK_FIXTURES", unset);
    const fs::path root = fixturesRoot();
    EXPECT_EQ(root.filename(), "fixtures");
    EXPECT_EQ(root.parent_path().filename(), "shared");
    const fs::path beside = root.parent_path().parent_path();
    const fs::path source = RANKDESK_SOURCE_DIR;
    EXPECT_EQ(source.string().rfind(beside.string(), 0), 0u) << root << " is beside no parent";
    EXPECT_NE(source, beside);
  }
}

TEST(FixtureFinder, TheVariableWinsAndAnAbsentFolderIsNamed) {
  testing_support::TempFolder dir;
  ScopedEnv env("RANKDESK_FIXTURES", dir.path().c_str());
  EXPECT_EQ(fixturesRoot(), fs::path(dir.path()));
  EXPECT_TRUE(fixtureDir("foreign").empty());
  const std::string why = fixturesMissing("foreign/odd");
  EXPECT_NE(why.find((fs::path(dir.path()) / "foreign/odd").string()), std::string::npos) << why;
  EXPECT_NE(why.find("RANKDESK_FIXTURES"), std::string::npos) << why;

  fs::create_directories(fs::path(dir.path()) / "foreign" / "odd");
  EXPECT_EQ(fixtureDir("foreign/odd"), fs::path(dir.path()) / "foreign" / "odd");
  // A file where the folder should be is no fixture folder.
  std::ofstream(dir.file("foreign/byteorder")) << "x";
  EXPECT_TRUE(fixtureDir("foreign/byteorder").empty());
}

TEST(FixtureFinder, RequiredUnlessUnsetEmptyOrZero) {
  const struct {
    const char* value;
    bool required;
  } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    ScopedEnv env("RANKDESK_REQUIRE_FIXTURES", c.value);
    EXPECT_EQ(fixturesRequired(), c.required);
  }
}

}  // namespace
