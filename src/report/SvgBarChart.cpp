/*
 * Builds the chart as one growing string: the two axis lines and their figures first, then for
 * each bar its rectangle, its value and its label, so later parts paint over earlier ones. A first
 * pass finds the highest value, which sets the vertical scale. The plot width divided by the
 * number of bars gives a slot, and the slot decides the bar width, whether labels are turned and
 * where they are cut.
 */
#include "report/SvgBarChart.h"

#include <algorithm>
#include <cmath>

#include "report/PlayerListing.h"

namespace report {

namespace {

// Room for the axis and the texts around the plot.
constexpr int kLeft = 36;
constexpr int kRight = 8;
constexpr int kTop = 16;
constexpr int kBottom = 64;
constexpr int kFontSize = 10;
// Labels of narrower bars are turned so that they do not run into each other.
constexpr double kUprightLabelWidth = 44;
// Longer labels are cut under the bar (an upright one to its bar's width); the bar's title
// holds them whole.
constexpr std::size_t kTurnedLabelLength = 11;
constexpr double kCharWidth = 6;

// Rounds to whole pixels, halves away from zero, so 12.5 becomes "13".
std::string px(double v) { return std::to_string(static_cast<long>(std::lround(v))); }

// Escapes content but appends extra as it stands, so extra must be ready-made attributes starting
// with a space.
std::string text(double x, double y, std::string_view content, const std::string& extra) {
  return "<text x=\"" + px(x) + "\" y=\"" + px(y) + "\" font-size=\"" + std::to_string(kFontSize) +
         "\"" + extra + ">" + escapeHtml(content) + "</text>";
}

// The two dots count towards length: with 11, a longer label keeps 9 characters plus "..". A
// length below 2 would wrap the unsigned subtraction; the calls here pass 11 or at least 4.
std::string shortLabel(const std::string& label, std::size_t length) {
  return label.size() <= length ? label : label.substr(0, length - 2) + "..";
}

}  // namespace

std::string svgBarChart(std::string_view id, const std::vector<ChartBar>& bars, SvgSize size) {
  // At the default 400 by 220 the plot is 356 wide and 140 high, with its baseline at y = 156.
  const double plotWidth = size.width - kLeft - kRight;
  const double plotHeight = size.height - kTop - kBottom;
  const double baseline = kTop + plotHeight;
  // Starting from 0 means that an empty list, or one without positive values, leaves highest at 0;
  // the tests below then avoid dividing by it.
  double highest = 0;
  for (const ChartBar& b : bars) highest = std::max(highest, b.value);

  std::string svg = "<svg id=\"" + std::string(id) +
                    "\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(size.width) +
                    "\" height=\"" + px(size.height) + "\" viewBox=\"0 0 " + px(size.width) + " " +
                    px(size.height) + "\" font-family=\"sans-serif\">";
  svg += "<line x1=\"" + px(kLeft) + "\" y1=\"" + px(kTop) + "\" x2=\"" + px(kLeft) + "\" y2=\"" +
         px(baseline) + "\" stroke=\"#000000\"/>";
  svg += "<line x1=\"" + px(kLeft) + "\" y1=\"" + px(baseline) + "\" x2=\"" +
         px(kLeft + plotWidth) + "\" y2=\"" + px(baseline) + "\" stroke=\"#000000\"/>";
  svg += text(kLeft - 4, baseline, "0", " text-anchor=\"end\"");
  if (highest > 0) {
    // A text's y is its baseline, so half the font size is added to centre the figure roughly on
    // the top of the axis.
    svg += text(kLeft - 4, kTop + kFontSize / 2.0, figureText(highest), " text-anchor=\"end\"");
  }

  // With the default width, 8 bars get slots of 44.5 and upright labels of up to 7 characters,
  // while 10 bars get 35.6 and turned labels.
  const double slot = bars.empty() ? plotWidth : plotWidth / static_cast<double>(bars.size());
  // At least one pixel, so that bars stay visible when there are very many.
  const double barWidth = std::max(1.0, slot * 0.8);
  const bool turned = slot < kUprightLabelWidth;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const ChartBar& b = bars[i];
    // A negative value is drawn with height 0, though its title still shows the real figure.
    const double height = highest > 0 ? plotHeight * std::max(0.0, b.value) / highest : 0;
    const double x = kLeft + slot * static_cast<double>(i) + (slot - barWidth) / 2;
    const double centre = x + barWidth / 2;
    svg += "<rect class=\"bar\" x=\"" + px(x) + "\" y=\"" + px(baseline - height) + "\" width=\"" +
           px(barWidth) + "\" height=\"" + px(height) + "\" fill=\"#3366cc\"><title>" +
           escapeHtml(b.label) + ": " + figureText(b.value) + "</title></rect>";
    // Where labels are turned the bars are too narrow for a figure above them, and the value is
    // then found in the title.
    if (b.value > 0 && !turned) {
      svg += text(centre, baseline - height - 3, figureText(b.value), " text-anchor=\"middle\"");
    }
    const double labelY = baseline + kFontSize + 2;
    const std::string label = shortLabel(
        b.label, turned ? kTurnedLabelLength
                        : std::max<std::size_t>(4, static_cast<std::size_t>(slot / kCharWidth)));
    // A turned label ends under the bar's centre and is rotated about that point, so it runs down
    // to the left, clear of the plot.
    svg += turned ? text(centre, labelY, label,
                         " text-anchor=\"end\" transform=\"rotate(-60 " + px(centre) + " " +
                             px(labelY) + ")\"")
                  : text(centre, labelY, label, " text-anchor=\"middle\"");
  }
  return svg + "</svg>";
}

}  // namespace report
