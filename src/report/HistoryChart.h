// HistoryChart: a player's Elo by list as a line chart, one point per list in which the player
// appears, the lists' dates along the bottom and each point's games in its tooltip.
//
// Plain functions; the result owns its text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/HistoryPages.h"

namespace report {

// The chart as one inline SVG element. REQUIRES: id holds only letters and digits.
std::string historyChartSvg(std::string_view id, const std::vector<HistoryRow>& rows);

}  // namespace report
