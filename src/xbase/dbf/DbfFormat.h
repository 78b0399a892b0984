// DbfFormat: the on-disk constants of dBase tables (.dbf).
//
// Header-only; owns nothing. The layout is written out in doc/dbf-format.md; every constant here
// is part of files that other engines read and write: do not change.
//
// OFFSET  SIZE  DESCRIPTION (integers little-endian)
//      0     1  version: 0x03 dBase III, 0x83 dBase III + .dbt, 0x8B dBase IV + .dbt,
//               0xF5 FoxPro 2 + .fpt, 0x30 / 0x31 (autoincrement) / 0x32 (varchar,
//               varbinary) Visual FoxPro (+ .fpt)
//      1     3  date of last update: year (years since 1900, or two digits), month, day
//      4     4  record count
//      8     2  header length: offset of the first record
//     10     2  record length, the deleted flag included
//     28     1  table flags: 0x01 structural index file, 0x02 memo (Visual FoxPro)
//     32  32*n  field descriptors, then 0x0D; Visual FoxPro adds a 263-byte backlink
// Field descriptor:
//      0    11  name, NUL-padded
//     11     1  type: C N F D L M (I B Y T Visual FoxPro)
//     12     4  offset of the field in the record (Visual FoxPro; recomputed here)
//     16     1  length
//     17     1  decimals
//     18     1  field flags (Visual FoxPro): 0x01 system field, 0x02 nullable, 0x04 binary,
//               0x0C autoincrement
//     19     4  autoincrement: next value        23  1  autoincrement: step
// Records follow the header, each starting with ' ' (live) or '*' (deleted); 0x1A ends the file.
#pragma once

#include <cstdint>

namespace xbase {

struct DbfFormat {
  // File header.
  static constexpr std::uint32_t kVersion = 0;        // u8
  static constexpr std::uint32_t kUpdateDate = 1;     // 3 x u8: year - 1900, month, day
  static constexpr std::uint32_t kRecordCount = 4;    // u32
  static constexpr std::uint32_t kHeaderLength = 8;   // u16
  static constexpr std::uint32_t kRecordLength = 10;  // u16
  static constexpr std::uint32_t kTableFlags = 28;    // u8
  static constexpr std::uint32_t kCodePageMark = 29;  // u8
  static constexpr std::uint32_t kHeaderSize = 32;    // field descriptors from here

  // Field descriptor, kDescriptorSize bytes each.
  static constexpr std::uint32_t kFieldName = 0;  // 11 bytes, NUL-padded
  static constexpr std::uint32_t kFieldNameSize = 11;
  static constexpr std::uint32_t kFieldType = 11;       // u8
  static constexpr std::uint32_t kFieldOffset = 12;     // u32
  static constexpr std::uint32_t kFieldLength = 16;     // u8
  static constexpr std::uint32_t kFieldDecimals = 17;   // u8
  static constexpr std::uint32_t kFieldFlags = 18;      // u8, Visual FoxPro only
  static constexpr std::uint32_t kFieldNextValue = 19;  // u32, autoincrement: the next value
  static constexpr std::uint32_t kFieldStep = 23;       // u8, autoincrement: the step
  static constexpr std::uint32_t kDescriptorSize = 32;

  static constexpr std::uint8_t kTerminator = 0x0D;      // ends the field descriptors
  static constexpr std::uint8_t kEndOfFile = 0x1A;       // after the last record
  static constexpr std::uint32_t kBacklinkSize = 263;    // Visual FoxPro, after the terminator
  static constexpr std::uint8_t kTableFlagIndex = 0x01;  // a structural index file exists
  static constexpr std::uint8_t kTableFlagMemo = 0x02;   // Visual FoxPro: a memo file exists
  static constexpr std::uint8_t kCodePageWindowsAnsi = 0x03;

  // Visual FoxPro field flags. A system field is hidden from users; the one named _NullFlags
  // (type '0', last) holds a bit per nullable field, set when the field is null, after a
  // bit per variable-length field (types V and Q), in field order from bit 0 of its byte 0.
  static constexpr std::uint8_t kFieldSystem = 0x01;
  static constexpr std::uint8_t kFieldNullable = 0x02;
  static constexpr std::uint8_t kFieldAutoIncrement = 0x0C;  // both bits
  static constexpr char kNullFlagsName[] = "_NullFlags";
};

}  // namespace xbase
