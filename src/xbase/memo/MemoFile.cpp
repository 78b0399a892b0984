/*
 * Reads and appends memo texts in a file of equal blocks, each text known by the number of its
 * first block, and opens or creates such files. Reading and writing settle the empty cases here
 * and leave the layout to readMemo and writeMemo; the dBase writer comes back to appendBlocks with
 * its own tail. Failures go to raise, followed by a null, zero or false result.
 */
#include "xbase/memo/MemoFile.h"

#include <algorithm>
#include <vector>

#include "xbase/base/ByteOrder.h"
#include "xbase/base/Failure.h"

namespace xbase {

namespace {

std::uint32_t get32(const unsigned char* p, bool bigEndian) {
  return bigEndian ? getBe32(p) : getLe32(p);
}

void put32(unsigned char* p, std::uint32_t v, bool bigEndian) {
  if (bigEndian) {
    putBe32(p, v);
  } else {
    putLe32(p, v);
  }
}

}  // namespace

void MemoFile::raiseCorrupt(const char* operation) const {
  raise(makeFailure("DBFCDX", FailureKind::Corruption, Subcode::Corruption, path_, operation));
}

void MemoFile::raiseWrite() const {
  raise(makeFailure("DBFCDX", FailureKind::Write, Subcode::Write, path_, "write", file_.osCode()));
}

std::string MemoFile::read(std::uint32_t block) {
  // Block 0 holds the file header, so here it means no memo, matching what write gives for empty
  // text.
  if (block == 0) return {};
  return readMemo(std::uint64_t{block} * blockSize_, file_.size());
}

std::uint32_t MemoFile::write(std::string_view text) {
  if (text.empty()) return 0;
  return writeMemo(text);
}

std::uint32_t MemoFile::appendBlocks(ByteOrder order, std::string_view head, std::string_view text,
                                     std::string_view tail) {
  const std::uint32_t blockSize = blockSize_;
  const bool big = order == ByteOrder::Big;
  unsigned char header[4];
  if (!file_.readAt(0, header, sizeof header)) {
    raiseWrite();
    return 0;
  }
  std::uint32_t block = get32(header, big);
  const std::uint64_t endBlock = (file_.size() + blockSize - 1) / blockSize;
  // The header's number is not used when the file already reaches past it: with 512-byte blocks,
  // 3000 bytes and a header saying 5, endBlock is 6 and the text goes to block 6.
  if (block < endBlock) block = static_cast<std::uint32_t>(endBlock);
  const std::uint64_t total = head.size() + text.size() + tail.size();
  const std::uint64_t blocks = (total + blockSize - 1) / blockSize;
  // The next free block must itself fit the header's 32 bits.
  if (std::uint64_t{block} + blocks > 0xFFFFFFFFu) {
    raiseWrite();
    return 0;
  }
  // Zeros fill the last block, so the file grows by whole blocks.
  std::vector<unsigned char> data(blocks * blockSize, 0);
  auto out = std::copy(head.begin(), head.end(), data.begin());
  out = std::copy(text.begin(), text.end(), out);
  std::copy(tail.begin(), tail.end(), out);
  unsigned char next[4];
  put32(next, static_cast<std::uint32_t>(block + blocks), big);
  // Text goes first: if its write fails, the header keeps its old number.
  if (!file_.writeAt(std::uint64_t{block} * blockSize, data.data(), data.size()) ||
      !file_.writeAt(0, next, sizeof next)) {
    raiseWrite();
    return 0;
  }
  return block;
}

std::unique_ptr<MemoFile> MemoFile::open(const std::string& path, MemoKind kind, bool writable) {
  OsFile file;
  if (!(writable ? file.openReadWrite(path) : file.openReadOnly(path))) {
    int os = file.osCode();
    // Access denied on an existing file is reported as a sharing violation.
    if (os == oscode::kAccessDenied && fileExists(path)) os = oscode::kSharingViolation;
    raise(makeFailure("DBFCDX", FailureKind::Open, Subcode::OpenMemo, path, "open", os,
                      os == oscode::kSharingViolation));
    return nullptr;
  }
  auto memo = kind == MemoKind::Dbt ? makeDbtMemo(path, std::move(file))
                                    : makeFptMemo(path, std::move(file));
  if (!memo)
    raise(makeFailure("DBFCDX", FailureKind::Corruption, Subcode::Corruption, path, "memo header"));
  return memo;
}

bool MemoFile::create(const std::string& path, MemoKind kind) {
  OsFile file;
  const bool ok =
      file.create(path) && (kind == MemoKind::Dbt ? writeEmptyDbt(file) : writeEmptyFpt(file));
  if (!ok) {
    raise(makeFailure("DBFCDX", FailureKind::Create, Subcode::CreateTable, path, "create",
                      file.osCode()));
  }
  return ok;
}

}  // namespace xbase
