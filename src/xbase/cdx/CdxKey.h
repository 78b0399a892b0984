// CdxKey: how values become index keys, and how keys of one tag compare.
//
// A key is a fixed number of bytes (the tag's key length). Character keys are the table's raw
// bytes, blank padded, ordered by a collation rank table; numeric and date keys are 8-byte
// order-preserving doubles ordered bytewise. A tag on a nullable (Visual FoxPro) value puts a
// marker byte before each key: 0x80 before a value, 0x00 for a null, so nulls come first.
// CdxKeyRules is a small value type; the rank table it points to is not owned and must
// outlive it (collation tables are static).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "xbase/base/Value.h"

namespace xbase {

// 256 entries: each byte's place in a total order (a permutation of 0..255).
using CollationRank = std::array<std::uint8_t, 256>;

enum class CdxKeyKind {
  Character,  // padded with blanks; compared by the rank table (bytewise without one)
  Binary,     // numbers and dates; padded with zero bytes; compared bytewise
};

// How many of the first n bytes of a and b agree (compared eight at a time).
inline std::size_t cdxSharedLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) {
      const std::uint64_t d = x ^ y;  // its first set byte in memory is the first difference
      return i + static_cast<std::size_t>(std::endian::native == std::endian::little
                                              ? std::countr_zero(d) / 8
                                              : std::countl_zero(d) / 8);
    }
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// The length of the first n bytes of key without the fill bytes that end them.
inline std::size_t cdxKeptLength(const std::uint8_t* key, std::size_t n, std::uint8_t fill) {
  const std::uint64_t fills = 0x0101010101010101ull * fill;
  while (n >= 8) {
    std::uint64_t w;
    std::memcpy(&w, key + n - 8, 8);
    if (w != fills) break;
    n -= 8;
  }
  while (n > 0 && key[n - 1] == fill) --n;
  return n;
}

class CdxKeyRules {
 public:
  CdxKeyRules() = default;
  // do not change: on disk
  static constexpr std::uint8_t kNullMarker = 0x00;
  static constexpr std::uint8_t kValueMarker = 0x80;

  // REQUIRES: 1 <= length <= 240 (2 with a marker); rank null or a permutation outliving
  // this object. length counts the marker byte.
  CdxKeyRules(CdxKeyKind kind, int length, const CollationRank* rank = nullptr,
              bool nullMarker = false)
      : kind_(kind),
        length_(length),
        rank_(kind == CdxKeyKind::Character ? rank : nullptr),
        nullMarker_(nullMarker && length > 1) {}

  // The same rules for the keys of a table whose texts are stored in another code page: a
  // character value (in the program's bytes) becomes its key through map, to the table's
  // bytes, as other engines key the table. Null: the bytes as they are.
  CdxKeyRules withStoredBytes(const std::array<std::uint8_t, 256>* map) const {
    CdxKeyRules r = *this;
    r.stored_ = kind_ == CdxKeyKind::Character ? map : nullptr;
    return r;
  }
  const std::array<std::uint8_t, 256>* storedBytes() const { return stored_; }

  CdxKeyKind kind() const { return kind_; }
  int length() const { return length_; }
  const CollationRank* rank() const { return rank_; }
  bool nullMarker() const { return nullMarker_; }
  std::uint8_t fill() const { return kind_ == CdxKeyKind::Character ? 0x20 : 0x00; }

  // Three-way comparison of the first n bytes of two keys. REQUIRES: n <= length().
  int compare(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) const {
    const std::size_t i = cdxSharedLength(a, b, n);
    if (i == n) return 0;
    return rank_ ? int((*rank_)[a[i]]) - int((*rank_)[b[i]]) : int(a[i]) - int(b[i]);
  }

  // The key of a value: text cut or blank padded to length(); numbers and dates encoded.
  // Logical values index as "T" / "F". With a marker, a null is the null marker and fill.
  std::string keyOf(const Value& v) const;
  // keyOf a character value that is not null, into out (which keeps its room from one key to
  // the next).
  void keyOfText(std::string_view text, std::string& out) const;
  // The bytes a seek compares: a text as given (cut to length()), anything else as keyOf;
  // after the value marker when the tag has markers.
  std::string seekPrefixOf(const Value& v) const;

 private:
  CdxKeyKind kind_ = CdxKeyKind::Character;
  int length_ = 1;
  const CollationRank* rank_ = nullptr;
  bool nullMarker_ = false;
  const std::array<std::uint8_t, 256>* stored_ = nullptr;
  // Maps key[from, end) through stored_. REQUIRES: stored_.
  void store(std::string& key, std::size_t from) const;
};

// The 8-byte big-endian order-preserving form of a double: sign bit set for values >= 0, all
// bits inverted for negative values; -0 encodes as 0.
std::string cdxEncodeNumber(double n);
double cdxDecodeNumber(std::string_view key8);  // REQUIRES: key8.size() == 8
// A date as its Julian day number in that form; the empty date encodes as the number 0.
std::string cdxEncodeDate(Date d);

}  // namespace xbase
