// CdxFile: one compound index file — its tag directory and its tags.
//
// Owns the CdxPageFile and every CdxTag opened from it; tags live until close() or the
// CdxFile's destruction, and cursors over them must not outlive that. Opening reads only the
// directory header; the directory and each tag's header are read when first asked for, so
// opening a large file costs the same as opening a small one. Tag names are matched without
// regard to case and stored upper case. Format: doc/cdx-format.md.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/cdx/CdxBuilder.h"
#include "xbase/cdx/CdxKey.h"
#include "xbase/cdx/CdxPageFile.h"
#include "xbase/cdx/CdxTag.h"

namespace xbase {

struct CdxTagDefinition {
  std::string name;  // 1 to 10 characters
  std::string keyExpr;
  std::string forExpr;  // empty: none
  CdxKeyKind kind = CdxKeyKind::Character;
  int keyLength = 0;  // 1 to 240, the null marker included
  bool unique = false;
  bool nullable = false;  // keys carry the null marker byte (CdxKeyRules)
};

class CdxFile {
 public:
  // rank: the collation of character keys in every tag (null: byte order); not owned, must
  // outlive the file. Raises "Error de apertura" or corruption.
  static std::unique_ptr<CdxFile> open(const std::string& path, bool writable,
                                       const CollationRank* rank);
  // Creates an empty compound file (truncating one that exists); raises "Error de creación".
  static std::unique_ptr<CdxFile> create(const std::string& path, const CollationRank* rank);
  ~CdxFile();
  CdxFile(const CdxFile&) = delete;
  CdxFile& operator=(const CdxFile&) = delete;

  const std::string& path() const { return pages_->path(); }
  CdxPageFile& pages() { return *pages_; }
  const CollationRank* rank() const { return rank_; }

  struct DirectoryEntry {
    std::string name;  // upper case, without padding
    std::uint32_t headerOffset;
  };
  // The tags in directory (name) order. Raises corruption.
  const std::vector<DirectoryEntry>& directory();
  // The tag of that name, its keys taken as character keys until told otherwise
  // (CdxTag::setKeyKind); null when the file has none.
  CdxTag* tag(std::string_view name);
  // Writes a tag whose entries were given to built (a builder under the definition's rules),
  // replacing a tag of the same name. Raises "Error de argumento" for a bad name, length or
  // expression.
  CdxTag* addTag(const CdxTagDefinition& definition, CdxBuilder& built);
  // The same over entries sorted with CdxEntries::sort under the definition's rules.
  CdxTag* addTag(const CdxTagDefinition& definition, const CdxEntries& sortedEntries);

  void flush();
  void close();    // flushes; the tags go away
  void discard();  // closes without writing what is pending; the tags go away

 private:
  // Raises "Error de argumento" for a bad name, length or expression.
  void checkDefinition(const CdxTagDefinition& definition, int keyLength) const;
  CdxFile(std::unique_ptr<CdxPageFile> pages, const CollationRank* rank);
  void openDirectory();
  void dropTag(const std::string& upperName);

  std::unique_ptr<CdxPageFile> pages_;
  const CollationRank* rank_;
  std::unique_ptr<CdxTag> directoryTag_;
  std::optional<std::vector<DirectoryEntry>> directory_;
  std::map<std::string, std::unique_ptr<CdxTag>, std::less<>> tags_;
};

// Upper-cases the ASCII letters of a tag name and drops trailing blanks.
std::string cdxTagName(std::string_view name);

}  // namespace xbase
