// GridColumns: the columns of the main window's grid Browse_1, left to right, in one table.
//
// Each column has its header (Spanish, translated when the grid is built), its width in
// pixels, the field it shows (of the player table, or of another open table through the
// relation), whether the grid edits it in place, and the tag a click on its header orders by.
// A column is known by its place in this table (its model column), also after its header has
// been dragged elsewhere. The exports and the headless listing write the same columns. Plain
// constants, no Qt.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/core/TableAliases.h"
#include "app/i18n/Catalogue.h"
#include "report/CsvListing.h"
#include "xbase/base/AsciiCase.h"

namespace ui {

struct GridColumn {
  const char* header;
  int width;
  const char* table;  // alias of another open table; null: the player table
  const char* field;
  bool editable;
  const char* orderTag;  // null: a click on the header does nothing
};

inline constexpr std::array<GridColumn, 9> kGridColumns = {{
    {"C\xF3"
     "d.ZKF",
     60, nullptr, "Lic", false, "lic"},
    {"Jugador", 210, nullptr, "Jug", true, "jug"},
    {"Cat", 38, nullptr, "Cat", true, nullptr},
    {"Prov", 40, nullptr, "Prov", true, nullptr},
    {"ELO", 40, nullptr, "ELO", true, "elo"},
    {"Partidas", 50, nullptr, "N_Par", true, "npar"},
    {"Club", 102, app::kClubAlias, "club", false, nullptr},
    {"F.Nacim.", 70, nullptr, "fech_nac", true, nullptr},
    {"Fed", 30, nullptr, "fed", true, nullptr},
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

// The name a column orders by: its tag, or else its field ("club" is the club's name).
inline std::string gridOrderName(const GridColumn& column) {
  return xbase::asciiLowered(column.orderTag != nullptr ? column.orderTag : column.field);
}

// The columns as the exports write them, titled through the catalogue in force.
inline std::vector<report::ExportColumn> gridExportColumns() {
  const std::vector<std::string> sources = gridColumnSources();
  std::vector<report::ExportColumn> out;
  for (std::size_t i = 0; i < kGridColumns.size(); ++i) {
    out.push_back({app::I18N(kGridColumns[i].header), sources[i]});
  }
  return out;
}

}  // namespace ui
