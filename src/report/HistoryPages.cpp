/*
 * Turns a player's history and the changes between two lists into tables of strings, title row
 * first, and writes each as a CSV file or an HTML page. Both outputs of a kind share the same
 * table function and the same column flags, so their cells cannot drift apart. A page's body is
 * built whole as one string and then handed to writePage(), which frames it and reports failure.
 */
#include "report/HistoryPages.h"

#include <cmath>

#include "app/core/HtmlText.h"
#include "app/i18n/Catalogue.h"
#include "report/CsvListing.h"
#include "report/HistoryChart.h"
#include "report/HtmlWriter.h"
#include "report/TableHtml.h"
#include "xbase/text/DateText.h"

namespace report {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kCharset = "<META charset=\"windows-1252\">";
constexpr const char* kTableStart =
    "<FONT FACE=\"Arial\" SIZE=\"1\"><TABLE border=1 align=\"center\" cellspacing=0>";

// Rounds a half away from zero: 1804.5 becomes 1805.
int whole(double value) { return static_cast<int>(std::lround(value)); }

// Titles are the program's own texts and need no code page, unlike the cells below, which are
// escaped according to the table they came from.
std::string headerCell(const std::string& label) {
  return "<TD align=center><font size=\"1\"><B>" + app::htmlEscaped(label, true) +
         "</B></font></TD>\r\n";
}
std::string leftCell(const std::string& text, const xbase::TableCodePage* page) {
  return "<TD align=left><font size=\"1\">" + tableHtml(text, page) + "</font></TD>\r\n";
}
std::string rightCell(const std::string& text, const xbase::TableCodePage* page) {
  return "<TD align=right><font size=\"1\">" + tableHtml(text, page) + "</font></TD>\r\n";
}

// The table of a page: the titles, then the rows; the first textColumns columns are texts
// (left), the rest figures (right). rowCodePages as writeCsvTable() takes them.
std::string pageTable(const std::vector<std::vector<std::string>>& rows,
                      const std::vector<bool>& text,
                      const std::vector<const xbase::TableCodePage*>& rowCodePages = {}) {
  std::string out = kTableStart;
  out += kCrLf;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    out += "<TR>\r\n";
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (r == 0) {
        out += headerCell(rows[r][c]);
      } else {
        // The index counts the title row too, so rowCodePages needs an entry for row 0. A row past
        // its end gets null, the program's Windows-1252.
        const xbase::TableCodePage* page = r < rowCodePages.size() ? rowCodePages[r] : nullptr;
        // A column past the end of the flags is set right, as a figure, whereas writeCsvTable()
        // takes such a column for text; the flags should therefore cover every column.
        out +=
            c < text.size() && text[c] ? leftCell(rows[r][c], page) : rightCell(rows[r][c], page);
      }
    }
    out += "</TR>\r\n";
  }
  return out + "</TABLE></FONT>\r\n";
}

// One flag per column, in the order of historyTitles() and changeTitles(); a column added or moved
// there must be added or moved here and in the table functions.
const std::vector<bool> kHistoryText = {true, true, false, false};
// The difference counts as a figure so that a negative one, such as -12, reaches the CSV as it
// stands; as a text it would get the apostrophe that guards against formulas.
const std::vector<bool> kChangesText = {true, true, false, false, false, true};

// Writes the page: the writer's frame around body.
app::Outcome<> writePage(const std::string& path, const std::string& title,
                         const std::string& heading, const std::string& body) {
  const int doc = openHtmlDocument(path, title, heading);
  // A negative handle means that no document was opened, so the reason is asked for under
  // kNoDocument and there is nothing to close.
  if (doc < 0) return app::failed(htmlError(kNoDocument));
  writeHtmlText(doc, std::string(kCharset) + kCrLf);
  writeHtmlText(doc, body);
  closeHtmlDocument(doc);
  // The writer buffers: a failed write may show only once the document is closed.
  if (htmlFailed(doc)) return app::failed(htmlError(doc));
  return {};
}

}  // namespace

