// FilePaths: the one rule for the names of a table's files.
//
// A table named without an extension is its name with ".dbf"; its memo and index files are its
// name with ".fpt"/".dbt" and ".cdx". Tables copied from Windows often carry upper-case names,
// so a companion file follows the case of the table's name as found on disk, and an existing
// file is found whatever its case (FileLookup.h).
#pragma once

#include <string>
#include <string_view>

namespace xbase {

// path with lowerExt (".dbf") added when its file name has no extension.
std::string withExtension(const std::string& path, std::string_view lowerExt);

// The file beside the table with the same name and the extension lowerExt (".cdx"), in the
// case of the table's extension on disk: LISTA.DBF gives LISTA.CDX, lista.dbf gives
// lista.cdx; an existing file of that name in any case is the one returned.
std::string besidePath(const std::string& tablePath, std::string_view lowerExt);

}  // namespace xbase
