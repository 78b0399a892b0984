#include "data/Tables.h"

#include <array>
#include <filesystem>
#include <vector>

#include "app/core/TableAliases.h"
#include "app/failure/CallChain.h"
#include "data/PlayerTags.h"
#include "xbase/base/FileLookup.h"
#include "xbase/text/Text.h"

namespace data {

namespace {

struct ClubTag {
  const char* name;
  const char* key;
};
constexpr std::array<ClubTag, 2> kClubTags = {{{"clave", "clave"}, {"club", "club"}}};

bool hasTag(const xbase::WorkArea& area, const std::string& name) {
  for (const xbase::TagInfo& t : area.tags()) {
    if (xbase::upper(t.name) == xbase::upper(name)) return true;
  }
  return false;
}

// Attaches the table's index file, or creates it when missing. The file is named like the table,
// so it is the table's own index file: one compound file holds all the tags, written in one
// pass and put in place whole. A tag the file lacks is built like those of a missing file:
// without it, choosing that order would silently give record-number order. So is a tag an
// earlier build left in an order its header does not declare: seeks and edits would follow the
// declared order and miss its keys.
template <class Tags>
void openIndex(xbase::Workspace& ws, const char* alias, const std::string& indexPath,
               const Tags& tags) {
  xbase::WorkArea& area = ws.require(alias);
  if (xbase::Workspace::fileExists(indexPath)) {
    area.attachIndex(indexPath);
    for (const auto& t : tags) {
      if (!hasTag(area, t.name) || area.outOfRecordedOrder(t.name))
        area.createTag(indexPath, t.name, t.key);
    }
    return;
  }
  std::vector<xbase::TagDefinition> all;
  for (const auto& t : tags) all.push_back({t.name, t.key, "", false});
  area.reindex(all);
}

}  // namespace

std::string dataPath(const std::string& folder, const std::string& name) {
  // The folder comes from a settings file written on Windows: "datos\\" is a folder here too.
  return xbase::platformPath(folder) +
         static_cast<char>(std::filesystem::path::preferred_separator) + name;
}

// Every step names its table by alias: when an open was refused quietly, the next operation
// on that table is the one that fails, as "Area de trabajo no usada".
void openTables(xbase::Workspace& ws, app::ModuleState& st) {
  app::Routine routine("ABRIRFICHEROS", __LINE__);
  const std::string& dir = st.dataFolder;

  routine.at(__LINE__);
  ws.use(dataPath(dir, kPlayerTable), app::kPlayerAlias);
  routine.at(__LINE__);
  openIndex(ws, app::kPlayerAlias, dataPath(dir, kPlayerIndex), kPlayerTags);
  routine.at(__LINE__);
  ws.require(app::kPlayerAlias).setOrder("jug");

  routine.at(__LINE__);
  ws.use(dataPath(dir, kClubTable), app::kClubAlias);
  routine.at(__LINE__);
  openIndex(ws, app::kClubAlias, dataPath(dir, kClubIndex), kClubTags);
  routine.at(__LINE__);
  ws.require(app::kClubAlias).setOrder("club");
  ws.require(app::kClubAlias).evaluate([&] { addClub(ws, st); }, nullptr);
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

void addClub(xbase::Workspace& ws, app::ModuleState& st) {
  RD_ROUTINE("ANADE1CLUB");
  const xbase::WorkArea& clubs = ws.require(app::kClubAlias);
  st.clubNames.push_back(clubs.field("club").text());
  st.clubKeys.push_back(clubs.field("clave").text());
}

void closeTables(xbase::Workspace& ws) {
  RD_ROUTINE("CERRARFICHEROS");
  ws.closeAll();
}

}  // namespace data
