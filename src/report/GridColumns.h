// GridColumns: the columns of the main window's player grid, left to right.
//
// One list for every place that shows or exports the grid's columns: the grid itself, the
// any-column order and the exports. Headers are the Spanish texts the catalogue translates;
// sources are fields of the player table or "alias->field" of another open table. Constants
// only.
#pragma once

#include <array>

namespace report {

struct GridColumn {
  const char* header;     // Spanish, translated where it is shown
  int width;              // in the grid, pixels
  const char* source;     // field of listaelo, or alias->field
  bool editable;          // in the grid
  const char* orderName;  // what ColumnOrders::apply() and "--order" take for it
};

inline constexpr int kGridColumnCount = 9;

inline constexpr std::array<GridColumn, kGridColumnCount> kGridColumns = {{
    {"C\xF3"
     "d.ZKF",
     60, "Lic", false, "lic"},
    {"Jugador", 210, "Jug", true, "jug"},
    {"Cat", 38, "Cat", true, "cat"},
    {"Prov", 40, "Prov", true, "prov"},
    {"ELO", 40, "ELO", true, "elo"},
    {"Partidas", 50, "N_Par", true, "npar"},
    {"Club", 102, "clubs->club", false, "club"},
    {"F.Nacim.", 70, "fech_nac", true, "fech_nac"},
    {"Fed", 30, "fed", true, "fed"},
}};

}  // namespace report
