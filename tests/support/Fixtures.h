// Fixtures: where the tests find the sample files written by other engines. They live outside
// the repository (RANKDESK_FIXTURES, else shared/fixtures beside the source tree or beside one of
// its parent folders, which serves worktrees kept one level down), so a fresh clone has none; a
// test that needs them is then skipped with the reason, or fails where RANKDESK_REQUIRE_FIXTURES is
// set (CI always has them, and a lost folder must not pass quietly).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace rankdesk::testing {

// The fixtures folder: $RANKDESK_FIXTURES when set and not empty, else the nearest shared/fixtures
// beside the source tree or one of its parents, else ../shared/fixtures (absent).
inline std::filesystem::path fixturesRoot() {
  if (const char* env = std::getenv("RANKDESK_FIXTURES"); env && *env) return env;
  const std::filesystem::path source = RANKDESK_SOURCE_DIR;
  std::error_code ec;
  for (std::filesystem::path up = source.parent_path(); !up.empty(); up = up.parent_path()) {
    const std::filesystem::path candidate = up / "shared" / "fixtures";
    if (std::filesystem::is_directory(candidate, ec)) return candidate;
    if (up == up.root_path()) break;
  }
  return source.parent_path() / "shared" / "fixtures";
}

// The folder sub (for example "foreign/odd") of the fixtures, or an empty path when it is absent.
inline std::filesystem::path fixtureDir(const std::string& sub) {
  std::error_code ec;
  const std::filesystem::path dir = fixturesRoot() / sub;
  return std::filesystem::is_directory(dir, ec) ? dir : std::filesystem::path();
}

// Why a test that needs sub cannot run.
inline std::string fixturesMissing(const std::string& sub) {
  return "no fixture folder " + (fixturesRoot() / sub).string() +
         " (set RANKDESK_FIXTURES to the folder that holds " + sub + "/)";
}

// Whether an absent fixture folder fails the test instead of skipping it.
inline bool fixturesRequired() {
  const char* env = std::getenv("RANKDESK_REQUIRE_FIXTURES");
  return env && *env && std::string(env) != "0";
}

}  // namespace rankdesk::testing

// Declares the path `var` to the fixture folder `sub`; when that folder is absent, skips the test
// naming it, or fails it when fixtures are required. Use it in a test body or in SetUp().
#define RANKDESK_FIXTURE_DIR(var, sub)                                    \
  const std::filesystem::path var = ::rankdesk::testing::fixtureDir(sub); \
  if (var.empty()) {                                                      \
    if (::rankdesk::testing::fixturesRequired()) {                        \
      FAIL() << ::rankdesk::testing::fixturesMissing(sub);                \
    }                                                                     \
    GTEST_SKIP() << ::rankdesk::testing::fixturesMissing(sub);            \
  }                                                                       \
  static_assert(true, "")
