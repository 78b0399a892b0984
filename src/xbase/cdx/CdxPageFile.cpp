/*
 * Reads and writes an index file page by page and hands out new pages from a free list or from the
 * file's end. Writes collect in dirty_ until flush() sends them out; reads look there first, then
 * in a mapping of the file, then in clean_, and last in the file itself. size_ counts what is
 * allocated and diskSize_ what has been written, and a page past diskSize_ reads as zeros.
 * Failures leave by exception, not by return value.
 */
#include "xbase/cdx/CdxPageFile.h"

#include <cstring>
#include <vector>

#include "xbase/base/FileLookup.h"

namespace xbase {

namespace {

// Offsets are 32-bit: a file may not grow past the last page that one can address.
constexpr std::uint64_t kMaxFileSize = 0xFFFFFE00ULL;

// Raises the failure and throws it when the handler lets it pass: no page operation can go on
// after one.
[[noreturn]] void failOn(const std::string& path, FailureKind kind, Subcode subcode,
                         const std::string& operation, int osCode) {
  raiseAndThrow(makeFailure("DBFCDX", kind, subcode, path, operation, osCode));
}

std::string hex(std::uint32_t v) {
  static const char* digits = "0123456789abcdef";
  std::string s = "0x";
  bool started = false;
  for (int shift = 28; shift >= 0; shift -= 4) {
    unsigned d = (v >> shift) & 0xF;
    if (d != 0 || started || shift == 0) {
      s += digits[d];
      started = true;
    }
  }
  return s;
}

}  // namespace

CdxPageFile::CdxPageFile(std::string path, OsFile file, std::uint32_t size, bool writable)
    : path_(std::move(path)),
      file_(std::move(file)),
      size_(size),
      diskSize_(size),
      writable_(writable) {}

std::unique_ptr<CdxPageFile> CdxPageFile::open(const std::string& path, bool writable) {
  OsFile f;
  if (!(writable ? f.openReadWrite(path) : f.openReadOnly(path))) {
    failOn(path, FailureKind::Open, Subcode::OpenIndex, "open index", f.osCode());
  }
  const std::uint64_t size = f.diskSize();
  // corrupt() needs an object to report through, so one is built before the size is judged. A size
  // past the limit goes in as 0, since the cast would cut it to a wrong value.
  std::unique_ptr<CdxPageFile> file(new CdxPageFile(
      path, std::move(f), static_cast<std::uint32_t>(size > kMaxFileSize ? 0 : size), writable));
  if (size <= CdxFormat::kHeaderSize || size > kMaxFileSize) {
    file->writable_ = false;
    file->corrupt(0, 0, "file size " + std::to_string(size));
  }
  return file;
}

// Starts at size 0. allocateHeader() has to be the first allocation, because the free list hangs
// from the header at offset 0.
std::unique_ptr<CdxPageFile> CdxPageFile::create(const std::string& path) {
  OsFile f;
  if (!f.create(path)) {
    failOn(path, FailureKind::Create, Subcode::CreateIndex, "create index", f.osCode());
  }
  return std::unique_ptr<CdxPageFile>(new CdxPageFile(path, std::move(f), 0, true));
}

CdxPageFile::~CdxPageFile() {
  try {
    close();
  } catch (...) {
    // A destructor cannot report; callers that care call close() first.
  }
  unmap();
}

void CdxPageFile::unmap() {
  view_.reset();
  map_ = nullptr;
  mapLength_ = 0;
}

// Tells whether the mapping covers the file up to end. When the file has grown past it, the whole
// file is mapped anew, which ends the pointers view() gave into the old mapping. After one failure
// reads go through clean_ and readAt().
bool CdxPageFile::mapped(std::uint32_t end) {
  if (end <= mapLength_) return true;
  if (mapFailed_ || !file_.isOpen() || end > diskSize_) return false;
  unmap();
  int osCode = 0;
  if (!view_.map(file_.handle(), diskSize_, osCode)) {
    mapFailed_ = true;
    return false;
  }
  map_ = view_.data();
  mapLength_ = static_cast<std::uint32_t>(view_.length());
  clean_.clear();  // the mapping serves them now
  return end <= mapLength_;
}

void CdxPageFile::forget() {
  ++generation_;
  clean_.clear();
  unmap();
}

void CdxPageFile::fail(FailureKind kind, Subcode subcode, const std::string& what,
                       int osCode) const {
  failOn(path_, kind, subcode, what, osCode);
}

void CdxPageFile::corrupt(std::uint32_t page, int offset, const std::string& what) const {
  fail(FailureKind::Corruption, Subcode::Corruption,
       "page " + hex(page) + " offset " + std::to_string(offset) + ": " + what, 0);
}

// Looks in dirty_ first, as it holds writes the file has not seen. Offset 0 passes without
// isPage() because the directory header is there.
void CdxPageFile::read(std::uint32_t offset, CdxPage& out, const char* what) {
  if (offset != 0 && !isPage(offset)) {
    corrupt(offset, 0, std::string(what) + " " + hex(offset) + " is not a page of the file");
  }
  if (auto it = dirty_.find(offset); it != dirty_.end()) {
    out = it->second;
    return;
  }
  // An open change has written pages that the disk, and so the mapping, does not hold yet.
  const bool staged = file_.journal() && file_.journal()->stagedEnd(file_) > 0;
  if (!staged && mapped(offset + CdxFormat::kPageSize)) {
    std::memcpy(out.data(), map_ + offset, out.size());
    return;
  }
  if (auto it = clean_.find(offset); it != clean_.end()) {
    out = it->second;
    return;
  }
  if (offset + CdxFormat::kPageSize > diskSize_) {
    out.fill(0);  // allocated but never written: zeros, as the file will hold
  } else {
    if (!file_.readAt(offset, out.data(), out.size())) corrupt(offset, 0, "page cannot be read");
  }
  // Eviction empties clean_ entirely, so it has to come before the new page goes in.
  evictIfFull();
  clean_.emplace(offset, out);
}

// Avoids read()'s copy where it can by pointing into dirty_ or the mapping. Such a pointer must
// not be kept across a write, a flush, a remapping or forget().
const std::uint8_t* CdxPageFile::view(std::uint32_t offset, CdxPage& scratch, const char* what) {
  if (offset != 0 && isPage(offset)) {
    if (auto it = dirty_.find(offset); it != dirty_.end()) return it->second.data();
    const bool staged = file_.journal() && file_.journal()->stagedEnd(file_) > 0;
    if (!staged && mapped(offset + CdxFormat::kPageSize)) return map_ + offset;
  }
  read(offset, scratch, what);
  return scratch.data();
}

void CdxPageFile::write(std::uint32_t offset, const CdxPage& page) {
  if (!writable_) {
    fail(FailureKind::Write, Subcode::Write, "index file is read-only", oscode::kAccessDenied);
  }
  ++generation_;
  // flush() adds to clean_ with emplace, which keeps an existing entry, so an old copy left here
  // would outlive the write.
  clean_.erase(offset);
  dirty_[offset] = page;
  if (dirty_.size() >= kCachePages) flush();
}

void CdxPageFile::evictIfFull() {
  if (clean_.size() >= kCachePages) clean_.clear();
}

// Takes the free list's head if there is one, else a page at the end. If the header names 0x800
// and that page begins with 0x600, the header is set to 0x600 and 0x800 is returned, zeroed.
std::uint32_t CdxPageFile::allocate() {
  CdxPage header;
  read(0, header, "directory header");
  std::uint32_t head = getLe32(header.data() + CdxFormat::kHdrFreeList);
  if (head != 0 && head != CdxFormat::kNoPage) {
    CdxPage freePage;
    read(head, freePage, "free-list head");
    std::uint32_t next = getLe32(freePage.data());
    if (next != 0 && !isPage(next))
      corrupt(head, 0, "free-list link " + hex(next) + " is not a page");
    putLe32(header.data() + CdxFormat::kHdrFreeList, next);
    write(0, header);
    freePage.fill(0);
    write(head, freePage);
    return head;
  }
  if (size_ + CdxFormat::kPageSize > kMaxFileSize)
    fail(FailureKind::Write, Subcode::Write, "index file full", 0);
  std::uint32_t offset = size_;
  size_ += CdxFormat::kPageSize;
  CdxPage zero{};
  write(offset, zero);
  return offset;
}

// Takes the file's end even when pages are free: the list hands out single pages, and a header
// needs two in a row.
std::uint32_t CdxPageFile::allocateHeader() {
  if (size_ + CdxFormat::kHeaderSize > kMaxFileSize)
    fail(FailureKind::Write, Subcode::Write, "index file full", 0);
  std::uint32_t offset = size_;
  size_ += CdxFormat::kHeaderSize;
  CdxPage zero{};
  write(offset, zero);
  write(offset + CdxFormat::kPageSize, zero);
  return offset;
}

// Reserves pages without writing them; writeRun() is to fill them. Returns 0, the directory
// header's offset, when the free list has pages, which allocate() can reuse.
std::uint32_t CdxPageFile::allocateRun(std::uint32_t count) {
  CdxPage header;
  read(0, header, "directory header");
  const std::uint32_t head = getLe32(header.data() + CdxFormat::kHdrFreeList);
  if (head != 0 && head != CdxFormat::kNoPage) return 0;
  if (std::uint64_t{size_} + std::uint64_t{count} * CdxFormat::kPageSize > kMaxFileSize)
    fail(FailureKind::Write, Subcode::Write, "index file full", 0);
  const std::uint32_t offset = size_;
  size_ += count * CdxFormat::kPageSize;
  ++generation_;
  return offset;
}

// Goes straight to the file, past dirty_. None of these pages may be pending there, or a later
// flush() would put the older contents back.
void CdxPageFile::writeRun(std::uint32_t offset, const CdxPage* pages, std::size_t count) {
  if (!writable_) {
    fail(FailureKind::Write, Subcode::Write, "index file is read-only", oscode::kAccessDenied);
  }
  ++generation_;
  static_assert(sizeof(CdxPage) == CdxFormat::kPageSize);
  if (!file_.writeAt(offset, pages, count * CdxFormat::kPageSize)) {
    fail(FailureKind::Write, Subcode::Write, "write index page " + hex(offset), file_.osCode());
  }
  const std::uint32_t end = offset + static_cast<std::uint32_t>(count) * CdxFormat::kPageSize;
  if (end > diskSize_) diskSize_ = end;
}

// Puts the page at the head of the free list, its first four bytes naming the old head. It must
// not be on the list already: released twice in a row, it would link to itself.
void CdxPageFile::release(std::uint32_t offset) {
  CdxPage header;
  read(0, header, "directory header");
  CdxPage freed{};
  std::uint32_t head = getLe32(header.data() + CdxFormat::kHdrFreeList);
  putLe32(freed.data(), head == CdxFormat::kNoPage ? 0 : head);
  write(offset, freed);
  putLe32(header.data() + CdxFormat::kHdrFreeList, offset);
  write(0, header);
}

// Joins neighbouring pages into one write: 0x400, 0x600 and 0xa00, met in that order, become 1024
// bytes and then 512. dirty_ is cleared only at the end, so a failed write leaves all of it
// pending.
void CdxPageFile::flush() {
  if (dirty_.empty()) return;
  std::vector<std::uint8_t> run;
  auto it = dirty_.begin();
  while (it != dirty_.end()) {
    std::uint32_t start = it->first;
    std::uint32_t end = start;
    run.clear();
    while (it != dirty_.end() && it->first == end) {
      run.insert(run.end(), it->second.begin(), it->second.end());
      end += CdxFormat::kPageSize;
      ++it;
    }
    if (!file_.writeAt(start, run.data(), run.size())) {
      fail(FailureKind::Write, Subcode::Write, "write index page " + hex(start), file_.osCode());
    }
    if (end > diskSize_) diskSize_ = end;
  }
  for (auto& [offset, page] : dirty_) {
    if (offset + CdxFormat::kPageSize > mapLength_ && clean_.size() < kCachePages)
      clean_.emplace(offset, page);
  }
  dirty_.clear();
}

void CdxPageFile::close() {
  if (!file_.isOpen()) return;
  flush();
  unmap();
  file_.close();
}

// The file is closed by the time the destructor calls close(), which then returns at once and
// flushes nothing.
void CdxPageFile::discard() {
  dirty_.clear();
  forget();
  file_.close();
}

// Pending pages must reach the file first, or the sync would not cover them.
void CdxPageFile::sync() {
  flush();
  if (!file_.sync()) fail(FailureKind::Write, Subcode::Write, "sync index", file_.osCode());
}

}  // namespace xbase
