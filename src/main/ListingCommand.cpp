#include "main/ListingCommand.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/codepage/TerminalStreamBuf.h"
#include "app/core/ModuleState.h"
#include "app/core/Ports.h"
#include "app/failure/CallChain.h"
#include "app/failure/FailureReport.h"
#include "app/settings/SettingsFile.h"
#include "data/ColumnOrder.h"
#include "data/Tables.h"
#include "main/ListFilterOptions.h"
#include "report/CsvListing.h"
#include "report/PlayerListing.h"
#include "ui/GridColumns.h"
#include "xbase/area/Workspace.h"

namespace report {

namespace {

const char* const kUsageHead =
    "Usage:\n"
    "  rankdesk                 start the viewer\n"
    "  rankdesk listing [options]\n"
    "                           write the listing of the players without a window\n"
    "  rankdesk --help          show this text\n"
    "  rankdesk --version       show the version\n"
    "\n"
    "Listing options:\n"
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
    "The settings come from rankdesk.ini in the current folder, as for the viewer.\n";

constexpr const char* kVersion = RANKDESK_VERSION;

const std::string& usage() {
  static const std::string text = std::string(kUsageHead) + cli::kListFilterUsage + kUsageTail;
  return text;
}

struct Options {
  std::optional<double> first;
  std::string order = "jug";
  cli::ListFilterOptions filter;
  bool csv = false;
  bool ranked = false;
  std::optional<std::string> output;  // none: the format's own file in the current folder

  std::string outputPath() const { return output.value_or(csv ? kCsvFile : kListingFile); }
};

// Settings-file messages have no window to go to.
class StreamDialogs : public app::Dialogs {
 public:
  explicit StreamDialogs(std::ostream& err) : err_(err) {}
  void information(const std::string& text, const std::string&) override { err_ << text << '\n'; }
  void stop(const std::string& text, const std::string&) override { err_ << text << '\n'; }
  bool question(const std::string& text, const std::string&) override {
    err_ << text << '\n';
    return false;
  }
  std::string input(const std::string&, const std::string&, const std::string&) override {
    return {};
  }

 private:
  std::ostream& err_;
};

// Puts the failure handler that raises every reported failure in force while it lives.
class HandlerScope {
 public:
  HandlerScope() : previous_(xbase::setFailureHandler(app::reportingFailureHandler())) {}
  ~HandlerScope() { xbase::setFailureHandler(std::move(previous_)); }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;

