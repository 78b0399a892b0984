// A player's history over 12 lists and the changes between two lists, on generated lists of
// RANKDESK_BENCH_PLAYERS players each (genlist's periods 0 to 11, each with its index files
// as the viewer leaves them).
//
// BM_OpenHistory: reading the settings and opening the 12 lists read-only (the first open).
// BM_PlayerHistory: one player's Elo in every list after that open, seeking by licence through
// each list's LIC tag; a different licence every iteration.
// BM_CompareLists: the changes from the list before to the list in force, with the base filter
// in force on the list in force as start-up leaves it; BM_CompareListsFiltered under a
// province's filter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "BenchList.h"
#include "ListGenerator.h"
#include "app/core/ModuleState.h"
#include "data/FilterCondition.h"
#include "data/ListChanges.h"
#include "data/ListHistory.h"
#include "data/Tables.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLists = 12;

// The 12 lists under one folder, the settings file naming them, the newest in force.
struct Lists {
  fs::path root;

  Lists() {
    std::string pattern = (fs::temp_directory_path() / "rankdesk-history-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
    root = pattern;
    std::ofstream ini(root / "rankdesk.ini");
    ini << "[LISTA]\r\nLISTA=L0\r\n";
    for (int p = 0; p < kLists; ++p) {
      const fs::path folder = root / ("p" + std::to_string(p));
      genlist::writeList(folder.string(), bench::playerCount(), genlist::kDefaultClubs,
                         genlist::kDefaultSeed, genlist::kDefaultListYear, p);
      bench::buildIndexes(folder);
      // Six months apart, the newest first in the file.
      const int month = 12 * 2030 - 6 * p;
      ini << "[L" << p << "]\r\nPATHFICHS=" << folder.string() << "\r\nTITLISTA=Lista " << p
          << "\r\nFECHA=01-" << (month % 12 + 1 < 10 ? "0" : "") << (month % 12 + 1) << "-"
          << month / 12 << "\r\n";
    }
  }
  ~Lists() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  Lists(const Lists&) = delete;
  Lists& operator=(const Lists&) = delete;
};

Lists& lists() {
  static Lists made;
  return made;
}

// Makes root the current folder while it lives.
struct InFolder {
  fs::path previous = fs::current_path();
  explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(previous); }
};

void BM_OpenHistory(benchmark::State& state) {
  InFolder here(lists().root);
  for (auto _ : state) {
    const data::ListHistory history = data::ListHistory::openFromSettings();
    if (history.lists().size() != kLists) state.SkipWithError("a list was left out");
    benchmark::DoNotOptimize(history.lists().data());
  }
}
BENCHMARK(BM_OpenHistory)->Unit(benchmark::kMillisecond);

void BM_PlayerHistory(benchmark::State& state) {
  InFolder here(lists().root);
  const data::ListHistory history = data::ListHistory::openFromSettings();
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(0, bench::playerCount() - 1);
  std::size_t points = 0;
  for (auto _ : state) {
    char licence[16];
    std::snprintf(licence, sizeof licence, "%08d", 10000 + pick(random));
    points += history.playerHistory(licence).size();
  }
  state.counters["lists_per_player"] =
      static_cast<double>(points) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlayerHistory)->Unit(benchmark::kMillisecond);

void compare(benchmark::State& state, const data::FilterChoices& choices) {
  InFolder here(lists().root);
  // The list in force first, as the viewer and the command hold it: the history's read-only
  // opens would keep it from being opened for writing afterwards.
  xbase::Workspace ws;
  app::ModuleState module;
  bench::openList(ws, module, lists().root / "p0");
  data::applyPlayerFilter(ws, module, choices);
  const data::ListHistory history = data::ListHistory::openFromSettings();
  std::size_t changes = 0;
  for (auto _ : state) {
    changes = data::compareLists(history.players(*history.previous()), data::composeFilter(choices),
                                 ws.require(data::kPlayerTable))
                  .size();
  }
  state.counters["changes"] = static_cast<double>(changes);
}

void BM_CompareLists(benchmark::State& state) { compare(state, {}); }
BENCHMARK(BM_CompareLists)->Unit(benchmark::kMillisecond);

// Under a filter (province G): the whole lists are read besides the players shown.
void BM_CompareListsFiltered(benchmark::State& state) { compare(state, {.province = 'G'}); }
BENCHMARK(BM_CompareListsFiltered)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
