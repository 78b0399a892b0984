// The table of reads, builds and on-screen actions the viewer's budgets are set for, measured in
// one run on a generated list of RANKDESK_BENCH_PLAYERS players (1,000,000 unless set), each
// figure the median of five runs. Prints one line per row: the row's text, a tab, the figure, a
// tab, its unit. --quick takes one run of each (for the smoke run at a small size); --build
// measures the build's rows alone.
//
// Peak memory is the most heap the build of the four tags (or the statistics) holds at once
// beyond what was held before it (every allocation of the program is counted here); the table
// file's pages, which the engine reads through a shared mapping of the file, belong to the page
// cache, not to it.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BenchGrid.h"
#include "BenchList.h"
#include "app/core/ModuleState.h"
#include "data/AdvancedFilter.h"
#include "data/ColumnOrder.h"
#include "data/FilterCondition.h"
#include "data/GridPort.h"
#include "data/ListHandlers.h"
#include "data/ListStatistics.h"
#include "data/RowWindow.h"
#include "main/ListingCommand.h"
#include "report/CsvListing.h"
#include "ui/GridColumns.h"
#include "xbase/area/Workspace.h"
#include "xbase/cdx/CdxCursor.h"
#include "xbase/cdx/CdxFile.h"
#include "xbase/text/CodePage.h"

