#include "report/PlayerListing.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "app/core/HtmlText.h"
#include "app/core/TableAliases.h"
#include "app/failure/CallChain.h"
#include "app/i18n/Catalogue.h"
#include "report/FileReplacement.h"
#include "report/HtmlWriter.h"
#include "report/TableHtml.h"
#include "xbase/text/NumberText.h"
#include "xbase/text/Text.h"

namespace report {

namespace {

constexpr const char* kHeading = "Lista de jugadores";
constexpr const char* kTableStart =
    "<FONT FACE=\"Arial\" SIZE=\"1\"><TABLE border=1 align=\"center\" cellspacing=0>";
constexpr const char* kInitialLimit = "100";

// Gathers the cells of one document in one reused buffer and hands them to the writer many
// rows at a time (all of them at the latest in handOver() or when it goes away). Every piece
// ends in a line break or a tag, never in a blank, so the writer's dropping of trailing
// blanks treats the batch as it would treat each piece.
class CellWriter {
 public:
  explicit CellWriter(int doc) : doc_(doc) {}
  ~CellWriter() { handOver(); }
  CellWriter(const CellWriter&) = delete;
  CellWriter& operator=(const CellWriter&) = delete;

  // REQUIRES: text is not empty and does not end in a blank, or nothing is pending.
  void text(std::string_view text) { put(text); }
  void header(const char* label) {
    put("<TD align=center><font size=\"1\"><B>");
    put(label);
    put("</B></TD>\r\n");
  }
  // page: the code page of the field's table (null: Windows-1252).
  void left(std::string_view fieldText, const xbase::TableCodePage* page = nullptr) {
    put("<TD align=left><font size=\"1\">");
    if (page == nullptr) {
      char* at = room(app::kMaxEscapedPerByte * fieldText.size());
      used_ = static_cast<std::size_t>(app::putHtmlEscaped(at, fieldText, true) - buffer_.data());
    } else {
      char* at = room(kMaxTableHtmlPerByte * fieldText.size());
      used_ = static_cast<std::size_t>(putTableHtml(at, fieldText, page) - buffer_.data());
    }
    put("</TD>\r\n");
  }
  // REQUIRES: width > 0 (as for each right() below).
  void right(double value, int width) {
    put("<TD align=right><font size=\"1\">");
    const auto w = static_cast<std::size_t>(width);
    xbase::putNumberText(room(w), value, width);
    used_ += w;
    put("</TD>\r\n");
  }
  // A null (Visual FoxPro) shows as blanks of the width.
  void right(const xbase::Value& value, int width) {
    if (!value.isNull()) return right(value.number(), width);
    put("<TD align=right><font size=\"1\">");
    const auto w = static_cast<std::size_t>(width);
    std::memset(room(w), ' ', w);
    used_ += w;
    put("</TD>\r\n");
  }
  // A row is complete; the batch goes to the writer once it is large.
  void endRow() {
    if (used_ >= kBatch) handOver();
  }
  void handOver() {
    if (used_ == 0) return;
    writeHtmlText(doc_, std::string_view(buffer_.data(), used_));
    used_ = 0;
  }

 private:
  // Large enough that the writer passes each batch to the file in one write.
  static constexpr std::size_t kBatch = std::size_t{256} * 1024;

  // Where the next n bytes go; the buffer grows to hold them.
  char* room(std::size_t n) {
    if (buffer_.size() - used_ < n) buffer_.resize(std::max(2 * buffer_.size(), used_ + n));
    return buffer_.data() + used_;
  }
  void put(std::string_view piece) {
    if (piece.empty()) return;
    std::memcpy(room(piece.size()), piece.data(), piece.size());
    used_ += piece.size();
  }

