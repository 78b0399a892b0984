// The grid's page reads on a generated list of RANKDESK_BENCH_PLAYERS players (default 5000),
// under the base filter in name order: opening the tables with their index files and showing
// the first page (budget 300 ms at 1,000,000 players), Page Down (budget 2 ms), setting the
// grid's value, and the scroll-bar thumb's jump.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchList.h"
#include "app/core/ModuleState.h"
#include "app/core/TableAliases.h"
#include "data/RowWindow.h"
#include "ui/GridColumns.h"
#include "xbase/area/Workspace.h"

namespace {

constexpr int kRowsPerPage = 11;

const std::vector<std::string> kColumns = ui::gridColumnSources();

// The generated list, written once per run into a folder removed at exit; its index files are
// built by the first opening, outside every measurement.
struct GeneratedList : bench::GeneratedFolder {
  GeneratedList() : GeneratedFolder("rankdesk-grid-bench") { bench::buildIndexes(folder); }
};

const GeneratedList& generated() {
  static GeneratedList g;
  return g;
}

// The list as start-up leaves it: tables open, base filter and relation in force, the grid's
// columns as the main window shows them.
struct OpenList {
  xbase::Workspace ws;
  app::ModuleState state;
  data::RowWindow rows{ws, app::kPlayerAlias, kColumns, kRowsPerPage};

  OpenList() {
    bench::openList(ws, state, generated().folder);
    rows.setValue(ws.require(app::kPlayerAlias).recNo());
  }
  ~OpenList() { ws.closeAll(); }
};

// Shared by the page benchmarks; closed while a benchmark opens the tables itself, since a
// table is opened exclusively.
std::unique_ptr<OpenList>& shared() {
  static std::unique_ptr<OpenList> l;
  return l;
}

OpenList& list() {
  if (!shared()) shared() = std::make_unique<OpenList>();
  return *shared();
}

void BM_OpenAndFirstPage(benchmark::State& state) {
  shared().reset();
  const GeneratedList& g = generated();
  for (auto _ : state) {
    xbase::Workspace ws;
    app::ModuleState st;
    bench::openList(ws, st, g.folder);
    data::RowWindow rows(ws, app::kPlayerAlias, kColumns, kRowsPerPage);
    rows.setValue(ws.require(app::kPlayerAlias).recNo());
    rows.refresh();
    benchmark::DoNotOptimize(rows.rows().data());
    state.PauseTiming();
    ws.closeAll();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenAndFirstPage)->Unit(benchmark::kMillisecond);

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
  xbase::WorkArea& players = l.ws.require(app::kPlayerAlias);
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
