// GridColumns: the columns of the main window's grid Browse_1, left to right, in one table.
//
// Each column has its header (Spanish, translated when the grid is built), its width in
// pixels, the field it shows (of the player table, or of another open table through the
// relation) and whether the grid edits it in place. A click on its header, or its item of
// "Ordenar por", orders the list by the column's order name (gridOrderName). A column is known by
// its place in this table (its model column), also after its header has been dragged elsewhere. The
// exports and the headless listing write the same columns. Plain constants, no Qt.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/core/TableAliases.h"
#include "app/i18n/Catalogue.h"
#include "data/PlayerTags.h"
#include "report/CsvListing.h"
#include "xbase/base/AsciiCase.h"

namespace ui {

struct GridColumn {
  const char* header;
  int width;
  const char* table;  // alias of another open table; null: the player table
  const char* field;
  bool editable;
};

inline constexpr std::array<GridColumn, 9> kGridColumns = {{
    {"C\xF3"
     "d.ZKF",
     60, nullptr, "Lic", false},
    {"Jugador", 210, nullptr, "Jug", true},
    {"Cat", 38, nullptr, "Cat", true},
    {"Prov", 40, nullptr, "Prov", true},
    {"ELO", 40, nullptr, "ELO", true},
    {"Partidas", 50, nullptr, "N_Par", true},
    {"Club", 102, app::kClubAlias, "club", false},
    {"F.Nacim.", 70, nullptr, "fech_nac", true},
    {"Fed", 30, nullptr, "fed", true},
}};

// The columns' fields in the form data::RowWindow reads them: "field" or "alias->field".
inline std::vector<std::string> gridColumnSources() {
  std::vector<std::string> out;
  out.reserve(kGridColumns.size());
  for (const GridColumn& c : kGridColumns) {
    out.push_back(c.table == nullptr ? std::string(c.field)
                                     : std::string(c.table) + "->" + c.field);
  }
  return out;
}

// The name a column orders by (data::ColumnOrders), lower case: the player index's tag of
// its field when one has it ("N_Par" orders by "npar"), else its field ("club" is the club's
// name).
inline std::string gridOrderName(const GridColumn& column) {
  if (column.table == nullptr) {
    if (const data::PlayerTag* tag = data::playerTagOfField(column.field)) return tag->name;
  }
  return xbase::asciiLowered(column.field);
}

// The columns as the exports write them, titled through the catalogue in force.
inline std::vector<report::ExportColumn> gridExportColumns() {
  const std::vector<std::string> sources = gridColumnSources();
  std::vector<report::ExportColumn> out;
  for (std::size_t i = 0; i < kGridColumns.size(); ++i) {
    out.push_back({app::translate(kGridColumns[i].header), sources[i]});
  }
  return out;
}

}  // namespace ui
