#include "report/HistoryChart.h"

#include <algorithm>
#include <cstdio>

#include "report/PlayerListing.h"

namespace report {

namespace {

constexpr double kWidth = 480, kHeight = 240;
constexpr double kLeft = 48, kRight = 16, kTop = 16, kBottom = 40;

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

}  // namespace

std::string historyChartSvg(std::string_view id, const std::vector<HistoryRow>& rows) {
  int low = rows.empty() ? 0 : rows.front().elo, high = low;
  for (const HistoryRow& r : rows) {
    low = std::min(low, r.elo);
    high = std::max(high, r.elo);
  }
  // Round steps of 50 around the figures, never an empty range.
  low = (low / 50) * 50 - 50;
  high = (high / 50) * 50 + 50;
  const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
  const auto x = [&](std::size_t i) {
    return kLeft + (rows.size() < 2
                        ? plotW / 2
                        : plotW * static_cast<double>(i) / static_cast<double>(rows.size() - 1));
  };
  const auto y = [&](int elo) { return kTop + plotH * (high - elo) / double(high - low); };
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"" + std::string(id) +
                    "\" width=\"" + number(kWidth) + "\" height=\"" + number(kHeight) + "\">";
  out += "<line x1=\"" + number(kLeft) + "\" y1=\"" + number(kTop) + "\" x2=\"" + number(kLeft) +
         "\" y2=\"" + number(kTop + plotH) + "\" stroke=\"#000\"/>";
  out += "<line x1=\"" + number(kLeft) + "\" y1=\"" + number(kTop + plotH) + "\" x2=\"" +
         number(kLeft + plotW) + "\" y2=\"" + number(kTop + plotH) + "\" stroke=\"#000\"/>";
  for (int v : {low, high}) {
    out += "<text x=\"" + number(kLeft - 4) + "\" y=\"" + number(y(v) + 4) +
           "\" text-anchor=\"end\" font-size=\"10\">" + std::to_string(v) + "</text>";
  }
  std::string points;
  for (std::size_t i = 0; i < rows.size(); ++i)
    points += number(x(i)) + "," + number(y(rows[i].elo)) + " ";
  out += "<polyline class=\"line\" fill=\"none\" stroke=\"#3366cc\" stroke-width=\"2\" points=\"" +
         points + "\"/>";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const HistoryRow& r = rows[i];
    out += "<circle class=\"point\" cx=\"" + number(x(i)) + "\" cy=\"" + number(y(r.elo)) +
           "\" r=\"4\" fill=\"#3366cc\"><title>" + escapeHtml(r.list) + " " + r.date + ": " +
           std::to_string(r.elo) + " (" + std::to_string(r.games) + ")</title></circle>";
    out += "<text x=\"" + number(x(i)) + "\" y=\"" + number(kTop + plotH + 14) +
           "\" text-anchor=\"middle\" font-size=\"10\">" + r.date + "</text>";
  }
  return out + "</svg>";
}

}  // namespace report
