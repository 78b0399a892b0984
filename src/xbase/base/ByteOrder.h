// ByteOrder: reading and writing fixed-width integers in the byte orders of the file formats.
//
// dBase headers, records, .dbt memo headers, the catalogue and the journal are little-endian;
// .fpt memo blocks, the record and child numbers of .cdx interior nodes and .cdx number keys
// are big-endian. The variable-width forms (1 to 8 bytes) serve the key infos of .cdx leaves,
// whose width each leaf states, and the journal's fields. REQUIRES: p points at the whole
// width (callers check bounds first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

inline std::uint16_t getLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t getLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t getLe64(const std::uint8_t* p) {
  return std::uint64_t{getLe32(p)} | (std::uint64_t{getLe32(p + 4)} << 32);
}

// The first width bytes at p, least significant first. REQUIRES: 1 <= width <= 8.
inline std::uint64_t getLe(const std::uint8_t* p, int width) {
  std::uint64_t v = 0;
  for (int i = 0; i < width; ++i) v |= std::uint64_t{p[i]} << (8 * i);
  return v;
}

// The same, from width bytes of a byte string at offset at.
inline std::uint64_t getLe(std::string_view bytes, std::size_t at, int width) {
  return getLe(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, width);
}

inline std::uint16_t getBe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

inline std::uint32_t getBe32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

inline std::uint64_t getBe64(const std::uint8_t* p) {
  return (std::uint64_t{getBe32(p)} << 32) | std::uint64_t{getBe32(p + 4)};
}

inline void putLe16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void putLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void putLe64(std::uint8_t* p, std::uint64_t v) {
  putLe32(p, static_cast<std::uint32_t>(v));
  putLe32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// The low width bytes of v at p, least significant first. REQUIRES: 1 <= width <= 8.
inline void putLe(std::uint8_t* p, std::uint64_t v, int width) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The same, appended to a byte string being built.
inline void appendLe(std::string& out, std::uint64_t v, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

inline void putBe16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}

inline void putBe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

inline void putBe64(std::uint8_t* p, std::uint64_t v) {
  putBe32(p, static_cast<std::uint32_t>(v >> 32));
  putBe32(p + 4, static_cast<std::uint32_t>(v));
}

}  // namespace xbase
