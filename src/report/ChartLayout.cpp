/*
 * Turns figures into positioned shapes and texts, working in pixels with y growing downwards. The
 * bar layout first fixes the value axis, because the width of its labels decides how much room is
 * left for the plot. One pass over the bars then chooses a single text direction for the whole
 * chart, and a second places each bar, its value and its name. The text measure passed in drives
 * these choices, so another font can give another layout.
 */
#include "report/ChartLayout.h"

#include <algorithm>
#include <cmath>

#include "report/FigureText.h"

namespace report {

namespace {

// Room around the plot for the texts; the left side follows the axis labels.
constexpr double kTop = 16;
constexpr double kRight = 8;
constexpr double kBottom = 64;
constexpr double kTick = 4;
constexpr double kGap = 3;  // between a text and what it labels
constexpr int kTicks = 5;
// Names narrower than this upright are cut, then turned once the bars are narrower still.
constexpr double kUprightNameWidth = 44;
constexpr double kTurnedNameChars = 11;
constexpr double kNameAngle = -60;
constexpr double kUpwards = -90;
// The share of a text's size above its baseline that its digits take.
constexpr double kAscent = 0.75;

std::string tickText(const ValueAxis& axis, double value) {
  return figureText(value, axis.decimals);
}

}  // namespace

// Counts bytes, which are characters in a single-byte code page: 4 bytes at size 10 give 26
// pixels.
double estimatedTextWidth(std::string_view text, double size) {
  return 0.65 * size * static_cast<double>(text.size());
}

// From 0 to 37 the raw step 7.4 is rounded up to 10, giving ticks 0, 10, 20, 30 and 40.
ValueAxis valueAxis(double low, double high, bool wholeFigures) {
  ValueAxis axis;
  if (!std::isfinite(low) || !std::isfinite(high)) low = high = 0;
  if (high < low) std::swap(low, high);
  double step = (high - low) / kTicks;
  // Equal ends would give a step of 0, whose logarithm is not finite.
  if (step <= 0) step = wholeFigures ? 1 : std::max(std::abs(high), 1.0) / kTicks;
  const double magnitude = std::pow(10.0, std::floor(std::log10(step)));
  const double ratio = step / magnitude;
  step = (ratio <= 1 ? 1 : ratio <= 2 ? 2 : ratio <= 5 ? 5 : 10) * magnitude;
  // A highest figure of 2 gives a step of 0.5 here, raised to 1.
  if (wholeFigures) step = std::max(step, 1.0);
  axis.step = step;
  axis.low = std::floor(low / step) * step;
  axis.high = std::ceil(high / step) * step;
  // Keeps high above low, since axisY divides by their difference.
  if (axis.high <= axis.low) axis.high = axis.low + step;
  // A step of 0.05 needs 2 decimals. The small subtraction stops rounding error in the logarithm
  // from adding one to an exact power such as 0.01.
  axis.decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  const int count = static_cast<int>(std::lround((axis.high - axis.low) / step));
  // Multiplying avoids the error that repeated adding would build up, and makes the first tick
  // exactly axis.low, which addValueAxis compares with.
  for (int i = 0; i <= count; ++i) axis.ticks.push_back(axis.low + step * i);
  return axis;
}

double valueAxisWidth(const ValueAxis& axis, const TextWidth& width) {
  double widest = 0;
  for (double t : axis.ticks) widest = std::max(widest, width(tickText(axis, t), kChartFontSize));
  return widest + kTick + kGap + 2;
}

// Values off the axis are held at its ends. With y 16, height 140 and an axis from 0 to 40, 30
// stands at 156 - 105 = 51.
double axisY(const ChartRect& plot, const ValueAxis& axis, double value) {
  const double share = (value - axis.low) / (axis.high - axis.low);
  return plot.y + plot.height - plot.height * std::clamp(share, 0.0, 1.0);
}

void addValueAxis(ChartDrawing& drawing, const ChartRect& plot, const ValueAxis& axis) {
  const double bottom = plot.y + plot.height;
  for (double t : axis.ticks) {
    const double y = axisY(plot, axis, t);
    // The lowest tick gets no grid line because the base line runs there.
    if (t != axis.low) drawing.lines.push_back({{plot.x, y}, {plot.x + plot.width, y}, kChartGrid});
    drawing.lines.push_back({{plot.x - kTick, y}, {plot.x, y}, kChartInk});
    drawing.texts.push_back({{plot.x - kTick - kGap, y + kChartFontSize * kAscent / 2},
                             tickText(axis, t),
                             TextAnchor::kEnd});
  }
  drawing.lines.push_back({{plot.x, plot.y}, {plot.x, bottom}, kChartInk});
  drawing.lines.push_back({{plot.x, bottom}, {plot.x + plot.width, bottom}, kChartInk});
}

// The dots count towards the width: at 6.5 pixels a character, "Barcelona" in 40 pixels becomes
// "Barc..", 39 wide.
std::string fittedText(const std::string& text, double width, double size,
                       const TextWidth& measure) {
  if (measure(text, size) <= width) return text;
  std::string cut = text;
  while (cut.size() > 2) {
    cut.pop_back();
    if (measure(cut + "..", size) <= width) break;
  }
  return cut + "..";
}

ChartDrawing layOutBarChart(const std::vector<ChartBar>& bars, ChartSize size,
                            const TextWidth& width) {
  ChartDrawing d;
  d.width = size.width;
  d.height = size.height;
  double highest = 0;
  bool whole = true;
  for (const ChartBar& b : bars) {
    highest = std::max(highest, b.value);
    whole = whole && b.value == std::floor(b.value);
  }
  const ValueAxis axis = valueAxis(0, highest, whole);
  const double left = valueAxisWidth(axis, width);
  // The minimum of 1 keeps the plot's sides positive when the margins use up the whole size.
  const ChartRect plot{left, kTop, std::max(1.0, size.width - left - kRight),
                       std::max(1.0, size.height - kTop - kBottom)};
  addValueAxis(d, plot, axis);
  if (bars.empty()) return d;

  const double baseline = plot.y + plot.height;
  // A 370 pixel plot with 10 bars has slots of 37 and bars of 29.6, centred in them.
  const double slot = plot.width / static_cast<double>(bars.size());
  const double barWidth = std::max(1.0, slot * 0.8);
  const double fontSize = kChartFontSize;

  std::vector<std::string> values;
  bool upright = true;
  bool namesFit = true;
  for (const ChartBar& b : bars) {
    values.push_back(figureText(b.value));
    // One value too wide turns them all; zero and negative figures have no say, as their value is
    // not written.
    if (b.value > 0 && width(values.back(), fontSize) > slot - 2) upright = false;
    if (width(b.label, fontSize) > slot - 2) namesFit = false;
  }
  // A turned text takes its font height across the slot, so it needs 12 pixels at size 10.
  const bool turned = !upright && fontSize + 2 <= slot;
  const bool uprightNames = namesFit || slot >= kUprightNameWidth;
  // Turned names are cut by length along the slant, 71.5 pixels at size 10, whatever the slot's
  // width.
  const double nameWidth =
      uprightNames ? slot - 2 : estimatedTextWidth("x", fontSize) * kTurnedNameChars;

  for (std::size_t i = 0; i < bars.size(); ++i) {
    const ChartBar& b = bars[i];
    // A negative figure is drawn as a bar of no height.
    const double top = axisY(plot, axis, std::max(0.0, b.value));
    const double x = plot.x + slot * static_cast<double>(i) + (slot - barWidth) / 2;
    const double centre = x + barWidth / 2;
    const double height = baseline - top;
    d.marks.push_back({ChartMark::Shape::kBar,
                       {x, top, barWidth, height},
                       kChartBar,
                       b.label,
                       b.value,
                       b.label + ": " + values[i],
                       b.codePage});

    if (b.value > 0 && (upright || turned)) {
      const double textWidth = width(values[i], fontSize);
      ChartText t{{centre, 0}, values[i], TextAnchor::kMiddle};
      if (upright) {
        // Inside, the text needs a gap on both sides and above and below: at size 10 the bar must
        // be at least 16 pixels high.
        if (textWidth + 2 * kGap <= barWidth && fontSize + 2 * kGap <= height) {
          t.at.y = top + kGap + fontSize * kAscent;
          t.colour = kChartOnBar;
        } else {
          t.at.y = top - kGap;
        }
      } else {
        t.angle = kUpwards;
        // Moves the baseline right by half the digits' height, so that the turned text is centred
        // on the bar.
        t.at.x = centre + fontSize * kAscent / 2;
        const bool inside = fontSize + 2 <= barWidth && textWidth + 2 * kGap <= height;
        // The text also goes below the bar's top when, placed above, it would run past the
        // drawing's upper edge.
        if (inside || top - kGap - textWidth < 0) {
          t.anchor = TextAnchor::kEnd;
          t.at.y = top + kGap;
          t.colour = kChartOnBar;
        } else {
          t.anchor = TextAnchor::kStart;
          t.at.y = top - kGap;
        }
      }
      d.texts.push_back(std::move(t));
    }

    const double nameY = baseline + fontSize + 2;
    const std::string name = fittedText(b.label, nameWidth, fontSize, width);
    if (uprightNames) {
      d.texts.push_back({{centre, nameY}, name, TextAnchor::kMiddle});
    } else {
      // Anchored at its end, the slanted name finishes under its bar and extends down to the left.
      d.texts.push_back({{centre, nameY}, name, TextAnchor::kEnd, kNameAngle});
    }
    // Must follow the push of the name, so that back() is the name and not the value.
    d.texts.back().codePage = b.codePage;
  }
  return d;
}

}  // namespace report
