#include "report/PlayerListing.h"

#include <filesystem>

#include "app/CallChain.h"
#include "app/Catalogue.h"
#include "report/HtmlWriter.h"
#include "xbase/NumberText.h"
#include "xbase/Text.h"

namespace report {

namespace {

constexpr const char* kPlayers = "listaelo";
constexpr const char* kClubs = "clubs";
constexpr const char* kHeading = "Lista de jugadores";
constexpr const char* kTableStart =
    "<FONT FACE=\"Arial\" SIZE=\"1\"><TABLE border=1 align=\"center\" cellspacing=0>";
constexpr const char* kCrLf = "\r\n";
constexpr const char* kInitialLimit = "100";

void headerCell(int doc, const char* label) {
  HTML_TEXT(doc,
            std::string("<TD align=center><font size=\"1\"><B>") + label + "</B></TD>" + kCrLf);
}

void textCell(int doc, const std::string& text) {
  HTML_TEXT(doc, "<TD align=left><font size=\"1\">" + escapeHtml(text) + "</TD>" + kCrLf);
}

void numberCell(int doc, double value, int width) {
  HTML_TEXT(
      doc, "<TD align=right><font size=\"1\">" + xbase::numberText(value, width) + "</TD>" + kCrLf);
}

void headerRow(int doc, bool numbered) {
  HTML_TEXT(doc, std::string("<TR>") + kCrLf);
  if (numbered) headerCell(doc, "#");
  for (const char* label : {"LIC", "JUGADOR", "CLUB", "CAT", "PROV", "PARTIDAS", "+-ELO", "ELO"}) {
    headerCell(doc, label);
  }
  HTML_TEXT(doc, "</TR>");
}

// The eight cells of a player, without the row's frame.
void playerCells(xbase::Workspace& workspace, int doc) {
  const xbase::WorkArea& players = workspace.require(kPlayers);
  textCell(doc, players.field("LIC").text());
  textCell(doc, players.field("JUG").text());
  textCell(doc, workspace.require(kClubs).field("CLUB").text());
  textCell(doc, players.field("CAT").text());
  textCell(doc, players.field("PROV").text());
  numberCell(doc, players.field("N_PAR").number(), 3);
  numberCell(doc, players.field("VAR_ELO").number(), 4);
  numberCell(doc, players.field("ELO").number(), 4);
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
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void RD_HTMLJUG1(xbase::Workspace& workspace, app::ModuleState& state) {
  app::Routine guard("RD_HTMLJUG1", __LINE__);
  HTML_TEXT(state.CFICHHTM, std::string("<TR>") + kCrLf);
  playerCells(workspace, state.CFICHHTM);
  HTML_TEXT(state.CFICHHTM, std::string("</TR>") + kCrLf);
}

void RD_HTMLNJUG1(xbase::Workspace& workspace, app::ModuleState& state, int row) {
  app::Routine guard("RD_HTMLNJUG1", __LINE__);
  HTML_TEXT(state.CFICHHTM, std::string("<TR>") + kCrLf);
  numberCell(state.CFICHHTM, row, xbase::Value::kDefaultWidth);
  playerCells(workspace, state.CFICHHTM);
  HTML_TEXT(state.CFICHHTM, std::string("</TR>") + kCrLf);
}

bool writePlayerListing(xbase::Workspace& workspace, app::ModuleState& state,
                        const std::string& path, std::optional<double> limit, std::string* reason) {
  state.CFICHHTM = HTML_INI1(path, state.cTitLista, kHeading);
  const int doc = state.CFICHHTM;
  if (doc < 0) {
    if (reason != nullptr) *reason = htmlError(kNoDocument);
    return false;
  }
  OpenDocument document(doc);
  HTML_TEXT(doc, kTableStart);
  headerRow(doc, limit.has_value());
  xbase::WorkArea& players = workspace.require(kPlayers);
  players.goTop();
  int counter = 0;
  while (!players.eof()) {
    if (limit) {
      if (!(counter < *limit)) break;
      ++counter;
      RD_HTMLNJUG1(workspace, state, counter);
    } else {
      RD_HTMLJUG1(workspace, state);
    }
    players.skip(1);
  }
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
