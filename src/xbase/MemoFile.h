// MemoFile: the memo file beside a table (.dbt for dBase, .fpt for FoxPro), holding the texts
// of its memo fields in blocks. Layouts: doc/dbf-format.md.
//
// Owned by its DbfTable and open as long as the table. Reads are bounded by the file's size: a
// reference outside the file or a length running past its end is reported as corruption
// naming the file, and the field then reads empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "xbase/OsFile.h"

namespace xbase {

enum class MemoKind { Dbt, Fpt };

class MemoFile {
 public:
  virtual ~MemoFile() = default;

  // Opens path (locked with its table). Raises and returns null when it cannot be opened or
  // its header is damaged.
  static std::unique_ptr<MemoFile> open(const std::string& path, MemoKind kind);
  // Creates an empty memo file; raises "Error de creación" and returns false on failure.
  static bool create(const std::string& path, MemoKind kind);

  // The text stored at block; empty for block 0. Raises on damage and returns empty then.
  virtual std::string read(std::uint32_t block) = 0;
  // Stores text in new blocks at the end of the file and returns the first; 0 for an empty
  // text. Raises "Error de escritura" and returns 0 when it cannot write.
  virtual std::uint32_t write(std::string_view text) = 0;

  const std::string& path() const { return path_; }

 protected:
  MemoFile(std::string path, OsFile file) : path_(std::move(path)), file_(std::move(file)) {}
  void raiseCorrupt(const char* operation) const;
  void raiseWrite() const;

  std::string path_;
  OsFile file_;
};

std::unique_ptr<MemoFile> makeDbtMemo(std::string path, OsFile file);  // nullptr: damaged
std::unique_ptr<MemoFile> makeFptMemo(std::string path, OsFile file);
bool writeEmptyDbt(OsFile& file);
bool writeEmptyFpt(OsFile& file);

}  // namespace xbase
