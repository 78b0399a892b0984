// ListPeriods: three small rating periods in folders of their own under one folder, with the
// settings file naming them, for the list-history tests (data, report, headless commands).
//
// The periods are "P1" (folder p1, no FECHA: its header date 15-01-2003 is its date), "P2"
// (p2, FECHA 01-07-2003 although its header says 2020) and "P3" (p3, FECHA 01-01-2004, the
// list in force); the settings file names them out of date order (P3, P1, P2). p1 has no
// index file, p2 and p3 have their LIC tag. Between them: Elo changes, players added, a
// player gone, a player deleted (absent), a licence beginning with "K" (never seen) and an
// unchanged player. The model (kPeriods) is what the tests compute their expectations from.
// Header only; nothing outlives the test that uses it.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data/support/ListTables.h"
#include "support/Portable.h"
#include "xbase/area/Workspace.h"

namespace testlists {

struct Period {
  const char* section;
  const char* folder;
  const char* title;
  const char* fecha;  // empty: none
  int headerYear, headerMonth, headerDay;
  bool indexed;
  std::vector<Player> players;
};

inline const std::vector<Period>& periods() {
  static const std::vector<Period> all = {
      {"P1",
       "p1",
       "Enero 2003",
       "",
       2003,
       1,
       15,
       false,
       {{.lic = "1001", .jug = "ARRIETA, JON", .elo = 1500, .nPar = 10, .prov = "BI"},
        {.lic = "1002", .jug = "BENGOETXEA, MIREN", .elo = 1600, .nPar = 5, .prov = "GI"},
        {.lic = "1003", .jug = "LASA, UNAI", .elo = 1700, .nPar = 7, .prov = "GI"},
        {.lic = "K001", .jug = "KANPOKOA, ANE", .elo = 2000, .nPar = 3, .prov = "GI"},
        {.lic = "1004",
         .jug = "OTEGI, IKER",
         .elo = 1450,
         .nPar = 2,
         .prov = "BI",
         .deleted = true}}},
      {"P2",
       "p2",
       "Julio 2003",
       "01-07-2003",
       2020,
       5,
       5,
       true,
       {{.lic = "1002", .jug = "BENGOETXEA, MIREN", .elo = 1600, .nPar = 9, .prov = "GI"},
        {.lic = "1001", .jug = "ARRIETA, JON", .elo = 1520, .nPar = 14, .prov = "BI"},
        {.lic = "1003", .jug = "LASA, UNAI", .elo = 1690, .nPar = 12, .prov = "GI"},
        {.lic = "1005", .jug = "ZUBIA, AMAIA", .elo = 1400, .nPar = 4, .prov = "GI"},
        {.lic = "1004", .jug = "OTEGI, IKER", .elo = 1450, .nPar = 6, .prov = "BI"},
        {.lic = "K001", .jug = "KANPOKOA, ANE", .elo = 2010, .nPar = 4, .prov = "GI"}}},
      {"P3",
       "p3",
       "Enero 2004",
       "01-01-2004",
       2004,
       1,
       2,
       true,
       {{.lic = "1001", .jug = "ARRIETA, JON", .elo = 1550, .nPar = 20, .prov = "BI"},
        {.lic = "1002", .jug = "BENGOETXEA, MIREN", .elo = 1600, .nPar = 9, .prov = "GI"},
        {.lic = "1005", .jug = "ZUBIA, AMAIA", .elo = 1380, .nPar = 8, .prov = "GI"},
        {.lic = "1006", .jug = "MUGIKA, ENEKO", .elo = 1800, .nPar = 11, .prov = "BI"},
        {.lic = "1004",
         .jug = "OTEGI, IKER",
         .elo = 1460,
         .nPar = 7,
         .prov = "BI",
         .deleted = true},
        {.lic = "K001", .jug = "KANPOKOA, ANE", .elo = 2020, .nPar = 5, .prov = "GI"}}},
  };
  return all;
}

// Sets the table's header date of last update, as another program writing the list would.
inline void setHeaderDate(const std::string& table, int year, int month, int day) {
  std::fstream f(table, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(1);
  const char bytes[3] = {static_cast<char>(year - 1900), static_cast<char>(month),
                         static_cast<char>(day)};
  f.write(bytes, 3);
}

inline std::string periodsSettings() {
  return "[LISTA]\r\nLISTA=P3\r\n\r\n"
         "[P3]\r\nPATHFICHS=p3\r\nTITLISTA=Enero 2004\r\nFECHA=01-01-2004\r\n\r\n"
         "[P1]\r\nPATHFICHS=p1\r\nTITLISTA=Enero 2003\r\n\r\n"
         "[P2]\r\nPATHFICHS=p2\r\nTITLISTA=Julio 2003\r\nFECHA=01-07-2003\r\n";
}

// Writes the three periods and rankdesk.ini under root, anew.
inline void buildPeriods(const std::string& root) {
  for (const Period& p : periods()) {
    const std::string dir = root + "/" + p.folder;
    std::filesystem::create_directories(dir);
    writePlayers(dir, p.players);
    writeClubs(dir, {{"B001", "Bilbao XT"}, {"G001", "Donostia XT"}});
    if (p.indexed) {
      xbase::Workspace ws;
      ws.use(dir + "/listaelo.dbf", "listaelo")
          ->reindex({{"jug", "upper(Jug)", "", false}, {"lic", "lic", "", false}});
      ws.closeAll();
    }
    setHeaderDate(dir + "/listaelo.dbf", p.headerYear, p.headerMonth, p.headerDay);
  }
  std::ofstream(root + "/rankdesk.ini", std::ios::binary) << periodsSettings();
}

// The same as buildPeriods(), copied from the one set the process builds first: every change
// of the engine is made durable on its own, so building is slow on a busy disk.
inline void writePeriods(const std::string& root) {
  static const TempFolder built;
  static const bool done = (buildPeriods(built.path()), true);
  (void)done;
  testing_support::copyTree(built.path(), root);
}

// The model's view of one period: licence -> player, for the records the viewer shows.
inline std::map<std::string, Player> shownPlayers(const Period& p) {
  std::map<std::string, Player> shown;
  for (const Player& player : p.players) {
    if (player.deleted || player.lic.front() == 'K') continue;
    shown.emplace(player.lic, player);
  }
  return shown;
}

}  // namespace testlists
