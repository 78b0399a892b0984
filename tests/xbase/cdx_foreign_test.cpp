// Index files written by another engine: every one opens, lists its tags and walks in key
// order; the odd ones found beside real tables either work or fail cleanly naming the file.
#include <gtest/gtest.h>

#include <fstream>

#include "support/CdxModel.h"
#include "support/Fixtures.h"
#include "xbase/text/CodePage.h"

namespace {

using namespace cdxtest;
namespace fs = std::filesystem;

std::vector<std::uint8_t> readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The table's record count and its numeric/date field names, read straight from the header.
struct TableFacts {
  std::uint32_t recCount = 0;
  std::vector<std::string> binaryFields;
};

TableFacts tableFacts(const fs::path& dbf) {
  TableFacts t;
  auto b = readAll(dbf);
  if (b.size() < 32) return t;
  t.recCount = b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<std::uint32_t>(b[7]) << 24);
  for (std::size_t at = 32; at + 32 <= b.size() && b[at] != 0x0D; at += 32) {
    std::string name(reinterpret_cast<const char*>(&b[at]), 11);
    name.resize(name.find('\0') == std::string::npos ? 11 : name.find('\0'));
    if (std::string("NFDIBY").find(static_cast<char>(b[at + 11])) != std::string::npos)
      t.binaryFields.push_back(name);
  }
  return t;
}

xbase::CdxKeyKind kindOfExpr(const std::string& expr, const TableFacts& t) {
  std::string e = xbase::cdxTagName(expr);
  for (const std::string& f : t.binaryFields) {
    if (e == f) return xbase::CdxKeyKind::Binary;
  }
  // A number minus a field ("5000-ELO") is a number too.
  if (!e.empty() && e[0] >= '0' && e[0] <= '9') return xbase::CdxKeyKind::Binary;
  return xbase::CdxKeyKind::Character;
}

std::vector<fs::path> cdxFilesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".CDX") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(CdxForeignTest, EveryFileListsItsTagsAndWalksInKeyOrder) {
  RANKDESK_FIXTURE_DIR(foreign, "foreign");
  const auto files = cdxFilesIn(foreign);
  ASSERT_GE(files.size(), 20u);
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    const TableFacts table = tableFacts(fs::path(path).replace_extension(".DBF"));
    auto file = xbase::CdxFile::open(path.string(), false, nullptr);
    const auto& dir = file->directory();
    ASSERT_FALSE(dir.empty());
    for (const auto& entry : dir) {
      SCOPED_TRACE(entry.name);
      xbase::CdxTag* tag = file->tag(entry.name);
      ASSERT_NE(tag, nullptr);
      EXPECT_FALSE(tag->header().keyExpr.empty());
      tag->setKeyKind(kindOfExpr(tag->header().keyExpr, table));
      const auto walk = walkForward(*tag);
      EXPECT_EQ(walk, walkBackward(*tag));
      EXPECT_EQ(tag->keyCount(), walk.size());
      EXPECT_LE(walk.size(), table.recCount);
      for (std::size_t i = 0; i < walk.size(); ++i) {
        EXPECT_GE(walk[i].recNo, 1u);
        EXPECT_LE(walk[i].recNo, table.recCount);
        if (i > 0) {
          EXPECT_LE(walk[i - 1].key, walk[i].key) << "entry " << i;
        }
      }
      EXPECT_EQ(tag->verify(), "");
      xbase::CdxCursor c(*tag);
      for (const Entry& e : walk) {
        ASSERT_TRUE(c.positionAt(e.key, e.recNo));
        ASSERT_TRUE(c.seek(e.key.substr(0, 1)));
        EXPECT_LE(c.key().substr(0, 1), e.key.substr(0, 1));
      }
    }
  }
}

// Opened as the viewer opens them, with the code page's collation: each tag is compared in the
// order its keys are kept (byte order where they show it), so it checks and every prefix a
// tag holds is found at its first key.
TEST(CdxForeignTest, EveryTagChecksAndSeeksUnderTheCodePage) {
  RANKDESK_FIXTURE_DIR(foreign, "foreign");
  std::vector<fs::path> files = cdxFilesIn(foreign);
  files.push_back(foreign / "byteorder" / "listaelo.cdx");
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    const TableFacts table =
        tableFacts(fs::path(path).replace_extension(path.extension() == ".CDX" ? ".DBF" : ".dbf"));
    auto file = xbase::CdxFile::open(path.string(), false, &xbase::collationRank());
    for (const auto& entry : file->directory()) {
      SCOPED_TRACE(entry.name);
      xbase::CdxTag* tag = file->tag(entry.name);
      tag->setKeyKind(kindOfExpr(tag->header().keyExpr, table));
      EXPECT_EQ(tag->verify(), "");
      const auto walk = walkForward(*tag);
      xbase::CdxCursor c(*tag);
      for (std::size_t i = 0; i < walk.size(); ++i) {
        for (std::size_t n : {1, 2, 3}) {
          const std::string prefix = walk[i].key.substr(0, n);
          if (i > 0 && walk[i - 1].key.compare(0, n, prefix) == 0) continue;
          ASSERT_TRUE(c.seek(prefix)) << i;
          EXPECT_EQ(c.recNo(), walk[i].recNo) << "prefix of entry " << i;
        }
      }
    }
  }
}

TEST(CdxForeignTest, OddFilesWorkOrFailNamingTheFile) {
  RANKDESK_FIXTURE_DIR(odd, "foreign/odd");
  for (const fs::path& path : cdxFilesIn(odd)) {
    SCOPED_TRACE(path.filename().string());
    const xbase::Failure f = failureOf([&] {
      auto file = xbase::CdxFile::open(path.string(), false, nullptr);
      for (const auto& entry : file->directory()) {
        xbase::CdxTag* tag = file->tag(entry.name);
        walkForward(*tag);
        walkBackward(*tag);
        xbase::CdxCursor c(*tag);
        c.seek("A");
        c.goFraction(0.5);
      }
    });
    if (f.subsystem != "none") {
      EXPECT_EQ(f.subsystem, "DBFCDX");
      EXPECT_EQ(f.kind, xbase::FailureKind::Corruption);
      EXPECT_EQ(f.fileName, path.string());
    }
  }
}

}  // namespace
