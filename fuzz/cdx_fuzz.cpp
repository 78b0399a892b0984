// Random compound index files through open, a walk of every tag both ways, seeks, and one
// insert and remove per tag: each must end normally or in a FailureError.
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzScratch.h"
#include "xbase/base/Failure.h"
#include "xbase/cdx/CdxCursor.h"
#include "xbase/cdx/CdxFile.h"
#include "xbase/text/CodePage.h"

namespace {

void exercise(const std::string& path) {
  auto file = xbase::CdxFile::open(path, true, &xbase::collationRank());
  for (const auto& entry : file->directory()) {
    xbase::CdxTag* tag = file->tag(entry.name);
    if (!tag) continue;
    for (auto kind : {xbase::CdxKeyKind::Character, xbase::CdxKeyKind::Binary}) {
      tag->setKeyKind(kind);
      xbase::CdxCursor c(*tag);
      for (bool ok = c.first(); ok; ok = c.next()) {
      }
      for (bool ok = c.last(); ok; ok = c.prev()) {
      }
      c.seek("M");
      c.goFraction(0.5);
      if (c.valid()) c.fraction();
      tag->keyCount();
      tag->verify();
      const std::string key(static_cast<std::size_t>(tag->rules().length()), 'M');
      tag->insert(reinterpret_cast<const std::uint8_t*>(key.data()), 7);
      tag->remove(reinterpret_cast<const std::uint8_t*>(key.data()), 7);
    }
  }
  file->close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = (fuzzing::scratchFolder() / "input.cdx").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  try {
    exercise(path);
  } catch (const xbase::FailureError&) {
  }
  return 0;
}
