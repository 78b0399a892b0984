/*
 * Writes a finished drawing out as SVG markup without laying anything out itself. Lines come
 * first, then polylines, marks and texts, and since SVG paints in document order, marks cover the
 * lines and texts stay on top. The small helpers each turn one kind of element into a string,
 * sharing px for numbers and colour for colours.
 */
#include "report/SvgChart.h"

#include <cmath>
#include <cstdio>

#include "report/TableHtml.h"

namespace report {

namespace {

// Pixels to a tenth, without a trailing ".0".
std::string px(double v) {
  // Working in whole tenths keeps rounding in one place: 12.34 gives 123 and "12.3", while 11.98
  // gives 120 and "12".
  const long tenths = std::lround(v * 10);
  std::string out = std::to_string(tenths / 10);
  // Between -1 and 0 the integer division yields 0 and loses the sign: -0.3 is -3 tenths, which
  // must come out as "-0.3".
  if (tenths < 0 && tenths > -10) out = "-0";
  // The remainder of a negative number is negative, hence labs: -123 tenths give "-12" and then
  // ".3".
  if (tenths % 10 != 0) out += "." + std::to_string(std::labs(tenths % 10));
  return out;
}

std::string colour(ChartColour c) {
  // Exactly "#rrggbb" and its terminator, for components from 0 to 255.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
  return text;
}

std::string point(ChartPoint p) { return px(p.x) + "," + px(p.y); }

const char* anchorName(TextAnchor a) {
  switch (a) {
    case TextAnchor::kStart:
      return "start";
    case TextAnchor::kMiddle:
      return "middle";
    case TextAnchor::kEnd:
      return "end";
  }
  // Reached only by a value outside the enumerators; it falls back to SVG's own default anchor.
  return "start";
}

std::string line(const ChartLine& l) {
  return "<line x1=\"" + px(l.from.x) + "\" y1=\"" + px(l.from.y) + "\" x2=\"" + px(l.to.x) +
         "\" y2=\"" + px(l.to.y) + "\" stroke=\"" + colour(l.colour) + "\"/>";
}

std::string polyline(const ChartPolyline& p) {
  std::string points;
  for (const ChartPoint& q : p.points) points += (points.empty() ? "" : " ") + point(q);
  return "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + colour(p.colour) +
         "\" stroke-width=\"" + px(p.width) + "\"/>";
}

// A point is drawn as a circle in the middle of its rect with half the width as radius: x 10 and
// width 6 give cx 13 and r 3. The rect's height affects just the centre.
std::string mark(const ChartMark& m) {
  const std::string title = "<title>" + tableHtml(m.title, m.codePage) + "</title>";
  if (m.shape == ChartMark::Shape::kPoint) {
    return "<circle class=\"point\" cx=\"" + px(m.rect.x + m.rect.width / 2) + "\" cy=\"" +
           px(m.rect.y + m.rect.height / 2) + "\" r=\"" + px(m.rect.width / 2) + "\" fill=\"" +
           colour(m.colour) + "\">" + title + "</circle>";
  }
  return "<rect class=\"bar\" x=\"" + px(m.rect.x) + "\" y=\"" + px(m.rect.y) + "\" width=\"" +
         px(m.rect.width) + "\" height=\"" + px(m.rect.height) + "\" fill=\"" + colour(m.colour) +
         "\">" + title + "</rect>";
}

std::string text(const ChartText& t) {
  std::string out = "<text x=\"" + px(t.at.x) + "\" y=\"" + px(t.at.y) + "\" font-size=\"" +
                    px(t.size) + "\" text-anchor=\"" + anchorName(t.anchor) + "\"";
  // Ink-coloured text carries no fill attribute and takes SVG's default fill.
  if (t.colour != kChartInk) out += " fill=\"" + colour(t.colour) + "\"";
  // The rotation names the text's own anchor point as centre; without it the text would swing
  // around the drawing's origin.
  if (t.angle != 0) out += " transform=\"rotate(" + px(t.angle) + " " + point(t.at) + ")\"";
  return out + ">" + tableHtml(t.text, t.codePage) + "</text>";
}

}  // namespace

std::string svgChart(std::string_view id, const ChartDrawing& d) {
  std::string svg = "<svg id=\"" + std::string(id) +
                    "\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(d.width) +
                    "\" height=\"" + px(d.height) + "\" viewBox=\"0 0 " + px(d.width) + " " +
                    px(d.height) + "\" font-family=\"sans-serif\">";
  for (const ChartLine& l : d.lines) svg += line(l);
  for (const ChartPolyline& p : d.polylines) svg += polyline(p);
  for (const ChartMark& m : d.marks) svg += mark(m);
  for (const ChartText& t : d.texts) svg += text(t);
  return svg + "</svg>";
}

}  // namespace report
