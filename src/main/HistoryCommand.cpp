/*
 * Runs both commands from one entry, runHistoryCommand(), which fixes the command, the usage text
 * and the character set before it parses the options. History then enters the folder itself, opens
 * the lists and writes one player's rows. Compare hands writeChanges() to cli::runOnTables(),
 * which enters the folder, opens and closes the tables and prints the path. Both check the output
 * path against the files of the lists before writing. Text for the messages stream is
 * Windows-1252, since the stream converts it to the chosen set.
 */
#include "main/HistoryCommand.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "app/codepage/TerminalStreamBuf.h"
#include "data/AdvancedFilter.h"
#include "data/ListHistory.h"
#include "data/PreviousListChanges.h"
#include "main/CommandLine.h"
#include "main/HeadlessRun.h"
#include "main/ListFilterOptions.h"
#include "report/HistoryPages.h"

namespace report {

namespace {

const char* const kHistoryHead =
    "Usage: rankdesk [-C DIR] history --lic CODE [options]\n"
    "  Writes a player's Elo in every list the settings file names (one row per list in\n"
    "  which the licence appears), without a window, and prints its path.\n"
    "\n"
    "Options:\n"
    "  --lic CODE               the player's licence (Cod.ZKF)\n"
    "  --format csv|html        comma-separated values (the default) or an HTML page with\n"
    "                           the table and a chart\n"
    "  --output FILE            write FILE instead of Historial.csv (Historial.htm for html)\n"
    "                           in the current folder\n"
    "  --raw                    take the texts given and print messages in the tables' bytes\n"
    "                           (Windows-1252), not in the terminal's character set\n";

// Starts with a blank line to end the option list, because the shared -C text is inserted between
// the head and this tail.
const char* const kHistoryTail =
    "\n"
    "The lists are the sections of rankdesk.ini in the current folder that have PATHFICHS,\n"
    "dated by their FECHA key (dd-mm-yyyy) or else by their player table; they are only read.\n"
    "Exit status: 0 written, 1 a failure, 2 a wrong command line.\n";

const char* const kCompareHead =
    "Usage: rankdesk [-C DIR] compare [options]\n"
    "  Writes the players added, gone and whose Elo changed between the previous list and\n"
    "  the one in force, without a window, and prints its path.\n"
    "\n"
    "Options (those of rankdesk listing that narrow the list):\n";

// Goes on with the option list that the shared filter and -C texts began, so it has no blank line
// in front.
const char* const kCompareTail =
    "  --format csv|html        comma-separated values (the default) or an HTML page\n"
    "  --output FILE            write FILE instead of Cambios.csv (Cambios.htm for html)\n"
    "                           in the current folder\n"
    "  --raw                    take the texts given and print messages in the tables' bytes\n"
    "                           (Windows-1252), not in the terminal's character set\n"
    "\n"
    "The lists are the sections of rankdesk.ini in the current folder that have PATHFICHS,\n"
    "dated by their FECHA key (dd-mm-yyyy) or else by their player table; the previous one\n"
    "is only read.\n"
    "Exit status: 0 written, 1 a failure, 2 a wrong command line.\n";

// Joined once, at the first call, and kept in a static, so the reference the caller holds stays
// valid.
const std::string& compareUsage() {
  static const std::string text =
      std::string(kCompareHead) + cli::kListFilterUsage + cli::kFolderOptionUsage + kCompareTail;
  return text;
}

const std::string& historyUsage() {
  static const std::string text =
      std::string(kHistoryHead) + cli::kFolderOptionUsage + kHistoryTail;
  return text;
}

struct Options {
  // Must be set before parse() and outputPath() run, since both choose by it.
  bool compare = false;
  std::string licence;  // Windows-1252
  cli::ListFilterOptions filter;
  bool html = false;
  std::optional<std::string> output;
  std::vector<std::string> folders;  // -C

