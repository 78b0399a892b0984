#include "xbase/cdx/CdxLeafReader.h"

#include "xbase/base/ByteOrder.h"
#include "xbase/cdx/CdxNode.h"

namespace xbase {

namespace {

using F = CdxFormat;

std::uint32_t maskOf(int bits) { return bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u); }

// How a leaf's key infos are laid out, once its header is known to be sound.
struct Shape {
  std::size_t count;
  int infoBytes, recBits, dupBits;
  std::uint64_t infoMask;
  std::uint32_t recMask, dupMask, trailMask;
  int keyLength;
  std::size_t infoEnd;
};

// Decodes the key infos (kBytes each, the width fixed so that each is one load of a known
// size) into out, moving pos down past each key's new bytes; nonzero when some entry's counts
// exceed the key length. Nothing else is tested here (a record number the table lacks is told
// where the entry is used, TableIndexes).
template <std::size_t kBytes, typename Info>
std::uint32_t decodeInfos(const std::uint8_t* info, const Shape& shape, std::int64_t& pos,
                          Info* out) {
  constexpr std::uint64_t kMask =
      kBytes == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * kBytes)) - 1;
  const int dupShift = shape.recBits;
  const int trailShift = shape.recBits + shape.dupBits;
  const auto length = static_cast<std::uint32_t>(shape.keyLength);
  std::uint32_t tooLong = 0;
  std::int64_t at = pos;
  for (std::size_t i = 0; i < shape.count; ++i, info += kBytes) {
    const std::uint64_t v = (kBytes <= 4 ? std::uint64_t{getLe32(info)} : getLe64(info)) & kMask;
    const auto dup = static_cast<std::uint32_t>(v >> dupShift) & shape.dupMask;
    const auto trail = static_cast<std::uint32_t>(v >> trailShift) & shape.trailMask;
    tooLong |= static_cast<std::uint32_t>(dup + trail > length);
    const std::uint32_t fresh = length - dup - trail;
    at -= fresh;
    out[i] = Info{static_cast<std::uint32_t>(v) & shape.recMask, static_cast<std::uint16_t>(at),
                  static_cast<std::uint8_t>(dup), static_cast<std::uint8_t>(fresh)};
  }
  pos = at;
  return tooLong;
}

// Goes through the entries of a damaged leaf one by one and reports the first fault, at the
// offset and in the words cdxDecodeNode uses. Always false. REQUIRES: page has room for
// reading the last key info as one word.
bool firstFault(const std::uint8_t* page, const Shape& shape, CdxDecodeError& err) {
  auto fail = [&err](int offset, std::string what) {
    err.offset = offset;
    err.what = std::move(what);
    return false;
  };
  const auto infoEnd = static_cast<std::int64_t>(shape.infoEnd);
  std::int64_t pos = F::kPageSize;
  const std::uint8_t* info = page + F::kLeafData;
  for (std::size_t i = 0; i < shape.count; ++i, info += shape.infoBytes) {
    const std::uint64_t v = getLe64(info) & shape.infoMask;
    const int dup = static_cast<int>((v >> shape.recBits) & shape.dupMask);
    const int trail = static_cast<int>((v >> (shape.recBits + shape.dupBits)) & shape.trailMask);
    const int infoOffset = static_cast<int>(info - page);
    if (dup + trail > shape.keyLength)
      return fail(infoOffset, "duplicate and trail counts exceed the key length");
    if (dup > 0 && i == 0) return fail(infoOffset, "first key of a leaf repeats a previous key");
    const std::int64_t fresh = shape.keyLength - dup - trail;
    if (pos < infoEnd + fresh) return fail(infoOffset, "key bytes run into the key info");
    pos -= fresh;
  }
  // Not reached: the caller found a fault, and each of its tests is one of these.
  return fail(F::kNodeKeyCount, "key infos do not fit the leaf");
}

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
  // The three counts fill the key info exactly: a width that disagrees with them would read
  // every entry from the wrong bytes.
  if (recBits > 32 || dupBits > 8 || trailBits > 8 ||
      recBits + dupBits + trailBits != infoBytes * 8) {
    return fail(F::kLeafRecBits, "bit counts do not fill the key info");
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
  const Shape shape{count,           infoBytes,       recBits,           dupBits,   infoMask,
                    maskOf(recBits), maskOf(dupBits), maskOf(trailBits), keyLength, infoEnd};
  // Every entry is decoded without a test of its own; damage anywhere shows in the flags at
  // the end (counts too large for the key; key bytes below the key info: they are packed from
  // the end of the page backwards, so the last entry reaches lowest; a first key repeating
  // bytes), and only then is the leaf gone through entry by entry for the first fault.
  using Decode = std::uint32_t (*)(const std::uint8_t*, const Shape&, std::int64_t&, Info*);
  static constexpr Decode kDecoders[] = {
      decodeInfos<1, Info>, decodeInfos<2, Info>, decodeInfos<3, Info>, decodeInfos<4, Info>,
      decodeInfos<5, Info>, decodeInfos<6, Info>, decodeInfos<7, Info>, decodeInfos<8, Info>};
  std::int64_t pos = F::kPageSize;
  const std::uint32_t tooLong =
      kDecoders[infoBytes - 1](page_.data() + F::kLeafData, shape, pos, infos_.data());
  const bool repeatsFirst = count > 0 && infos_[0].dup > 0;
  if (tooLong != 0 || repeatsFirst || pos < static_cast<std::int64_t>(infoEnd))
    return firstFault(page_.data(), shape, err);
  // The free-space figure is what the entries leave between the key infos and the key bytes:
  // a key count changed alone (fewer entries read as a whole leaf) shows here.
  const std::int64_t free = pos - static_cast<std::int64_t>(infoEnd);
  if (getLe16(page + F::kLeafFreeBytes) != free) {
    return fail(F::kLeafFreeBytes,
                "free bytes " + std::to_string(getLe16(page + F::kLeafFreeBytes)) + " where " +
                    std::to_string(count) + " keys leave " + std::to_string(free));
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
