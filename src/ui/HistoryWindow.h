// HistoryWindow: the window "frmHistorial" with a player's Elo across the rating lists, and
// showPlayerHistory, the "Jugadores" command that opens it for the grid's selected player.
//
// A line chart of the Elo by list (ui/ChartWidget, laid out as the page's chart,
// report/HistoryChart.h) above a table (Lista, Fecha, ELO, Partidas); under them, the lists
// that could not be opened. "Cerrar" and Escape close it; its close box is refused like every
// window's. It owns its widgets and a copy of the points.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/core/Ports.h"
#include "report/HistoryChart.h"
#include "xbase/area/Workspace.h"

namespace ui {

class Browse;
class ChartWidget;

class HistoryWindow : public QDialog {
 public:
  // player: the name and licence the window is about, a text of the player table in
  // playerCodePage (null: Windows-1252); notes: the lists left out. Captions are looked up
  // now, in the catalogue in force.
  HistoryWindow(const std::string& player, const std::vector<report::HistoryChartPoint>& points,
                const std::vector<std::string>& notes, QWidget* parent,
                const xbase::TableCodePage* playerCodePage = nullptr);

  ChartWidget* chart() const { return chart_; }

 private:
  ChartWidget* chart_ = nullptr;
};

// Reads the grid's selected player (the table's current record is left as it was), opens
// the lists read-only (a busy pointer meanwhile) and runs the window modally over owner. No
// selected player, or one in no list: a message instead.
// REQUIRES: the player table is open as openTables leaves it.
void showPlayerHistory(QWidget* owner, xbase::Workspace& workspace, const Browse& grid,
                       app::Dialogs& dialogs);

}  // namespace ui
