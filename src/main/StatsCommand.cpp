/*
 * Runs the stats command: the arguments become an Options, the tables are opened by
 * cli::runOnTables, and the callback given to it narrows the player list, computes the statistics
 * and writes the page. Problems travel back as failed Outcomes; a wrong command line ends the run
 * before any table is opened.
 */
#include "main/StatsCommand.h"

#include <ostream>
#include <string>
#include <vector>

#include "app/codepage/TerminalStreamBuf.h"
#include "data/AdvancedFilter.h"
#include "data/ListStatistics.h"
#include "main/CommandLine.h"
#include "main/HeadlessRun.h"
#include "main/ListFilterOptions.h"
#include "report/StatisticsPage.h"

namespace report {

namespace {

const char* const kUsageHead =
    "Usage: rankdesk [-C DIR] stats [options]\n"
    "  Writes the statistics of the visible players as an HTML page with charts, without a\n"
    "  window, and prints its path.\n"
    "\n"
    "Options (those of rankdesk listing that narrow the list):\n";

const char* const kUsageTail =
    "  --output FILE            write FILE instead of EstadisticasZKF.htm in the current folder\n"
    "  --raw                    take the texts given and print messages in the tables' bytes\n"
    "                           (Windows-1252), not in the terminal's character set\n"
    "\n"
    "The settings come from rankdesk.ini in the current folder, as for the viewer.\n"
    "Exit status: 0 written, 1 a failure, 2 a wrong command line.\n";

const std::string& usage() {
  // Joined on the first call and kept, so the returned reference stays valid.
  static const std::string text =
      std::string(kUsageHead) + cli::kListFilterUsage + cli::kFolderOptionUsage + kUsageTail;
  return text;
}

struct Options {
  cli::ListFilterOptions filter;
  std::string output = kStatisticsFile;
  std::vector<std::string> folders;  // -C
};

// Fills options from argv[2..]; fails with the problem.
app::Outcome<> parse(int argc, char** argv, const app::TerminalText& terminal, Options& options) {
  // Receives only what parseCommandOptions does not take itself, so anything but --output is
  // unknown here. Moving i onto the value keeps the file name from being read as the next option.
  const auto takeOutput = [&](const std::string& arg, int& i) -> app::Outcome<> {
    if (arg != "--output") return app::failed("unknown option: " + arg);
    if (i + 1 >= argc) return app::failed("missing value for " + arg);
    options.output = argv[++i];
    if (options.output.empty()) return app::failed("--output needs a file name");
    return {};
  };
  return cli::parseCommandOptions(argc, argv, terminal, options.filter, options.folders,
                                  takeOutput);
}

// The page of the visible players; fails with the problem when it is not written.
app::Outcome<> writePage(xbase::Workspace& workspace, app::ModuleState& state,
                         const Options& options, const app::TerminalText& set) {
  // The filter must be in force before the statistics are computed, since they cover the visible
  // players.
  if (app::Outcome<> filtered = cli::applyListFilterOptions(workspace, state, options.filter);
      !filtered) {
    return filtered;
  }
  // The categories count from the year the category filter counts from.
  const int year = options.filter.advanced.referenceYear.value_or(data::currentYear());
  // With --year 2020 the year passed is 2020; without the option it is the current year.
  const data::ListStatistics statistics = data::computeListStatistics(workspace, state, year);
  if (const app::Outcome<> written =
          writeStatisticsPage(statistics, state.listTitle, options.output);
      !written) {
    // The message is later converted from Windows-1252 to the terminal's set, so the path is first
    // brought to Windows-1252; one that cannot be converted is shown as typed.
    return app::failed("cannot write " + set.toCp1252(options.output).value_or(options.output) +
                       ": " + written.reason());
  }
  return {};
}

}  // namespace

int runStatsCommand(int argc, char** argv, std::ostream& out, std::ostream& err,
                    const app::TerminalText& terminal) {
  if (cli::optionGiven(argc, argv, "--help")) {
    out << usage();
    return cli::kExitDone;
  }
  const app::TerminalText bytes = app::TerminalText::bytes();
  // A reference to one of two objects: bytes is a local of this function so that it outlives each
  // use of set.
  const app::TerminalText& set = cli::optionGiven(argc, argv, "--raw") ? bytes : terminal;
  Options options;
  if (const app::Outcome<> parsed = parse(argc, argv, set, options); !parsed) {
    // Written to err directly, because the parser's reasons are already in the terminal's set.
    return cli::usageProblem(err, parsed.reason(), usage());
  }
  // The messages of the tables and the settings are the tables' text.
  app::TerminalStreamBuf converted(*err.rdbuf(), set);
  std::ostream messages(&converted);
  return cli::runOnTables(
      "STATS", "stats command", options.folders, options.output, set,
      [&](xbase::Workspace& workspace, app::ModuleState& state) {
        return writePage(workspace, state, options, set);
      },
      out, messages);
}

}  // namespace report
