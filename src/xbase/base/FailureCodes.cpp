#include "xbase/base/FailureCodes.h"

#include <sys/stat.h>

#include <cerrno>

namespace xbase {

namespace {

bool folderExists(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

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
  return "";
}

int osCodeOf(int err, const std::string& path) {
  switch (err) {
    case 0:
      return oscode::kNone;
    case ENOENT:
      return path.empty() || folderExists(path) ? oscode::kFileNotFound : oscode::kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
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
    case EDQUOT:
      return oscode::kDiskFull;
    default:
      return oscode::kGenFailure;
  }
}

}  // namespace xbase
