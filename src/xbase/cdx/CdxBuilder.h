// CdxBuilder: builds a tag's B-tree in one pass from entries already in tag order.
//
// Leaves are packed full left to right, then each interior level is built over the one below,
// every level's nodes chained by sibling links; finish() returns the root. The builder borrows
// the page file for its lifetime and allocates every node from it. CdxEntries collects the
// (key, record number) pairs of a tag and sorts them with the tag's comparator.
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
  CdxBuilder(CdxPageFile& file, const CdxKeyRules& rules);

  // REQUIRES: entries arrive in tag order.
  void add(const std::uint8_t* key, std::uint32_t recNo);
  // Writes the last nodes and every interior level; returns the root's offset.
  std::uint32_t finish();
  std::uint32_t count() const { return count_; }

 private:
  struct Child {
    std::vector<std::uint8_t> key;
    std::uint32_t recNo;
    std::uint32_t offset;
  };
  void closeLeaf(std::uint32_t right);

  CdxPageFile& file_;
  CdxKeyRules rules_;
  CdxLeafBuilder leaf_;
  std::uint32_t leafOffset_ = 0;
  std::uint32_t leftOffset_ = CdxFormat::kNoPage;
  std::vector<Child> level_;  // the finished nodes of the level being built
  std::uint32_t count_ = 0;
};

}  // namespace xbase
