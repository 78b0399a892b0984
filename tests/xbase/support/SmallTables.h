// SmallTables: tiny player and club tables made through the engine, for work-area and
// expression tests.
#pragma once

#include <string>
#include <vector>

#include "xbase/area/Workspace.h"

namespace xbase::testing {

// Rows of plain C++ values become table files on disk. Each maker creates the file, opens it in a
// workspace local to the function and appends one record per row, writing fields by position. That
// workspace ends with the call, so a test opens the finished file in a workspace of its own.
struct PlayerRow {
  std::string lic, jug;
  double elo;
  std::string club;
  bool deleted = false;
};

inline const std::vector<FieldInfo>& playerFields() {
  static const std::vector<FieldInfo> f = {{"Lic", 'C', 6, 0},       {"Jug", 'C', 12, 0},
                                           {"ELO", 'N', 4, 0},       {"Club", 'C', 3, 0},
                                           {"fecha_ult", 'D', 8, 0}, {"sexo", 'C', 1, 0}};
  return f;
}

// Creates path with the rows, through a workspace of its own.
inline void makePlayers(const std::string& path, const std::vector<PlayerRow>& rows) {
  Workspace::createTable(path, playerFields());
  Workspace ws;
  WorkArea* a = ws.use(path, "p");
  for (const PlayerRow& r : rows) {
    a->appendBlank();
    // Positions follow playerFields(). fecha_ult and sexo are not written here and stay as
    // appendBlank leaves them.
    a->writeField(0, Value::character(r.lic));
    a->writeField(1, Value::character(r.jug));
    a->writeField(2, Value::number(r.elo));
    a->writeField(3, Value::character(r.club));
    if (r.deleted) a->setDeleted(true);
  }
}

inline void makeClubs(const std::string& path,
                      const std::vector<std::pair<std::string, std::string>>& rows) {
  // clave is three characters wide, like Club in the player table, so the two can be matched.
  Workspace::createTable(path, {{"clave", 'C', 3, 0}, {"club", 'C', 10, 0}});
  Workspace ws;
  WorkArea* a = ws.use(path, "c");
  for (const auto& [key, name] : rows) {
    a->appendBlank();
    a->writeField(0, Value::character(key));
    a->writeField(1, Value::character(name));
  }
}

}  // namespace xbase::testing
