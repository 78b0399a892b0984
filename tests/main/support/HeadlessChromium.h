// HeadlessChromium: renders a page of ours with Debian's Chromium, for the tests that check
// what a browser makes of it.
//
// Each call runs one "chromium --headless" process with a fixed window size, a fresh profile
// folder of its own, no network (every host name fails to resolve) and a bounded time
// (coreutils' timeout ends it). available() says whether the program is installed; a test
// without it is skipped with the reason outside CI and fails in CI (RANKDESK_REQUIRE_CHROMIUM=1),
// which installs it through scripts/bootstrap. Header only; nothing outlives a call but the files
// it was asked to write.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempFolder.h"

namespace chromiumtest {

// Longest a rendering may take before it counts as failed.
inline constexpr int kSeconds = 90;

inline std::string program() {
  for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (std::filesystem::exists(candidate)) return candidate;
  }
  return {};
}

inline bool available() { return !program().empty(); }

// CI (.ci/run) asks for it; so does a CI system's own variable.
inline bool required() {
  for (const char* name : {"RANKDESK_REQUIRE_CHROMIUM", "CI"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0' && std::string(value) != "0" &&
        std::string(value) != "false")
      return true;
  }
  return false;
}

// Skips the test outside CI when Chromium is missing; fails it in CI.
#define RANKDESK_REQUIRE_CHROMIUM()                                                                \
  do {                                                                                             \
    if (!::chromiumtest::available()) {                                                            \
      if (::chromiumtest::required()) FAIL() << "chromium missing: scripts/bootstrap installs it"; \
      GTEST_SKIP() << "chromium is not installed (scripts/bootstrap installs it)";                 \
    }                                                                                              \
  } while (false)

// Single-quoted for the shell.
inline std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Run {
  int status = -1;     // the process's exit code; 124 when the time ran out
  std::string output;  // what it wrote on stdout
};

// Runs Chromium on the page with the given action ("--dump-dom", "--screenshot=FILE").
// REQUIRES: available().
inline Run render(const std::string& page, const std::string& action, int width = 1000,
                  int height = 3000) {
  testing_support::TempFolder profile;
  const std::string url = "file://" + std::filesystem::absolute(page).string();
  const std::string command =
      "timeout --kill-after=5 " + std::to_string(kSeconds) + " " + quoted(program()) +
      " --headless --no-sandbox --disable-gpu --no-first-run --no-default-browser-check"
      " --disable-extensions --disable-sync --disable-background-networking"
      " --host-resolver-rules=" +
      quoted("MAP * ~NOTFOUND") + " --hide-scrollbars --window-size=" + std::to_string(width) +
      "," + std::to_string(height) + " --user-data-dir=" + quoted(profile.path()) + " " + action +
      " " + quoted(url) + " 2>/dev/null";
  Run run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace chromiumtest
