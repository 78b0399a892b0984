// HeadlessRun: what the commands that work without a window share ("rankdesk listing",
// "rankdesk stats").
//
// runOnTables() works in the folder the -C options name (main/CommandLine.h), reads rankdesk.ini
// there as the viewer does (its messages go to err), opens the tables under the failure handler
// that raises every failure, refuses an output file that is one of the tables' own files, runs the
// command's work on the open tables and closes them whatever happens. Then it prints the written
// file's absolute path on out, or tells on err the problem the work met or the failure that ended
// it (with its call chain), each message beginning with the program's name; a failure in a folder
// without rankdesk.ini says so too. Nothing is kept between calls.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "app/codepage/TerminalText.h"
#include "app/core/ModuleState.h"
#include "app/core/Outcome.h"
#include "xbase/area/Workspace.h"

namespace cli {

// Whether option is among argv[2..], the command's own arguments. "--help" asks for the
// usage; with "--raw", texts given and messages printed are the tables' own bytes rather than
// the terminal's set.
// REQUIRES: argv holds argc entries.
bool optionGiven(int argc, char** argv, std::string_view option);

// The command's work on the open tables, ending in the file written at the output path; when
// it fails, the reason is the problem that stopped it.
using TableWork = std::function<app::Outcome<>(xbase::Workspace&, app::ModuleState&)>;

// The exit code: 0 when the work wrote its file, 1 otherwise. routine names the command in a
// failure's call chain, reader in the message refusing an output that is a table's file;
// folders are the -C folders, in order; output is taken from the last; set converts the file
// names told on err. The current folder is the one before when it returns.
// REQUIRES: routine and reader are string literals.
int runOnTables(const char* routine, const char* reader, const std::vector<std::string>& folders,
                const std::string& output, const app::TerminalText& set, const TableWork& work,
                std::ostream& out, std::ostream& err);

}  // namespace cli
