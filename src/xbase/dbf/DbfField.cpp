/*
 * Turns the raw bytes of one field into a Value and back, with the type letter in the field
 * descriptor choosing the layout. Decoding first maps the letter to a value type through
 * valueTypeOf, then hands numbers, dates and logicals to their own decoder and copies the rest as
 * text. Encoding checks the value against the same mapping before it switches on the letter, so
 * both directions have to change together. Memo references take a separate pair of functions that
 * deal in block numbers. No state is kept between calls, and encoding reports a misfit through its
 * result.
 */
#include "xbase/dbf/DbfField.h"

#include <cmath>
#include <cstring>

#include "xbase/base/ByteOrder.h"
#include "xbase/text/DateText.h"
#include "xbase/text/NumberText.h"
#include "xbase/text/Text.h"

namespace xbase {

namespace {

// Copied through an integer because a field can start at any offset, where reading a double in
// place could be misaligned.
double readF64(const std::uint8_t* p) {
  const std::uint64_t bits = getLe64(p);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

bool isBlank(std::string_view bytes) {
  for (char c : bytes) {
    if (c != ' ' && c != '\0') return false;
  }
  return true;
}

// Visual FoxPro keeps these in binary; a record of blanks (a fresh or past-the-end record)
// reads as zero.
bool binaryBlank(std::string_view bytes) {
  // NUL is not blank here, since zero bytes already decode to zero. Four spaces do need the test:
  // as an integer they would read 0x20202020, 538976288.
  for (char c : bytes) {
    if (c != ' ') return false;
  }
  return true;
}

}  // namespace

ValueType valueTypeOf(char t) {
  switch (t) {
    case 'N':
    case 'F':
    case 'I':
    case 'B':
    case 'Y':
      return ValueType::Number;
    case 'D':
    case 'T':
      return ValueType::Date;
    case 'L':
      return ValueType::Logical;
    default:
      return ValueType::Character;
  }
}

double decodeNumber(const DbfField& f, const std::uint8_t* record) {
  const std::string_view bytes = fieldBytes(f, record);
  switch (f.info.type) {
    case 'I':
      return binaryBlank(bytes) ? 0 : static_cast<std::int32_t>(getLe32(record + f.offset));
    case 'B':
      return binaryBlank(bytes) ? 0 : readF64(record + f.offset);
    case 'Y':
      // Currency is a signed count of ten-thousandths: a stored 123400 reads as 12.34.
      return binaryBlank(bytes)
                 ? 0
                 : static_cast<double>(static_cast<std::int64_t>(getLe64(record + f.offset))) / 1e4;
    default:
      return numberFromText(bytes);
  }
}

// For T the day number is the first four bytes; the other four are not read. A day number of zero
// or less gives the empty date.
Date decodeDate(const DbfField& f, const std::uint8_t* record) {
  const std::string_view bytes = fieldBytes(f, record);
  if (f.info.type == 'T') {
    if (binaryBlank(bytes)) return Date{};
    const std::int32_t julian = static_cast<std::int32_t>(getLe32(record + f.offset));
    return julian > 0 ? Date{julian} : Date{};
  }
  return dateFromKey(bytes);
}

bool decodeLogical(const DbfField& f, const std::uint8_t* record) {
  const char c = static_cast<char>(record[f.offset]);
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

namespace {

// The width and decimals a numeric field's values are shown with.
void numberShape(const FieldInfo& f, int& width, int& decimals) {
  // The byte length of a binary field says nothing about its digits, so I, Y and B get fixed
  // widths. B keeps the decimals of its descriptor.
  width = f.length;
  decimals = f.decimals;
  if (f.type == 'I') width = 10, decimals = 0;
  if (f.type == 'Y') width = 20, decimals = 4;
  if (f.type == 'B') width = 20;
}

}  // namespace

Value nullValueOf(const DbfField& f) {
  int width = 0, decimals = 0;
  if (valueTypeOf(f.info.type) == ValueType::Number) numberShape(f.info, width, decimals);
  return Value::null(valueTypeOf(f.info.type), width, decimals);
}

Value decodeField(const DbfField& f, const std::uint8_t* record) {
  switch (valueTypeOf(f.info.type)) {
    case ValueType::Number: {
      int width = 0, decimals = 0;
      numberShape(f.info, width, decimals);
      return Value::number(decodeNumber(f, record), width, decimals);
    }
    case ValueType::Date:
      return Value::date(decodeDate(f, record));
    case ValueType::Logical:
      return Value::logical(decodeLogical(f, record));
    case ValueType::Character:
      break;
  }
  return Value::character(std::string(fieldBytes(f, record)));
}

std::uint32_t memoBlock(const DbfField& f, const std::uint8_t* record) {
  const std::string_view bytes = fieldBytes(f, record);
  if (f.binaryMemoRef) {
    // The length test keeps the four-byte read inside the field.
    if (binaryBlank(bytes) || f.info.length != 4) return 0;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(getLe32(record + f.offset)));
  }
  if (isBlank(bytes)) return 0;
  const double n = numberFromText(bytes);
  // The range is tested before the cast, because converting a double that does not fit is
  // undefined. NaN fails the test too and gives 0.
  return n > 0 && n < 4294967296.0 ? static_cast<std::uint32_t>(n) : 0;
}

// Use bytes only after Ok: a number that is too wide leaves its starred text there.
EncodeResult encodeField(const DbfField& f, const Value& v, std::string& bytes) {
  const int len = f.info.length;
  if (v.type() != valueTypeOf(f.info.type)) return EncodeResult::WrongType;
  switch (f.info.type) {
    case 'C':
      if (static_cast<int>(v.text().size()) > len) return EncodeResult::TooWide;
      bytes = v.text();
      bytes.resize(len, ' ');
      return EncodeResult::Ok;
    case 'N':
    case 'F': {
      bytes = numberText(v.number(), len, f.info.decimals);
      if (bytes.find('*') != std::string::npos) return EncodeResult::TooWide;
      return EncodeResult::Ok;
    }
    case 'I': {
      const double n = std::round(v.number());
      // Tested after rounding, so 2147483647.4 still fits. Written as a negation so that NaN is
      // refused as well.
      if (!(n >= -2147483648.0 && n <= 2147483647.0)) return EncodeResult::TooWide;
      const auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(n));
      bytes.assign(4, '\0');
      putLe32(reinterpret_cast<std::uint8_t*>(bytes.data()), u);
      return EncodeResult::Ok;
    }
    case 'B': {
      std::uint64_t u;
      const double n = v.number();
      std::memcpy(&u, &n, sizeof u);
      bytes.assign(8, '\0');
      putLe64(reinterpret_cast<std::uint8_t*>(bytes.data()), u);
      return EncodeResult::Ok;
    }
    case 'Y': {
      const double n = std::round(v.number() * 1e4);
      // The limit lies below 2^63, about 9.223e18, which keeps the cast defined. Rounding comes
      // first: 12.34567 is stored as 123457.
      if (!(std::fabs(n) < 9.2e18)) return EncodeResult::TooWide;
      const auto u = static_cast<std::uint64_t>(static_cast<std::int64_t>(n));
      bytes.assign(8, '\0');
      putLe64(reinterpret_cast<std::uint8_t*>(bytes.data()), u);
      return EncodeResult::Ok;
    }
    case 'D':
      bytes = dateKey(v.date());
      bytes.resize(len, ' ');
      return EncodeResult::Ok;
    case 'T': {
      bytes.assign(8, '\0');
      const auto u = static_cast<std::uint32_t>(v.date().julian);
      putLe32(reinterpret_cast<std::uint8_t*>(bytes.data()), u);
      // An empty date is stored as spaces, which decodeDate reads back as empty.
      if (v.date().empty()) bytes.assign(8, ' ');
      return EncodeResult::Ok;
    }
    case 'L':
      bytes.assign(len, ' ');
      bytes[0] = v.logical() ? 'T' : 'F';
      return EncodeResult::Ok;
    default:
      // Types we only read (general, binary, ...) keep their raw bytes.
      if (static_cast<int>(v.text().size()) > len) return EncodeResult::TooWide;
      bytes = v.text();
      bytes.resize(len, ' ');
      return EncodeResult::Ok;
  }
}

std::string encodeMemoBlock(const DbfField& f, std::uint32_t block) {
  if (f.binaryMemoRef) {
    std::string bytes(4, '\0');
    putLe32(reinterpret_cast<std::uint8_t*>(bytes.data()), block);
    return bytes;
  }
  // No memo is blanks in the text form and four zero bytes in the binary one; memoBlock reads both
  // as 0.
  if (block == 0) return std::string(f.info.length, ' ');
  return numberText(block, f.info.length, 0);
}

}  // namespace xbase