 private:
  xbase::FailureHandler previous_;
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

// Fills options from argv[2..]; returns the problem (in the terminal's set), empty when there is
// none. The club key is converted to the tables' code page.
std::string parse(int argc, char** argv, const app::TerminalText& terminal, Options& options) {
  std::vector<std::string> seen;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    for (const std::string& s : seen) {
      if (s == arg) return "option given twice: " + arg;
    }
    seen.push_back(arg);
    std::string problem;
    switch (cli::takeListFilterOption(argc, argv, i, terminal, options.filter, problem)) {
      case cli::OptionTaken::Yes:
        continue;
      case cli::OptionTaken::Bad:
        return problem;
      case cli::OptionTaken::No:
        break;
    }
    if (arg == "--rank") {
      options.ranked = true;
      continue;
    }
    if (arg == "--raw") continue;
    const bool takesValue =
        arg == "--first" || arg == "--order" || arg == "--format" || arg == "--output";
    if (!takesValue) return "unknown option: " + arg;
    if (i + 1 >= argc) return "missing value for " + arg;
    const std::string value = argv[++i];
    if (arg == "--first") {
      options.first = cli::parseNumberOption(value);
      if (!options.first) return "--first needs a number: " + value;
    } else if (arg == "--order") {
      if (!isName(value)) return "--order needs a column name: " + value;
      options.order = value;
    } else if (arg == "--format") {
      if (value != "html" && value != "csv") return "--format needs html or csv: " + value;
      options.csv = value == "csv";
    } else {
      if (value.empty()) return "--output needs a file name";
      options.output = value;
    }
  }
  return {};
}

// After a failure, closing the tables may fail too (the disk that filled up is still full):
// that one is dropped, so that the first is the one reported.
void closeAfterFailure(xbase::Workspace& workspace) {
  try {
    workspace.closeAll();
  } catch (...) {
  }
}

// The open file of the workspace that path names (the same file, by whatever name); empty when
// none.
std::string openFileNamed(const xbase::Workspace& workspace, const std::string& path) {
  for (const char* alias : {data::kPlayerTable, data::kClubTable}) {
    const xbase::WorkArea* area = workspace.area(alias);
    if (!area) continue;
    for (const std::string& file : area->openFiles()) {
      std::error_code ec;
      if (std::filesystem::equivalent(file, path, ec)) return file;
    }
  }
  return {};
}

// err takes the tables' text (Windows-1252).
int runListing(const Options& options, const app::TerminalText& set, std::ostream& out,
               std::ostream& err) {
  app::ModuleState state;
  StreamDialogs dialogs(err);
  app::readSettings(state, dialogs);
  xbase::Workspace workspace;
  HandlerScope handler;
  try {
    app::Routine guard("LISTING", __LINE__);
    data::ABRIRFICHEROS(workspace, state);
    // The page would overwrite a table or index file the listing is reading.
    if (const std::string file = openFileNamed(workspace, options.outputPath()); !file.empty()) {
      data::CERRARFICHEROS(workspace);
      const std::string path = options.outputPath();
      err << "cannot write " << set.toCp1252(path).value_or(path) << ": it is "
          << set.toCp1252(file).value_or(file) << ", one of the files the listing reads\n";
      return 1;
    }
    guard.at(__LINE__);
    std::string problem;
    if (!data::isOrderColumn(workspace, options.order)) {
      problem =
          "--order needs a column of the grid or a field of the player table: " + options.order;
    } else {
      data::ColumnOrders orders;
      orders.apply(workspace, options.order);
      problem = cli::applyListFilterOptions(workspace, state, options.filter);
    }
    if (!problem.empty()) {
      data::CERRARFICHEROS(workspace);
      err << problem << '\n';
      return 1;
    }
    std::string reason;
    const std::string path = options.outputPath();
    const bool written = options.csv ? writeCsvListing(workspace, ui::gridExportColumns(), path,
                                                       options.ranked, options.first, &reason)
                                     : writePlayerListing(workspace, state, path, options.first,
                                                          &reason, options.ranked);
    data::CERRARFICHEROS(workspace);
    if (!written) {
      err << "cannot write " << set.toCp1252(path).value_or(path) << ": " << reason << '\n';
      return 1;
    }
  } catch (const app::ChainedFailure& failure) {
    closeAfterFailure(workspace);
    err << app::failureMessage(failure.failure(), failure.chain());
    return 1;
  } catch (const xbase::FailureError& failure) {
    closeAfterFailure(workspace);
    err << app::failureHeadline(failure.failure()) << '\n';
    return 1;
  }
  std::error_code ec;
  const std::string path = options.outputPath();
  const std::filesystem::path written = std::filesystem::absolute(path, ec);
  out << (ec ? path : written.string()) << '\n';
  return 0;
}

}  // namespace

bool isListingCommand(int argc, char** argv) {
  if (argc < 2) return false;
  const std::string command = argv[1];
  return command == "listing" || command == "--help" || command == "--version";
}

int runListingCommand(int argc, char** argv, std::ostream& out, std::ostream& err,
                      const app::TerminalText& terminal) {
  const std::string command = argc >= 2 ? argv[1] : "";
  if (command == "--help") {
    out << usage();
    return 0;
  }
  if (command == "--version") {
    out << "rankdesk " << kVersion << '\n';
    return 0;
  }
  if (command != "listing") {
    err << usage();
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--help") {
      out << usage();
      return 0;
    }
  }
  bool raw = false;
  for (int i = 2; i < argc; ++i) raw = raw || std::string(argv[i]) == "--raw";
  const app::TerminalText bytes = app::TerminalText::bytes();
  const app::TerminalText& set = raw ? bytes : terminal;
  Options options;
  const std::string problem = parse(argc, argv, set, options);
  if (!problem.empty()) {
    err << problem << "\n\n" << usage();
    return 1;
  }
  // The messages of the tables and the settings are the tables' text; file names printed are
  // the system's and go to out unchanged.
  app::TerminalStreamBuf converted(*err.rdbuf(), set);
  std::ostream messages(&converted);
  return runListing(options, set, out, messages);
}

}  // namespace report
