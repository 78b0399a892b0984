// Random bytes as a dBase table (and its memo file) through open and a read of every field of
// every record. Input: 2 bytes little-endian, the length of the table part; the table bytes;
// the rest is the memo file (written both as .fpt and .dbt).
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzScratch.h"
#include "xbase/base/Failure.h"
#include "xbase/dbf/DbfTable.h"

namespace {

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t tableSize = data[0] | std::size_t{data[1]} << 8;
  data += 2;
  size -= 2;
  if (tableSize > size) tableSize = size;
  const std::string base = (fuzzing::scratchFolder() / "t").string();
  writeFile(base + ".dbf", data, tableSize);
  writeFile(base + ".fpt", data + tableSize, size - tableSize);
  writeFile(base + ".dbt", data + tableSize, size - tableSize);
  try {
    auto table = xbase::DbfTable::open(base + ".dbf");
    if (!table) return 0;
    for (std::uint32_t r = 1; r <= table->recCount(); ++r) {
      for (std::size_t i = 0; i < table->fields().size(); ++i) {
        try {
          table->fieldValue(table->record(r), static_cast<int>(i));
        } catch (const xbase::FailureError&) {
          // A damaged memo reference: the other fields must still read.
        }
      }
    }
  } catch (const xbase::FailureError&) {
  }
  return 0;
}
