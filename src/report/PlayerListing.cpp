#include "report/PlayerListing.h"

#include <filesystem>
#include <stdexcept>

#include "app/core/HtmlText.h"
#include "app/core/TableAliases.h"
#include "app/failure/CallChain.h"
#include "app/i18n/Catalogue.h"
#include "report/HtmlWriter.h"
#include "xbase/text/NumberText.h"
#include "xbase/text/Text.h"

namespace report {

namespace {

constexpr const char* kHeading = "Lista de jugadores";
constexpr const char* kTableStart =
    "<FONT FACE=\"Arial\" SIZE=\"1\"><TABLE border=1 align=\"center\" cellspacing=0>";
constexpr const char* kInitialLimit = "100";

// Gathers the cells of one document and hands them to the writer a row at a time (at the
// latest when it goes away). Every piece ends in a line break, so the writer's dropping of
// trailing blanks treats the row as it would treat each piece.
class CellWriter {
 public:
  explicit CellWriter(int doc) : doc_(doc) {}
  ~CellWriter() { endRow(); }
  CellWriter(const CellWriter&) = delete;
  CellWriter& operator=(const CellWriter&) = delete;

  // REQUIRES: text is not empty and does not end in a blank, or nothing is pending.
  void text(std::string_view text) { row_.append(text); }
  void header(const char* label) {
    row_ += "<TD align=center><font size=\"1\"><B>";
    row_ += label;
    row_ += "</B></TD>\r\n";
  }
  void left(std::string_view fieldText) {
    row_ += "<TD align=left><font size=\"1\">";
    app::appendHtmlEscaped(row_, fieldText, true);
    row_ += "</TD>\r\n";
  }
  void right(double value, int width) {
    row_ += "<TD align=right><font size=\"1\">";
    row_ += xbase::numberText(value, width);
    row_ += "</TD>\r\n";
  }
  // A null (Visual FoxPro) shows as blanks of the width.
  void right(const xbase::Value& value, int width) {
    if (!value.isNull()) return right(value.number(), width);
    row_ += "<TD align=right><font size=\"1\">";
    row_.append(static_cast<std::size_t>(width), ' ');
    row_ += "</TD>\r\n";
  }
  void endRow() {
    if (row_.empty()) return;
    HTML_TEXT(doc_, row_);
    row_.clear();
  }

 private:
  int doc_;
  std::string row_;
};

void headerRow(CellWriter& cells, bool numbered, bool ranked) {
  cells.text("<TR>\r\n");
  if (ranked) cells.header("Pos.");
  if (numbered) cells.header("#");
  for (const char* label : {"LIC", "JUGADOR", "CLUB", "CAT", "PROV", "PARTIDAS", "+-ELO", "ELO"}) {
    cells.header(label);
  }
  cells.text("</TR>");
  cells.endRow();
}

// The fields a row shows, looked up once per listing.
struct RowFields {
  explicit RowFields(xbase::Workspace& workspace)
      : players(workspace.require(app::kPlayerAlias)), clubs(workspace.require(app::kClubAlias)) {
    lic = require(players, "LIC");
    jug = require(players, "JUG");
    cat = require(players, "CAT");
    prov = require(players, "PROV");
    nPar = require(players, "N_PAR");
    varElo = require(players, "VAR_ELO");
    elo = require(players, "ELO");
    club = require(clubs, "CLUB");
  }

  // The field's index; a missing field raises the engine's failure for it.
  static int require(const xbase::WorkArea& area, const char* name) {
    const int index = area.fieldIndex(name);
    if (index < 0) {
      area.field(name);
      throw std::out_of_range(std::string("no field ") + name);
    }
    return index;
  }

  const xbase::WorkArea& players;
  const xbase::WorkArea& clubs;
  int lic, jug, cat, prov, nPar, varElo, elo, club;
};

// One player row; a place (when above 0) and a row number go in first cells of their own.
void playerRow(CellWriter& cells, const RowFields& f, std::optional<int> row, long place = 0) {
  cells.text("<TR>\r\n");
  if (place > 0) cells.right(static_cast<double>(place), xbase::Value::kDefaultWidth);
  if (row) cells.right(*row, xbase::Value::kDefaultWidth);
  cells.left(f.players.field(f.lic).text());
  cells.left(f.players.field(f.jug).text());
  cells.left(f.clubs.field(f.club).text());
  cells.left(f.players.field(f.cat).text());
  cells.left(f.players.field(f.prov).text());
  cells.right(f.players.field(f.nPar), 3);
  cells.right(f.players.field(f.varElo), 4);
  cells.right(f.players.field(f.elo), 4);
  cells.text("</TR>\r\n");
  cells.endRow();
}

// Ends the document when the walk is left by a failure, so the file is not held open.
class OpenDocument {
 public:
  explicit OpenDocument(int doc) : doc_(doc) {}
  ~OpenDocument() {
    if (!closed_) HTML_END(doc_);
  }
  OpenDocument(const OpenDocument&) = delete;
  OpenDocument& operator=(const OpenDocument&) = delete;
  void close() {
    closed_ = true;
    HTML_END(doc_);
  }

