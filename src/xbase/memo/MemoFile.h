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

#include "xbase/base/Journal.h"
#include "xbase/base/OsFile.h"

namespace xbase {

enum class MemoKind { Dbt, Fpt };

class MemoFile {
 public:
  virtual ~MemoFile() = default;

  // Opens path (locked with its table). Raises and returns null when it cannot be opened or
  // its header is damaged. A memo file that cannot be opened for writing makes its table one
  // that cannot be written: refused as a table held by another program is (OS code 32).
  // writable false: the file is opened for reading only and every write fails.
  static std::unique_ptr<MemoFile> open(const std::string& path, MemoKind kind,
                                        bool writable = true);
  // Creates an empty memo file; raises "Error de creación" and returns false on failure.
  static bool create(const std::string& path, MemoKind kind);

  // The text stored at block; empty for block 0. Raises on damage and returns empty then.
  std::string read(std::uint32_t block);
  // Stores text in new blocks at the end of the file and returns the first; 0 for an empty
  // text. Raises "Error de escritura" and returns 0 when it cannot write.
  std::uint32_t write(std::string_view text);

  const std::string& path() const { return path_; }
  // Its writes go through the table's journal from now on.
  void enlist(Journal& journal) { file_.enlist(journal); }

 protected:
  // REQUIRES: blockSize >= 1.
  MemoFile(std::string path, OsFile file, std::uint32_t blockSize)
      : path_(std::move(path)), file_(std::move(file)), blockSize_(blockSize) {}
  // The format's read of the memo at byte offset at of a file of size bytes; raises on damage.
  // REQUIRES: at names a block after the header.
  virtual std::string readMemo(std::uint64_t at, std::uint64_t size) = 0;
  // The format's write. REQUIRES: !text.empty().
  virtual std::uint32_t writeMemo(std::string_view text) = 0;

  void raiseCorrupt(const char* operation) const;
  void raiseWrite() const;

  enum class ByteOrder { Little, Big };
  // The write shared by both formats: stores head, text and tail in new blocks at the end of
  // the file and moves the header's "next free block" (4 bytes at offset 0, in order) past
  // them. A damaged pointer inside the file is moved on, so nothing stored is overwritten.
  // Returns the first block, or raises "Error de escritura" and returns 0.
  std::uint32_t appendBlocks(ByteOrder order, std::string_view head, std::string_view text,
                             std::string_view tail);

  std::string path_;
  OsFile file_;
  std::uint32_t blockSize_;  // of the memo blocks, in bytes
};

std::unique_ptr<MemoFile> makeDbtMemo(std::string path, OsFile file);  // nullptr: damaged
std::unique_ptr<MemoFile> makeFptMemo(std::string path, OsFile file);
bool writeEmptyDbt(OsFile& file);
bool writeEmptyFpt(OsFile& file);

}  // namespace xbase
