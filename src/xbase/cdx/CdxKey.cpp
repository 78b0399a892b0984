/*
 * Builds index keys from values: a marker byte if the tag has them, then the value's bytes, then
 * fill up to the key length. Numbers and dates become 8 bytes that sort bytewise in numeric order,
 * while text can pass through a byte map first. seekPrefixOf() leaves text unpadded, so that a
 * search compares only the bytes given.
 */
#include "xbase/cdx/CdxKey.h"

#include <bit>
#include <cstring>

#include "xbase/base/ByteOrder.h"

namespace xbase {

std::string cdxEncodeNumber(double n) {
  if (n == 0) n = 0;  // folds -0 into +0
  std::uint64_t bits = std::bit_cast<std::uint64_t>(n);
  // Setting the sign bit puts positives above negatives, and inverting makes larger magnitudes
  // sort lower: 1.0 (3FF0...) becomes BFF0..., -1.0 (BFF0...) becomes 400F....
  bits = (bits & 0x8000000000000000ULL) ? ~bits : (bits | 0x8000000000000000ULL);
  std::string out(8, '\0');
  putBe64(reinterpret_cast<std::uint8_t*>(out.data()), bits);
  return out;
}

double cdxDecodeNumber(std::string_view key8) {
  std::uint64_t bits = getBe64(reinterpret_cast<const std::uint8_t*>(key8.data()));
  // A set top bit marks a value that was not negative; otherwise all bits were inverted.
  bits = (bits & 0x8000000000000000ULL) ? (bits & ~0x8000000000000000ULL) : ~bits;
  return std::bit_cast<double>(bits);
}

std::string cdxEncodeDate(Date d) { return cdxEncodeNumber(d.julian); }

std::string CdxKeyRules::keyOf(const Value& v) const {
  std::string key;
  if (nullMarker_) {
    key.assign(1, static_cast<char>(v.isNull() ? kNullMarker : kValueMarker));
    if (v.isNull()) {
      key.resize(static_cast<std::size_t>(length_), static_cast<char>(fill()));
      return key;
    }
  }
  switch (v.type()) {
    case ValueType::Character:
      key += v.text();
      // Maps the text only: the marker is skipped, and the fill is added later so that it stays
      // 0x20.
      if (stored_) store(key, nullMarker_ ? 1 : 0);
      break;
    case ValueType::Number:
      key += cdxEncodeNumber(v.number());
      break;
    case ValueType::Date:
      key += cdxEncodeDate(v.date());
      break;
    case ValueType::Logical:
      key += v.logical() ? 'T' : 'F';
      break;
  }
  key.resize(static_cast<std::size_t>(length_), static_cast<char>(fill()));
  return key;
}

void CdxKeyRules::keyOfText(std::string_view text, std::string& out) const {
  out.clear();
  if (nullMarker_) out.push_back(static_cast<char>(kValueMarker));
  const std::size_t from = out.size();
  // The marker counts toward length_: with a length of 10 and a marker, 9 bytes of text are kept.
  out.append(text.substr(0, static_cast<std::size_t>(length_) - out.size()));
  if (stored_) store(out, from);
  out.resize(static_cast<std::size_t>(length_), static_cast<char>(fill()));
}

void CdxKeyRules::store(std::string& key, std::size_t from) const {
  for (std::size_t i = from; i < key.size(); ++i)
    key[i] = static_cast<char>((*stored_)[static_cast<std::uint8_t>(key[i])]);
}

std::string CdxKeyRules::seekPrefixOf(const Value& v) const {
  if (!v.isCharacter()) return keyOf(v);
  std::string key = nullMarker_ ? std::string(1, static_cast<char>(kValueMarker)) : std::string();
  const std::size_t from = key.size();
  key += v.text();
  if (key.size() > static_cast<std::size_t>(length_)) key.resize(static_cast<std::size_t>(length_));
  if (stored_) store(key, from);
  return key;
}

}  // namespace xbase
