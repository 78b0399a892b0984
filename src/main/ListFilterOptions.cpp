/*
 * Turns command-line arguments into a list filter in two stages. parseCommandOptions() walks the
 * arguments before any table is open, offering each one to the -C reader, then to the filter
 * options, then to the command's own callback. listFilterOf() runs once the tables are open: it
 * looks up the club's stored key and converts the player texts again into the table's code page.
 * applyListFilterOptions() does that second stage and puts the result in force.
 */
#include "main/ListFilterOptions.h"

#include <vector>

#include "data/AgeCategory.h"
#include "data/Tables.h"
#include "main/CommandLine.h"
#include "xbase/text/NumberText.h"
#include "xbase/text/Text.h"

namespace cli {

namespace {

bool isYear(const std::string& text) {
  // Exactly four digits, with no sign or blank, so std::stoi() on such a text can neither throw
  // nor overflow.
  return text.size() == 4 && text.find_first_not_of("0123456789") == std::string::npos;
}

// The stored key (padding included) of the club the user typed; null when there is none.
const std::string* findClub(const app::ModuleState& state, const std::string& typed) {
  // Trailing blanks are ignored on both sides, so a typed "A1" finds a stored "A1   "; leading
  // blanks count. The pointer returned is into state.clubKeys and holds only while that vector is
  // unchanged.
  const std::string wanted = xbase::rTrim(typed);
  for (const std::string& key : state.clubKeys) {
    if (xbase::rTrim(key) == wanted) return &key;
  }
  return nullptr;
}

}  // namespace

const char* const kListFilterUsage =
    "  --province A|B|G|I|N     only players of that province\n"
    "  --club KEY               only players of the club with that key\n"
    "  --since YEAR             only players whose last game is in YEAR or later\n"
    "  --with-games             only players with games in this list\n"
    "  --women                  only women\n"
    "  --elo-min N              only players with an Elo of N or more\n"
    "  --elo-max N              only players with an Elo of N or less\n"
    "  --category C             only players of an age category: sub8, sub10, sub12, sub14,\n"
    "                           sub16, sub18, sub20, +50 or +65\n"
    "  --year YEAR              the year the age categories count from (default: this year)\n"
    "  --fed XXX                only players of that federation\n"
    "  --cat XX                 only players with that value in the category field\n"
    "  --name-contains TEXT     only players whose name contains TEXT (any letter case)\n";

app::Outcome<> parseCommandOptions(int argc, char** argv, const app::TerminalText& terminal,
                                   ListFilterOptions& options, std::vector<std::string>& folders,
                                   const OtherOption& other) {
  std::vector<std::string> seen;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // Each -C is taken from the folder of the one before, so it may come more than once.
    const app::Outcome<bool> folder = takeFolderOption(argc, argv, i, folders);
    if (!folder) return app::failed(folder.reason());
    if (*folder) continue;
    // Compares option names only, as each reader moves i past its own value. It covers --raw and
    // the command's own options too, because it comes before both.
    for (const std::string& s : seen) {
      if (s == arg) return app::failed("option given twice: " + arg);
    }
    seen.push_back(arg);
    const app::Outcome<bool> filter = takeListFilterOption(argc, argv, i, terminal, options);
    if (!filter) return app::failed(filter.reason());
    // --raw needs nothing more here: the command looks for it with optionGiven() before parsing.
    if (*filter || arg == "--raw") continue;
    // The callback gets whatever is left and must fail on an option it does not know, or that
    // option would pass unnoticed.
    if (app::Outcome<> taken = other(arg, i); !taken) return taken;
  }
  return {};
}

