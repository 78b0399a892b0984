/*
 * Finds the sample list that goes with a program's path and copies it into a folder the user
 * names. The copy lists the source's entries, refuses if a file of the same name is already there,
 * and only then writes, recording what it creates so that a failure can be undone.
 */
#include "main/SampleCopy.h"

#include <ostream>
#include <system_error>
#include <vector>

#include "main/CommandLine.h"

namespace cli {

namespace fs = std::filesystem;

fs::path sampleFolder(const fs::path& program) {
  // For build/src/main/rankdesk the second candidate is build/src/main/../../sample, returned as
  // build/sample. The first candidate holding a rankdesk.ini wins.
  const fs::path bin = program.parent_path();
  // Installed beside the program; in the build tree the program is build/src/main/rankdesk.
  for (const fs::path& candidate : {bin / RANKDESK_SAMPLE_FROM_BIN, bin / "../../sample"}) {
    std::error_code ec;
    if (fs::is_regular_file(candidate / "rankdesk.ini", ec)) return candidate.lexically_normal();
  }
  return {};
}

int copySample(const fs::path& from, const std::string& folder, std::ostream& out,
               std::ostream& err) {
  std::error_code ec;
  if (from.empty() || !fs::is_regular_file(from / "rankdesk.ini", ec)) {
    tell(err) << "no sample list is installed with this program\n";
    return kExitFailure;
  }
  const fs::path target = folder;
  std::vector<fs::path> names;  // the sample's entries, relative to from
  // A folder is visited before its contents, so the copy loop can make each folder before the
  // files in it.
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    names.push_back(it->path().lexically_relative(from));
  }
  if (ec) {
    tell(err) << "cannot read the sample in " << from.string() << ": " << ec.message() << '\n';
    return kExitFailure;
  }
  // The names are checked before the first write, so a refusal leaves the target untouched.
  for (const fs::path& name : names) {
    if (fs::exists(target / name, ec) && !fs::is_directory(from / name, ec)) {
      tell(err) << "cannot copy the sample into " << folder << ": it already holds "
                << (target / name).string() << '\n';
      return kExitFailure;
    }
  }
  std::vector<fs::path> made;  // what this run wrote, removed again when a copy fails
  auto undo = [&] {
    std::error_code ignored;
    // Newest first, so files go before their folders; fs::remove leaves a folder that still holds
    // something.
    for (auto it = made.rbegin(); it != made.rend(); ++it) fs::remove(*it, ignored);
  };
  if (!fs::exists(target, ec)) {
    // Only the folders this run makes are removed again.
    for (fs::path up = target; !up.empty() && !fs::exists(up, ec); up = up.parent_path()) {
      // Outermost first: for a missing a/b this gives a, a/b, which undo takes in reverse.
      made.insert(made.begin(), up);
      if (up == up.parent_path()) break;
    }
  }
  fs::create_directories(target, ec);
  for (const fs::path& name : names) {
    if (ec) break;
    const fs::path source = from / name;
    const fs::path copy = target / name;
    if (fs::is_directory(source, ec)) {
      if (!fs::exists(copy, ec) && fs::create_directory(copy, ec)) made.push_back(copy);
    } else if (fs::copy_file(source, copy, ec)) {
      made.push_back(copy);
      // The installed files are read-only; the user's copy is for editing.
      fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add, ec);
    }
  }
  if (ec) {
    tell(err) << "cannot copy the sample into " << folder << ": " << ec.message() << '\n';
    undo();
    return kExitFailure;
  }
  const fs::path shown = fs::absolute(target, ec);
  out << (ec ? target : shown.lexically_normal()).string() << '\n';
  return kExitDone;
}

}  // namespace cli
