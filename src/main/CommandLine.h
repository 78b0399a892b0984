// CommandLine: the manners every `rankdesk` command keeps on the command line, for the
// commands to share.
//
// Exit codes: 0 done, 1 a failure (the reason on stderr), 2 a wrong command line (the problem,
// then the usage, on stderr). Every message on stderr begins with "rankdesk: " (tell()).
// `-C DIR` makes a command work as if started in DIR (as git, make and tar do): the settings
// file is read there and relative output names are taken from there; given more than once,
// each folder is taken from the one before. WorkingFolder changes the process's current folder
// for its lifetime and changes it back after.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/core/Outcome.h"

namespace cli {

inline constexpr char kProgramName[] = "rankdesk";

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Writes "rankdesk: " on err and returns it, for the message to follow.
std::ostream& tell(std::ostream& err);

// "rankdesk: " + problem, a blank line and the usage on err; returns kExitUsage.
int usageProblem(std::ostream& err, const std::string& problem, const std::string& usage);

// The lines of the usage texts for -C, each ending in a line break.
extern const char* const kFolderOptionUsage;

// Reads argv[i] when it is "-C", its folder from argv[i + 1] (i then moves onto it) into
// folders. Whether argv[i] was -C; a -C without its folder fails.
// REQUIRES: 0 <= i < argc; argv holds argc entries.
app::Outcome<bool> takeFolderOption(int argc, char** argv, int& i,
                                    std::vector<std::string>& folders);

// The current folder changed to each of folders in turn for the object's lifetime.
class WorkingFolder {
 public:
  WorkingFolder() = default;
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  // Changes to each folder in turn; fails ("cannot change to folder D: reason") when a change
  // cannot be made, the current folder then being the one before.
  app::Outcome<> enter(const std::vector<std::string>& folders);

 private:
  std::filesystem::path previous_;  // empty: nothing to change back
};

}  // namespace cli
