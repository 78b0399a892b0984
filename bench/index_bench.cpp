// The player tags on a generated list of RANKDESK_BENCH_PLAYERS players (default 5000):
// building the four tags, opening the table with its index, a name-prefix seek plus 20 records
// in tag order, walking a whole tag, and one key-field write with its index update.
// Budgets at 1,000,000 players on one core: four tags < 1.2 s together, open < 5 ms,
// seek + 20 < 30 us, index file <= 27 MB; one write, its journal and its sync included,
// < 5 ms (its share without the sync: run with TMPDIR on a folder in memory, < 1 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchList.h"
#include "data/PlayerTags.h"
#include "xbase/area/Workspace.h"
#include "xbase/cdx/CdxCursor.h"
#include "xbase/cdx/CdxFile.h"
#include "xbase/cdx/CdxFormat.h"
#include "xbase/text/CodePage.h"

namespace {

namespace fs = std::filesystem;

// The generated table, once per run, in a folder removed at exit; with its index built.
struct PlayerList : bench::GeneratedFolder {
  std::string table;
  std::string index;
  std::vector<std::string> prefixes;  // name beginnings found in the list

  PlayerList() : GeneratedFolder("rankdesk-index-bench") {
    table = (folder / "listaelo.dbf").string();
    index = (folder / "listaelo.cdx").string();
    build();
    prefixes = bench::namePrefixes(table);
  }
  void build() const {
    fs::remove(index);
    xbase::Workspace ws;
    xbase::WorkArea* a = ws.use(table, "listaelo");
    for (const data::PlayerTag& t : data::kPlayerTags)
      a->createTag(t.name == data::kPlayerTags[0].name ? index : std::string(), t.name, t.key);
    ws.closeAll();
  }
};

const PlayerList& list() {
  static PlayerList generated;
  return generated;
}

void BM_BuildFourTags(benchmark::State& state) {
  const PlayerList& l = list();
  for (auto _ : state) l.build();
  state.counters["index_MB"] = static_cast<double>(fs::file_size(l.index)) / 1e6;
}
BENCHMARK(BM_BuildFourTags)->Unit(benchmark::kMillisecond);

void BM_OpenIndexFile(benchmark::State& state) {
  const PlayerList& l = list();
  for (auto _ : state) {
    auto file = xbase::CdxFile::open(l.index, true, &xbase::collationRank());
    benchmark::DoNotOptimize(file->tag("JUG"));
  }
}
BENCHMARK(BM_OpenIndexFile)->Unit(benchmark::kMicrosecond);

void BM_OpenTableWithIndex(benchmark::State& state) {
  const PlayerList& l = list();
  for (auto _ : state) {
    xbase::Workspace ws;
    xbase::WorkArea* a = ws.use(l.table, "listaelo");
    a->setOrder("jug");
    benchmark::DoNotOptimize(a->recNo());
  }
}
BENCHMARK(BM_OpenTableWithIndex)->Unit(benchmark::kMicrosecond);

void BM_SeekPrefixPlus20(benchmark::State& state) {
  const PlayerList& l = list();
  xbase::Workspace ws;
  xbase::WorkArea* a = ws.use(l.table, "listaelo");
  a->setOrder("jug");
  std::size_t i = 0;
  for (auto _ : state) {
    a->seek(xbase::Value::character(l.prefixes[i++ % l.prefixes.size()]), true);
    for (int r = 0; r < 20 && !a->eof(); ++r) {
      benchmark::DoNotOptimize(a->recNo());
      a->skip(1);
    }
  }
}
BENCHMARK(BM_SeekPrefixPlus20)->Unit(benchmark::kMicrosecond);

// A tag of another engine records no key order, which means byte order; the viewer walks its
// keys once when it opens the file, to tell a tag an earlier build left in collation order
// (rebuilt then). A sound byte-order tag is walked to its end: the licence tag, plain codes.
void BM_OrderCheckOfAnUnrecordedTag(benchmark::State& state) {
  const PlayerList& l = list();
  const std::string copy = (l.folder / "unrecorded.cdx").string();
  fs::copy_file(l.index, copy, fs::copy_options::overwrite_existing);
  {
    auto file = xbase::CdxFile::open(copy, true, &xbase::collationRank());
    const std::uint32_t header = file->tag("LIC")->headerOffset();
    file->close();
    std::fstream io(copy, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(header + xbase::CdxFormat::kHdrCollation);
    const std::string zeros(xbase::CdxFormat::kCollationSize, '\0');
    io.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }
  for (auto _ : state) {
    auto file = xbase::CdxFile::open(copy, false, &xbase::collationRank());
    benchmark::DoNotOptimize(file->tag("LIC")->outOfRecordedOrder());
  }
}
BENCHMARK(BM_OrderCheckOfAnUnrecordedTag)->Unit(benchmark::kMicrosecond);

void BM_WalkTagKeys(benchmark::State& state) {
  const PlayerList& l = list();
  auto file = xbase::CdxFile::open(l.index, false, &xbase::collationRank());
  xbase::CdxTag* tag = file->tag("JUG");
  for (auto _ : state) {
    xbase::CdxCursor c(*tag);
    std::size_t n = 0;
    for (bool ok = c.first(); ok; ok = c.next()) n += c.recNo();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_WalkTagKeys)->Unit(benchmark::kMillisecond);

void BM_WalkTagRecords(benchmark::State& state) {
  const PlayerList& l = list();
  xbase::Workspace ws;
  xbase::WorkArea* a = ws.use(l.table, "listaelo");
  a->setOrder("jug");
  for (auto _ : state) {
    std::size_t n = 0;
    for (a->goTop(); !a->eof(); a->skip(1)) ++n;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_WalkTagRecords)->Unit(benchmark::kMillisecond);

void BM_WriteKeyField(benchmark::State& state) {
  const PlayerList& l = list();
  xbase::Workspace ws;
  xbase::WorkArea* a = ws.use(l.table, "listaelo");
  a->setOrder("elo");
  const int elo = a->fieldIndex("ELO");
  std::mt19937 rng(4);
  for (auto _ : state) {
    a->goTo(1 + rng() % a->recCount());
    a->writeField(elo, xbase::Value::number(1000 + rng() % 1800, 4));
  }
}
BENCHMARK(BM_WriteKeyField)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