namespace {

using bench::kRowsPerPage;
using bench::NoDialogs;
using bench::PageGrid;

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void counted(void* p) {
  const std::size_t now = liveBytes.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
  std::size_t peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
}

void* allocate(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  counted(p);
  return p;
}

void release(void* p) {
  if (p == nullptr) return;
  liveBytes.fetch_sub(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kColumns = {"Lic",   "Jug",         "Cat",      "Prov", "ELO",
                                           "N_Par", "clubs->club", "fech_nac", "fed"};

int runs = 5;

// The median of `runs` timings of f, in seconds; setup runs before each, untimed.
double median(const std::function<void()>& f, const std::function<void()>& setup = {}) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    if (setup) setup();
    const auto start = Clock::now();
    f();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void row(const char* text, double figure, const char* unit) {
  std::printf("%s\t%.3g\t%s\n", text, figure, unit);
  std::fflush(stdout);
}

struct List : bench::GeneratedFolder {
  std::string table = (folder / "listaelo.dbf").string();
  std::string index = (folder / "listaelo.cdx").string();
  std::string clubOf20;
  std::vector<std::string> prefixes;

  List() : GeneratedFolder("rankdesk-summary") {
    clubOf20 = bench::lastClubKey(folder);
    bench::writeSettings(folder);
    bench::buildIndexes(folder);
    prefixes = bench::namePrefixes(table);
  }

  // The four player tags as the first start builds them.
  void buildTags(int threads) const {
    fs::remove(index);
    xbase::Workspace ws;
    ws.settings().indexThreads = threads;
    app::ModuleState state;
    bench::openList(ws, state, folder);
    ws.closeAll();
  }
};

void measureSeeks(const List& l) {
  xbase::Workspace ws;
  xbase::WorkArea* a = ws.use(l.table, "listaelo");
  a->setOrder("jug");
  constexpr int kSeeks = 100000;
  std::vector<xbase::Value> keys;
  for (const std::string& p : l.prefixes) keys.push_back(xbase::Value::character(p));
  const double seek = median([&] {
    for (int i = 0; i < kSeeks; ++i) a->seek(keys[static_cast<std::size_t>(i) % keys.size()], true);
  });
  row("soft seek of a name prefix", seek / kSeeks * 1e6, "µs");
  std::uint64_t sum = 0;
  const double plus20 = median([&] {
    for (int i = 0; i < kSeeks; ++i) {
      a->seek(keys[static_cast<std::size_t>(i) % keys.size()], true);
      for (int r = 0; r < 20 && !a->eof(); ++r) {
        sum += a->recNo();
        a->skip(1);
      }
    }
  });
  row("seek + next 20 records (record numbers)", plus20 / kSeeks * 1e6, "µs");
  if (sum == 1) std::puts("");  // keeps the reads
}

void measureWalks(const List& l) {
  {
    auto file = xbase::CdxFile::open(l.index, false, &xbase::collationRank());
    xbase::CdxTag* tag = file->tag("JUG");
    std::uint64_t sum = 0;
    const double keys = median([&] {
      xbase::CdxCursor c(*tag);
      for (bool ok = c.first(); ok; ok = c.next()) sum += c.recNo() + c.key()[0];
    });
    row("walk a whole tag, keys only", keys * 1e3, "ms");
    if (sum == 1) std::puts("");
  }
  xbase::Workspace ws;
  xbase::WorkArea* a = ws.use(l.table, "listaelo");
  a->setOrder("jug");
  const int elo = a->fieldIndex("ELO");
  double sum = 0;
  const double rows = median([&] {
    for (a->goTop(); !a->eof(); a->skip(1)) sum += a->field(elo).number();
  });
  row("walk a whole tag reading one field of every row", rows * 1e3, "ms");
  if (sum == 1) std::puts("");
}

void measureFilterAndOpen(const List& l) {
  struct Open {
    xbase::Workspace ws;
    app::ModuleState state;
    std::unique_ptr<PageGrid> grid;
  };
  std::unique_ptr<Open> open;
  // Each Ok is the first after opening the list: nothing of an earlier filter helps it.
  const double ok = median(
      [&] { data::applyPlayerFilter(open->ws, open->state, *open->grid); },
      [&] {
        open.reset();
        open = std::make_unique<Open>();
        bench::openList(open->ws, open->state, l.folder);
        open->grid = std::make_unique<PageGrid>(open->ws, kColumns);
        const auto& keys = open->state.clubKeys;
        open->state.chosenClub =
            static_cast<int>(std::find(keys.begin(), keys.end(), l.clubOf20) - keys.begin()) + 1;
      });
  row("filter dialog Ok, club of 20 players, then first page", ok * 1e3, "ms");
  open.reset();

  const double first = median(
      [&] {
        open = std::make_unique<Open>();
        bench::openList(open->ws, open->state, l.folder);
        data::RowWindow rows(open->ws, "listaelo", kColumns, kRowsPerPage);
        rows.setValue(open->ws.require("listaelo").recNo());
        rows.refresh();
      },
      [&] { open.reset(); });
  row("open the tables with indexes + first grid page", first * 1e3, "ms");
  open.reset();
}

void measureBuild(const List& l) {
  std::size_t peak = 0;
  const auto build = [&](int threads) {
    return median([&] {
      const std::size_t before = liveBytes.load();
      peakBytes.store(before);
      l.buildTags(threads);
      peak = std::max(peak, peakBytes.load() - before);
    });
  };
  row("build the four player tags, 4 threads", build(4), "s");
  row("build the four player tags, 1 thread", build(1), "s");
  row("peak memory of the build", static_cast<double>(peak) / 1e6, "MB");
}

void measureListing(const List& l) {
  const fs::path previous = fs::current_path();
  fs::current_path(l.folder);
  std::string output = (l.folder / "summary.htm").string();
  std::vector<std::string> args = {"rankdesk", "listing", "--output", output};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  int rc = 0;
  std::string failure;
  const double listing = median([&] {
    std::ostringstream out, err;
    rc = report::runListingCommand(static_cast<int>(argv.size()), argv.data(), out, err);
    if (rc != 0) failure = err.str();
  });
  fs::current_path(previous);
  if (rc != 0) {
    std::fprintf(stderr, "listing failed: %s\n", failure.c_str());
    std::exit(1);
  }
  row("full headless listing", listing, "s");
}

// The statistics window's figures and the CSV export, over the whole list as it opens.
void measureStatisticsAndCsv(const List& l) {
  bench::OpenedList open(l.folder);
  std::size_t peak = 0;
  const double stats = median([&] {
    const std::size_t before = liveBytes.load();
    peakBytes.store(before);
    const data::ListStatistics s = data::computeListStatistics(open.ws, open.state, 2026);
    if (s.players == 0) std::puts("");
    peak = std::max(peak, peakBytes.load() - before);
  });
  row("statistics of the whole list", stats, "s");
  row("peak memory of the statistics", static_cast<double>(peak) / 1e6, "MB");

  const std::string path = (l.folder / "summary.csv").string();
  const auto columns = ui::gridExportColumns();
  app::Outcome<> done;
  const double csv = median([&] {
    if (done) done = report::writeCsvListing(open.ws, columns, path, false, std::nullopt);
  });
  if (!done) {
    std::fprintf(stderr, "CSV export failed: %s\n", done.reason().c_str());
    std::exit(1);
  }
  row("CSV export of the whole list", csv, "s");
}

// What a user waits for on screen, on the list as it opens in name order.
void measureOnScreen(const List& l) {
  NoDialogs dialogs;
  {
    std::unique_ptr<bench::OpenedList> open;
    std::unique_ptr<data::ListHandlers> handlers;
    // Each click the first since opening: no sorted list is kept from before.
    const double click =
        median([&] { handlers->orderByColumn("club"); },
               [&] {
                 handlers.reset();
                 open.reset();
                 open = std::make_unique<bench::OpenedList>(l.folder);
                 handlers = std::make_unique<data::ListHandlers>(open->ws, open->grid, dialogs);
               });
    row("first click on the Club header", click * 1e3, "ms");
  }
  bench::OpenedList open(l.folder);
  data::ListHandlers handlers(open.ws, open.grid, dialogs);
  handlers.orderByColumn("jug");
  // No generated name holds a Q followed by an X.
  const double search =
      median([&] { handlers.findNameContaining("QXQX"); }, [&] { handlers.orderByColumn("jug"); });
  row("text search that finds nothing", search * 1e3, "ms");

  // The dialog's count as its clauses are typed: an Elo, an age category, part of a name.
  const data::ListFilter filter{
      {}, {.eloMin = 1800, .category = data::AgeCategory::Sub16, .nameContains = "ar"}};
  std::uint32_t passing = 0;
  const double count = median([&] {
    passing = data::countPassing(open.ws, data::composeListFilter(open.ws, filter, 2024));
  });
  row("advanced filter count", count * 1e3, "ms");
  if (passing == 0xFFFFFFFF) std::puts("");
}

}  // namespace

int main(int argc, char** argv) {
  bool buildOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) runs = 1;
    if (std::strcmp(argv[i], "--build") == 0) buildOnly = true;
  }
  if (std::getenv("RANKDESK_BENCH_PLAYERS") == nullptr)
    ::setenv("RANKDESK_BENCH_PLAYERS", "1000000", 1);
  const List list;
  if (buildOnly) {
    measureBuild(list);
    return 0;
  }
  measureSeeks(list);
  measureWalks(list);
  measureFilterAndOpen(list);
  measureBuild(list);
  measureListing(list);
  measureStatisticsAndCsv(list);
  measureOnScreen(list);
  return 0;
}
