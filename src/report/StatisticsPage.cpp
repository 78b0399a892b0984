#include "report/StatisticsPage.h"

#include "app/core/HtmlText.h"
#include "app/i18n/Catalogue.h"
#include "report/FileReplacement.h"
#include "report/HtmlWriter.h"
#include "report/StatisticsSections.h"
#include "report/SvgChart.h"
#include "report/TableHtml.h"

namespace report {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr ChartSize kPageChart{400, 220};

// Texts are Windows-1252 bytes (a table's characters Windows-1252 lacks as numeric character
// references); the declaration lies within the first 1,024 bytes, where browsers look for it.
constexpr const char* kCharset = "<META charset=\"windows-1252\">";
constexpr const char* kPageStyle =
    "<style>@page{size:A4;margin:12mm}"
    ".seccion{break-inside:avoid;page-break-inside:avoid;margin:0 0 14px 0}"
    ".seccion h3{font-size:110%;color:#0000cc;margin:4px 0}"
    "table.cifras{border-collapse:collapse;font-size:9pt}"
    "table.cifras th,table.cifras td{border:1px solid #808080;padding:1px 5px}"
    "table.cifras th{background-color:#f0f0f0}"
    "td.texto{text-align:left}td.cifra{text-align:right}</style>";

std::string table(const StatisticsSection& s) {
  std::string out = "<TABLE class=\"cifras\">";
  if (!s.columns.empty()) {
    out += "<TR>";
    for (const std::string& c : s.columns) out += "<TH>" + app::htmlEscaped(c, true) + "</TH>";
    out += "</TR>";
  }
  out += kCrLf;
  for (const std::vector<std::string>& row : s.rows) {
    out += "<TR>";
    for (std::size_t i = 0; i < row.size(); ++i) {
      out += i < s.textColumns ? "<TD class=\"texto\">" : "<TD class=\"cifra\">";
      out += tableHtml(row[i], columnCodePage(s, i)) + "</TD>";
    }
    out += "</TR>";
    out += kCrLf;
  }
  return out + "</TABLE>";
}

std::string section(const StatisticsSection& s) {
  std::string out = "<DIV class=\"seccion\" id=\"sec" + s.id + "\"><H3>" +
                    app::htmlEscaped(s.title, true) + "</H3>" + kCrLf;
  if (s.bars.empty()) {
    out += table(s);
  } else {
    out += "<TABLE><TR><TD valign=\"top\">" +
           svgChart("cht" + s.id, layOutBarChart(s.bars, kPageChart)) + "</TD>" + kCrLf +
           "<TD valign=\"top\">" + table(s) + "</TD></TR></TABLE>";
  }
  return out + "</DIV>" + kCrLf;
}

}  // namespace

app::Outcome<> writeStatisticsPage(const data::ListStatistics& statistics, const std::string& title,
                                   const std::string& path) {
  // Written under a temporary name and renamed when complete: a failure leaves an earlier
  // page as it was.
  FileReplacement file(path);
  const int doc =
      openHtmlDocument(file.partPath(), title, app::translate("Estad\xEDsticas de la lista"));
  if (doc < 0) return app::failed(withOsCode(htmlError(kNoDocument), htmlErrorCode(kNoDocument)));
  writeHtmlText(doc, std::string(kCharset) + kPageStyle + kCrLf);
  for (const StatisticsSection& s : statisticsSections(statistics)) writeHtmlText(doc, section(s));
  closeHtmlDocument(doc);
  // The writer buffers: a failed write may show only once the document is closed.
  if (htmlFailed(doc)) return app::failed(withOsCode(htmlError(doc), htmlErrorCode(doc)));
  return file.commit();
}

}  // namespace report
