// ListTables: small player and club tables for the list tests, written through the engine.
//
// A TempFolder is a fresh folder removed with everything in it when the object ends;
// CurrentFolder switches the current folder for a scope. writePlayers() and writeClubs() write
// listaelo.dbf and clubs.dbf (no index files: opening them builds the tags; the players' FED
// field may be a memo field); visibleRecords()
// walks what an area shows. Header
// only, shared by the data, report and ui tests; nothing outlives the test that uses it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"

namespace testlists {

struct Player {
  std::string lic{};
  std::string jug{};
  std::string club{};
  double elo = 1500;
  double nPar = 0;
  double varElo = 0;
  int lastYear = 0;  // year of the last game on 1 July; 0: empty date
  std::string sexo = "V";
  std::string prov = "B";
  std::string cat = "1";
  bool deleted = false;
  int birthYear = 0;  // born on 1 July of that year; 0: empty date
  std::string fed = "ESP";
};

struct Club {
  std::string clave{};
  std::string club{};
  bool deleted = false;
};

using testing_support::TempFolder;

// The records the area shows, in its order.
inline std::vector<std::uint32_t> visibleRecords(xbase::WorkArea& area) {
  std::vector<std::uint32_t> recs;
  for (area.goTop(); !area.eof(); area.skip(1)) recs.push_back(area.recNo());
  return recs;
}

// Makes dir the current folder while it lives.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~CurrentFolder() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

inline void put(xbase::WorkArea& area, const char* field, const xbase::Value& value) {
  area.writeField(area.fieldIndex(field), value);
}

// How the player table keeps its federation field: a character field of width 3, or a memo
// field (for the grid's memo editing).
enum class FedField { Character, Memo };

inline void writePlayers(const std::string& dir, const std::vector<Player>& players,
                         FedField fed = FedField::Character) {
  const std::string path = dir + "/listaelo.dbf";
  xbase::Workspace::createTable(path, {{"LIC", 'C', 6, 0},
                                       {"JUG", 'C', 30, 0},
                                       {"CAT", 'C', 3, 0},
                                       {"PROV", 'C', 2, 0},
                                       {"ELO", 'N', 5, 0},
                                       {"N_PAR", 'N', 4, 0},
                                       {"VAR_ELO", 'N', 5, 0},
                                       {"CLUB", 'C', 4, 0},
                                       {"FECH_NAC", 'D', 8, 0},
                                       fed == FedField::Memo ? xbase::FieldInfo{"FED", 'M', 10, 0}
                                                             : xbase::FieldInfo{"FED", 'C', 3, 0},
                                       {"FECHA_ULT", 'D', 8, 0},
                                       {"SEXO", 'C', 1, 0}});
  xbase::Workspace ws;
  xbase::WorkArea& area = *ws.use(path, "listaelo");
  for (const Player& p : players) {
    area.appendBlank();
    put(area, "LIC", xbase::Value::character(p.lic));
    put(area, "JUG", xbase::Value::character(p.jug));
    put(area, "CAT", xbase::Value::character(p.cat));
    put(area, "PROV", xbase::Value::character(p.prov));
    put(area, "ELO", xbase::Value::number(p.elo, 5));
    put(area, "N_PAR", xbase::Value::number(p.nPar, 4));
    put(area, "VAR_ELO", xbase::Value::number(p.varElo, 5));
    put(area, "CLUB", xbase::Value::character(p.club));
    put(area, "FED", xbase::Value::character(p.fed));
    if (p.lastYear != 0) {
      put(area, "FECHA_ULT", xbase::Value::date(xbase::Date::fromYmd(p.lastYear, 7, 1)));
    }
    put(area, "SEXO", xbase::Value::character(p.sexo));
    if (p.birthYear != 0) {
      put(area, "FECH_NAC", xbase::Value::date(xbase::Date::fromYmd(p.birthYear, 7, 1)));
    }
    if (p.deleted) area.setDeleted(true);
  }
  ws.closeAll();
}

inline void writeClubs(const std::string& dir, const std::vector<Club>& clubs) {
  const std::string path = dir + "/clubs.dbf";
  xbase::Workspace::createTable(path, {{"CLAVE", 'C', 4, 0}, {"CLUB", 'C', 20, 0}});
  xbase::Workspace ws;
  xbase::WorkArea& area = *ws.use(path, "clubs");
  for (const Club& c : clubs) {
    area.appendBlank();
    put(area, "CLAVE", xbase::Value::character(c.clave));
    put(area, "CLUB", xbase::Value::character(c.club));
    if (c.deleted) area.setDeleted(true);
  }
  ws.closeAll();
}

}  // namespace testlists
