// The list's new commands on a generated list of RANKDESK_BENCH_PLAYERS players (default 5000):
// Ok of the advanced filter with an Elo range that about 1% of the players pass, with the
// grid's first page; the count the dialog shows while its clauses change; the first click on a
// column that no tag orders (a sort in memory) and a later one on the kept sort; the CSV export
// of the whole list. Budgets at 1,000,000 players: 50 ms, none, 500 ms, none, 2 s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchGrid.h"
#include "BenchList.h"
#include "app/core/ModuleState.h"
#include "app/core/TableAliases.h"
#include "data/AdvancedFilter.h"
#include "data/ColumnOrder.h"
#include "data/GridPort.h"
#include "data/RowWindow.h"
#include "report/CsvListing.h"
#include "ui/GridColumns.h"
#include "xbase/area/Workspace.h"

namespace {

using bench::PageGrid;

namespace fs = std::filesystem;

struct GeneratedList : bench::GeneratedFolder {
  double eloFrom = 0;  // the Elo from which about 1% of the players are
  GeneratedList() : GeneratedFolder("rankdesk-bench-export") {
    bench::buildIndexes(folder);
    xbase::Workspace ws;
    app::ModuleState state;
    bench::openList(ws, state, folder);
    xbase::WorkArea& players = ws.require(app::kPlayerAlias);
    players.setOrder("elo");
    const std::uint32_t wanted = players.recCount() / 100;
    std::uint32_t n = 0;
    for (players.goTop(); !players.eof() && n < wanted; players.skip(1)) ++n;
    eloFrom = players.field("ELO").number();
    ws.closeAll();
  }
};

const GeneratedList& list() {
  static GeneratedList generated;
  return generated;
}

// The list opened for one benchmark.
struct OpenList : bench::OpenedList {
  OpenList() : OpenedList(list().folder) {}
};

void BM_AdvancedFilterOkEloRangeOf1Percent(benchmark::State& st) {
  OpenList open;
  const data::ListFilter filter{{}, {.eloMin = list().eloFrom, .eloMax = 9999}};
  std::uint32_t shown = 0;
  for (auto _ : st) {
    data::applyListFilter(open.ws, open.state, filter, 2024);
    open.grid.setValue(open.ws.require(app::kPlayerAlias).recNo());
    open.grid.refresh();
    benchmark::DoNotOptimize(shown = open.grid.value());
  }
  st.counters["passing"] =
      data::countPassing(open.ws, data::composeListFilter(open.ws, filter, 2024));
}
BENCHMARK(BM_AdvancedFilterOkEloRangeOf1Percent)->Unit(benchmark::kMillisecond);

void BM_AdvancedFilterCount(benchmark::State& st) {
  OpenList open;
  const data::ListFilter filter{
      {}, {.eloMin = 1800, .category = data::AgeCategory::Sub16, .nameContains = "ar"}};
  for (auto _ : st) {
    benchmark::DoNotOptimize(
        data::countPassing(open.ws, data::composeListFilter(open.ws, filter, 2024)));
  }
}
BENCHMARK(BM_AdvancedFilterCount)->Unit(benchmark::kMillisecond);

// Every iteration a fresh cache: the first click on the column.
void BM_FirstClickOnAColumn(benchmark::State& st, const char* column) {
  OpenList open;
  for (auto _ : st) {
    data::ColumnOrders orders;
    orders.apply(open.ws, column);
    xbase::WorkArea& players = open.ws.require(app::kPlayerAlias);
    players.goTop();
    open.grid.setValue(players.recNo());
    open.grid.refresh();
    benchmark::DoNotOptimize(open.grid.value());
  }
}
BENCHMARK_CAPTURE(BM_FirstClickOnAColumn, club, "club")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstClickOnAColumn, fech_nac, "fech_nac")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstClickOnAColumn, cat, "cat")->Unit(benchmark::kMillisecond);

void BM_LaterClickOnAKeptColumn(benchmark::State& st) {
  OpenList open;
  data::ColumnOrders orders;
  orders.apply(open.ws, "club");
  for (auto _ : st) {
    orders.apply(open.ws, "club");
    xbase::WorkArea& players = open.ws.require(app::kPlayerAlias);
    players.goTop();
    open.grid.setValue(players.recNo());
    open.grid.refresh();
    benchmark::DoNotOptimize(open.grid.value());
  }
}
BENCHMARK(BM_LaterClickOnAKeptColumn)->Unit(benchmark::kMillisecond);

void BM_CsvExportOfTheWholeList(benchmark::State& st) {
  OpenList open;
  const std::string path = (list().folder / "bench.csv").string();
  const auto columns = ui::gridExportColumns();
  for (auto _ : st) {
    if (const app::Outcome<> done =
            report::writeCsvListing(open.ws, columns, path, false, std::nullopt);
        !done) {
      st.SkipWithError(done.reason().c_str());
      break;
    }
  }
  std::error_code ec;
  st.counters["bytes"] = static_cast<double>(fs::file_size(path, ec));
}
BENCHMARK(BM_CsvExportOfTheWholeList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
