/*
 * Reading -C and acting on it are separate steps: takeFolderOption gathers the folder names, and
 * WorkingFolder::enter changes into them when the caller is ready.
 */
#include "main/CommandLine.h"

#include <ostream>
#include <system_error>

namespace cli {

const char* const kFolderOptionUsage =
    "  -C DIR                   work as if started in DIR: read its rankdesk.ini and write\n"
    "                           the output there\n";

std::ostream& tell(std::ostream& err) { return err << kProgramName << ": "; }

int usageProblem(std::ostream& err, const std::string& problem, const std::string& usage) {
  tell(err) << problem << "\n\n" << usage;
  return kExitUsage;
}

app::Outcome<bool> takeFolderOption(int argc, char** argv, int& i,
                                    std::vector<std::string>& folders) {
  if (std::string(argv[i]) != "-C") return false;
  // The count is tested first, so argv[i + 1] is read only when it exists.
  if (i + 1 >= argc || argv[i + 1][0] == '\0') return app::failed("-C needs a folder");
  folders.emplace_back(argv[++i]);
  return true;
}

WorkingFolder::~WorkingFolder() {
  if (previous_.empty()) return;
  // With an error_code a failed change back is ignored; an exception leaving a destructor would
  // end the program.
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
}

app::Outcome<> WorkingFolder::enter(const std::vector<std::string>& folders) {
  if (folders.empty()) return {};
  std::error_code ec;
  const std::filesystem::path start = std::filesystem::current_path(ec);
  if (ec) return app::failed("cannot tell the current folder: " + ec.message());
  for (const std::string& folder : folders) {
    std::filesystem::current_path(folder, ec);
    if (ec) {
      // The text is taken now because the next call overwrites ec.
      const std::string reason = ec.message();
      std::filesystem::current_path(start, ec);
      return app::failed("cannot change to folder " + folder + ": " + reason);
    }
  }
  // A second enter() keeps the first start, so the destructor returns to the folder before both.
  if (previous_.empty()) previous_ = start;
  return {};
}

}  // namespace cli
