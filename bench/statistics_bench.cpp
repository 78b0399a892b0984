// The list's statistics on a generated list of RANKDESK_BENCH_PLAYERS players (default 5000):
// the figures of the whole visible list, as the window and the stats command compute them,
// and the statistics window from the menu click to its first drawing (figures included), on
// Qt's offscreen platform. Budgets at 1,000,000 players: 300 ms and 500 ms.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "BenchGrid.h"
#include "BenchList.h"
#include "app/core/Ports.h"
#include "data/ListStatistics.h"
#include "ui/StatisticsWindow.h"

namespace {

using bench::NoDialogs;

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

void BM_StatisticsWindowOpen(benchmark::State& st) {
  OpenList& open = list();
  NoDialogs dialogs;
  for (auto _ : st) {
    const data::ListStatistics s = data::computeListStatistics(open.ws, open.state, 2026);
    ui::StatisticsWindow window(s, dialogs, nullptr);
    window.show();
    QApplication::processEvents();
    window.repaint();
    st.PauseTiming();
    window.done(0);
    QApplication::processEvents();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_StatisticsWindowOpen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
