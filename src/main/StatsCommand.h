// StatsCommand: "rankdesk stats ...", the list's statistics page without any window.
//
// Reads rankdesk.ini of the current folder (or of -C DIR) as the viewer does, opens the tables of
// its data folder, puts the filter options of "rankdesk listing" in force and writes the statistics
// of the visible players as one self-contained HTML page, to EstadisticasZKF.htm in the current
// folder or to --output, then prints its path. Failures are told on err with exit code 1, as
// for the listing (main/HeadlessRun.h). Age categories count from --year, else this year. Opens no
// window and no browser; the tables are closed before it returns.
#pragma once

#include <iosfwd>

#include "app/codepage/TerminalText.h"

namespace report {

// Runs "stats" (argv[1]); returns the process's exit code: 0 done, 1 a failure, 2 bad arguments
// (the reason and the usage on err). The written file's path goes to out. Texts given are taken
// in the terminal's character set, as for the listing.
// REQUIRES: argv holds argc entries.
int runStatsCommand(int argc, char** argv, std::ostream& out, std::ostream& err,
                    const app::TerminalText& terminal = app::TerminalText::fromLocale());

}  // namespace report
