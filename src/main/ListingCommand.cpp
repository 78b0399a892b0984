#include "main/ListingCommand.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/codepage/TerminalStreamBuf.h"
#include "app/core/ModuleState.h"
#include "app/core/Outcome.h"
#include "data/ColumnOrder.h"
#include "data/Tables.h"
#include "main/CommandLine.h"
#include "main/HeadlessRun.h"
#include "main/ListFilterOptions.h"
#include "report/CsvListing.h"
#include "report/PlayerListing.h"
#include "ui/GridColumns.h"
#include "xbase/area/Workspace.h"

namespace report {

namespace {

const char* const kUsageHead =
    "Usage: rankdesk [-C DIR] listing [options]\n"
    "  Writes the listing of the players without a window and prints its path.\n"
    "\n"
    "Options:\n"
    "  --first N                only the first N players, numbered (as the n-listing)\n"
    "  --order COLUMN           order by name (jug, the default), licence (lic), Elo (elo),\n"
    "                           games (npar) or another column of the grid: cat, prov,\n"
    "                           club, fech_nac, fed (or another field of the player table)\n";

const char* const kUsageTail =
    "  --format html|csv        an HTML page (the default) or comma-separated values\n"
    "  --rank                   a first column \"Pos.\" with each player's place\n"
    "  --output FILE            write FILE instead of EloZKF.htm (ListaElo.csv for csv)\n"
    "                           in the current folder\n"
    "  --raw                    take the texts given and print messages in the tables' bytes\n"
    "                           (Windows-1252), not in the terminal's character set\n"
    "\n"
    "The settings come from rankdesk.ini in the current folder, as for the viewer.\n"
    "Exit status: 0 written, 1 a failure, 2 a wrong command line.\n";

const std::string& usage() {
  static const std::string text =
      std::string(kUsageHead) + cli::kListFilterUsage + cli::kFolderOptionUsage + kUsageTail;
  return text;
}

struct Options {
  std::optional<double> first;
  std::string order = "jug";
  cli::ListFilterOptions filter;
  bool csv = false;
  bool ranked = false;
  std::optional<std::string> output;  // none: the format's own file in the current folder
  std::vector<std::string> folders;   // -C

  std::string outputPath() const { return output.value_or(csv ? kCsvFile : kListingFile); }
};

// A name of letters, digits and underscores: a column or field name, never an expression.
bool isName(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Takes one of the listing's own options, argv[i], with its value from argv[i + 1] (i then
// moves onto it); fails with the problem when it is not one or its value is wrong.
app::Outcome<> takeListingOption(int argc, char** argv, const std::string& arg, int& i,
                                 Options& options) {
  if (arg == "--rank") {
    options.ranked = true;
    return {};
  }
  const bool takesValue =
      arg == "--first" || arg == "--order" || arg == "--format" || arg == "--output";
  if (!takesValue) return app::failed("unknown option: " + arg);
  if (i + 1 >= argc) return app::failed("missing value for " + arg);
  const std::string value = argv[++i];
  if (arg == "--first") {
    options.first = cli::parseNumberOption(value);
    if (!options.first) return app::failed("--first needs a number: " + value);
  } else if (arg == "--order") {
    if (!isName(value)) return app::failed("--order needs a column name: " + value);
    options.order = value;
  } else if (arg == "--format") {
    if (value != "html" && value != "csv") {
      return app::failed("--format needs html or csv: " + value);
    }
    options.csv = value == "csv";
  } else {
    if (value.empty()) return app::failed("--output needs a file name");
    options.output = value;
  }
  return {};
}

// Fills options from argv[2..]; fails with the problem (in the terminal's set). The club key is
// converted to the tables' code page.
app::Outcome<> parse(int argc, char** argv, const app::TerminalText& terminal, Options& options) {
  return cli::parseCommandOptions(argc, argv, terminal, options.filter, options.folders,
                                  [&](const std::string& arg, int& i) {
                                    return takeListingOption(argc, argv, arg, i, options);
                                  });
}

// The listing's work on the open tables; fails with the problem when the file is not written.
app::Outcome<> writeListing(xbase::Workspace& workspace, app::ModuleState& state,
                            const Options& options, const app::TerminalText& set) {
  if (!data::isOrderColumn(workspace, options.order)) {
    return app::failed("--order needs a column of the grid or a field of the player table: " +
                       options.order);
  }
  data::ColumnOrders().apply(workspace, options.order);
  if (app::Outcome<> filtered = cli::applyListFilterOptions(workspace, state, options.filter);
      !filtered) {
    return filtered;
  }
  const std::string path = options.outputPath();
  const app::Outcome<> written =
      options.csv
          ? writeCsvListing(workspace, ui::gridExportColumns(), path, options.ranked, options.first)
          : writePlayerListing(workspace, state, path, options.first, options.ranked);
  if (!written) {
    return app::failed("cannot write " + set.toCp1252(path).value_or(path) + ": " +
                       written.reason());
  }
  return {};
}

}  // namespace

int runListingCommand(int argc, char** argv, std::ostream& out, std::ostream& err,
                      const app::TerminalText& terminal) {
  if (cli::optionGiven(argc, argv, "--help")) {
    out << usage();
    return cli::kExitDone;
  }
  const app::TerminalText bytes = app::TerminalText::bytes();
  const app::TerminalText& set = cli::optionGiven(argc, argv, "--raw") ? bytes : terminal;
  Options options;
  if (const app::Outcome<> parsed = parse(argc, argv, set, options); !parsed) {
    return cli::usageProblem(err, parsed.reason(), usage());
  }
  // The messages of the tables and the settings are the tables' text; file names printed are
  // the system's and go to out unchanged.
  app::TerminalStreamBuf converted(*err.rdbuf(), set);
  std::ostream messages(&converted);
  return cli::runOnTables(
      "LISTING", "listing", options.folders, options.outputPath(), set,
      [&](xbase::Workspace& workspace, app::ModuleState& state) {
        return writeListing(workspace, state, options, set);
      },
      out, messages);
}

}  // namespace report
