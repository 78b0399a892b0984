// The chart layout shared by the page and the window: round axes, and value labels that can
// always be read, inside their bar in the bar's contrasting colour or outside every bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "report/ChartLayout.h"
#include "report/FigureText.h"
#include "report/SvgChart.h"
#include "report/support/HtmlTree.h"

namespace {

using report::ChartBar;
using report::ChartDrawing;
using report::ChartRect;
using report::ChartText;

// The box a text covers, for upright texts and those turned to read upwards.
ChartRect boxOf(const ChartText& t) {
  const double w = report::estimatedTextWidth(t.text, t.size);
  const double h = t.size * 0.75;
  const double shift = t.anchor == report::TextAnchor::kStart    ? 0
                       : t.anchor == report::TextAnchor::kMiddle ? w / 2
                                                                 : w;
  if (t.angle == -90) return {t.at.x - h, t.at.y - w + shift, h, w};
  return {t.at.x - shift, t.at.y - h, w, h};
}

bool inside(const ChartRect& inner, const ChartRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

bool overlaps(const ChartRect& a, const ChartRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::vector<std::string> tickTexts(const ChartDrawing& d) {
  std::vector<std::string> out;
  for (const ChartText& t : d.texts) {
    if (t.anchor == report::TextAnchor::kEnd && t.angle == 0) out.push_back(t.text);
  }
  return out;
}

// Every value label lies inside its own bar in the bar's contrasting colour, or touches no bar
// and is drawn in ink; and every bar with a value above zero has one, unless bars are too
// narrow even for a turned one.
void expectReadableValues(const ChartDrawing& d, const std::vector<ChartBar>& bars) {
  ASSERT_EQ(d.marks.size(), bars.size());
  std::size_t labelled = 0;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const std::string value = report::figureText(bars[i].value);
    const auto text = std::find_if(d.texts.begin(), d.texts.end(), [&](const ChartText& t) {
      const ChartRect box = boxOf(t);
      const double centre = box.x + box.width / 2;
      return t.text == value && centre >= d.marks[i].rect.x &&
             centre <= d.marks[i].rect.x + d.marks[i].rect.width && box.y + box.height <= 156;
    });
    if (text == d.texts.end()) continue;
    ++labelled;
    const ChartRect box = boxOf(*text);
    SCOPED_TRACE(value + " of bar " + std::to_string(i));
    if (text->colour == report::kChartOnBar) {
      EXPECT_TRUE(inside(box, d.marks[i].rect));
    } else {
      EXPECT_EQ(text->colour, report::kChartInk);
      for (const report::ChartMark& m : d.marks) EXPECT_FALSE(overlaps(box, m.rect));
      EXPECT_GE(box.y, 0);
    }
  }
  const auto shown =
      std::count_if(bars.begin(), bars.end(), [](const ChartBar& b) { return b.value > 0; });
  EXPECT_EQ(labelled, static_cast<std::size_t>(shown));
}

TEST(ChartLayoutTest, ValueLabelsAreInsideTheirBarOrBesideItNeverAcrossIt) {
  const report::ChartSize size{400, 220};
  const std::vector<std::vector<ChartBar>> charts = {
      // wide bars, tall and short
      {{"Mujeres", 4}, {"Hombres", 975}, {"Sin indicar", 1}},
      // narrow bars with wide figures: the values turn
      {{"a", 975132},
       {"b", 12},
       {"c", 480000},
       {"d", 1},
       {"e", 0},
       {"f", 975132},
       {"g", 2},
       {"h", 300000},
       {"i", 5},
       {"j", 70000},
       {"k", 3},
       {"l", 975000}},
      // one bar among many tiny ones
      {{"1000", 1},
       {"1100", 0},
       {"1200", 1},
       {"1300", 1},
       {"1400", 1},
       {"1500", 1},
       {"1600", 3},
       {"1700", 2},
       {"1800", 1},
       {"1900", 2},
       {"2000", 0},
       {"2100", 1},
       {"2200", 0},
       {"2300", 1}},
  };
  for (const std::vector<ChartBar>& bars : charts) {
    SCOPED_TRACE(bars.front().label);
    expectReadableValues(report::layOutBarChart(bars, size), bars);
  }
  // A label that fits its bar sits inside in white; one that does not sits above in ink.
  const ChartDrawing d = report::layOutBarChart({{"alto", 975}, {"bajo", 1}}, size);
  std::set<std::string> white;
  for (const ChartText& t : d.texts)
    if (t.colour == report::kChartOnBar) white.insert(t.text);
  EXPECT_EQ(white, (std::set<std::string>{"975"}));
}

TEST(ChartLayoutTest, AxesTakeRoundDistinctStepsAndAnEmptyListOnlyZeroAndOne) {
  const report::ChartSize size{400, 220};
  EXPECT_EQ(tickTexts(report::layOutBarChart({}, size)), (std::vector<std::string>{"0", "1"}));
  const ChartDrawing zeros = report::layOutBarChart({{"Araba", 0}, {"Bizkaia", 0}}, size);
  EXPECT_EQ(tickTexts(zeros), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(zeros.marks[1].rect.height, 0);
  EXPECT_EQ(tickTexts(report::layOutBarChart({{"a", 7}}, size)),
            (std::vector<std::string>{"0", "2", "4", "6", "8"}));
  EXPECT_EQ(
      tickTexts(report::layOutBarChart({{"a", 975132}}, size)),
      (std::vector<std::string>{"0", "200.000", "400.000", "600.000", "800.000", "1.000.000"}));
  for (int highest = 0; highest <= 60; ++highest) {
    const std::vector<std::string> ticks =
        tickTexts(report::layOutBarChart({{"a", static_cast<double>(highest)}}, size));
    EXPECT_EQ(std::set<std::string>(ticks.begin(), ticks.end()).size(), ticks.size()) << highest;
    EXPECT_LE(ticks.size(), 11u);
  }
  // Not from zero, and in fractions: as a line of ratings or of means would need.
  const report::ValueAxis ratings = report::valueAxis(1803, 1849, false);
  EXPECT_EQ(ratings.low, 1800);
  EXPECT_EQ(ratings.high, 1850);
  EXPECT_EQ(ratings.step, 10);
  const report::ValueAxis tenths = report::valueAxis(0, 0.3, false);
  EXPECT_DOUBLE_EQ(tenths.step, 0.1);
  EXPECT_EQ(tenths.decimals, 1);
}

TEST(ChartLayoutTest, LongNamesAreCutAndTurnedWhenBarsAreNarrow) {
  std::vector<ChartBar> bars;
  for (int i = 0; i < 10; ++i) bars.push_back({"CLUB DE AJEDREZ NUMERO " + std::to_string(i), 1});
  const ChartDrawing d = report::layOutBarChart(bars, {400, 220});
  int turned = 0;
  for (const ChartText& t : d.texts) {
    if (t.angle != -60) continue;
    ++turned;
    EXPECT_EQ(t.text.substr(t.text.size() - 2), "..");
    EXPECT_LE(t.text.size(), 13u);
  }
  EXPECT_EQ(turned, 10);
  EXPECT_EQ(d.marks[3].label, "CLUB DE AJEDREZ NUMERO 3");  // the tooltip's name is whole
  EXPECT_EQ(d.marks[3].title, "CLUB DE AJEDREZ NUMERO 3: 1");
}

TEST(SvgChartTest, PointsLinesAndTextsAreDrawnAsLaidOut) {
  ChartDrawing d;
  d.width = 120;
  d.height = 80;
  d.lines.push_back({{0, 0.5}, {10, 0.5}, report::kChartGrid});
  d.polylines.push_back({{{10, 20}, {30, 40.25}}, report::kChartBar, 2});
  d.marks.push_back({report::ChartMark::Shape::kPoint,
                     {27, 37, 6, 6},
                     report::kChartBar,
                     "2026-06",
                     1804.6,
                     "2026-06: 1.804,6"});
  d.texts.push_back({{60, 70}, "A&B", report::TextAnchor::kMiddle, -90, report::kChartOnBar});
  const std::string svg = report::svgChart("chtLinea", d);
  const htmltest::ParseResult parsed = htmltest::parseHtml(svg);
  ASSERT_TRUE(parsed.root) << parsed.error;
  EXPECT_NE(svg.find("<line x1=\"0\" y1=\"0.5\" x2=\"10\" y2=\"0.5\" stroke=\"#dddddd\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("<polyline points=\"10,20 30,40.3\""), std::string::npos);
  EXPECT_NE(svg.find("<circle class=\"point\" cx=\"30\" cy=\"40\" r=\"3\" fill=\"#3366cc\">"
                     "<title>2026-06: 1.804,6</title></circle>"),
            std::string::npos);
  EXPECT_NE(svg.find("fill=\"#ffffff\" transform=\"rotate(-90 60,70)\">A&amp;B</text>"),
            std::string::npos);
}

}  // namespace
