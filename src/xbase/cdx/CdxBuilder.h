// CdxBuilder: builds a tag's B-tree in one pass from entries already in tag order.
//
// Leaves are packed full left to right as the entries come, in memory, so that a tag can be
// built on a thread of its own; write() then places them in the page file, builds each interior
// level over the one below, every level's nodes chained by sibling links, and returns the root.
// CdxEntries collects the (key, record number) pairs of a tag and sorts them with the tag's
// comparator.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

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
  explicit CdxBuilder(const CdxKeyRules& rules);

  // REQUIRES: entries arrive in tag order.
  void add(const std::uint8_t* key, std::uint32_t recNo);
  std::uint32_t count() const { return count_; }
  int keyLength() const { return rules_.length(); }
  // Writes the leaves, then every interior level, into file; returns the root's offset. Called
  // once, after the last add().
  std::uint32_t write(CdxPageFile& file);

 private:
  struct Child {
    std::vector<std::uint8_t> key;
    std::uint32_t recNo;
    std::uint32_t offset;
  };
  void closeLeaf();

  CdxKeyRules rules_;
  CdxLeafBuilder leaf_;
  // The full leaves in blocks of consecutive pages, links left for write(), which alone knows
  // where they go; with the last entry of each.
  static constexpr std::size_t kBlock = 256;
  std::vector<std::vector<CdxPage>> leaves_;
  std::size_t leafCount_ = 0;
  std::vector<Child> level_;
  std::uint32_t count_ = 0;
};

}  // namespace xbase
