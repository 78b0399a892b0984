// StatisticsSections: the list's statistics laid out for people, once for both the window and
// the page.
//
// statisticsSections() turns the figures into sections, each a heading, a table of texts and,
// for the counts, the bars of a chart; the window draws them with widgets, the page as HTML
// with inline SVG, so both show the same texts in the same order. Headings and column titles
// are the program's Spanish texts through the catalogue in force; cells are plain texts (the
// club and player names as the tables hold them, trimmed, never escaped here). Plain values.
#pragma once

#include <string>
#include <vector>

#include "data/ListStatistics.h"
#include "report/ChartLayout.h"
#include "report/FigureText.h"

namespace report {

struct StatisticsSection {
  std::string id;     // a name for the section's widgets and elements: "Histograma", ...
  std::string title;  // translated
  std::vector<std::string> columns;            // the table's column titles; none: no header
  std::vector<std::vector<std::string>> rows;  // each as many cells as columns (or two)
  std::vector<ChartBar> bars;                  // the chart; empty: a table alone
  std::size_t textColumns = 1;                 // the first ones hold texts, the others figures
  // The code page of each column's texts, where they are a table's (club and player names in
  // a table marked with one); a column past its end: the program's Windows-1252.
  std::vector<const xbase::TableCodePage*> codePages = {};
};

// The code page of column c's texts in s.
inline const xbase::TableCodePage* columnCodePage(const StatisticsSection& s, std::size_t c) {
  return c < s.codePages.size() ? s.codePages[c] : nullptr;
}

// The summary first, then the histogram, the three count charts, the two club tables and the
// largest gains. Figures as report/FigureText.h writes them: means and the median (a mean of
// two ratings for an even count) with one decimal, counts and ratings whole.
std::vector<StatisticsSection> statisticsSections(const data::ListStatistics& statistics);

}  // namespace report
