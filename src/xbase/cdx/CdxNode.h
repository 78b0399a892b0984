// CdxNode: one B-tree node of a compound index tag, decoded, and the codecs of both node kinds.
//
// A CdxNode is a plain value: the node's attributes, sibling links and its entries with every
// key expanded to the full key length (interior nodes also carry each entry's child). Decoding
// never reads past the limit it is given and reports damage as a CdxDecodeError instead; the
// caller adds the file name. CdxLeafBuilder packs entries into the compressed leaf layout the
// way a block builder does: add entries while they fit, then finish into a page. A key's
// duplicate count never reaches into the previous key's trailing fill, as other writers
// count it; readers accept both forms (CdxLeafReader::repeatsFill tells the older one).
// The layout is described field by field in doc/cdx-format.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xbase/cdx/CdxFormat.h"
#include "xbase/cdx/CdxKey.h"
#include "xbase/cdx/CdxPageFile.h"

namespace xbase {

struct CdxNode {
  std::uint32_t offset = 0;  // where it lives in the file
  std::uint16_t attributes = 0;
  std::uint32_t left = CdxFormat::kNoPage;
  std::uint32_t right = CdxFormat::kNoPage;
  int keyLength = 0;
  std::vector<std::uint8_t> keys;  // count() * keyLength bytes
  std::vector<std::uint32_t> recNos;
  std::vector<std::uint32_t> children;  // interior nodes only

  bool leaf() const { return (attributes & CdxFormat::kAttrLeaf) != 0; }
  bool root() const { return (attributes & CdxFormat::kAttrRoot) != 0; }
  std::size_t count() const { return recNos.size(); }
  // REQUIRES: i < count().
  const std::uint8_t* key(std::size_t i) const {
    return keys.data() + i * static_cast<std::size_t>(keyLength);
  }
  void insert(std::size_t i, const std::uint8_t* key, std::uint32_t recNo, std::uint32_t child);
  void erase(std::size_t i);
  // Moves the entries from i on to the end of `into` (which must have the same key length).
  void moveTail(std::size_t i, CdxNode& into);
};

struct CdxDecodeError {
  int offset = 0;  // byte offset inside the page
  std::string what;
};

// Decodes a node from page[0, limit). Returns false and fills err on damage.
// REQUIRES: 1 <= rules.length() <= 240.
bool cdxDecodeNode(const std::uint8_t* page, std::size_t limit, const CdxKeyRules& rules,
                   CdxNode& out, CdxDecodeError& err);

// Encodes a node into page; false when its entries do not fit one page (nothing useful written).
bool cdxEncodeNode(const CdxNode& node, const CdxKeyRules& rules, CdxPage& page);

// Bytes a leaf holding these entries would use of its 488-byte space.
std::size_t cdxLeafBytes(const CdxNode& node, const CdxKeyRules& rules);

class CdxLeafBuilder {
 public:
  explicit CdxLeafBuilder(const CdxKeyRules& rules);

  void reset();
  bool empty() const { return count_ == 0; }
  std::size_t count() const { return count_; }
  // REQUIRES: the entry fits the page; entries arrive in tag order.
  void add(const std::uint8_t* key, std::uint32_t recNo);
  // Adds the entry when it fits; false (nothing added) when it does not.
  bool tryAdd(const std::uint8_t* key, std::uint32_t recNo);
  const std::uint8_t* lastKey() const { return last_.data(); }
  std::uint32_t lastRecNo() const { return lastRecNo_; }
  std::size_t bytesUsed() const;
  // Writes the leaf with the given attributes and links. REQUIRES: the entries fit.
  void finish(std::uint16_t attributes, std::uint32_t left, std::uint32_t right,
              CdxPage& page) const;

 private:
  struct Item {
    std::uint32_t recNo;
    std::uint8_t dup;
    std::uint8_t trail;
  };
  std::size_t sizeWith(std::uint32_t maxRecNo, std::size_t count, std::size_t newBytes) const;
  int trailOf(const std::uint8_t* key) const;
  int dupOf(const std::uint8_t* key, int trail) const;
  void append(const std::uint8_t* key, std::uint32_t recNo, int dup, int trail);

  CdxKeyRules rules_;
  int countBits_;  // bits of the duplicate and of the trail count
  std::vector<Item> items_;
  std::vector<std::uint8_t> bytes_;  // the new bytes of every key, in entry order
  std::vector<std::uint8_t> last_;
  std::uint32_t lastRecNo_ = 0;
  int lastTrail_ = 0;  // the trail count of the last key
  std::uint32_t maxRecNo_ = 0;
  std::size_t count_ = 0;
};

}  // namespace xbase
