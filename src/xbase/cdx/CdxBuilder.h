// CdxBuilder: builds a tag's B-tree in one pass from entries already in tag order.
//
// Leaves are packed full left to right as the entries come, apart from the page file, so that
// a tag can be built on a thread of its own: in memory, and, given a scratch path, beyond the
// first few blocks of them in a scratch file that no name leads to, each block with the last
// entry of each of its leaves, so that a long list costs little more memory than a short one.
// write() then places them in the page file, builds each interior level over the one below, every
// level's nodes chained by sibling links, and returns the root. CdxEntries collects the (key,
// record number) pairs of a tag and sorts them with the tag's comparator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/base/Failure.h"
#include "xbase/base/OsFile.h"
#include "xbase/cdx/CdxKey.h"
#include "xbase/cdx/CdxNode.h"
#include "xbase/cdx/CdxPageFile.h"

namespace xbase {

class CdxEntries {
 public:
  explicit CdxEntries(int keyLength) : keyLength_(keyLength) {}
  void reserve(std::size_t n);
  void clear();  // keeps the room reserved
  // REQUIRES: key.size() == keyLength.
  void add(std::string_view key, std::uint32_t recNo);
  std::size_t size() const { return recNos_.size(); }
  int keyLength() const { return keyLength_; }
  // REQUIRES: i < size().
  const std::uint8_t* key(std::size_t i) const {
    return keys_.data() + i * static_cast<std::size_t>(keyLength_);
  }
  std::uint32_t recNo(std::size_t i) const { return recNos_[i]; }
  // Puts the entries in tag order: keys by rules, equal keys by record number.
  void sort(const CdxKeyRules& rules);

 private:
  int keyLength_;
  std::vector<std::uint8_t> keys_;
  std::vector<std::uint32_t> recNos_;
};

class CdxBuilder {
 public:
  // Leaves held in memory at most, in blocks, when there is a scratch file to put the rest in.
  static constexpr std::size_t kHeldLeaves = 2048;

  // Everything in memory.
  explicit CdxBuilder(const CdxKeyRules& rules);
  // Full blocks of leaves beyond heldLeaves go to a scratch file made at scratchPath (as
  // OsFile::createScratch makes one); failures to make, write or read it raise "Error de
  // escritura" or "Error de lectura" naming reportPath.
  CdxBuilder(const CdxKeyRules& rules, std::string scratchPath, std::string reportPath,
             std::size_t heldLeaves = kHeldLeaves);
  ~CdxBuilder();
  CdxBuilder(const CdxBuilder&) = delete;
  CdxBuilder& operator=(const CdxBuilder&) = delete;

  // REQUIRES: entries arrive in tag order.
  void add(const std::uint8_t* key, std::uint32_t recNo);
  std::uint32_t count() const { return count_; }
  int keyLength() const { return rules_.length(); }
  // Whether some leaves went to the scratch file.
  bool spilled() const { return scratch_.isOpen(); }
  // Writes the leaves, then every interior level, into file; returns the root's offset. Called
  // once, after the last add().
  std::uint32_t write(CdxPageFile& file);

 private:
  // The last entry of each node of a level and where the node lies: one key after another.
  struct Level {
    std::vector<std::uint8_t> keys;
    std::vector<std::uint32_t> recNos;
    std::vector<std::uint32_t> offsets;
    std::size_t size() const { return recNos.size(); }
    void add(const std::uint8_t* key, std::size_t length, std::uint32_t recNo,
             std::uint32_t offset) {
      keys.insert(keys.end(), key, key + length);
      recNos.push_back(recNo);
      offsets.push_back(offset);
    }
  };
  void closeLeaf();
  // Block b's pages, then its leaves' last keys and record numbers, from bytes b * blockBytes()
  // of the scratch file on.
  std::uint64_t blockBytes() const {
    return kBlock * (CdxFormat::kPageSize + static_cast<std::size_t>(rules_.length()) + 4);
  }
  void blockToScratch(std::vector<CdxPage>& block);
  [[noreturn]] void scratchFailed(FailureKind kind, const char* what);

  CdxKeyRules rules_;
  CdxLeafBuilder leaf_;
  // The full leaves in blocks of consecutive pages, links left for write(), which alone knows
  // where they go; with the last entry of each. A block in the scratch file is empty here.
  static constexpr std::size_t kBlock = 256;
  std::vector<std::vector<CdxPage>> leaves_;
  std::size_t leafCount_ = 0;
  // The last entry of each leaf of the blocks not in the scratch file (offsets left for write()).
  Level lastOfLeaves_;
  std::uint32_t count_ = 0;
  std::string scratchPath_;  // empty: everything in memory
  std::string reportPath_;
  std::size_t heldLeaves_ = 0;
  OsFile scratch_;
  std::size_t blocksInScratch_ = 0;  // the first blocks, in order
};

}  // namespace xbase
