// FileLookup: finding a file whatever the case of its name, as on the Windows systems the
// federation's folders are copied from.
//
// findPath() is the one lookup every opener of a file by a given or built name goes through:
// the tables and their memo and index files, the settings file, the catalogue, the tournaments
// page. On a case-sensitive file system each component of the path is taken as given when it
// exists, else as the one entry of its folder that matches it ignoring case (ASCII letters and
// the accented letters of Windows-1252, also when the names on disk are UTF-8). From the first
// component that matches nothing, or more than one entry and none exactly, the rest stays as
// given, so a failure names the path as given and a new file is made in the folder found.
// The cost is one stat() when the path exists as given, and one directory read per folder
// otherwise.
#pragma once

#include <string>

namespace xbase {

std::string findPath(const std::string& path);

// "C:\..." or "c:/...": a path for a system with drive letters; never found here.
bool hasDriveLetter(const std::string& path);

// A path from a Windows settings file in this platform's form: backslashes become "/",
// except in a path with a drive letter, which stays as written.
std::string platformPath(std::string path);

}  // namespace xbase
