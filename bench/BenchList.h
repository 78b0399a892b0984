// BenchList: the generated list every benchmark program measures on.
//
// playerCount() reads RANKDESK_BENCH_PLAYERS (default 5000). A GeneratedFolder writes that
// many players with the generator's default clubs and seed into a fresh temporary folder and
// removes the folder when it is destroyed; the programs keep one for the whole run.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "ListGenerator.h"
#include "app/core/ModuleState.h"
#include "data/Tables.h"
#include "xbase/area/Workspace.h"

namespace bench {

inline int playerCount() {
  const char* env = std::getenv("RANKDESK_BENCH_PLAYERS");
  const int n = env != nullptr ? std::atoi(env) : 0;
  return n > 0 ? n : 5000;
}

struct GeneratedFolder {
  std::filesystem::path folder;

  // REQUIRES: prefix is a plain file name (the folder is prefix plus a unique suffix).
  explicit GeneratedFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // Without a folder of our own there is nothing safe to remove at exit.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
    folder = pattern;
    genlist::writeList(folder.string(), playerCount(), genlist::kDefaultClubs,
                       genlist::kDefaultSeed);
  }
  ~GeneratedFolder() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  GeneratedFolder(const GeneratedFolder&) = delete;
  GeneratedFolder& operator=(const GeneratedFolder&) = delete;
};

// The key of the generator's last club, which has 20 players, padding included.
inline std::string lastClubKey(const std::filesystem::path& folder) {
  xbase::Workspace ws;
  xbase::WorkArea& clubs = *ws.use((folder / "clubs").string(), "clubs");
  clubs.goTo(clubs.recCount());
  std::string key = clubs.field("CLAVE").text();
  ws.closeAll();
  return key;
}

// A rankdesk.ini in folder naming the list there, for the commands that read one.
inline void writeSettings(const std::filesystem::path& folder) {
  std::ofstream((folder / "rankdesk.ini").string())
      << "[LISTA]\r\nLISTA=BENCH\r\n[BENCH]\r\nPATHFICHS=.\r\nTITLISTA=Bench\r\n";
}

// Opens the list's tables as start-up does: base filter, relation and index files included.
// REQUIRES: none of the list's tables is open in ws.
inline void openList(xbase::Workspace& ws, app::ModuleState& state,
                     const std::filesystem::path& folder) {
  state.dataFolder = folder.string();
  data::openTables(ws, state);
}

// Opens and closes the list once, so that its index files are built outside every measurement.
inline void buildIndexes(const std::filesystem::path& folder) {
  xbase::Workspace ws;
  app::ModuleState state;
  openList(ws, state, folder);
  ws.closeAll();
}

// 256 beginnings (1 to 4 letters) of names of the table's players, the same on every run: what
// a user types to find a player.
inline std::vector<std::string> namePrefixes(const std::string& table) {
  xbase::Workspace ws;
  xbase::WorkArea* a = ws.use(table, "listaelo");
  std::mt19937 rng(3);
  std::vector<std::string> out;
  for (int i = 0; i < 256; ++i) {
    a->goTo(1 + rng() % a->recCount());
    out.push_back(a->field("Jug").text().substr(0, 1 + rng() % 4));
  }
  return out;
}

}  // namespace bench
