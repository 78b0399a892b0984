/*
 * Turns failure numbers into English text and this system's error numbers into the Windows
 * numbering. Subcodes and OS codes each have a text switch; errno values pass through a separate
 * switch that yields an OS code, which osCodeText can then word. Nothing is kept between calls,
 * though one errno case also looks at the disk.
 */
#include "xbase/base/FailureCodes.h"

#include <cerrno>

#include "xbase/base/Os.h"

namespace xbase {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new Subcode without a text. The results are string literals, so callers never free them.
const char* subcodeMeaning(Subcode s) {
  switch (s) {
    case Subcode::OpenTable:
      return "a table file cannot be opened";
    case Subcode::OpenMemo:
      return "a memo file cannot be opened";
    case Subcode::OpenIndex:
      return "an index file cannot be opened";
    case Subcode::CreateTable:
      return "a table or memo file cannot be created";
    case Subcode::BadStructure:
      return "invalid field list for a new table";
    case Subcode::CreateIndex:
      return "an index file cannot be created";
    case Subcode::BadTag:
      return "invalid tag name or key expression";
    case Subcode::BadField:
      return "field number out of range";
    case Subcode::MapTable:
      return "a table file cannot be mapped";
    case Subcode::Write:
      return "a write failed";
    case Subcode::Corruption:
      return "damaged file";
    case Subcode::WrongType:
      return "value of the wrong type for its field";
    case Subcode::TooWide:
      return "value or key too wide for its field";
    case Subcode::NotInCodePage:
      return "character the table's code page cannot hold";
    case Subcode::ReadOnlyField:
      return "field of a type that cannot be written";
    case Subcode::NotLogical:
      return "condition is not logical";
    case Subcode::ExpressionType:
      return "operands of the wrong types";
    case Subcode::NoVariable:
      return "no such field or variable";
    case Subcode::NoOrder:
      return "no active order";
    case Subcode::Syntax:
      return "expression syntax";
    case Subcode::AreaNotUsed:
      return "alias not in use";
    case Subcode::AliasInUse:
      return "alias already in use";
  }
  // Reached only by a number cast to Subcode that matches no enumerator, such as 1008.
  return "";
}

int osCodeOf(int err, const std::string& path) { return os::osCodeOf(err, path); }

std::string osCodeText(int osCode) {
  switch (osCode) {
    case oscode::kNone:
      return "Success";
    case oscode::kFileNotFound:
    // Both codes share one text, so only the number tells a missing folder from a missing file.
    case oscode::kPathNotFound:
      return "No such file or directory";
    case oscode::kTooManyOpenFiles:
      return "Too many open files";
    case oscode::kAccessDenied:
      return "Permission denied";
    case oscode::kNotEnoughMemory:
      return "Cannot allocate memory";
    case oscode::kReadFault:
      return "Input/output error";
    case oscode::kSharingViolation:
      return "the file is in use by another program";
    case oscode::kDiskFull:
      return "No space left on device";
    // kGenFailure also lands here and reads "the operation failed (DOS error 31)".
    default:
      return "the operation failed (DOS error " + std::to_string(osCode) + ")";
  }
}

namespace os {

namespace {

bool folderOfPathExists(const std::string& path) {
  const auto slash = path.find_last_of(kSeparators);
  // A bare file name has no folder part to check, so its folder counts as present.
  if (slash == std::string::npos) return true;
  // For "/a.dbf" the slash itself is kept, as cutting before it would leave an empty path;
  // "data/a.dbf" asks about "data". A plain file in the folder's place counts as missing.
  return kindOf(slash == 0 ? path.substr(0, 1) : path.substr(0, slash)) == Kind::Folder;
}

}  // namespace

int osCodeOfErrno(int err, const std::string& path) {
  switch (err) {
    case 0:
      return oscode::kNone;
    case ENOENT:
      // ENOENT does not say which part of the path is missing, so the folder is looked up now,
      // after the failure. Without a path the answer is kFileNotFound.
      return path.empty() || folderOfPathExists(path) ? oscode::kFileNotFound
                                                      : oscode::kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
#ifdef ELOOP
    case ELOOP:
#endif
      return oscode::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return oscode::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return oscode::kAccessDenied;
    case ENOMEM:
      return oscode::kNotEnoughMemory;
    case EIO:
      return oscode::kReadFault;
    case EWOULDBLOCK:
      return oscode::kSharingViolation;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return oscode::kDiskFull;
    // Any other errno becomes 31, and its own number is lost to the caller.
    default:
      return oscode::kGenFailure;
  }
}

}  // namespace os

}  // namespace xbase
