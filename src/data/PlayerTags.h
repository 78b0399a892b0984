// PlayerTags: the tags of the player table's index file "listaelo.cdx", listed once.
//
// The tables' opening builds exactly these tags; ordering the list by a column name uses the
// tag of that name instead of a list sorted in memory (ColumnOrder.h); the grid's columns of
// the tags' fields order by them. Plain constants.
#pragma once

#include <array>
#include <string_view>

namespace data {

struct PlayerTag {
  const char* name;   // tag name, lower case
  const char* key;    // key expression
  const char* field;  // the player field it orders, lower case
  bool descending;    // its order runs from the highest value of the field
};

inline constexpr std::array<PlayerTag, 4> kPlayerTags = {{
    {"jug", "upper(Jug)", "jug", false},
    {"lic", "lic", "lic", false},
    {"elo", "5000-elo", "elo", true},
    {"npar", "999-N_Par", "n_par", true},
}};

// The tag of that name (ASCII case ignored); null when none has it.
const PlayerTag* playerTagNamed(std::string_view name);

// The tag that orders the field (ASCII case ignored); null when none does.
const PlayerTag* playerTagOfField(std::string_view field);

}  // namespace data
