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

#include "xbase/base/ByteOrder.h"
#include "xbase/memo/MemoFile.h"

namespace xbase {

namespace {

constexpr std::uint32_t kHeaderSize = 512;   // do not change: on disk
constexpr std::uint32_t kNewBlockSize = 64;  // what we create; any size is read

class FptMemo : public MemoFile {
 public:
  FptMemo(std::string path, OsFile file, std::uint32_t blockSize)
      : MemoFile(std::move(path), std::move(file), blockSize) {}

 private:
  std::string readMemo(std::uint64_t at, std::uint64_t size) override {
    unsigned char head[8];
    if (at + 8 > size || !file_.readAt(at, head, sizeof head)) {
      raiseCorrupt("read");
      return {};
    }
    const std::uint32_t length = getBe32(head + 4);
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

  std::uint32_t writeMemo(std::string_view text) override {
    unsigned char head[8];
    putBe32(head, 1);  // a text memo
    putBe32(head + 4, static_cast<std::uint32_t>(text.size()));
    const std::string_view headText(reinterpret_cast<const char*>(head), sizeof head);
    return appendBlocks(ByteOrder::Big, headText, text, {});
  }
};

}  // namespace

std::unique_ptr<MemoFile> makeFptMemo(std::string path, OsFile file) {
  unsigned char header[8];
  if (file.size() < 8 || !file.readAt(0, header, sizeof header)) return nullptr;
  const std::uint32_t blockSize = getBe16(header + 6);
  if (blockSize == 0) return nullptr;
  return std::make_unique<FptMemo>(std::move(path), std::move(file), blockSize);
}

bool writeEmptyFpt(OsFile& file) {
  std::vector<unsigned char> header(kHeaderSize, 0);
  putBe32(header.data(), kHeaderSize / kNewBlockSize);
  putBe16(header.data() + 6, kNewBlockSize);
  return file.writeAt(0, header.data(), header.size());
}

}  // namespace xbase
