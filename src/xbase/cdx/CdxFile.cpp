/*
 * Keeps named tags in one index file through a directory that is itself a tag: its keys are
 * blank-padded names and its record numbers are the file offsets of the tag headers. tag() looks
 * in tags_, then in the directory list, and opens the header found there. addTag() checks the
 * definition, drops a tag of the same name, writes the new pages and only then enters the name in
 * the directory. Adding and dropping both reset directory_, so that the next lookup reads the list
 * afresh.
 */
#include "xbase/cdx/CdxFile.h"

#include <cstring>

#include "xbase/base/AsciiCase.h"
#include "xbase/base/Failure.h"
#include "xbase/cdx/CdxCursor.h"

namespace xbase {

namespace {

using F = CdxFormat;

[[noreturn]] void argumentFailure(const std::string& path, const std::string& what) {
  raiseAndThrow(makeFailure("DBFCDX", FailureKind::Argument, Subcode::BadTag, path, what));
}

// Directory keys have a fixed length of 10, so "CUST" gets six blanks. A longer name would be cut
// here; checkDefinition() refuses those before addTag() gets this far.
std::string paddedName(const std::string& upperName) {
  std::string key = upperName;
  key.resize(F::kDirectoryKeyLength, ' ');
  return key;
}

}  // namespace

// Trailing NULs go as well as blanks, so a padded directory key and a caller's plain name come out
// equal. Leading blanks stay.
std::string cdxTagName(std::string_view name) {
  std::string out(name);
  while (!out.empty() && (out.back() == ' ' || out.back() == '\0')) out.pop_back();
  return asciiUppered(out);
}

CdxFile::CdxFile(std::unique_ptr<CdxPageFile> pages, const CollationRank* rank)
    : pages_(std::move(pages)), rank_(rank) {}

CdxFile::~CdxFile() = default;

std::unique_ptr<CdxFile> CdxFile::open(const std::string& path, bool writable,
                                       const CollationRank* rank) {
  std::unique_ptr<CdxFile> file(new CdxFile(CdxPageFile::open(path, writable), rank));
  file->openDirectory();
  return file;
}

void CdxFile::openDirectory() {
  // The directory sits at offset 0 and gets no rank table: its names are in byte order whatever
  // collation the file's other tags use.
  directoryTag_ =
      std::make_unique<CdxTag>(*pages_, std::string(), 0, CdxKeyKind::Character, nullptr);
  const CdxTagHeader& h = directoryTag_->header();
  if (h.keyLength != F::kDirectoryKeyLength || (h.options & F::kOptCompound) == 0) {
    pages_->corrupt(0, F::kHdrKeyLength, "not a compound index file");
  }
}

std::unique_ptr<CdxFile> CdxFile::create(const std::string& path, const CollationRank* rank) {
  auto pages = CdxPageFile::create(path);
  CdxTagHeader h;
  h.keyLength = F::kDirectoryKeyLength;
  h.options = F::kOptCompact | F::kOptCompound | F::kOptDirectory;
  // Allocated before any other page, because openDirectory() looks for this header at offset 0.
  const std::uint32_t at = pages->allocateHeader();
  const std::uint32_t root = pages->allocate();
  h.root = root;
  CdxPage first;
  CdxPage pool;
  h.encode(first, pool);
  pages->write(at, first);
  pages->write(at + F::kPageSize, pool);
  CdxLeafBuilder empty(CdxKeyRules(CdxKeyKind::Character, F::kDirectoryKeyLength));
  CdxPage leaf;
  empty.finish(F::kAttrRoot, F::kNoPage, F::kNoPage, leaf);
  pages->write(root, leaf);
  std::unique_ptr<CdxFile> file(new CdxFile(std::move(pages), rank));
  file->openDirectory();
  // The new directory is known to be empty, so the first directory() call need not read it.
  file->directory_.emplace();
  return file;
}

const std::vector<CdxFile::DirectoryEntry>& CdxFile::directory() {
  if (directory_) return *directory_;
  // Filled apart from directory_, so that a corruption raised halfway leaves no partial list
  // behind as the cached one.
  std::vector<DirectoryEntry> entries;
  CdxCursor c(*directoryTag_);
  for (bool ok = c.first(); ok; ok = c.next()) {
    const std::uint32_t at = c.recNo();
    const std::string name = cdxTagName(c.key());
    // A header starts on a page boundary, is not the directory's own at 0, and needs 1024 bytes:
    // in a file of 4096 bytes the last offset accepted is 3072.
    if (at % F::kPageSize != 0 || at < F::kPageSize || at > pages_->size() - F::kHeaderSize) {
      pages_->corrupt(at, 0, "tag " + name + " has its header outside the file");
    }
    if (entries.size() > pages_->pageCount()) pages_->corrupt(0, 0, "more tags than pages");
    entries.push_back(DirectoryEntry{name, at});
  }
  directory_ = std::move(entries);
  return *directory_;
}

// Repeated calls return the same pointer until the tag is replaced or the file is closed or
// discarded. The map is searched first, so the directory is read only for a tag not yet opened.
CdxTag* CdxFile::tag(std::string_view name) {
  const std::string upper = cdxTagName(name);
  if (auto it = tags_.find(upper); it != tags_.end()) return it->second.get();
  for (const DirectoryEntry& e : directory()) {
    if (e.name != upper) continue;
    auto tag =
        std::make_unique<CdxTag>(*pages_, e.name, e.headerOffset, CdxKeyKind::Character, rank_);
    if ((tag->header().options & F::kOptDirectory) != 0) {
      pages_->corrupt(e.headerOffset, F::kHdrOptions,
                      "tag " + e.name + " is marked as a directory");
    }
    return tags_.emplace(upper, std::move(tag)).first->second.get();
  }
  return nullptr;
}

void CdxFile::dropTag(const std::string& upperName) {
  CdxTag* old = tag(upperName);
  if (!old) return;
  const std::uint32_t header = old->headerOffset();
  // The page list comes from the tag itself, so this must run before the tag is erased below. The
  // header takes two pages, released one by one after it.
  for (std::uint32_t page : old->pages()) pages_->release(page);
  pages_->release(header);
  pages_->release(header + F::kPageSize);
  const std::string key = paddedName(upperName);
  // The header offset serves as the record number here, as in addTag(), so key and number together
  // name the entry to remove.
  directoryTag_->remove(reinterpret_cast<const std::uint8_t*>(key.data()), header);
  // Destroys the CdxTag: pointers to it and cursors over it must not be used afterwards.
  tags_.erase(upperName);
  directory_.reset();
}

void CdxFile::checkDefinition(const CdxTagDefinition& definition, int keyLength) const {
  const std::string upper = cdxTagName(definition.name);
  if (upper.empty() || upper.size() > static_cast<std::size_t>(F::kDirectoryKeyLength)) {
    argumentFailure(path(), "tag name \"" + definition.name + "\"");
  }
  // The length goes into the header while the keys come from the builder or the entries, so the
  // two must agree.
  if (definition.keyLength < 1 || definition.keyLength > F::kMaxKeyLength ||
      keyLength != definition.keyLength) {
    argumentFailure(path(),
                    "key length " + std::to_string(definition.keyLength) + " of tag " + upper);
  }
  if (definition.keyExpr.size() + definition.forExpr.size() + 2 > F::kPageSize) {
    argumentFailure(path(), "expressions of tag " + upper + " too long");
  }
}

CdxTag* CdxFile::addTag(const CdxTagDefinition& definition, CdxBuilder& builder) {
  // Runs before dropTag(), so that a refused definition leaves the existing tag of that name in
  // place.
  checkDefinition(definition, builder.keyLength());
  const std::string upper = cdxTagName(definition.name);
  dropTag(upper);

  CdxTagHeader h;
  h.keyLength = definition.keyLength;
  h.options = static_cast<std::uint8_t>(
      F::kOptCompact | F::kOptCompound | (definition.unique ? F::kOptUnique : 0) |
      (definition.nullable ? F::kOptNullable : 0) | (definition.forExpr.empty() ? 0 : F::kOptFor));
  h.keyExpr = definition.keyExpr;
  h.forExpr = definition.forExpr;
  if (definition.kind == CdxKeyKind::Character)
    h.collation = rank_ ? F::kCollationOfCodePage : F::kCollationMachine;
  const std::uint32_t at = pages_->allocateHeader();
  // The root is known only once the builder has written its nodes, so the header is encoded after
  // this.
  h.root = builder.write(*pages_);
  CdxPage first;
  CdxPage pool;
  h.encode(first, pool);
  pages_->write(at, first);
  pages_->write(at + F::kPageSize, pool);

  const std::string key = paddedName(upper);
  // Entered after the tag's header and nodes are written, so that the directory does not name a
  // tag still being built.
  directoryTag_->insert(reinterpret_cast<const std::uint8_t*>(key.data()), at);
  directory_.reset();
  // Opened with the definition's own key kind, whereas tag() opens a tag as Character.
  auto tag = std::make_unique<CdxTag>(*pages_, upper, at, definition.kind, rank_);
  tag->setRoot(h.root, builder.count());
  return tags_.insert_or_assign(upper, std::move(tag)).first->second.get();
}

CdxTag* CdxFile::addTag(const CdxTagDefinition& definition, const CdxEntries& entries) {
  checkDefinition(definition, entries.keyLength());
  CdxBuilder builder(CdxKeyRules(definition.kind, entries.keyLength(), rank_, definition.nullable));
  // The entries go in as they stand, with no sorting here, so they must already be in key order.
  for (std::size_t i = 0; i < entries.size(); ++i) builder.add(entries.key(i), entries.recNo(i));
  return addTag(definition, builder);
}

void CdxFile::flush() { pages_->flush(); }

void CdxFile::close() {
  // Pointers returned by tag() and addTag() dangle from here on.
  tags_.clear();
  directory_.reset();
  pages_->close();
}

void CdxFile::discard() {
  tags_.clear();
  directory_.reset();
  pages_->discard();
}

}  // namespace xbase
