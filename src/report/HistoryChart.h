// HistoryChart: a player's Elo by list as a line chart, laid out once for the page's SVG and
// the window's QPainter (report/ChartLayout.h).
//
// One point per list in which the player appears, placed along the bottom by the list's date
// (lists further apart in time stand further apart), joined by a line; the value axis on the
// left in round steps around the Elo figures; each point's date under the plot (turned when
// the dates do not fit side by side) and its games above it; a point's tooltip names the
// list, the date, the Elo and the games. Plain functions; nothing is kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/ChartLayout.h"
#include "report/HistoryPages.h"
#include "xbase/base/Value.h"

namespace report {

// One point of the chart.
struct HistoryChartPoint {
  std::string list;  // the list's title
  xbase::Date date;
  int elo = 0;
  int games = 0;
};

ChartDrawing layOutHistoryChart(const std::vector<HistoryChartPoint>& points, ChartSize size,
                                const TextWidth& width = estimatedTextWidth);

// The page's chart of the rows, as one inline SVG element (report/SvgChart.h).
// REQUIRES: id holds only letters and digits.
std::string historyChartSvg(std::string_view id, const std::vector<HistoryRow>& rows);

}  // namespace report
