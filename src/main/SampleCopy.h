// SampleCopy: `rankdesk --sample DIR`, a copy of the sample list that comes with the program
// (its rankdesk.ini and data folder) in a folder of the user's, to try the viewer and the
// commands on.
//
// The sample is the installed one (share/rankdesk/sample beside the program's bin folder) or,
// for a program run from its build tree, the build's sample folder. Nothing in DIR is ever
// overwritten: a DIR that already holds a file of the sample is refused.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace cli {

// Where the sample of a program at `program` lies; empty when there is none.
std::filesystem::path sampleFolder(const std::filesystem::path& program);

// Copies the sample at from into folder (made when missing); prints folder's absolute path on
// out. Returns the exit code: 0 copied, 1 not (the reason on err, nothing left half-copied).
int copySample(const std::filesystem::path& from, const std::string& folder, std::ostream& out,
               std::ostream& err);

}  // namespace cli
