/*
 * Checks how file names are built from a table's name: withExtension adds an extension where the
 * last part of the path has none, and besidePath swaps the table's extension for a companion
 * file's, in the letter case of the table's own or of a file already on disk.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "support/TempFolder.h"
#include "xbase/base/FilePaths.h"

namespace xbase {
namespace {

TEST(FilePaths, NamesFollowTheTablesNameAndCase) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows' file names ignore case: a path that names a file is taken as given";
#endif
  testing_support::TempFolder dir;
  std::ofstream(dir.file("UPPER.DBF")).put('x');
  std::ofstream(dir.file("other.CDX")).put('x');
  struct Case {
    std::string path;
    const char* ext;
    bool beside;  // besidePath rather than withExtension
    std::string expected;
  };
  // The dot in datos.2006 belongs to the folder, so lista still counts as having no extension and
  // becomes lista.dbf.
  const Case cases[] = {
      {"lista", ".dbf", false, "lista.dbf"},
      {"lista.txt", ".dbf", false, "lista.txt"},
      {"datos.2006/lista", ".dbf", false, "datos.2006/lista.dbf"},
      {dir.file("UPPER"), ".dbf", false, dir.file("UPPER.dbf")},  // the lookup finds the file
      {"datos/lista.dbf", ".cdx", true, "datos/lista.cdx"},
      {"datos/LISTA.DBF", ".cdx", true, "datos/LISTA.CDX"},
      {"datos.v2/lista", ".fpt", true, "datos.v2/lista.fpt"},
      {dir.file("other.dbf"), ".cdx", true, dir.file("other.CDX")},  // the existing spelling
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.beside ? besidePath(c.path, c.ext) : withExtension(c.path, c.ext), c.expected)
        << c.path;
  }
}

}  // namespace
}  // namespace xbase
