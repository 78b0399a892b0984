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

}  // namespace

BENCHMARK_MAIN();
