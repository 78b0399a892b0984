// FilePaths: the one rule for the names of a table's files.
//
// A table named without an extension is its name with ".dbf"; its memo and index files are its
// name with ".fpt"/".dbt" and ".cdx". Tables copied from Windows often carry upper-case names,
// so each name follows the case of the name it is built from, and an existing file spelled in
// the other case is taken when the preferred spelling does not exist.
#pragma once

#include <string>
#include <string_view>

namespace xbase {

// path with lowerExt (".dbf") added when its file name has no extension.
std::string withExtension(const std::string& path, std::string_view lowerExt);

// The file beside path with the same name and the extension lowerExt (".cdx"), in the case of
// path's extension: LISTA.DBF gives LISTA.CDX, lista.dbf gives lista.cdx.
std::string besidePath(const std::string& path, std::string_view lowerExt);

}  // namespace xbase
