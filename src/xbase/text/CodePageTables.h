// CodePageTables: the Unicode character of each byte of the DOS and Windows code pages table
// headers name (1252 first, then 437, 850, 852, 1250, 1251). Constant data.
#pragma once

#include <array>
#include <cstdint>

namespace xbase {

struct CodePageTable {
  int number;                              // 437, 850, ...
  std::array<std::uint16_t, 256> unicode;  // of each byte
};

const std::array<CodePageTable, 6>& codePageTables();

}  // namespace xbase
