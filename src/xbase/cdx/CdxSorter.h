// CdxSorter: puts the entries of a new tag in tag order in a bounded amount of memory.
//
// Entries are gathered in chunks; each full chunk is sorted and kept as a run, its keys front-coded
// (the bytes shared with the key before and the trailing padding are not stored). Runs that would
// take the sorter past its memory budget go to a scratch file beside the index that no name
// leads to (OsFile::createScratch). drainInto() merges the runs into a CdxBuilder. One sorter is
// used by one thread at a time; the entries of one tag may be gathered by several sorters, each
// over a range of records of its own, on threads of their own, and merged by one of them once it
// has taken the others' runs (absorb()).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/base/OsFile.h"
#include "xbase/cdx/CdxBuilder.h"
#include "xbase/cdx/CdxKey.h"

namespace xbase {

class CdxSorter {
 public:
  // memoryBudget: bytes for the chunk being gathered and the runs kept in memory together.
  // scratchPath: where a scratch file is made when runs must leave memory; failures to make
  // or write it raise "Error de escritura" naming reportPath.
  CdxSorter(const CdxKeyRules& rules, std::size_t memoryBudget, std::string scratchPath,
            std::string reportPath);
  // The entries a chunk holds with that budget: fewer entries than this are sorted in one.
  static std::size_t chunkEntries(const CdxKeyRules& rules, std::size_t memoryBudget);
  ~CdxSorter();
  CdxSorter(const CdxSorter&) = delete;
  CdxSorter& operator=(const CdxSorter&) = delete;

  // REQUIRES: key.size() == rules.length(); recNo greater than at the add before (a chunk's
  // places then order equal keys, and a run's records all follow those of the runs before).
  void add(std::string_view key, std::uint32_t recNo);
  std::size_t size() const { return count_; }
  // Whether every entry so far came in tag order (then no chunk is sorted and the runs are
  // read one after another instead of merged).
  bool cameInOrder() const { return inOrder_; }
  // Whether some run went to the scratch file.
  bool spilled() const { return scratch_ && scratch_->isOpen(); }
  // Takes every entry of other (of the same rules), its runs and its scratch file; leaves other
  // empty. REQUIRES: no record of other lies between two records of this sorter, nor the other
  // way round (each gathered a range of records apart).
  void absorb(CdxSorter& other);
  // Merges every entry gathered so far into one run in a scratch file of its own, in place of
  // the runs (whose scratch space is given back), holding no memory after: a later merge then
  // reads one run of this sorter instead of many.
  void mergeIntoOne();
  // Adds every entry to out in tag order: keys by the rules, equal keys by record number;
  // unique: only the first entry of each key. Leaves the sorter empty.
  void drainInto(CdxBuilder& out, bool unique);

 private:
  struct Run {
    std::vector<std::uint8_t> bytes;  // in memory unless file
    OsFile* file = nullptr;           // the scratch file holding it, or null
    std::uint64_t offset = 0;         // in file
    std::uint64_t length = 0;
    std::size_t count = 0;
  };
  class Reader;
  // Calls emit(key, recNo) for every entry, in tag order, from the runs and the chunk.
  template <class Emit>
  void mergeRuns(Emit&& emit);
  // The chunk's entries in tag order, as their places in the chunk.
  const std::vector<std::uint32_t>& sortChunk();
  struct Sorting {
    std::uint64_t word;  // eight bytes of the key in rank order, the first most significant
    std::uint32_t place;
  };
  // Eight bytes of the key at place from byte from on, in rank order (zero past the end).
  std::uint64_t wordAt(std::uint32_t place, std::size_t from) const;
  void sortByBytes(Sorting* a, Sorting* spare, std::size_t n, std::size_t depth) const;
  // At depth a multiple of eight, the items' next eight bytes.
  void nextWord(Sorting* a, std::size_t n, std::size_t depth) const;
  void prefetchKey(std::uint32_t place, std::size_t byte) const {
    __builtin_prefetch(chunk_.key(place) + byte);
  }
  void closeChunk();
  void releaseChunk();  // gives back what the chunks took
  // Appends a run's coded bytes to the scratch file.
  void toScratch(Run& run, const std::uint8_t* bytes, std::size_t length);
  [[noreturn]] void scratchFailed(int osCode);

  CdxKeyRules rules_;
  std::size_t keyLength_;
  std::uint8_t pad_;
  std::size_t budget_;
  std::size_t chunkCapacity_;
  std::string scratchPath_;
  std::string reportPath_;
  CdxEntries chunk_;
  // Kept from one chunk to the next: the chunk's order, the sort's items and a chunk's run as
  // it is coded.
  std::vector<std::uint32_t> order_;
  std::vector<Sorting> items_;
  std::vector<Sorting> spare_;
  std::vector<std::uint8_t> encoded_;
  std::vector<Run> runs_;
  std::size_t inMemory_ = 0;                       // bytes of the runs kept in memory
  std::unique_ptr<OsFile> scratch_;                // made when a run first goes out
  std::vector<std::unique_ptr<OsFile>> absorbed_;  // the scratch files of absorbed sorters
  std::uint64_t scratchEnd_ = 0;
  std::size_t count_ = 0;
  // Keys that arrive in order (a list's licences often do) need no sort: each is compared with
  // the one before, which past a chunk's end is kept here.
  bool inOrder_ = true;
  std::vector<std::uint8_t> lastKey_;
};

}  // namespace xbase
