// dBase memo file (.dbt).
//
// OFFSET  SIZE  DESCRIPTION (header, block 0; integers little-endian)
//      0     4  next free block
//     20     2  block size (dBase IV; dBase III files always use 512)
// dBase III memo: the text from the block's start up to a 0x1A byte (written as 0x1A 0x1A).
// dBase IV memo: FF FF 08 00, then 4 bytes: length including these 8 bytes, then the text.
#include <vector>

#include "xbase/base/ByteOrder.h"
#include "xbase/memo/MemoFile.h"

namespace xbase {

namespace {

constexpr std::uint32_t kBlockSize = 512;     // do not change: on disk (dBase III)
constexpr std::uint32_t kMaxScan = 1u << 24;  // a dBase III memo longer than this is damage

class DbtMemo : public MemoFile {
 public:
  DbtMemo(std::string path, OsFile file, std::uint32_t blockSize)
      : MemoFile(std::move(path), std::move(file), blockSize) {}

 private:
  std::string readMemo(std::uint64_t at, std::uint64_t size) override {
    unsigned char head[8];
    if (at >= size) {
      raiseCorrupt("read");
      return {};
    }
    if (at + 8 <= size && file_.readAt(at, head, sizeof head) && head[0] == 0xFF &&
        head[1] == 0xFF && head[2] == 0x08 && head[3] == 0x00) {
      const std::uint32_t length = getLe32(head + 4);
      if (length < 8 || length - 8 > size - at - 8) {
        raiseCorrupt("read");
        return {};
      }
      std::string text(length - 8, '\0');
      if (!text.empty() && !file_.readAt(at + 8, text.data(), text.size())) raiseCorrupt("read");
      return text;
    }
    std::string text;
    std::vector<char> chunk(kBlockSize);
    for (std::uint64_t pos = at; pos < size;) {
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, size - pos));
      if (!file_.readAt(pos, chunk.data(), n)) break;
      for (std::size_t i = 0; i < n; ++i) {
        if (chunk[i] == '\x1A') {
          text.append(chunk.data(), i);
          return text;
        }
      }
      text.append(chunk.data(), n);
      pos += n;
      if (text.size() > kMaxScan) break;
    }
    raiseCorrupt("read");
    return {};
  }

  std::uint32_t writeMemo(std::string_view text) override {
    return appendBlocks(ByteOrder::Little, {}, text, "\x1A\x1A");
  }
};

}  // namespace

std::unique_ptr<MemoFile> makeDbtMemo(std::string path, OsFile file) {
  unsigned char header[24];
  const std::uint64_t size = file.size();
  if (size < 4 || !file.readAt(0, header, std::min<std::uint64_t>(size, sizeof header))) {
    return nullptr;
  }
  std::uint32_t blockSize = kBlockSize;
  if (size >= 22) {
    const std::uint32_t declared = getLe16(header + 20);
    // dBase IV writes multiples of 512 there; dBase III leaves it 0.
    if (declared != 0 && declared % 512 == 0) blockSize = declared;
  }
  return std::make_unique<DbtMemo>(std::move(path), std::move(file), blockSize);
}

bool writeEmptyDbt(OsFile& file) {
  std::vector<unsigned char> header(kBlockSize, 0);
  putLe32(header.data(), 1);
  return file.writeAt(0, header.data(), header.size());
}

}  // namespace xbase
