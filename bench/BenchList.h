// BenchList: the generated list every benchmark program measures on.
//
// playerCount() reads RANKDESK_BENCH_PLAYERS (default 5000). A GeneratedFolder writes that
// many players with the generator's default clubs and seed into a fresh temporary folder and
// removes the folder when it is destroyed; the programs keep one for the whole run.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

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

// Opens the list's tables as start-up does: base filter, relation and index files included.
// REQUIRES: none of the list's tables is open in ws.
inline void openList(xbase::Workspace& ws, app::ModuleState& state,
                     const std::filesystem::path& folder) {
  state.cPathFichs = folder.string();
  data::ABRIRFICHEROS(ws, state);
}

// Opens and closes the list once, so that its index files are built outside every measurement.
inline void buildIndexes(const std::filesystem::path& folder) {
  xbase::Workspace ws;
  app::ModuleState state;
  openList(ws, state, folder);
  ws.closeAll();
}

}  // namespace bench