  int doc_;
  std::vector<char> buffer_;  // bytes [0, used_) are pending
  std::size_t used_ = 0;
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
    playersPage = players.codePage();
    clubsPage = clubs.codePage();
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
  const xbase::TableCodePage* playersPage;
  const xbase::TableCodePage* clubsPage;
};

// A text field of the current record, read in place when the record holds it as it is; page:
// the code page of the area's table, as for CellWriter::left().
void leftField(CellWriter& cells, const xbase::WorkArea& area, int index,
               const xbase::TableCodePage* page) {
  if (std::string_view text; area.textInPlace(index, text)) return cells.left(text, page);
  cells.left(area.field(index).text(), page);
}

// One player row; a place (when above 0) and a row number go in first cells of their own.
void playerRow(CellWriter& cells, const RowFields& f, std::optional<int> row, long place = 0) {
  cells.text("<TR>\r\n");
  if (place > 0) cells.right(static_cast<double>(place), xbase::Value::kDefaultWidth);
  if (row) cells.right(*row, xbase::Value::kDefaultWidth);
  leftField(cells, f.players, f.lic, f.playersPage);
  leftField(cells, f.players, f.jug, f.playersPage);
  leftField(cells, f.clubs, f.club, f.clubsPage);
  leftField(cells, f.players, f.cat, f.playersPage);
  leftField(cells, f.players, f.prov, f.playersPage);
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
    if (!closed_) closeHtmlDocument(doc_);
  }
  OpenDocument(const OpenDocument&) = delete;
  OpenDocument& operator=(const OpenDocument&) = delete;
  void close() {
    closed_ = true;
    closeHtmlDocument(doc_);
  }

 private:
  int doc_;
  bool closed_ = false;
};

std::string listingPath() { return (std::filesystem::current_path() / kListingFile).string(); }

void writeAndOpen(xbase::Workspace& workspace, app::ModuleState& state, app::Dialogs& dialogs,
                  app::Shell& shell, std::optional<double> limit) {
  if (const app::Outcome<> written = writePlayerListing(workspace, state, kListingFile, limit);
      !written) {
    // Opening the page now would show what an earlier listing left there.
    dialogs.stop("No se pudo escribir el fichero " + listingPath() + ": " + written.reason(), "");
    return;
  }
  shell.openDocument(listingPath());
}

}  // namespace

void writeFullListingRow(xbase::Workspace& workspace, app::ModuleState& state) {
  app::Routine guard("RD_HTMLJUG1", __LINE__);
  CellWriter cells(state.htmlDocument);
  playerRow(cells, RowFields(workspace), std::nullopt);
}

void writeNumberedListingRow(xbase::Workspace& workspace, app::ModuleState& state, int row) {
  app::Routine guard("RD_HTMLNJUG1", __LINE__);
  CellWriter cells(state.htmlDocument);
  playerRow(cells, RowFields(workspace), row);
}

app::Outcome<> writePlayerListing(xbase::Workspace& workspace, app::ModuleState& state,
                                  const std::string& path, std::optional<double> limit,
                                  bool ranked) {
  // Written under a temporary name and renamed when complete: a failure leaves an earlier
  // page as it was.
  FileReplacement file(path);
  state.htmlDocument = openHtmlDocument(file.partPath(), state.listTitle, kHeading);
  const int doc = state.htmlDocument;
  if (doc < 0) return app::failed(withOsCode(htmlError(kNoDocument), htmlErrorCode(kNoDocument)));
  OpenDocument document(doc);
  CellWriter cells(doc);
  cells.text(kTableStart);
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
  cells.handOver();
  writeHtmlText(doc, "</TABLE>");
  document.close();
  // The writer buffers: a failed write may show only once the document is closed.
  if (htmlFailed(doc)) return app::failed(withOsCode(htmlError(doc), htmlErrorCode(doc)));
  return file.commit();
}

void writeFullListing(xbase::Workspace& workspace, app::ModuleState& state, app::Dialogs& dialogs,
                      app::Shell& shell) {
  app::Routine guard("RD_HTMLJUG", __LINE__);
  writeAndOpen(workspace, state, dialogs, shell, std::nullopt);
}

void writeFirstNListing(xbase::Workspace& workspace, app::ModuleState& state, app::Dialogs& dialogs,
                        app::Shell& shell) {
  app::Routine guard("RD_HTMLNJUG", __LINE__);
  const std::string answer = dialogs.input(app::translate("N\xFAmero de jugadores a imprimir"),
                                           app::translate("\xA1Introduzca...!"), kInitialLimit);
  const double n = xbase::numberFromText(xbase::allTrim(answer));
  writeAndOpen(workspace, state, dialogs, shell, n);
}

}  // namespace report
