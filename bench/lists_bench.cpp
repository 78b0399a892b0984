// The list commands on a generated list of RANKDESK_BENCH_PLAYERS players (default 5000):
// one keystroke of the name search with the grid's new page, Ok of the filter dialog with a
// club of 20 players, a Page Down in that filtered grid, and the full headless listing.
// Budgets at 1,000,000 players: 1 ms, 200 ms, 5 ms and 3 s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchGrid.h"
#include "BenchList.h"
#include "app/core/ModuleState.h"
#include "app/core/Ports.h"
#include "app/core/TableAliases.h"
#include "data/FilterCondition.h"
#include "data/ListHandlers.h"
#include "data/RowWindow.h"
#include "main/ListingCommand.h"
#include "ui/GridColumns.h"
#include "xbase/area/Workspace.h"

namespace {

using bench::NoDialogs;
using bench::PageGrid;

namespace fs = std::filesystem;

// The generated list, written once per run into a folder removed at exit; its index files are
// built by the first opening, outside every measurement.
struct GeneratedList : bench::GeneratedFolder {
  std::string clubOf20;  // key of the generator's last club, padding included

  GeneratedList() : GeneratedFolder("rankdesk-bench") {
    clubOf20 = bench::lastClubKey(folder);
    bench::writeSettings(folder);
    bench::buildIndexes(folder);
  }
};

const GeneratedList& list() {
  static GeneratedList generated;
  return generated;
}

// The list opened for one benchmark.
struct OpenList : bench::OpenedList {
  OpenList() : OpenedList(list().folder) {}

  int clubPosition() const {
    for (std::size_t i = 0; i < state.clubKeys.size(); ++i) {
      if (state.clubKeys[i] == list().clubOf20) return static_cast<int>(i) + 1;
    }
    return 0;
  }
};

void BM_NameSearchKeystroke(benchmark::State& st) {
  OpenList open;
  NoDialogs dialogs;
  data::ListHandlers handlers(open.ws, open.grid, dialogs);
  const std::vector<std::string> typed = {"G", "GA", "GAR", "GARC", "GARCI", "GARCIA",
                                          "E", "ET", "ETX", "ETXE", "ETXEB", "Z"};
  std::size_t i = 0;
  for (auto _ : st) {
    handlers.findByName(typed[i++ % typed.size()]);
    benchmark::DoNotOptimize(open.grid.value());
  }
}
BENCHMARK(BM_NameSearchKeystroke)->Unit(benchmark::kMicrosecond);

void BM_FilterOkClubOf20(benchmark::State& st) {
  OpenList open;
  open.state.chosenClub = open.clubPosition();
  if (open.state.chosenClub == 0) {
    st.SkipWithError("no club of 20 players");
    return;
  }
  for (auto _ : st) {
    data::applyPlayerFilter(open.ws, open.state, open.grid);
    benchmark::DoNotOptimize(open.grid.value());
  }
}
BENCHMARK(BM_FilterOkClubOf20)->Unit(benchmark::kMillisecond);

void BM_PageDownInFilteredGrid(benchmark::State& st) {
  OpenList open;
  open.state.chosenClub = open.clubPosition();
  if (open.state.chosenClub == 0) {
    st.SkipWithError("no club of 20 players");
    return;
  }
  data::applyPlayerFilter(open.ws, open.state, open.grid);
  const std::uint32_t first = open.grid.value();
  for (auto _ : st) {
    open.grid.rows().pageDown();
    benchmark::DoNotOptimize(open.grid.value());
    st.PauseTiming();
    open.grid.setValue(first);
    st.ResumeTiming();
  }
}
BENCHMARK(BM_PageDownInFilteredGrid)->Unit(benchmark::kMillisecond);

void BM_HeadlessListing(benchmark::State& st) {
  const fs::path previous = fs::current_path();
  fs::current_path(list().folder);
  std::string output = (list().folder / "bench.htm").string();
  std::vector<std::string> args = {"rankdesk", "listing", "--output", output};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  for (auto _ : st) {
    std::ostringstream out, err;
    const int rc = report::runListingCommand(static_cast<int>(argv.size()), argv.data(), out, err);
    if (rc != 0) {
      st.SkipWithError(err.str().c_str());
      break;
    }
  }
  fs::current_path(previous);
}
BENCHMARK(BM_HeadlessListing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
