// SvgBarChart: a bar chart as one inline SVG element, for a page that must stand alone (no
// script, no external file, printable).
//
// One <rect class="bar"> per bar, in the order given, zero bars included (height 0), each
// with a <title> naming its label and value; the labels under the bars and the values above
// them are escaped texts. Bars scale to the highest value; the axis shows 0 and that value.
// Plain function; the result owns its text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/StatisticsSections.h"

namespace report {

struct SvgSize {
  int width = 400;
  int height = 220;
};

// REQUIRES: id holds only letters and digits.
std::string svgBarChart(std::string_view id, const std::vector<ChartBar>& bars, SvgSize size = {});

}  // namespace report
