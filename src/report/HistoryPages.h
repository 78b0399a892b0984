// HistoryPages: a player's Elo across the rating lists and the changes since the previous
// list, as CSV files and as HTML pages in the style of the player listings.
//
// The history has one row per list in which the player appears, in list order: "Lista" (the
// list's title), "Fecha" (its date, dd-mm-yyyy), "ELO", "Partidas"; its page shows the same
// table under a line chart of the Elo by list (inline SVG). The changes have one row per
// player added, gone or whose Elo changed: "Cód.ZKF", "Jugador", "ELO anterior", "ELO",
// "Diferencia", "Estado" ("Alta", "Baja", "Cambio"), in the order data::compareLists gives.
// CSV files follow the export's rules (report/CsvListing.h); pages go through the HTML writer
// and escape the tables' texts. Each writer returns false with the reason on failure. Plain
// functions; nothing is kept.
#pragma once

#include <string>
#include <vector>

#include "app/core/Outcome.h"
#include "data/ListChanges.h"
#include "data/ListHistory.h"

namespace report {

// The files' names for new files, in the current folder.
inline constexpr const char* kHistoryCsvFile = "Historial.csv";
inline constexpr const char* kHistoryPageFile = "Historial.htm";
inline constexpr const char* kChangesCsvFile = "Cambios.csv";
inline constexpr const char* kChangesPageFile = "Cambios.htm";

// One row of a player's history (Windows-1252 texts).
struct HistoryRow {
  std::string list;  // the list's title
  std::string date;  // dd-mm-yyyy
  int elo = 0;
  int games = 0;
};

std::vector<HistoryRow> historyRows(const data::ListHistory& history,
                                    const std::vector<data::HistoryPoint>& points);

// The column titles, Windows-1252.
std::vector<std::string> historyTitles();
std::vector<std::string> changeTitles();

// The rows of the files, title row first.
std::vector<std::vector<std::string>> historyTable(const std::vector<HistoryRow>& rows);
std::vector<std::vector<std::string>> changesTable(const std::vector<data::PlayerChange>& changes);

app::Outcome<> writeHistoryCsv(const std::vector<HistoryRow>& rows, const std::string& path);
// title: the list in force's title (the page's title); player: the name and licence shown
// above the chart, a text of the player table in playerCodePage (null: Windows-1252).
app::Outcome<> writeHistoryPage(const std::vector<HistoryRow>& rows, const std::string& title,
                                const std::string& player, const std::string& path,
                                const xbase::TableCodePage* playerCodePage = nullptr);

app::Outcome<> writeChangesCsv(const std::vector<data::PlayerChange>& changes,
                               const std::string& path);
// lists: which two lists are compared ("previous -> current"), shown above the table.
app::Outcome<> writeChangesPage(const std::vector<data::PlayerChange>& changes,
                                const std::string& title, const std::string& lists,
                                const std::string& path);

// "Title (dd-mm-yyyy)" of list i of the history.
std::string listLabel(const data::ListHistory& history, std::size_t i);

}  // namespace report
