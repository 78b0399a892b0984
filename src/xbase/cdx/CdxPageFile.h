// CdxPageFile: the pages of one compound index file, read and written through a small cache.
//
// Owns the file descriptor and the cache; lives as long as the CdxFile that opened it. Every
// page pointer read from the file is checked here (inside the file, on a page boundary, not the
// first header page) before it is followed, and every damage is reported through corrupt(),
// which raises "Se detectó corrupción" (subsystem "DBFCDX") naming the file, the page and the
// offset. Page allocation uses the free list whose head is in the directory header (byte 4).
// Writes stay in the cache until flush(), close(), or the cache fills up. Pages already on disk
// are read through a read-only mapping of the file when one can be made (pwrite shows through
// it), so reading a page is a copy, not a system call. generation() moves with every change of
// what read() returns, so that decoded copies of pages (CdxTag) know when to go. An index file
// of an open table is enlisted in the table's journal (enlist()): what flush() writes is then
// part of the table's change, and read through the journal until the change has committed.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "xbase/base/Failure.h"
#include "xbase/base/Journal.h"
#include "xbase/base/Os.h"
#include "xbase/base/OsFile.h"
#include "xbase/cdx/CdxFormat.h"

namespace xbase {

using CdxPage = std::array<std::uint8_t, CdxFormat::kPageSize>;

class CdxPageFile {
 public:
  // Opens an existing file; raises "Error de apertura" when it cannot be opened and
  // corruption when it is 1,024 bytes or shorter. writable false: every write raises.
  static std::unique_ptr<CdxPageFile> open(const std::string& path, bool writable);
  // Creates (truncates) a file; raises "Error de creación" when it cannot.
  static std::unique_ptr<CdxPageFile> create(const std::string& path);
  ~CdxPageFile();  // writes pending pages; a failure there is lost: call close() first
  CdxPageFile(const CdxPageFile&) = delete;
  CdxPageFile& operator=(const CdxPageFile&) = delete;

  const std::string& path() const { return path_; }
  bool writable() const { return writable_; }
  std::uint32_t size() const { return size_; }
  std::uint32_t pageCount() const { return size_ / CdxFormat::kPageSize; }

  // Whether offset can hold a node: on a page boundary, after the first page, inside the file.
  bool isPage(std::uint32_t offset) const {
    return offset % CdxFormat::kPageSize == 0 && offset >= CdxFormat::kPageSize &&
           offset <= size_ - CdxFormat::kPageSize;
  }
  // Reads the page at offset (0 allowed: the directory header). `what` names the pointer's
  // role in the report when the offset is not a page. Raises corruption.
  void read(std::uint32_t offset, CdxPage& out, const char* what);
  // The same bytes without a copy where they can be had in place (the mapping, a page not yet
  // written); otherwise read() into scratch. Good until the next call on this file.
  const std::uint8_t* view(std::uint32_t offset, CdxPage& scratch, const char* what);
  // REQUIRES: writable(); offset is a page of the file (or just allocated).
  void write(std::uint32_t offset, const CdxPage& page);
  // A page for a node: the head of the free list, else a new page at the end (zeroed).
  std::uint32_t allocate();
  // Two consecutive new pages at the end, for a tag header.
  std::uint32_t allocateHeader();
  // count consecutive new pages at the end, for writeRun(); 0 (nothing allocated) while the
  // free list has pages to give first, one at a time through allocate().
  std::uint32_t allocateRun(std::uint32_t count);
  // Writes count pages from offset on, straight to the file (through the journal when
  // enlisted), not through the cache. REQUIRES: they came from allocateRun() and were not
  // written through write(); raises "Error de escritura".
  void writeRun(std::uint32_t offset, const CdxPage* pages, std::size_t count);
  // Puts a page on the free list. REQUIRES: isPage(offset) and no longer referenced.
  void release(std::uint32_t offset);

  void flush();  // raises "Error de escritura"
  void close();  // flush and close the descriptor; idempotent
  // Drops every page not yet written and closes the descriptor: after a change that was
  // abandoned, whose pages the cache may still hold.
  void discard();
  void enlist(Journal& journal) { file_.enlist(journal); }
  void sync();  // flush, then the file's data on disk; raises "Error de escritura"

  // Moves with every write(), allocate(), release() and forget(): what read() returns may
  // have changed since a caller last looked.
  std::uint64_t generation() const { return generation_; }
  // Drops the clean pages and the mapping, for when the file changed other than through
  // write() (a rollback, a replaced file); they are read again from disk when next needed.
  void forget();

  // Raises corruption for this file at page/offset. Never returns.
  [[noreturn]] void corrupt(std::uint32_t page, int offset, const std::string& what) const;

 private:
  CdxPageFile(std::string path, OsFile file, std::uint32_t size, bool writable);
  void evictIfFull();
  // Maps the pages on disk when the mapping falls short of them; false when it cannot.
  bool mapped(std::uint32_t end);
  void unmap();
  [[noreturn]] void fail(FailureKind kind, Subcode subcode, const std::string& what,
                         int osCode) const;

  static constexpr std::size_t kCachePages = 4096;  // 2 MB

  std::string path_;
  OsFile file_;
  std::uint32_t size_ = 0;      // bytes, including pages not yet written out
  std::uint32_t diskSize_ = 0;  // bytes on disk
  bool writable_ = false;
  std::uint64_t generation_ = 0;
  os::MappedView view_;
  const std::uint8_t* map_ = nullptr;  // the first mapLength_ bytes of the file, read-only
  std::uint32_t mapLength_ = 0;
  bool mapFailed_ = false;  // then pages are read with pread into clean_
  std::unordered_map<std::uint32_t, CdxPage> clean_;
  std::map<std::uint32_t, CdxPage> dirty_;  // sorted: flush writes contiguous runs at once
};

}  // namespace xbase
