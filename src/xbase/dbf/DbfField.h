// DbfField: one field of a dBase record and the codec between its bytes and a Value.
//
// The codec is plain functions over a record's bytes; it never reads outside the field's
// [offset, offset + length) span, which DbfTable has checked against the record length.
// Memo fields hold only a block reference here; DbfTable resolves it through its memo file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xbase/base/Value.h"
#include "xbase/dbf/FieldInfo.h"

namespace xbase {

struct DbfField {
  FieldInfo info;
  std::uint32_t offset = 0;    // within the record; byte 0 is the deleted flag
  bool binaryMemoRef = false;  // memo reference as a 4-byte integer (Visual FoxPro)
  int nullBit = -1;            // its bit in the record's _NullFlags; -1: never null
  // Visual FoxPro varchar and varbinary (V, Q): the bit of _NullFlags that says the value is
  // shorter than the field, its length then in the field's last byte; -1: none.
  int varBit = -1;
  // Visual FoxPro autoincrement (an I field): appends store the descriptor's next value and
  // advance it by its step. descriptor: where the field's descriptor starts in the file.
  bool autoIncrement = false;
  std::uint32_t descriptor = 0;
  std::uint32_t nextValue = 0;
  std::uint8_t step = 0;
};

// The field's bytes within a record. REQUIRES: record holds the whole record.
inline std::string_view fieldBytes(const DbfField& f, const std::uint8_t* record) {
  return {reinterpret_cast<const char*>(record) + f.offset,
          static_cast<std::size_t>(f.info.length)};
}

// The type a field reads as.
ValueType valueTypeOf(char fieldType);

// Decodes every type but memo (memo fields decode as their reference text; use memoBlock()).
// Null flags are the table's (DbfTable::isNull); this reads the bytes as they stand.
Value decodeField(const DbfField& f, const std::uint8_t* record);
// The null of the field's type, width and decimals.
Value nullValueOf(const DbfField& f);
// Number of a numeric-like field without building a Value.
double decodeNumber(const DbfField& f, const std::uint8_t* record);
Date decodeDate(const DbfField& f, const std::uint8_t* record);
bool decodeLogical(const DbfField& f, const std::uint8_t* record);
// The memo block a memo field refers to; 0 when none.
std::uint32_t memoBlock(const DbfField& f, const std::uint8_t* record);

enum class EncodeResult { Ok, WrongType, TooWide };
// The bytes that store v in a non-memo field (exactly f.info.length of them).
EncodeResult encodeField(const DbfField& f, const Value& v, std::string& bytes);
// The bytes of a memo reference to block (0: none).
std::string encodeMemoBlock(const DbfField& f, std::uint32_t block);

}  // namespace xbase
