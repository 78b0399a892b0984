// StatisticsWindow: the window "frmEstadisticas" with the list's statistics as charts, and
// showStatistics, the "Listados" command that opens it.
//
// The window shows the sections of report/StatisticsSections.h in one scrolling column: each
// count as a bar chart (ui/ChartWidget, laid out as the page's) with its table beside it, the
// other figures as tables; every table at the height of all its rows.
// "Guardar gráficos como PNG..." writes every chart into one PNG image; "Cerrar" and Escape
// close the window; its close box is refused like every window's. It owns its widgets and a
// copy of the figures; the dialogs object belongs to the caller and must outlive it.
#pragma once

#include <QDialog>
#include <QImage>
#include <vector>

#include "app/core/ModuleState.h"
#include "app/core/Ports.h"
#include "data/ListStatistics.h"
#include "xbase/area/Workspace.h"

namespace ui {

class ChartWidget;

class StatisticsWindow : public QDialog {
 public:
  // Captions are looked up now, in the catalogue in force.
  StatisticsWindow(const data::ListStatistics& statistics, app::Dialogs& dialogs, QWidget* parent);

  // Every chart, two abreast, on a white page.
  QImage chartsImage() const;
  // Writes chartsImage() as PNG; false when the file cannot be written.
  bool saveCharts(const QString& path) const;

 private:
  // Asks where to save (EstadisticasZKF.png in the current folder first), then saves; a
  // failure is told with the file's name.
  void askAndSave();

  app::Dialogs& dialogs_;
  std::vector<ChartWidget*> charts_;
};

// Computes the statistics of the visible players (a busy pointer meanwhile) and runs the
// window modally over owner.
// REQUIRES: the tables are open as openTables leaves them.
void showStatistics(QWidget* owner, xbase::Workspace& workspace, const app::ModuleState& state,
                    app::Dialogs& dialogs);

}  // namespace ui
