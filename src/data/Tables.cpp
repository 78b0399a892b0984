#include "data/Tables.h"

#include <filesystem>

#include "app/core/TableAliases.h"
#include "app/failure/CallChain.h"
#include "xbase/base/FileLookup.h"

namespace data {

std::string dataPath(const std::string& folder, const std::string& name) {
  // The folder comes from a settings file written on Windows: "datos\\" is a folder here too.
  return xbase::platformPath(folder) +
         static_cast<char>(std::filesystem::path::preferred_separator) + name;
}

// Every step names its table by alias: when an open was refused quietly, the next operation
// on that table is the one that fails, as "Area de trabajo no usada".
void ABRIRFICHEROS(xbase::Workspace& ws, app::ModuleState& st) {
  app::Routine routine("ABRIRFICHEROS", __LINE__);
  const std::string& dir = st.cPathFichs;

  routine.at(__LINE__);
  ws.use(dataPath(dir, kPlayerTable), app::kPlayerAlias);
  routine.at(__LINE__);
  if (xbase::Workspace::fileExists(dataPath(dir, kPlayerIndex))) {
    ws.require(app::kPlayerAlias).attachIndex(dataPath(dir, kPlayerIndex));
  } else {
    // The first tag names the file; the others go to the table's own index file, which is
    // that same file, so one compound file holds all four.
    ws.require(app::kPlayerAlias).createTag(dataPath(dir, kPlayerIndex), "jug", "upper(Jug)");
    ws.require(app::kPlayerAlias).createTag("", "lic", "lic");
    ws.require(app::kPlayerAlias).createTag("", "elo", "5000-elo");
    ws.require(app::kPlayerAlias).createTag("", "npar", "999-N_Par");
  }
  routine.at(__LINE__);
  ws.require(app::kPlayerAlias).setOrder("jug");

  routine.at(__LINE__);
  ws.use(dataPath(dir, kClubTable), app::kClubAlias);
  routine.at(__LINE__);
  if (xbase::Workspace::fileExists(dataPath(dir, kClubIndex))) {
    ws.require(app::kClubAlias).attachIndex(dataPath(dir, kClubIndex));
  } else {
    ws.require(app::kClubAlias).createTag(dataPath(dir, kClubIndex), "clave", "clave");
    ws.require(app::kClubAlias).createTag("", "club", "club");
  }
  routine.at(__LINE__);
  ws.require(app::kClubAlias).setOrder("club");
  ws.require(app::kClubAlias).evaluate([&] { ANADE1CLUB(ws, st); }, nullptr);
  routine.at(__LINE__);
  ws.require(app::kClubAlias).setOrder("clave");

  routine.at(__LINE__);
  ws.select(app::kPlayerAlias);
  xbase::WorkArea& players = ws.require(app::kPlayerAlias);
  players.setFilter(players.compile(kBaseFilter), kBaseFilter);
  routine.at(__LINE__);
  players.setRelation(ws.require(app::kClubAlias), players.compile("Club"), kClubRelation);
  routine.at(__LINE__);
  players.goTop();
}

void ANADE1CLUB(xbase::Workspace& ws, app::ModuleState& st) {
  RD_ROUTINE("ANADE1CLUB");
  const xbase::WorkArea& clubs = ws.require(app::kClubAlias);
  st.aClubs.push_back(clubs.field("club").text());
  st.aClaves.push_back(clubs.field("clave").text());
}

void CERRARFICHEROS(xbase::Workspace& ws) {
  RD_ROUTINE("CERRARFICHEROS");
  ws.closeAll();
}

}  // namespace data
