// The list's statistics on a generated list of RANKDESK_BENCH_PLAYERS players (default 5000):
// the figures of the whole visible list in name order, as the window and the stats command
// compute them. Budget at 1,000,000 players: 300 ms.
#include <benchmark/benchmark.h>

#include "BenchList.h"
#include "data/ListStatistics.h"

namespace {

struct OpenList : bench::GeneratedFolder {
  xbase::Workspace ws;
  app::ModuleState state;

  OpenList() : GeneratedFolder("rankdesk-stats-bench") {
    bench::buildIndexes(folder);
    bench::openList(ws, state, folder);
  }
  ~OpenList() { ws.closeAll(); }
};

OpenList& list() {
  static OpenList open;
  return open;
}

void BM_WholeListStatistics(benchmark::State& st) {
  OpenList& open = list();
  for (auto _ : st) {
    const data::ListStatistics s = data::computeListStatistics(open.ws, open.state, 2026);
    benchmark::DoNotOptimize(s.players);
  }
}
BENCHMARK(BM_WholeListStatistics)->Unit(benchmark::kMillisecond);

void BM_WalkOnly(benchmark::State& st) {
  OpenList& open = list();
  xbase::WorkArea& p = open.ws.require("listaelo");
  for (auto _ : st) {
    long n = 0;
    for (p.goTop(); !p.eof(); p.skip(1)) ++n;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_WalkOnly)->Unit(benchmark::kMillisecond);
void BM_WalkRecordOrder(benchmark::State& st) {
  OpenList& open = list();
  xbase::WorkArea& p = open.ws.require("listaelo");
  p.setOrder("");
  for (auto _ : st) {
    long n = 0;
    for (p.goTop(); !p.eof(); p.skip(1)) ++n;
    benchmark::DoNotOptimize(n);
  }
  p.setOrder("jug");
}
BENCHMARK(BM_WalkRecordOrder)->Unit(benchmark::kMillisecond);
void BM_WalkFields(benchmark::State& st) {
  OpenList& open = list();
  xbase::WorkArea& p = open.ws.require("listaelo");
  for (auto _ : st) {
    double n = 0;
    for (p.goTop(); !p.eof(); p.skip(1)) { n += p.field(4).number(); n += p.field(3).text().size(); n+= p.field(8).date().julian; }
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_WalkFields)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