std::vector<HistoryRow> historyRows(const data::ListHistory& history,
                                    const std::vector<data::HistoryPoint>& points) {
  std::vector<HistoryRow> rows;
  for (const data::HistoryPoint& p : points) {
    // p.list is an index into the lists, so the points must come from this same history.
    const data::RatingList& list = history.lists()[p.list];
    rows.push_back({list.title, xbase::dateText(list.date), whole(p.elo), whole(p.games)});
  }
  return rows;
}

std::vector<std::string> historyTitles() { return {"Lista", "Fecha", "ELO", "Partidas"}; }

std::vector<std::string> changeTitles() {
  return {
      "C\xF3"
      "d.ZKF",
      "Jugador",
      "ELO anterior",
      "ELO",
      "Diferencia",
      "Estado"};
}

std::vector<std::vector<std::string>> historyTable(const std::vector<HistoryRow>& rows) {
  // The title row is there even without rows, so an empty history still gives a file or page with
  // its headings.
  std::vector<std::vector<std::string>> table = {historyTitles()};
  for (const HistoryRow& r : rows) {
    table.push_back({r.list, r.date, std::to_string(r.elo), std::to_string(r.games)});
  }
  return table;
}

std::vector<std::vector<std::string>> changesTable(const std::vector<data::PlayerChange>& changes) {
  std::vector<std::vector<std::string>> table = {changeTitles()};
  for (const data::PlayerChange& c : changes) {
    const bool added = c.kind == data::ChangeKind::Added;
    const bool gone = c.kind == data::ChangeKind::Gone;
    // A player added has no earlier Elo and one gone has no later one; those cells stay empty
    // rather than showing 0, and the difference is given only when both figures exist.
    table.push_back({c.licence, c.name, added ? "" : std::to_string(c.eloBefore),
                     gone ? "" : std::to_string(c.eloAfter),
                     added || gone ? "" : std::to_string(c.difference()),
                     data::changeKindText(c.kind)});
  }
  return table;
}

app::Outcome<> writeHistoryCsv(const std::vector<HistoryRow>& rows, const std::string& path) {
  return writeCsvTable(path, historyTable(rows), kHistoryText);
}

app::Outcome<> writeHistoryPage(const std::vector<HistoryRow>& rows, const std::string& title,
                                const std::string& player, const std::string& path,
                                const xbase::TableCodePage* playerCodePage) {
  std::string body = "<P><B>" + tableHtml(player, playerCodePage) + "</B></P>" + kCrLf;
  // Without rows the chart is left out and the page shows the titles alone. The id keeps to
  // letters, as historyChartSvg() requires.
  if (!rows.empty()) body += "<P>" + historyChartSvg("historial", rows) + "</P>" + kCrLf;
  body += pageTable(historyTable(rows), kHistoryText);
  return writePage(path, title, app::translate("Historial del jugador"), body);
}

namespace {

// The code page of each row of changesTable(): the titles the program's, each change its name's.
std::vector<const xbase::TableCodePage*> changesCodePages(
    const std::vector<data::PlayerChange>& changes) {
  // The leading null stands for the title row and keeps each change's code page on the same index
  // as its row in changesTable().
  std::vector<const xbase::TableCodePage*> pages = {nullptr};
  for (const data::PlayerChange& c : changes) pages.push_back(c.codePage);
  return pages;
}

}  // namespace

app::Outcome<> writeChangesCsv(const std::vector<data::PlayerChange>& changes,
                               const std::string& path) {
  return writeCsvTable(path, changesTable(changes), kChangesText, changesCodePages(changes));
}

app::Outcome<> writeChangesPage(const std::vector<data::PlayerChange>& changes,
                                const std::string& title, const std::string& lists,
                                const std::string& path) {
  // The lists' names are escaped as program text, while the table's rows each go by their own code
  // page.
  const std::string body =
      "<P><B>" + app::htmlEscaped(lists, true) + "</B></P>" + kCrLf +
      pageTable(changesTable(changes), kChangesText, changesCodePages(changes));
  return writePage(path, title, app::translate("Cambios respecto a la lista anterior"), body);
}

// REQUIRES: i is below the number of lists in the history.
std::string listLabel(const data::ListHistory& history, std::size_t i) {
  const data::RatingList& list = history.lists()[i];
  return list.title + " (" + xbase::dateText(list.date) + ")";
}

}  // namespace report
