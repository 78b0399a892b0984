// AdvancedFilter: the clauses of the advanced filter and the list filter they join.
//
// The advanced filter narrows the list by an Elo range, an age category in a reference year
// (AgeCategory.h), a federation, a category field value and a text the name contains. Its
// clauses are appended with ".and." to the filter dialog's condition (FilterCondition.h), so
// both hold together; every chosen value is bound as a variable, never copied into the text.
// ListFilter is the whole filter in force: what the filter dialog chose plus the advanced
// clauses. Plain values and free functions; nothing is kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/ModuleState.h"
#include "app/core/Outcome.h"
#include "data/AgeCategory.h"
#include "data/FilterCondition.h"
#include "xbase/area/Workspace.h"

namespace data {

// Empty members add nothing.
struct AdvancedChoices {
  std::optional<double> eloMin{};  // ELO at least
  std::optional<double> eloMax{};  // ELO at most
  std::optional<AgeCategory> category{};
  std::optional<int> referenceYear{};       // of the category; none: the current year
  std::optional<std::string> federation{};  // fed, compared with the value padded to its width
  std::optional<std::string> cat{};         // Cat, likewise
  std::string nameContains{};               // trimmed and upper-cased, as the text search does

  bool empty() const;
};

struct ListFilter {
  FilterChoices dialog{};
  AdvancedChoices advanced{};
};

// The year the categories count from when no reference year is chosen.
int currentYear();

// Appends the advanced clauses to condition (text and variables). currentYear stands in for
// a missing reference year.
// REQUIRES: players is the player table "listaelo" (the widths of fed and Cat come from it).
void appendAdvancedClauses(FilterCondition& condition, const AdvancedChoices& advanced,
                           const xbase::WorkArea& players, int currentYear);

// Whether the advanced choices can filter this table; when not, the reason (a field missing or
// of a type the clause cannot test, such as a birth date that is not a date field).
app::Outcome<> canFilterBy(const AdvancedChoices& advanced, const xbase::WorkArea& players);

// The dialog's condition with the advanced clauses appended.
// REQUIRES: the player table "listaelo" is open.
FilterCondition composeListFilter(xbase::Workspace& workspace, const ListFilter& filter,
                                  int currentYear);

// Sets state.filterCondition to the dialog's part, puts the whole filter in force on the player
// table (compiled, with no text) and goes to its first visible player; the order is kept.
// REQUIRES: the player table is open; canFilterBy() holds.
void applyListFilter(xbase::Workspace& workspace, app::ModuleState& state, const ListFilter& filter,
                     int currentYear);

// How many players the condition leaves visible: not deleted (while deleted records are
// hidden) and passing it. The table's position and filter are left alone.
// REQUIRES: the player table is open.
std::uint32_t countPassing(xbase::Workspace& workspace, const FilterCondition& condition);

// The different values of a character field over the table's records that are not deleted,
// as stored (padding included), blank ones left out, in collation order.
// REQUIRES: the player table is open; field names one of its character fields.
std::vector<std::string> distinctValues(xbase::Workspace& workspace, const std::string& field);

}  // namespace data
