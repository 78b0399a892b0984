/*
 * Extends the basic player filter with optional clauses on rating, age category, federation, cat
 * and name. composeListFilter starts from the condition composeFilter builds and appends a clause
 * for each choice made; the result is compiled against the player table, either to become its
 * filter or to count records. canFilterBy tells whether the table has the fields the choices need;
 * the appending code does not check this itself, so ask it first.
 */
#include "data/AdvancedFilter.h"

#include <algorithm>
#include <ctime>
#include <unordered_set>

#include "app/core/TableAliases.h"
#include "xbase/base/Os.h"
#include "xbase/text/CodePage.h"
#include "xbase/text/Text.h"

namespace data {

namespace {

// The clause texts below spell these field names out again, so a change here must be made there
// too.
constexpr const char* kBirthField = "fech_nac";
constexpr const char* kFedField = "fed";
constexpr const char* kCatField = "cat";

// The field's dBase type letter; 0 when the table has no such field.
char fieldType(const xbase::WorkArea& players, const char* name) {
  const int i = players.fieldIndex(name);
  return i < 0 ? '\0' : players.fields()[static_cast<std::size_t>(i)].type;
}

// The value padded with blanks to the field's width, so that the non-exact equality of the
// condition holds only for that very value.
std::string padded(const xbase::WorkArea& players, const char* field, const std::string& value) {
  // In a field 3 wide, "M" becomes "M  " and no longer matches "MF ". A longer value is not cut,
  // and a missing field gives width 0, so the value is just trimmed.
  const int i = players.fieldIndex(field);
  const std::size_t width =
      i < 0 ? 0 : static_cast<std::size_t>(players.fields()[static_cast<std::size_t>(i)].length);
  std::string out = xbase::rTrim(value);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

// The text begins with ".and.", so the condition must already hold an expression. The value is
// bound as a variable, which keeps quotes in a typed name from changing the expression.
void clause(FilterCondition& condition, const std::string& text, const char* variable,
            xbase::Value value) {
  condition.text += ".and.";
  condition.text += text;
  condition.variables.insert_or_assign(variable, std::move(value));
}

}  // namespace

// referenceYear is left out on purpose of the rule: it only shifts the category's years and
// filters nothing alone. A name of blanks counts as no choice.
bool AdvancedChoices::empty() const {
  return !eloMin && !eloMax && !category && !federation && !cat &&
         xbase::allTrim(nameContains).empty();
}

int currentYear() { return xbase::os::localTime(std::time(nullptr)).tm_year + 1900; }

app::Outcome<> canFilterBy(const AdvancedChoices& advanced, const xbase::WorkArea& players) {
  const auto need = [&](const char* field, char type, const char* what) -> app::Outcome<> {
    const char t = fieldType(players, field);
    if (t == 0) return app::failed(std::string("the player table has no field ") + field);
    if (t != type) return app::failed(std::string("the field ") + field + " is not " + what);
    return {};
  };
  // Each check runs only while the earlier ones passed, so the reason returned is that of the
  // first unsuitable field.
  app::Outcome<> fits;
  if (advanced.eloMin || advanced.eloMax) fits = need("elo", 'N', "a number");
  if (fits && advanced.category) fits = need(kBirthField, 'D', "a date");
  if (fits && advanced.federation) fits = need(kFedField, 'C', "a text");
  if (fits && advanced.cat) fits = need(kCatField, 'C', "a text");
  if (fits && !xbase::allTrim(advanced.nameContains).empty()) fits = need("jug", 'C', "a text");
  return fits;
}

void appendAdvancedClauses(FilterCondition& condition, const AdvancedChoices& advanced,
                           const xbase::WorkArea& players, int currentYear) {
  if (advanced.eloMin) {
    clause(condition, "listaelo->elo>=nEloDesde", "nEloDesde",
           xbase::Value::number(*advanced.eloMin));
  }
  if (advanced.eloMax) {
    clause(condition, "listaelo->elo<=nEloHasta", "nEloHasta",
           xbase::Value::number(*advanced.eloMax));
  }
  // Whole years are turned into days: first 2008 and last 2009 accept births from 1 January 2008
  // to 31 December 2009. A chosen reference year takes precedence over currentYear.
  if (advanced.category) {
    const BirthYears years =
        birthYearsOf(*advanced.category, advanced.referenceYear.value_or(currentYear));
    // The empty date is earlier than every day: an earliest day shuts it out, and without
    // one it is shut out by name.
    if (years.first) {
      clause(condition, "listaelo->fech_nac>=dNacDesde", "dNacDesde",
             xbase::Value::date(xbase::Date::fromYmd(*years.first, 1, 1)));
    } else {
      condition.text += ".and..not.empty(listaelo->fech_nac)";
    }
    clause(condition, "listaelo->fech_nac<=dNacHasta", "dNacHasta",
           xbase::Value::date(xbase::Date::fromYmd(years.last, 12, 31)));
  }
  if (advanced.federation) {
    clause(condition, "listaelo->fed=cFed", "cFed",
           xbase::Value::character(padded(players, kFedField, *advanced.federation)));
  }
  if (advanced.cat) {
    clause(condition, "listaelo->cat=cCat", "cCat",
           xbase::Value::character(padded(players, kCatField, *advanced.cat)));
  }
  // Both sides are upper-cased and "$" looks for a part of the text, so " garc " finds "Garcia".
  const std::string name = xbase::upper(xbase::allTrim(advanced.nameContains));
  if (!name.empty()) {
    clause(condition, "cNombre$upper(listaelo->jug)", "cNombre", xbase::Value::character(name));
  }
}

FilterCondition composeListFilter(xbase::Workspace& workspace, const ListFilter& filter,
                                  int currentYear) {
  FilterCondition condition = composeFilter(filter.dialog);
  appendAdvancedClauses(condition, filter.advanced, workspace.require(app::kPlayerAlias),
                        currentYear);
  return condition;
}

void applyListFilter(xbase::Workspace& workspace, app::ModuleState& state, const ListFilter& filter,
                     int currentYear) {
  if (filter.advanced.empty()) return applyPlayerFilter(workspace, state, filter.dialog);
  const FilterCondition condition = composeListFilter(workspace, filter, currentYear);
  // The state receives the basic dialog's text alone; the advanced clauses live only in the
  // compiled filter.
  state.filterCondition = composeFilter(filter.dialog).text;
  xbase::WorkArea& players = workspace.require(app::kPlayerAlias);
  players.setFilter(players.compile(condition.text, condition.variables));
  // Moves after the filter is set, so that the top record is chosen under the new condition.
  players.goTop();
}

// Compiles the condition just for the count; neither the table's filter nor the module state is
// set here.
std::uint32_t countPassing(xbase::Workspace& workspace, const FilterCondition& condition) {
  xbase::WorkArea& players = workspace.require(app::kPlayerAlias);
  return players.countHolding(*players.compile(condition.text, condition.variables));
}

// Skips deleted records and blank values, and a field that is not text gives an empty list. Values
// keep the blanks they are stored with; padded trims them before comparing widths.
std::vector<std::string> distinctValues(xbase::Workspace& workspace, const std::string& field) {
  xbase::WorkArea& players = workspace.require(app::kPlayerAlias);
  const xbase::ExpressionPtr read = players.compile(field);
  std::unordered_set<std::string> seen;
  players.scan(*read, [&](std::uint32_t, bool deleted, const xbase::Value& v) {
    if (deleted || !v.isCharacter() || xbase::allTrim(v.text()).empty()) return;
    seen.insert(v.text());
  });
  std::vector<std::string> values(seen.begin(), seen.end());
  // The set has no useful order, so the values are sorted by the library's collation rather than
  // by bytes.
  std::sort(values.begin(), values.end(),
            [](const std::string& a, const std::string& b) { return xbase::collate(a, b) < 0; });
  return values;
}

}  // namespace data