// Takes a sign, digits and a decimal point, with at least one digit on either side of the point.
// "-5", ".5" and "5." pass; "." has no digit, and "1e3" or "1,5" stops before the end, so all
// three are refused.
std::optional<double> parseNumberOption(const std::string& text) {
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

namespace {

// The problem of a typed text a code page cannot hold (null page: Windows-1252).
std::string notHeld(const std::string& option, const std::string& typed,
                    const xbase::TableCodePage* page) {
  return option + " " + typed + ": holds a character that the " +
         (page != nullptr ? "player table's code page, " + std::to_string(page->number())
                          : std::string("tables' code page, Windows-1252")) +
         ", cannot hold";
}

// Whether one of the code pages a table may be marked with holds every character of typed.
bool heldBySomeCodePage(const std::string& typed, const app::TerminalText& terminal) {
  // These numbers must be ones forNumber() knows, since its result is used without a test.
  for (int number : {437, 850, 852, 1250, 1251}) {
    const xbase::TableCodePage* page = xbase::TableCodePage::forNumber(number);
    if (terminal.toBytes(typed, &page->characters())) return true;
  }
  return false;
}

}  // namespace

// Has three results: true when the option was taken, with i on its last argument; false when it is
// not a filter option, with i unmoved; and a failure for a missing or bad value.
app::Outcome<bool> takeListFilterOption(int argc, char** argv, int& i,
                                        const app::TerminalText& terminal,
                                        ListFilterOptions& options) {
  const std::string arg = argv[i];
  if (arg == "--with-games") {
    options.withGames = true;
    return true;
  }
  if (arg == "--women") {
    options.women = true;
    return true;
  }
  static const char* const kValued[] = {"--province", "--club",         "--since", "--elo-min",
                                        "--elo-max",  "--category",     "--year",  "--fed",
                                        "--cat",      "--name-contains"};
  bool valued = false;
  for (const char* name : kValued) valued = valued || arg == name;
  // Comes before the test for a missing value, so that another command's option at the end of the
  // line is left to its own reader.
  if (!valued) return false;
  if (i + 1 >= argc) return app::failed("missing value for " + arg);
  const std::string typed = argv[++i];
  const bool isText =
      arg == "--club" || arg == "--fed" || arg == "--cat" || arg == "--name-contains";
  const bool playerText = arg == "--fed" || arg == "--cat" || arg == "--name-contains";
  // Only texts are converted. Numbers, years, the province and the category are checked as typed
  // further down.
  std::optional<std::string> converted =
      isText ? terminal.toCp1252(typed) : std::optional<std::string>(typed);
  if (playerText) {
    // Taken again in the player table's code page once it is open; a text only another code
    // page holds waits for it.
    if (!converted && heldBySomeCodePage(typed, terminal)) converted = std::string();
    if (converted) {
      // The typed text is kept together with the terminal's set, because listFilterOf() needs both
      // to convert it again. For example "Ж" has no place in Windows-1252 but has one in 1251, so
      // it is accepted here and decided when the player table is open.
      options.playerTexts.push_back({arg, typed});
      options.terminal = terminal;
    }
  }
  if (!converted) return app::failed(notHeld(arg, typed, nullptr));
  const std::string& value = *converted;
  data::AdvancedChoices& advanced = options.advanced;
  const auto bad = [&](const std::string& what) -> app::Outcome<bool> {
    return app::failed(arg + " needs " + what + ": " + typed);
  };
  if (arg == "--province") {
    // The length is tested first, so value[0] is read only when there is exactly one character.
    if (value.size() != 1 || std::string("ABGIN").find(value[0]) == std::string::npos) {
      return bad("A, B, G, I or N");
    }
    options.province = value[0];
  } else if (arg == "--club") {
    options.club = value;
  } else if (arg == "--since") {
    if (!isYear(value)) return bad("a four-digit year");
    options.since = value;
  } else if (arg == "--elo-min" || arg == "--elo-max") {
    const std::optional<double> n = parseNumberOption(value);
    if (!n) return bad("a number");
    (arg == "--elo-min" ? advanced.eloMin : advanced.eloMax) = n;
  } else if (arg == "--category") {
    advanced.category = data::parseAgeCategory(value);
    if (!advanced.category)
      return bad("sub8, sub10, sub12, sub14, sub16, sub18, sub20, +50 or +65");
  } else if (arg == "--year") {
    if (!isYear(value)) return bad("a four-digit year");
    advanced.referenceYear = std::stoi(value);
  } else if (arg == "--fed" || arg == "--cat") {
    // Tests what was typed and not value, which is empty when the text still waits for the player
    // table's code page.
    if (xbase::rTrim(typed).empty()) return bad("a value");
    (arg == "--fed" ? advanced.federation : advanced.cat) = value;
  } else {
    if (xbase::allTrim(typed).empty()) return bad("a text");
    advanced.nameContains = value;
  }
  return true;
}

app::Outcome<data::ListFilter> listFilterOf(const xbase::Workspace& workspace,
                                            const app::ModuleState& state,
                                            const ListFilterOptions& options) {
  data::ListFilter filter;
  filter.dialog.province = options.province;
  filter.dialog.sinceYear = options.since;
  filter.dialog.withGames = options.withGames;
  filter.dialog.women = options.women;
  // An absent --club leaves the key unset, while a given one must match a club of the list. The
  // stored key is copied with its padding.
  if (options.club) {
    const std::string* key = findClub(state, *options.club);
    if (key == nullptr) return app::failed("unknown club: " + *options.club);
    filter.dialog.clubKey = *key;
  }
  // Must come before the loop, which replaces the Windows-1252 texts in this copy with those in
  // the table's own code page.
  filter.advanced = options.advanced;
  const xbase::TableCodePage* page = workspace.require(data::kPlayerTable).codePage();
  for (const ListFilterOptions::TableText& t : options.playerTexts) {
    std::optional<std::string> text =
        options.terminal->toBytes(t.typed, page != nullptr ? &page->characters() : nullptr);
    if (!text) return app::failed(notHeld(t.option, t.typed, page));
    if (t.option == "--fed") {
      filter.advanced.federation = *text;
    } else if (t.option == "--cat") {
      filter.advanced.cat = *text;
    } else {
      filter.advanced.nameContains = *text;
    }
  }
  // Tested last, on the final texts, so that a filter the player table cannot serve is refused
  // before anything is applied.
  const app::Outcome<> fits =
      data::canFilterBy(filter.advanced, workspace.require(data::kPlayerTable));
  if (!fits) return app::failed(fits.reason());
  return filter;
}

app::Outcome<> applyListFilterOptions(xbase::Workspace& workspace, app::ModuleState& state,
                                      const ListFilterOptions& options) {
  const app::Outcome<data::ListFilter> filter = listFilterOf(workspace, state, options);
  // On a failure nothing has been applied, so the filter already in force stays as it was.
  if (!filter) return app::failed(filter.reason());
  data::applyListFilter(workspace, state, *filter, data::currentYear());
  return {};
}

}  // namespace cli