  // A given --output wins whatever the format, and its extension is not looked at: "--output x.csv
  // --format html" writes an HTML page into x.csv.
  std::string outputPath() const {
    if (output) return *output;
    if (compare) return html ? kChangesPageFile : kChangesCsvFile;
    return html ? kHistoryPageFile : kHistoryCsvFile;
  }
};

app::Outcome<> parse(int argc, char** argv, const app::TerminalText& terminal, Options& options) {
  // History has no filter, but the shared parser still recognises those options. They land here,
  // so that they can be refused below with a message of their own rather than as unknown options.
  cli::ListFilterOptions ignored;
  app::Outcome<> parsed = cli::parseCommandOptions(
      argc, argv, terminal, options.compare ? options.filter : ignored, options.folders,
      [&](const std::string& arg, int& i) -> app::Outcome<> {
        // With compare, --lic is not accepted and ends as an unknown option.
        const bool takesValue =
            arg == "--format" || arg == "--output" || (!options.compare && arg == "--lic");
        if (!takesValue) return app::failed("unknown option: " + arg);
        if (i + 1 >= argc) return app::failed("missing value for " + arg);
        // Moves the shared parser's own index past the value. In "history --lic 123 --format html"
        // i goes from 2 to 3 here, and the parser's loop then goes on at 4.
        const std::string value = argv[++i];
        if (arg == "--format") {
          if (value != "html" && value != "csv") {
            return app::failed("--format needs csv or html: " + value);
          }
          options.html = value == "html";
        } else if (arg == "--output") {
          if (value.empty()) return app::failed("--output needs a file name");
          options.output = value;
        } else {
          // The licence is kept in Windows-1252, the set in which it is looked up and printed on
          // the messages stream. The file name above stays as typed.
          const std::optional<std::string> code = terminal.toCp1252(value);
          if (!code) return app::failed("--lic needs a licence the tables can hold: " + value);
          options.licence = *code;
          // True for an empty text as well as for one of blanks only. Any other licence is kept
          // with its blanks, untrimmed.
          if (options.licence.find_first_not_of(' ') == std::string::npos) {
            return app::failed("--lic needs a licence");
          }
        }
        return {};
      });
  if (!parsed) return parsed;
  // A filter option given to history is not one of its options.
  if (!options.compare && !(ignored.province == 0 && !ignored.club && ignored.since.empty() &&
                            !ignored.withGames && !ignored.women && ignored.advanced.empty())) {
    return app::failed("history takes no filter options");
  }
  // Only an absent option gets here, since a blank licence was refused while parsing.
  if (!options.compare && options.licence.empty()) return app::failed("missing --lic CODE");
  return {};
}

// The file of one of the lists that path names (the same file, by whatever name); empty
// when none.
std::string listFileNamed(const data::ListHistory& history, const std::string& path) {
  for (std::size_t i = 0; i < history.lists().size(); ++i) {
    for (const std::string& file : history.players(i).openFiles()) {
      std::error_code ec;
      // Compares the files themselves, so a link or another spelling of the path is found too. An
      // output that does not exist yet gives an error in ec and false, so it matches nothing.
      if (std::filesystem::equivalent(file, path, ec)) return file;
    }
  }
  return {};
}

void tellNotes(const data::ListHistory& history, std::ostream& err) {
  for (const std::string& note : history.notes()) {
    cli::tell(err) << "list left out: " << note << '\n';
  }
}

// Prints the absolute path of what was written.
void tellWritten(const std::string& output, std::ostream& out) {
  std::error_code ec;
  const std::filesystem::path written = std::filesystem::absolute(output, ec);
  // When the absolute path cannot be worked out, the path is printed as it was given; the file is
  // already written by then.
  out << (ec ? output : written.string()) << '\n';
}

int runHistory(const Options& options, const app::TerminalText& set, std::ostream& out,
               std::ostream& messages) {
  // Lives to the end of the function: the settings file, a relative output path and the absolute
  // path printed last must all be taken in the same folder.
  cli::WorkingFolder place;
  if (const app::Outcome<> entered = place.enter(options.folders); !entered) {
    // The reason may hold a folder name in the terminal's set, so it is turned into Windows-1252
    // before the stream converts it back. If that fails it goes out unchanged.
    cli::tell(messages) << set.toCp1252(entered.reason()).value_or(entered.reason()) << '\n';
    return cli::kExitFailure;
  }
  const std::string path = options.outputPath();
  const data::ListHistory history = data::ListHistory::openFromSettings();
  tellNotes(history, messages);
  // Has to come before any writing, because the output would replace a file this command is
  // reading.
  if (const std::string file = listFileNamed(history, path); !file.empty()) {
    cli::tell(messages) << "cannot write " << set.toCp1252(path).value_or(path) << ": it is "
                        << set.toCp1252(file).value_or(file) << ", one of the files of a list\n";
    return cli::kExitFailure;
  }
  const std::vector<data::HistoryPoint> points = history.playerHistory(options.licence);
  // An unknown licence writes no file. Leaving here also guarantees that points.back() exists
  // below.
  if (points.empty()) {
    cli::tell(messages) << "no list holds the licence " << options.licence << '\n';
    return cli::kExitFailure;
  }
  const std::vector<HistoryRow> rows = historyRows(history, points);
  const std::string player = points.back().name + " (" + options.licence + ")";
  const std::optional<std::size_t> current = history.inForce();
  // The title is that of the list in force; when there is none, that of the list holding the
  // player's last point.
  const std::string title =
      current ? history.lists()[*current].title : history.lists()[points.back().list].title;
  // Only the page takes the title, the player and a code page, which is that of the list the
  // player's name came from. The CSV holds the rows alone.
  const app::Outcome<> written =
      options.html ? writeHistoryPage(rows, title, player, path,
                                      history.players(points.back().list).codePage())
                   : writeHistoryCsv(rows, path);
  if (!written) {
    cli::tell(messages) << "cannot write " << set.toCp1252(path).value_or(path) << ": "
                        << written.reason() << '\n';
    return cli::kExitFailure;
  }
  tellWritten(path, out);
  return cli::kExitDone;
}

// The comparison's work on the open tables of the list in force; fails with the problem when
// nothing is written.
app::Outcome<> writeChanges(xbase::Workspace& workspace, app::ModuleState& state,
                            const Options& options, const app::TerminalText& set,
                            std::ostream& messages) {
  // Resolved against the open tables, so an unknown club or a text the player table cannot hold
  // stops the command before any filter is applied.
  const app::Outcome<data::ListFilter> chosen = cli::listFilterOf(workspace, state, options.filter);
  if (!chosen) return app::failed(chosen.reason());
  const data::ListFilter& filter = *chosen;
  data::applyListFilter(workspace, state, filter, data::currentYear());
  // Opened apart from the workspace, which holds only the tables of the list in force.
  const data::ListHistory history = data::ListHistory::openFromSettings();
  tellNotes(history, messages);
  const std::optional<std::size_t> previous = history.previous();
  if (!previous) {
    return app::failed("no list comes before the list in force (" + state.listSection + ")");
  }
  const std::string path = options.outputPath();
  // runOnTables() has already compared the output with the open tables in the workspace; this
  // check covers the files of the other lists, the previous one among them.
  if (const std::string file = listFileNamed(history, path); !file.empty()) {
    return app::failed("cannot write " + set.toCp1252(path).value_or(path) + ": it is " +
                       set.toCp1252(file).value_or(file) + ", one of the files of a list");
  }
  // The previous list's damage is told as the problem, not as the end of the command.
  const app::Outcome<std::vector<data::PlayerChange>> changes =
      data::changesSincePrevious(history, *previous, workspace, filter);
  if (!changes) return app::failed(changes.reason());
  // Taking inForce() without a test relies on previous() giving a list only when one is in force.
  const std::string lists =
      listLabel(history, *previous) + " -> " + listLabel(history, *history.inForce());
  const app::Outcome<> written = options.html
                                     ? writeChangesPage(*changes, state.listTitle, lists, path)
                                     : writeChangesCsv(*changes, path);
  if (!written) {
    return app::failed("cannot write " + set.toCp1252(path).value_or(path) + ": " +
                       written.reason());
  }
  // The path is not printed here: runOnTables() does it after closing the tables.
  return {};
}

}  // namespace

int runHistoryCommand(int argc, char** argv, std::ostream& out, std::ostream& err,
                      const app::TerminalText& terminal) {
  Options options;
  options.compare = std::string(argv[1]) == "compare";
  const std::string& usage = options.compare ? compareUsage() : historyUsage();
  // Looked for before parsing, so "history --help" shows the usage and exits with 0 although --lic
  // is missing.
  if (cli::optionGiven(argc, argv, "--help")) {
    out << usage;
    return cli::kExitDone;
  }
  const app::TerminalText bytes = app::TerminalText::bytes();
  // Also found ahead of parsing, because parse() already needs the right set to convert the
  // licence and the filter texts. The reference may point at bytes, which therefore has to outlive
  // it.
  const app::TerminalText& set = cli::optionGiven(argc, argv, "--raw") ? bytes : terminal;
  if (const app::Outcome<> parsed = parse(argc, argv, set, options); !parsed) {
    // Goes to err directly, not through the converting stream, because the reason repeats
    // arguments that are already in the terminal's set.
    return cli::usageProblem(err, parsed.reason(), usage);
  }
  // The messages of the tables and the settings are the tables' text.
  app::TerminalStreamBuf converted(*err.rdbuf(), set);
  std::ostream messages(&converted);
  if (!options.compare) return runHistory(options, set, out, messages);
  return cli::runOnTables(
      "COMPARE", "compare command", options.folders, options.outputPath(), set,
      [&](xbase::Workspace& workspace, app::ModuleState& state) {
        // Capturing by reference is enough, as runOnTables() calls the work before it returns.
        return writeChanges(workspace, state, options, set, messages);
      },
      out, messages);
}

}  // namespace report
