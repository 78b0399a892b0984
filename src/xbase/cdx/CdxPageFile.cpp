#include "xbase/cdx/CdxPageFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
                         const std::string& operation, int err) {
  raiseAndThrow(makeFailure("DBFCDX", kind, subcode, path, operation, osCodeOf(err, path)));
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

CdxPageFile::CdxPageFile(std::string path, int fd, std::uint32_t size, bool writable)
    : path_(std::move(path)), fd_(fd), size_(size), diskSize_(size), writable_(writable) {}

std::unique_ptr<CdxPageFile> CdxPageFile::open(const std::string& path, bool writable) {
  int fd = ::open(findPath(path).c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) failOn(path, FailureKind::Open, Subcode::OpenIndex, "open index", errno);
  struct stat st {};
  std::uint64_t size = ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  std::unique_ptr<CdxPageFile> file(new CdxPageFile(
      path, fd, static_cast<std::uint32_t>(size > kMaxFileSize ? 0 : size), writable));
  if (size <= CdxFormat::kHeaderSize || size > kMaxFileSize) {
    file->writable_ = false;
    file->corrupt(0, 0, "file size " + std::to_string(size));
  }
  return file;
}

std::unique_ptr<CdxPageFile> CdxPageFile::create(const std::string& path) {
  int fd = ::open(findPath(path).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) failOn(path, FailureKind::Create, Subcode::CreateIndex, "create index", errno);
  return std::unique_ptr<CdxPageFile>(new CdxPageFile(path, fd, 0, true));
}

CdxPageFile::~CdxPageFile() {
  try {
    close();
  } catch (...) {
    // A destructor cannot report; callers that care call close() first.
  }
  unmap();
  if (fd_ >= 0) ::close(fd_);
}

void CdxPageFile::unmap() {
  if (map_ != nullptr) ::munmap(const_cast<std::uint8_t*>(map_), mapLength_);
  map_ = nullptr;
  mapLength_ = 0;
}

bool CdxPageFile::mapped(std::uint32_t end) {
  if (end <= mapLength_) return true;
  if (mapFailed_ || fd_ < 0 || end > diskSize_) return false;
  unmap();
  void* p = ::mmap(nullptr, diskSize_, PROT_READ, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) {
    mapFailed_ = true;
    return false;
  }
  map_ = static_cast<const std::uint8_t*>(p);
  mapLength_ = diskSize_;
  clean_.clear();  // the mapping serves them now
  return true;
}

void CdxPageFile::forget() {
  ++generation_;
  clean_.clear();
  unmap();
}

void CdxPageFile::fail(FailureKind kind, Subcode subcode, const std::string& what, int err) const {
  failOn(path_, kind, subcode, what, err);
}

void CdxPageFile::corrupt(std::uint32_t page, int offset, const std::string& what) const {
  fail(FailureKind::Corruption, Subcode::Corruption,
       "page " + hex(page) + " offset " + std::to_string(offset) + ": " + what, 0);
}

void CdxPageFile::read(std::uint32_t offset, CdxPage& out, const char* what) {
  if (offset != 0 && !isPage(offset)) {
    corrupt(offset, 0, std::string(what) + " " + hex(offset) + " is not a page of the file");
  }
  if (auto it = dirty_.find(offset); it != dirty_.end()) {
    out = it->second;
    return;
  }
  if (mapped(offset + CdxFormat::kPageSize)) {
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
    ssize_t n = ::pread(fd_, out.data(), out.size(), offset);
    if (n != static_cast<ssize_t>(out.size())) corrupt(offset, 0, "page cannot be read");
  }
  evictIfFull();
  clean_.emplace(offset, out);
}

void CdxPageFile::write(std::uint32_t offset, const CdxPage& page) {
  if (!writable_) fail(FailureKind::Write, Subcode::Write, "index file is read-only", EACCES);
  ++generation_;
  clean_.erase(offset);
  dirty_[offset] = page;
  if (dirty_.size() >= kCachePages) flush();
}

void CdxPageFile::evictIfFull() {
  if (clean_.size() >= kCachePages) clean_.clear();
}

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
    std::size_t done = 0;
    while (done < run.size()) {
      ssize_t n = ::pwrite(fd_, run.data() + done, run.size() - done, start + done);
      if (n <= 0) fail(FailureKind::Write, Subcode::Write, "write index page " + hex(start), errno);
      done += static_cast<std::size_t>(n);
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
  if (fd_ < 0) return;
  flush();
  unmap();
  ::close(fd_);
  fd_ = -1;
}

}  // namespace xbase
