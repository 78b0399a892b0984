// ListingCommand: "rankdesk listing ...", the player listing without any window.
//
// Reads rankdesk.ini of the current folder as the viewer does, opens the tables of its data
// folder (building missing indexes), applies the order and filter given as options and writes
// the same bytes the menu listings write, to EloZKF.htm in the current folder or to --output.
// Opens no window and no browser. Runs to completion inside the call; the tables are closed
// before it returns.
#pragma once

#include <iosfwd>

namespace report {

// Whether argv asks for the listing command or the command-line help ("listing", "--help").
// REQUIRES: argv holds argc entries.
bool isListingCommand(int argc, char** argv);

// Runs "listing" or "--help" (argv[1]); returns the process's exit code: 0 done, 1 failure or
// bad arguments (the reason on err). The written file's path goes to out.
// REQUIRES: isListingCommand(argc, argv).
int runListingCommand(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace report