 private:
  int doc_;
  bool closed_ = false;
};

std::string listingPath() { return (std::filesystem::current_path() / kListingFile).string(); }

void writeAndOpen(xbase::Workspace& workspace, app::ModuleState& state, app::Dialogs& dialogs,
                  app::Shell& shell, std::optional<double> limit) {
  std::string reason;
  if (!writePlayerListing(workspace, state, kListingFile, limit, &reason)) {
    // Opening the page now would show what an earlier listing left there.
    dialogs.stop("No se pudo escribir el fichero " + listingPath() + ": " + reason, "");
    return;
  }
  shell.openDocument(listingPath());
}

}  // namespace

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  app::appendHtmlEscaped(out, text, true);
  return out;
}

void RD_HTMLJUG1(xbase::Workspace& workspace, app::ModuleState& state) {
  app::Routine guard("RD_HTMLJUG1", __LINE__);
  CellWriter cells(state.CFICHHTM);
  playerRow(cells, RowFields(workspace), std::nullopt);
}

void RD_HTMLNJUG1(xbase::Workspace& workspace, app::ModuleState& state, int row) {
  app::Routine guard("RD_HTMLNJUG1", __LINE__);
  CellWriter cells(state.CFICHHTM);
  playerRow(cells, RowFields(workspace), row);
}

bool writePlayerListing(xbase::Workspace& workspace, app::ModuleState& state,
                        const std::string& path, std::optional<double> limit, std::string* reason,
                        bool ranked) {
  state.CFICHHTM = HTML_INI1(path, state.cTitLista, kHeading);
  const int doc = state.CFICHHTM;
  if (doc < 0) {
    if (reason != nullptr) *reason = htmlError(kNoDocument);
    return false;
  }
  OpenDocument document(doc);
  CellWriter cells(doc);
  cells.text(kTableStart);
  cells.endRow();
  headerRow(cells, limit.has_value(), ranked);
  const RowFields fields(workspace);
  xbase::WorkArea& players = workspace.require(app::kPlayerAlias);
  players.goTop();
  // The row routines' work, with the fields looked up once for all rows.
  int counter = 0;
  long place = 0;
  while (!players.eof()) {
    ++place;
    const long shownPlace = ranked ? place : 0;
    if (limit) {
      if (!(counter < *limit)) break;
      ++counter;
      app::Routine row("RD_HTMLNJUG1", __LINE__);
      playerRow(cells, fields, counter, shownPlace);
    } else {
      app::Routine row("RD_HTMLJUG1", __LINE__);
      playerRow(cells, fields, std::nullopt, shownPlace);
    }
    players.skip(1);
  }
  cells.endRow();
  HTML_TEXT(doc, "</TABLE>");
  document.close();
  // The writer buffers: a failed write may show only once the document is closed.
  if (htmlFailed(doc)) {
    if (reason != nullptr) *reason = htmlError(doc);
    return false;
  }
  return true;
}

void RD_HTMLJUG(xbase::Workspace& workspace, app::ModuleState& state, app::Dialogs& dialogs,
                app::Shell& shell) {
  app::Routine guard("RD_HTMLJUG", __LINE__);
  writeAndOpen(workspace, state, dialogs, shell, std::nullopt);
}

void RD_HTMLNJUG(xbase::Workspace& workspace, app::ModuleState& state, app::Dialogs& dialogs,
                 app::Shell& shell) {
  app::Routine guard("RD_HTMLNJUG", __LINE__);
  const std::string answer = dialogs.input(app::I18N("N\xFAmero de jugadores a imprimir"),
                                           app::I18N("\xA1Introduzca...!"), kInitialLimit);
  const double n = xbase::numberFromText(xbase::allTrim(answer));
  writeAndOpen(workspace, state, dialogs, shell, n);
}

}  // namespace report
