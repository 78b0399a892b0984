// StatisticsPage: the list's statistics as one HTML page, "EstadisticasZKF.htm", for the
// federation's web site.
//
// The page has the HTML writer's frame (the list title as it stands, then the heading
// "Estadísticas de la lista"), the sections of StatisticsSections in order, each chart drawn
// as inline SVG beside its table, and nothing outside the file: no script, no image, no style
// sheet. Table texts are escaped. A print style fits it on A4 pages, no section split. The
// document lives inside one call.
#pragma once

#include <string>

#include "app/core/Outcome.h"
#include "data/ListStatistics.h"

namespace report {

// The page's file, in the current folder.
inline constexpr const char* kStatisticsFile = "EstadisticasZKF.htm";

// Writes the page into path, beside it first and renamed onto it when complete
// (FileReplacement): on failure the reason has its system code, and a file already at path is
// left as it was.
app::Outcome<> writeStatisticsPage(const data::ListStatistics& statistics, const std::string& title,
                                   const std::string& path);

}  // namespace report
