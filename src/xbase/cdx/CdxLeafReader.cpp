#include "xbase/cdx/CdxLeafReader.h"

#include "xbase/base/ByteOrder.h"
#include "xbase/cdx/CdxNode.h"

namespace xbase {

namespace {

using F = CdxFormat;

std::uint32_t maskOf(int bits) { return bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u); }

}  // namespace

bool CdxLeafReader::open(const std::uint8_t* page, const CdxKeyRules& rules, CdxDecodeError& err) {
  auto fail = [&err](int offset, std::string what) {
    err.offset = offset;
    err.what = std::move(what);
    return false;
  };
  count_ = 0;
  read_ = 0;
  const int keyLength = rules.length();
  const std::size_t count = getLe16(page + F::kNodeKeyCount);
  const int infoBytes = page[F::kLeafInfoBytes];
  const int recBits = page[F::kLeafRecBits];
  const int dupBits = page[F::kLeafDupBits];
  const int trailBits = page[F::kLeafTrailBits];
  if (infoBytes < 1 || infoBytes > 8)
    return fail(F::kLeafInfoBytes, "bytes per key " + std::to_string(infoBytes));
  if (recBits > 32 || dupBits > 8 || trailBits > 8 ||
      recBits + dupBits + trailBits > infoBytes * 8) {
    return fail(F::kLeafRecBits, "bit counts do not fit the key info");
  }
  if (getLe32(page + F::kLeafRecMask) != maskOf(recBits) ||
      page[F::kLeafDupMask] != maskOf(dupBits) || page[F::kLeafTrailMask] != maskOf(trailBits)) {
    return fail(F::kLeafRecMask, "masks disagree with bit counts");
  }
  const std::size_t infoEnd = F::kLeafData + count * static_cast<std::size_t>(infoBytes);
  if (infoEnd > F::kPageSize)
    return fail(F::kNodeKeyCount, "key count " + std::to_string(count) + " exceeds the node");

  std::memcpy(page_.data(), page, F::kPageSize);
  std::memset(page_.data() + F::kPageSize, 0, page_.size() - F::kPageSize);
  const std::uint64_t infoMask =
      infoBytes == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * infoBytes)) - 1;
  const std::uint32_t recMask = maskOf(recBits);
  const std::uint32_t dupMask = maskOf(dupBits);
  const std::uint32_t trailMask = maskOf(trailBits);
  std::size_t pos = F::kPageSize;  // key bytes are packed from the end backwards
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* info =
        page_.data() + F::kLeafData + i * static_cast<std::size_t>(infoBytes);
    const std::uint64_t v = getLe64(info) & infoMask;
    const int dup = static_cast<int>((v >> recBits) & dupMask);
    const int trail = static_cast<int>((v >> (recBits + dupBits)) & trailMask);
    const int infoOffset = static_cast<int>(info - page_.data());
    if (dup + trail > keyLength)
      return fail(infoOffset, "duplicate and trail counts exceed the key length");
    if (dup > 0 && i == 0) return fail(infoOffset, "first key of a leaf repeats a previous key");
    const std::size_t fresh = static_cast<std::size_t>(keyLength - dup - trail);
    if (pos < infoEnd + fresh) return fail(infoOffset, "key bytes run into the key info");
    pos -= fresh;
    infos_[i] = Info{static_cast<std::uint32_t>(v & recMask), static_cast<std::uint16_t>(pos),
                     static_cast<std::uint8_t>(dup), static_cast<std::uint8_t>(fresh)};
  }
  count_ = count;
  fill_ = rules.fill();
  // No key is read before the first advance(), which writes all of it (the first entry
  // repeats nothing): only the blanks it copies need to be ready.
  fills_.fill(fill_);
  end_ = keyLength;
  left_ = getLe32(page + F::kNodeLeft);
  right_ = getLe32(page + F::kNodeRight);
  return true;
}

}  // namespace xbase
