// FilterCondition: the player filter that the filter dialog's choices stand for.
//
// The condition is composed clause by clause as text in the expression language, with the
// chosen club's key bound as a variable (cClaveClub) rather than copied into the text, so a
// key holding quotes or any other character filters like every other key. applyPlayerFilter()
// compiles it on the player table and puts it in force. Plain values; nothing is kept.
#pragma once

#include <optional>
#include <string>

#include "app/core/ModuleState.h"
#include "data/GridPort.h"
#include "xbase/area/Workspace.h"

namespace data {

// The clause every player condition starts with: licence codes beginning with "K" are never
// shown, whatever else is chosen or dropped.
constexpr const char* kBaseCondition = "listaelo->lic<>'K'";

// What the player must satisfy besides the base condition; empty members add nothing.
struct FilterChoices {
  char province = 0;                     // first letter of the province name; 0: any
  std::optional<std::string> clubKey{};  // as stored in the club table, padding included
  std::string sinceYear{};               // four digits (else composeFilter throws); empty: any
  bool withGames = false;                // only players with games in this list
  bool women = false;                    // only women
};

struct FilterCondition {
  std::string text;            // the composed condition (filterCondition)
  xbase::Variables variables;  // values the text names
};

// The dialog's results as choices.
// REQUIRES: chosenProvince, chosenClub, chosenYear are 0 or positions in provinceOptions, clubKeys,
// yearOptions.
FilterChoices choicesFromState(const app::ModuleState& state);

// The condition text and its bound variables.
FilterCondition composeFilter(const FilterChoices& choices);

// Sets state.filterCondition, makes the compiled condition the player table's filter (with no
// text), goes to its first visible player and hands its record number to the grid, then
// refreshes the grid. The active order is kept.
// REQUIRES: the player table "listaelo" is open; positions as for choicesFromState.
void applyPlayerFilter(xbase::Workspace& workspace, app::ModuleState& state, GridPort& grid);

// The same on explicit choices, without a grid; the state's filterCondition is set.
void applyPlayerFilter(xbase::Workspace& workspace, app::ModuleState& state,
                       const FilterChoices& choices);

}  // namespace data
