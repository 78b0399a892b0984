// CdxTag: one tag of a compound index file (or the file's tag directory, which is a tag too):
// its header, and the B-tree operations on it — descend, insert, remove, count, verify.
//
// A CdxTag belongs to the CdxFile that opened it and lives until that file is closed; it
// borrows the file's CdxPageFile. Cursors (CdxCursor) read through it and notice its changes
// by stamp(). Every walk is bounded by the file's page count, so a damaged file ends in a
// corruption report, never a loop. The header layout is in doc/cdx-format.md.
//
// Decoded nodes are kept in a bounded cache (interior nodes and recently used leaves apart,
// so that a long walk over the leaves does not push out the interior levels every seek
// needs). The cache is emptied whenever the page file's generation moves — any write to any
// page of the file, by this tag or another — and when the key kind changes, so a node handed
// out always decodes what read() returns now. Nodes are shared, immutable once cached; a
// holder keeps its copy alive after the cache lets go of it. One thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xbase/cdx/CdxKey.h"
#include "xbase/cdx/CdxKeyOrder.h"
#include "xbase/cdx/CdxLeafReader.h"
#include "xbase/cdx/CdxNode.h"
#include "xbase/cdx/CdxPageFile.h"

namespace xbase {

struct CdxTagHeader {
  std::uint32_t root = 0;
  std::uint32_t freeList = 0;
  std::uint32_t version = 0;
  int keyLength = 0;
  std::uint8_t options = 0;
  std::uint8_t signature = 1;
  bool descending = false;
  std::string keyExpr;
  std::string forExpr;
  // The collation the tag records for its character keys (CdxFormat::kHdrCollation); empty
  // when the header says nothing, as in other engines' files.
  std::string collation;

  bool unique() const { return (options & CdxFormat::kOptUnique) != 0; }
  // Decodes header[0, limit); false and err on damage (key length, expression pool).
  static bool decode(const std::uint8_t* header, std::size_t limit, CdxTagHeader& out,
                     CdxDecodeError& err);
  // Writes both pages of a header. REQUIRES: expressions together shorter than 510 bytes.
  void encode(CdxPage& first, CdxPage& pool) const;
};

using CdxNodeRef = std::shared_ptr<const CdxNode>;

class CdxTag {
 public:
  // A search target: entries at or after it are wanted. A key shorter than the key length
  // is a prefix and matches every key that begins with it, whatever the record number.
  struct Target {
    const std::uint8_t* key;
    std::size_t length;
    std::uint32_t recNo;
  };
  // One level of a descent: the node and the entry taken (at the leaf: the position found,
  // which may be count() when every entry is before the target).
  struct Place {
    CdxNodeRef node;
    std::size_t index = 0;
  };
  using Places = std::vector<Place>;

  // Reads the header at headerOffset; raises corruption when it is damaged.
  CdxTag(CdxPageFile& file, std::string name, std::uint32_t headerOffset, CdxKeyKind kind,
         const CollationRank* rank);

  const std::string& name() const { return name_; }
  std::uint32_t headerOffset() const { return headerOffset_; }
  const CdxTagHeader& header() const { return header_; }
  // How the tag's keys are padded and compared: every seek, check and change goes by these.
  const CdxKeyRules& rules() const { return rules_; }
  // The order its character keys are kept in, as the header says: the code page's collation
  // when it records it (our tags), else byte order (what other writers mean by a header that
  // names none, and what our tags record as "MACHINE"). Never guessed from the keys. Byte
  // order always when the file was opened without a collation.
  CdxKeyOrder keyOrder() const;
  // A character tag whose header records no order while its keys are not in byte order: an
  // earlier build of ours kept the collation without recording it. Walks the leaves until the
  // first such pair (all of them when there is none); known again at no cost until the tag
  // changes. Raises corruption on damage met on the way.
  bool outOfRecordedOrder();
  // Whether some leaf repeats bytes of a previous key's trailing fill (the leaf form earlier
  // builds of ours wrote; readers take both, other engines' seeks miss there). Walks every leaf.
  bool repeatsFill();
  CdxPageFile& file() { return file_; }
  // Changes how keys are padded and compared, once the key's type is known; storedBytes maps
  // character values to the table's bytes (CdxKeyRules::withStoredBytes), null when none.
  void setKeyKind(CdxKeyKind kind, const std::array<std::uint8_t, 256>* storedBytes = nullptr);
  // Bumped by every change; cursors re-find their place when it moves.
  std::uint64_t stamp() const { return stamp_; }

