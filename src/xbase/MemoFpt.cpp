// FoxPro memo file (.fpt).
//
// OFFSET  SIZE  DESCRIPTION (header, block 0; integers big-endian)
//      0     4  next free block
//      4     2  unused
//      6     2  block size in bytes
//      8   504  unused
// Each memo starts on a block boundary:
//      0     4  block type (0 picture, 1 text, 2 object)
//      4     4  length of the data in bytes
//      8     n  data
#include <vector>

#include "xbase/MemoFile.h"

namespace xbase {

namespace {

constexpr std::uint32_t kHeaderSize = 512;      // do not change: on disk
constexpr std::uint32_t kNewBlockSize = 64;     // what we create; any size is read

std::uint32_t be32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void putBe32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

class FptMemo : public MemoFile {
 public:
  FptMemo(std::string path, OsFile file, std::uint32_t blockSize)
      : MemoFile(std::move(path), std::move(file)), blockSize_(blockSize) {}

  std::string read(std::uint32_t block) override {
    if (block == 0) return {};
    const std::uint64_t size = file_.size();
    const std::uint64_t at = std::uint64_t{block} * blockSize_;
    unsigned char head[8];
    if (at + 8 > size || !file_.readAt(at, head, sizeof head)) {
      raiseCorrupt("read");
      return {};
    }
    const std::uint32_t length = be32(head + 4);
    if (length > size - at - 8) {
      raiseCorrupt("read");
      return {};
    }
    std::string text(length, '\0');
    if (length > 0 && !file_.readAt(at + 8, text.data(), length)) {
      raiseCorrupt("read");
      return {};
    }
    return text;
  }

  std::uint32_t write(std::string_view text) override {
    if (text.empty()) return 0;
    unsigned char header[8];
    if (!file_.readAt(0, header, sizeof header)) {
      raiseWrite();
      return 0;
    }
    std::uint32_t block = be32(header);
    const std::uint64_t end = file_.size();
    // Never overwrite what is there: a damaged "next free" pointing inside the file is moved on.
    const std::uint64_t endBlock = (end + blockSize_ - 1) / blockSize_;
    if (block < endBlock) block = static_cast<std::uint32_t>(endBlock);
    const std::uint64_t total = 8 + text.size();
    const std::uint64_t blocks = (total + blockSize_ - 1) / blockSize_;
    if (std::uint64_t{block} + blocks > 0xFFFFFFFFu) {
      raiseWrite();
      return 0;
    }
    std::vector<unsigned char> data(blocks * blockSize_, 0);
    putBe32(data.data(), 1);
    putBe32(data.data() + 4, static_cast<std::uint32_t>(text.size()));
    std::copy(text.begin(), text.end(), data.begin() + 8);
    unsigned char next[4];
    putBe32(next, static_cast<std::uint32_t>(block + blocks));
    if (!file_.writeAt(std::uint64_t{block} * blockSize_, data.data(), data.size()) ||
        !file_.writeAt(0, next, sizeof next)) {
      raiseWrite();
      return 0;
    }
    return block;
  }

 private:
  std::uint32_t blockSize_;
};

}  // namespace

std::unique_ptr<MemoFile> makeFptMemo(std::string path, OsFile file) {
  unsigned char header[8];
  if (file.size() < 8 || !file.readAt(0, header, sizeof header)) return nullptr;
  const std::uint32_t blockSize = std::uint32_t{header[6]} << 8 | header[7];
  if (blockSize == 0) return nullptr;
  return std::make_unique<FptMemo>(std::move(path), std::move(file), blockSize);
}

bool writeEmptyFpt(OsFile& file) {
  std::vector<unsigned char> header(kHeaderSize, 0);
  putBe32(header.data(), kHeaderSize / kNewBlockSize);
  header[6] = static_cast<unsigned char>(kNewBlockSize >> 8);
  header[7] = static_cast<unsigned char>(kNewBlockSize);
  return file.writeAt(0, header.data(), header.size());
}

}  // namespace xbase
