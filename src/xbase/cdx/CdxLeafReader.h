// CdxLeafReader: the entries of one compressed leaf page, read in order without expanding them
// all.
//
// open() checks the whole leaf as cdxDecodeNode does (the same faults, at the same offsets) and
// keeps a copy of the page; each advance() then builds the next key in place over the one
// before it, so stepping through a leaf copies only each key's new bytes. A plain value that
// owns its copy; one reader per cursor.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "xbase/cdx/CdxFormat.h"
#include "xbase/cdx/CdxKey.h"

namespace xbase {

struct CdxDecodeError;

class CdxLeafReader {
 public:
  // Reads the leaf page[0, 512); false and err on damage (nothing to read then).
  // REQUIRES: the page's attributes mark a leaf; 1 <= rules.length() <= 240.
  bool open(const std::uint8_t* page, const CdxKeyRules& rules, CdxDecodeError& err);

  std::size_t count() const { return count_; }
  std::uint32_t left() const { return left_; }
  std::uint32_t right() const { return right_; }
  // Entries read so far; the current one is read() - 1.
  std::size_t read() const { return read_; }
  // Builds the next entry. REQUIRES: read() < count().
  void advance() {
    // Everything the step needs is read before the key's bytes are written: stores through
    // byte pointers may alias anything, and would make the compiler fetch it all again.
    const Info in = infos_[read_];
    const int oldEnd = end_;
    ++read_;
    recNo_ = in.recNo;
    const int end = in.dup + in.fresh;
    end_ = end;
    // Fixed-size moves instead of loops of the keys' own lengths, whose ends a processor
    // cannot foresee: the new bytes as one block (the buffers have room past their ends),
    // then blanks over whatever of the block and of the last key lies past the new end.
    std::uint8_t* key = key_.data();
    const std::uint8_t* from = page_.data() + in.pos;
    if (in.fresh <= kBlock) {
      std::memcpy(key + in.dup, from, kBlock);
    } else {
      std::memcpy(key + in.dup, from, in.fresh);
    }
    std::memcpy(key + end, fills_.data(), kBlock);
    // Only a key more than a block shorter than the one before needs more blanks.
    if (oldEnd > end + kBlock) {
      std::memcpy(key + end + kBlock, fills_.data(), kBlock);
      const std::uint8_t fill = fill_;
      for (int i = end + 2 * kBlock; i < oldEnd; ++i) key[i] = fill;
    }
  }
  // The record number of the entry k places after the current one; 0 past the leaf's end.
  std::uint32_t recNoAhead(std::size_t k) const {
    return read_ - 1 + k < count_ ? infos_[read_ - 1 + k].recNo : 0;
  }
  // Whether some entry repeats bytes past the previous key's last byte that is not fill (the
  // leaf form of earlier builds; other engines never write it). Reads only the key infos.
  bool repeatsFill() const {
    for (std::size_t i = 1; i < count_; ++i) {
      if (infos_[i].dup > infos_[i - 1].dup + infos_[i - 1].fresh) return true;
    }
    return false;
  }
  // The current entry. REQUIRES: read() > 0.
  const std::uint8_t* key() const { return key_.data(); }
  std::uint32_t recNo() const { return recNo_; }

 private:
  static constexpr int kBlock = 16;
  struct Info {
    std::uint32_t recNo;
    std::uint16_t pos;  // where the new bytes are in the page
    std::uint8_t dup;
    std::uint8_t fresh;
  };

  // The page, with room for reading a key info as one word and new bytes as one block
  // wherever they lie.
  std::array<std::uint8_t, CdxFormat::kPageSize + kBlock> page_;
  // A leaf holds at most one entry per byte of its key space.
  std::array<Info, CdxFormat::kLeafSpace> infos_;
  // The current key, with room for a block of new bytes and two of blanks past its end.
  std::array<std::uint8_t, CdxFormat::kMaxKeyLength + 3 * kBlock> key_;
  std::array<std::uint8_t, static_cast<std::size_t>(kBlock)> fills_;
  std::size_t count_ = 0;
  std::size_t read_ = 0;
  int end_ = 0;  // bytes of key_ that may differ from blanks
  std::uint8_t fill_ = ' ';
  std::uint32_t recNo_ = 0;
  std::uint32_t left_ = CdxFormat::kNoPage;
  std::uint32_t right_ = CdxFormat::kNoPage;
};

}  // namespace xbase