  // The decoded node at offset, from the cache or the file; raises corruption. `what` names
  // the pointer's role in the report.
  CdxNodeRef node(std::uint32_t offset, const char* what);
  // Reads the page at offset into reader when it is a leaf, past the node cache (for walks,
  // which read each leaf once); false, reading nothing, when it is not a leaf. Raises
  // corruption for a damaged leaf or an offset that is no page.
  bool readLeaf(std::uint32_t offset, CdxLeafReader& reader, const char* what);
  // REQUIRES: i < node.count().
  bool atOrAfter(const CdxNode& node, std::size_t i, const Target& t) const;
  // The leaf holding the first entry at or after t and that entry's place in it (count()
  // when every entry of the leaf is before t); the same answer as descend(t).back().
  CdxNodeRef findLeaf(const Target& t, std::size_t& index);
  void descend(const Target& t, Places& path);
  void descendEdge(bool last, Places& path);
  void descendFraction(double f, Places& path);
  // The most descents a sound tree can need, and the most sibling steps (pages in the file).
  std::size_t walkLimit() const { return file_.pageCount() + 1; }

  // Adds an entry in (key, recNo) order. REQUIRES: key holds rules().length() bytes.
  void insert(const std::uint8_t* key, std::uint32_t recNo);
  // Removes the entry; false when the tag has no such entry.
  bool remove(const std::uint8_t* key, std::uint32_t recNo);
  bool contains(const std::uint8_t* key, std::uint32_t recNo);
  std::uint32_t keyCount();  // walks the leaves once, then kept up to date
  // Makes a freshly built tree the tag's tree.
  void setRoot(std::uint32_t root, std::uint32_t keyCount);
  // Every node page of the tree, for releasing them.
  std::vector<std::uint32_t> pages();
  // Checks order, parent keys, sibling links and leaf depth; empty when sound, else the fault.
  std::string verify();
  // Raises corruption of this tag (the tag directory when the name is empty) at page/offset:
  // the report names the file, the tag and the page. Never returns.
  [[noreturn]] void corrupt(std::uint32_t page, int offset, const std::string& what) const;

 private:
  // A descent whose nodes are private copies, for changing them.
  struct Step {
    CdxNode node;
    std::size_t index = 0;
  };
  using Path = std::vector<Step>;
  void editPath(const Target& t, Path& path);
  void readNode(std::uint32_t offset, CdxNode& out, const char* what);
  void writeNode(const CdxNode& node);
  const CdxNode& cachedNode(std::uint32_t offset, const char* what);
  void forgetNodes();
  void writeHeader();
  void touch();
  // Calls visit with each leaf in order while it returns true.
  void forEachLeaf(const std::function<bool(CdxLeafReader&)>& visit);
  CdxKeyRules rulesFor(CdxKeyKind kind) const;
  // Raises corruption when a descent past the last entry of every level reached a leaf that
  // is not the tag's last, or that holds an entry at or after index.
  void checkLastLeaf(const CdxNode& leaf, std::size_t index) const;
  // Raises corruption: a descent that was not past its parent's entry is past every entry of
  // node.
  [[noreturn]] void checkParentEntry(const CdxNode& node) const;
  void storeAt(Path& path, std::size_t level);
  void removeAt(Path& path, std::size_t level);
  void fixParents(Path& path, std::size_t level);
  void unlink(const CdxNode& node);
  void setLeftLink(std::uint32_t offset, std::uint32_t left);
  bool underfull(const CdxNode& node) const;
  bool fitsOnePage(const CdxNode& node) const;
  std::size_t splitPoint(const CdxNode& node) const;

  CdxPageFile& file_;
  std::string name_;
  std::uint32_t headerOffset_;
  CdxTagHeader header_;
  CdxKeyRules rules_;
  const CollationRank* rank_;
  const std::array<std::uint8_t, 256>* storedBytes_ = nullptr;
  CdxKeyOrder order_ = CdxKeyOrder::Bytes;
  std::uint64_t stamp_ = 0;
  bool outOfOrder_ = false;
  std::uint64_t outOfOrderStamp_ = ~std::uint64_t{0};  // the stamp outOfOrder_ was found at
  std::int64_t keyCount_ = -1;                         // unknown until counted
  // Decoded nodes by offset, valid while the page file's generation is nodesGeneration_.
  std::unordered_map<std::uint32_t, CdxNodeRef> interiors_;
  std::unordered_map<std::uint32_t, CdxNodeRef> leaves_;
  std::uint64_t nodesGeneration_ = 0;
};

}  // namespace xbase
