// The grid's page reads on a generated list of RANKDESK_BENCH_PLAYERS players (default 5000),
// under the base filter in name order: Page Down (budget 2 ms at 1,000,000 players), setting
// the grid's value, and the scroll-bar thumb's jump.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ListGenerator.h"
#include "app/ModuleState.h"
#include "data/RowWindow.h"
#include "data/Tables.h"
#include "xbase/Workspace.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRowsPerPage = 11;

int playerCount() {
  const char* env = std::getenv("RANKDESK_BENCH_PLAYERS");
  const int n = env != nullptr ? std::atoi(env) : 0;
  return n > 0 ? n : 5000;
}

// The list as start-up leaves it: tables open, tags built (outside every measurement), base
// filter and relation in force, the grid's columns as the main window shows them.
struct OpenList {
  fs::path folder;
  xbase::Workspace ws;
  app::ModuleState state;
  data::RowWindow rows{
      ws,
      "listaelo",
      {"Lic", "Jug", "Cat", "Prov", "ELO", "N_Par", "clubs->club", "fech_nac", "fed"},
      kRowsPerPage};

  OpenList() {
    std::string pattern = (fs::temp_directory_path() / "rankdesk-grid-bench-XXXXXX").string();
    folder = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::temp_directory_path();
    genlist::writeList(folder.string(), playerCount(), genlist::kDefaultClubs,
                       genlist::kDefaultSeed);
    state.cPathFichs = folder.string();
    data::ABRIRFICHEROS(ws, state);
    rows.setValue(ws.require("listaelo").recNo());
  }
  ~OpenList() {
    ws.closeAll();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

OpenList& list() {
  static OpenList l;
  return l;
}

void BM_PageDown(benchmark::State& state) {
  data::RowWindow& rows = list().rows;
  rows.home();
  for (auto _ : state) {
    const std::uint32_t before = rows.value();
    rows.pageDown();
    if (rows.value() == before) rows.home();  // the end of the list: start again
    benchmark::DoNotOptimize(rows.rows().data());
  }
  state.SetItemsProcessed(state.iterations() * kRowsPerPage);
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMicrosecond);

void BM_SetValue(benchmark::State& state) {
  OpenList& l = list();
  xbase::WorkArea& players = l.ws.require("listaelo");
  players.goFraction(0.5);
  const std::uint32_t middle = players.recNo();
  players.goTop();
  for (auto _ : state) {
    l.rows.setValue(middle);
    benchmark::DoNotOptimize(l.rows.rows().data());
  }
}
BENCHMARK(BM_SetValue)->Unit(benchmark::kMicrosecond);

void BM_ThumbJump(benchmark::State& state) {
  data::RowWindow& rows = list().rows;
  int position = 0;
  for (auto _ : state) {
    position = (position + 37) % (rows.scrollMaximum() + 1);
    rows.scrollTo(position);
    benchmark::DoNotOptimize(rows.rows().data());
  }
}
BENCHMARK(BM_ThumbJump)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
