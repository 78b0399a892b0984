// CsvListing: the visible players as comma-separated values, and one player's row for the
// clipboard.
//
// The caller names the columns (the grid's, in the viewer and headless alike), each with its
// title and its source, optionally after a first column "Pos." holding 1, 2, 3, ... in the
// listing's order. Cells are the grid's texts except that dates are yyyy-mm-dd (empty for the empty
// date) and numbers plain digits (a negative number keeps its minus sign), and a text that a
// spreadsheet would run as a formula (beginning with =, +, -, @, a tab or CR) gets a leading
// apostrophe, in the file and the clipboard alike; the club is the name the relation finds. The
// file is UTF-8 with a byte-order mark, one record a line ending in CR LF, fields quoted as RFC
// 4180 says (when they hold a comma, a double quote, CR or LF; quotes doubled). The walk goes over
// the player table's visible records in its active order and filter, as the HTML listings do, and
// leaves the table where it stopped. A table's texts are written as the letters of its code page
// (xbase/text/TableCodePage.h), in the file and the clipboard alike. Nothing is kept between
// calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/Outcome.h"
#include "xbase/area/Workspace.h"

namespace report {

// The export's name for a new file, in the current folder.
inline constexpr const char* kCsvFile = "ListaElo.csv";

struct ExportColumn {
  std::string title;   // Windows-1252, as shown
  std::string source;  // field of the player table, or "alias->field" of another open table
};

// The column titles (Windows-1252), "Pos." (through the catalogue) first when ranked.
std::vector<std::string> exportTitles(const std::vector<ExportColumn>& columns, bool ranked);

// The current player's cells (each in its table's code page, as the engine hands texts over),
// one per column.
// REQUIRES: the tables "listaelo" and "clubs" are open with the relation in force; every
// source names a field of an open table.
std::vector<std::string> exportCells(xbase::Workspace& workspace,
                                     const std::vector<ExportColumn>& columns);

// One CSV record of the cells (Windows-1252 in, UTF-8 out) with its CR LF.
std::string csvRecord(const std::vector<std::string>& cells);

// Writes the visible players to path; with a limit only the first players while the row
// counter is below it. The file is written beside path (path + ".part") and renamed onto it
// when complete (FileReplacement), so on failure (the reason with its system code) a file
// already at path is left as it was.
// REQUIRES: as for exportCells().
app::Outcome<> writeCsvListing(xbase::Workspace& workspace,
                               const std::vector<ExportColumn>& columns, const std::string& path,
                               bool ranked, std::optional<double> limit);

// A table of Windows-1252 texts, title row first, as a CSV file by the rules above (byte-order
// mark, RFC 4180, CR LF), written beside path and renamed onto it when complete as
// writeCsvListing does. textColumns[i] says whether column i holds texts (the rules for a
// table's texts apply to them) or figures, written as they stand; columns past its end are
// texts. rowCodePages[r] is the code page of row r's texts where they are a table's (a row
// past its end: the program's Windows-1252).
app::Outcome<> writeCsvTable(const std::string& path,
                             const std::vector<std::vector<std::string>>& rows,
                             const std::vector<bool>& textColumns,
                             const std::vector<const xbase::TableCodePage*>& rowCodePages = {});

// The title row and the current player's row, tab-separated, lines ending in LF, UTF-8 (what
// a spreadsheet pastes as two rows). Tabs and line breaks inside a cell become blanks.
// REQUIRES: as for exportCells().
std::string clipboardRows(xbase::Workspace& workspace, const std::vector<ExportColumn>& columns);

}  // namespace report
