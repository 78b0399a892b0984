// SvgChart: a laid-out chart (report/ChartLayout.h) as one inline SVG element, for a page that
// must stand alone (no script, no external file, printable).
//
// Draws the drawing as it stands: a bar is a <rect class="bar">, a point a
// <circle class="point">, each with a <title> holding its mark's title; every text is escaped.
// Plain function; the result owns its text.
#pragma once

#include <string>
#include <string_view>

#include "report/ChartLayout.h"

namespace report {

// REQUIRES: id holds only letters and digits.
std::string svgChart(std::string_view id, const ChartDrawing& drawing);

}  // namespace report
