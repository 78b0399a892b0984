/*
 * Turns the filter dialog's state into a condition on the player table. List positions first
 * become plain values, the values become clauses with the club key bound apart, and the compiled
 * result is set as the area's filter. Only then does the area move to its first record, so the
 * grid is handed a record number found under the new filter.
 */
#include "data/FilterCondition.h"

#include <stdexcept>

#include "app/core/TableAliases.h"

namespace data {

namespace {

constexpr const char* kClubVariable = "cClaveClub";

// A position from 1 into a list; 0 means none chosen.
const std::string* chosen(const std::vector<std::string>& list, int position) {
  // Position 1 gives list[0]; the pointer leads into the caller's list and lasts only as long as
  // that list stays unchanged.
  if (position <= 0) return nullptr;
  if (static_cast<std::size_t>(position) > list.size()) {
    throw std::out_of_range("filter choice beyond its list");
  }
  return &list[static_cast<std::size_t>(position) - 1];
}

}  // namespace

FilterChoices choicesFromState(const app::ModuleState& state) {
  FilterChoices choices;
  if (const std::string* province = chosen(state.provinceOptions, state.chosenProvince)) {
    // An empty province name gives 0, the same as no choice, so no clause is added.
    choices.province = province->empty() ? '\0' : (*province)[0];
  }
  if (const std::string* key = chosen(state.clubKeys, state.chosenClub)) choices.clubKey = *key;
  if (const std::string* year = chosen(state.yearOptions, state.chosenYear))
    choices.sinceYear = *year;
  choices.withGames = state.onlyWithGames;
  choices.women = state.onlyWomen;
  return choices;
}

FilterCondition composeFilter(const FilterChoices& choices) {
  FilterCondition condition;
  condition.text = kBaseCondition;
  if (choices.province != 0) {
    condition.text += ".and.listaelo->prov='";
    condition.text += choices.province;
    condition.text += "'";
  }
  // Tests whether a key is present, not whether it has text: a chosen club with an empty key still
  // adds its clause.
  if (choices.clubKey) {
    condition.text += ".and.listaelo->club=";
    condition.text += kClubVariable;
    condition.variables.emplace(kClubVariable, xbase::Value::character(*choices.clubKey));
  }
  if (!choices.sinceYear.empty()) {
    // The year goes into the text, so nothing but its four digits may.
    const std::string& year = choices.sinceYear;
    // "2019" becomes ctod('01-01-2019'), so a last game on 1 January itself passes; "19" or "20x9"
    // throws before anything is compiled or filtered.
    if (year.size() != 4 || year.find_first_not_of("0123456789") != std::string::npos) {
      throw std::invalid_argument("year of the last game is not four digits");
    }
    condition.text += ".and.listaelo->fecha_ult>=ctod('01-01-" + choices.sinceYear + "')";
  }
  if (choices.withGames) condition.text += ".and.listaelo->n_par>0";
  if (choices.women) condition.text += ".and.upper(listaelo->sexo)='M'";
  return condition;
}

void applyPlayerFilter(xbase::Workspace& workspace, app::ModuleState& state,
                       const FilterChoices& choices) {
  FilterCondition condition = composeFilter(choices);
  state.filterCondition = condition.text;
  xbase::WorkArea& players = workspace.require(app::kPlayerAlias);
  players.setFilter(players.compile(condition.text, condition.variables));
  players.goTop();
}

void applyPlayerFilter(xbase::Workspace& workspace, app::ModuleState& state, GridPort& grid) {
  applyPlayerFilter(workspace, state, choicesFromState(state));
  grid.setValue(workspace.require(app::kPlayerAlias).recNo());
  grid.refresh();
}

}  // namespace data
