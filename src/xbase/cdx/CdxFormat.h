// CdxFormat: the on-disk constants of FoxPro compound index files and byte-order helpers.
//
// Header-only; owns nothing. The layout itself is written out field by field in
// doc/cdx-format.md; every constant here is part of files that other engines read and write.
#pragma once

#include <cstdint>
#include <cstring>

#include "xbase/base/ByteOrder.h"

namespace xbase {

// Constants and helpers as static members, so that the one namespace stays xbase.
struct CdxFormat {
  // do not change: on disk
  static constexpr std::uint32_t kPageSize = 512;  // every node and header half is one page
  static constexpr std::uint32_t kHeaderSize =
      1024;  // a tag header: 512 header + 512 expression pool
  static constexpr std::uint32_t kNoPage = 0xFFFFFFFF;  // "no sibling"
  static constexpr int kMaxKeyLength = 240;
  static constexpr int kDirectoryKeyLength = 10;  // tag names, upper case, blank padded

  // Header fields (directory or tag).
  static constexpr int kHdrRoot = 0;             // u32 LE
  static constexpr int kHdrFreeList = 4;         // u32 LE, 0 = empty; only the directory's is used
  static constexpr int kHdrVersion = 8;          // u32 BE change counter
  static constexpr int kHdrKeyLength = 12;       // u16 LE
  static constexpr int kHdrOptions = 14;         // u8
  static constexpr int kHdrSignature = 15;       // u8
  static constexpr int kHdrDescending = 502;     // u16 LE
  static constexpr int kHdrForStart = 504;       // u16 LE, offset in the pool
  static constexpr int kHdrForLength = 506;      // u16 LE, including the NUL
  static constexpr int kHdrKeyStart = 508;       // u16 LE
  static constexpr int kHdrKeyExprLength = 510;  // u16 LE, including the NUL
  static constexpr int kHdrPool = 512;           // expression pool, 512 bytes
  // Our record of the order of the tag's character keys: the last 16 bytes of the expression
  // pool, past every expression, hold kCollationMark and the collation's name, NUL padded.
  // Readers take the expressions by their lengths and never look there.
  static constexpr int kHdrCollation = 1008;
  static constexpr int kCollationSize = 16;
  static constexpr char kCollationMark[] = "COLLATE:";  // 8 bytes, without its NUL
  static constexpr char kCollationOfCodePage[] = "ESWIN";
  static constexpr char kCollationMachine[] = "MACHINE";  // byte order, as FoxPro names it

  static constexpr std::uint8_t kOptUnique = 0x01;
  static constexpr std::uint8_t kOptNullable = 0x02;  // keys carry a null marker byte
  static constexpr std::uint8_t kOptFor = 0x08;
  static constexpr std::uint8_t kOptCompact = 0x20;
  static constexpr std::uint8_t kOptCompound = 0x40;
  static constexpr std::uint8_t kOptDirectory = 0x80;

  // Node fields, both kinds.
  static constexpr int kNodeAttributes = 0;  // u16 LE: bit 0 root, bit 1 leaf, others ignored
  static constexpr int kNodeKeyCount = 2;    // u16 LE
  static constexpr int kNodeLeft = 4;        // u32 LE, kNoPage for none
  static constexpr int kNodeRight = 8;       // u32 LE
  static constexpr std::uint16_t kAttrRoot = 0x01;
  static constexpr std::uint16_t kAttrLeaf = 0x02;

  // Leaf fields.
  static constexpr int kLeafFreeBytes = 12;  // u16 LE
  static constexpr int kLeafRecMask = 14;    // u32 LE
  static constexpr int kLeafDupMask = 18;    // u8
  static constexpr int kLeafTrailMask = 19;  // u8
  static constexpr int kLeafRecBits = 20;    // u8
  static constexpr int kLeafDupBits = 21;    // u8
  static constexpr int kLeafTrailBits = 22;  // u8
  static constexpr int kLeafInfoBytes = 23;  // u8
  static constexpr int kLeafData = 24;       // info fields from here, key bytes from the end back
  static constexpr int kLeafSpace = kPageSize - kLeafData;  // 488

  // Interior fields: entries of key, record number (u32 BE), child (u32 BE) from byte 12.
  static constexpr int kInteriorData = 12;
  static constexpr int kInteriorSpace = kPageSize - kInteriorData;  // 500

  static int interiorCapacity(int keyLength) { return kInteriorSpace / (keyLength + 8); }
};

}  // namespace xbase
