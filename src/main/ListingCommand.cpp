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
#include "data/FilterCondition.h"
#include "data/Tables.h"
#include "report/PlayerListing.h"
#include "xbase/area/Workspace.h"
#include "xbase/text/NumberText.h"
#include "xbase/text/Text.h"

namespace report {

namespace {

constexpr const char* kUsage =
    "Usage:\n"
    "  rankdesk                 start the viewer\n"
    "  rankdesk listing [options]\n"
    "                           write the HTML listing of the players without a window\n"
    "  rankdesk --help          show this text\n"
    "  rankdesk --version       show the version\n"
    "\n"
    "Listing options:\n"
    "  --first N                only the first N players, numbered (as the n-listing)\n"
    "  --order jug|lic|elo|npar order by name (default), licence, Elo or games\n"
    "  --province A|B|G|I|N     only players of that province\n"
    "  --club KEY               only players of the club with that key\n"
    "  --since YEAR             only players whose last game is in YEAR or later\n"
    "  --with-games             only players with games in this list\n"
    "  --women                  only women\n"
    "  --output FILE            write FILE instead of EloZKF.htm in the current folder\n"
    "  --raw                    take the club key and print messages in the tables' bytes\n"
    "                           (Windows-1252), not in the terminal's character set\n"
    "\n"
    "The settings come from rankdesk.ini in the current folder, as for the viewer.\n";

constexpr const char* kVersion = RANKDESK_VERSION;

struct Options {
  std::optional<double> first;
  std::string order = "jug";
  char province = 0;
  std::optional<std::string> club;
  std::string since;
  bool withGames = false;
  bool women = false;
  std::string output = kListingFile;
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

// A whole number or decimal, optionally signed; nothing else.
std::optional<double> parseNumber(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  bool any = i > digits;
  if (i < text.size() && text[i] == '.') {
    const std::size_t decimals = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    any = any || i > decimals;
  }
  if (!any || i != text.size()) return std::nullopt;
  return xbase::numberFromText(text);
}

bool isYear(const std::string& text) {
  return text.size() == 4 && text.find_first_not_of("0123456789") == std::string::npos;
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
    if (arg == "--with-games") {
      options.withGames = true;
      continue;
    }
    if (arg == "--women") {
      options.women = true;
      continue;
    }
    if (arg == "--raw") continue;
    const bool takesValue = arg == "--first" || arg == "--order" || arg == "--province" ||
                            arg == "--club" || arg == "--since" || arg == "--output";
    if (!takesValue) return "unknown option: " + arg;
    if (i + 1 >= argc) return "missing value for " + arg;
    const std::string value = argv[++i];
    if (arg == "--first") {
      options.first = parseNumber(value);
      if (!options.first) return "--first needs a number: " + value;
    } else if (arg == "--order") {
      if (value != "jug" && value != "lic" && value != "elo" && value != "npar") {
        return "--order needs jug, lic, elo or npar: " + value;
      }
      options.order = value;
    } else if (arg == "--province") {
      if (value.size() != 1 || std::string("ABGIN").find(value[0]) == std::string::npos) {
        return "--province needs A, B, G, I or N: " + value;
      }
      options.province = value[0];
    } else if (arg == "--club") {
      options.club = terminal.toCp1252(value);
      if (!options.club) {
        return "--club " + value +
               ": holds a character that the tables' code page, Windows-1252, cannot hold";
      }
    } else if (arg == "--since") {
      if (!isYear(value)) return "--since needs a four-digit year: " + value;
      options.since = value;
    } else {
      if (value.empty()) return "--output needs a file name";
      options.output = value;
    }
  }
  return {};
}

// The stored key (padding included) of the club the user typed; null when there is none.
const std::string* findClub(const app::ModuleState& state, const std::string& typed) {
  const std::string wanted = xbase::rTrim(typed);
  for (const std::string& key : state.aClaves) {
    if (xbase::rTrim(key) == wanted) return &key;
  }
  return nullptr;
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
    data::FilterChoices choices;
    choices.province = options.province;
    choices.sinceYear = options.since;
    choices.withGames = options.withGames;
    choices.women = options.women;
    if (options.club) {
      const std::string* key = findClub(state, *options.club);
      if (key == nullptr) {
        data::CERRARFICHEROS(workspace);
        err << "unknown club: " << *options.club << '\n';
        return 1;
      }
      choices.clubKey = *key;
    }
    // The page would overwrite a table or index file the listing is reading.
    if (const std::string file = openFileNamed(workspace, options.output); !file.empty()) {
      data::CERRARFICHEROS(workspace);
      err << "cannot write " << set.toCp1252(options.output).value_or(options.output) << ": it is "
          << set.toCp1252(file).value_or(file) << ", one of the files the listing reads\n";
      return 1;
    }
    guard.at(__LINE__);
    workspace.require(data::kPlayerTable).setOrder(options.order);
    data::applyPlayerFilter(workspace, state, choices);
    std::string reason;
    const bool written =
        writePlayerListing(workspace, state, options.output, options.first, &reason);
    data::CERRARFICHEROS(workspace);
    if (!written) {
      err << "cannot write " << set.toCp1252(options.output).value_or(options.output) << ": "
          << reason << '\n';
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
  const std::filesystem::path written = std::filesystem::absolute(options.output, ec);
  out << (ec ? options.output : written.string()) << '\n';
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
    out << kUsage;
    return 0;
  }
  if (command == "--version") {
    out << "rankdesk " << kVersion << '\n';
    return 0;
  }
  if (command != "listing") {
    err << kUsage;
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--help") {
      out << kUsage;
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
    err << problem << "\n\n" << kUsage;
    return 1;
  }
  // The messages of the tables and the settings are the tables' text; file names printed are
  // the system's and go to out unchanged.
  app::TerminalStreamBuf converted(*err.rdbuf(), set);
  std::ostream messages(&converted);
  return runListing(options, set, out, messages);
}

}  // namespace report
