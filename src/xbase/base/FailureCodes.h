// FailureCodes: the numbers a failure record carries, each defined once.
//
// Subcode: what failed, one value per cause across every subsystem, so a number in a message
// or the error log names one cause. 1001 is fixed by the error log's documented example; the
// others keep the numbers they have always shown where they did not clash.
// oscode: operating-system codes in the Windows numbering the messages show ("DOS Error 2"),
// and the one mapping from the system's error numbers to them (Os.h).
#pragma once

#include <string>

namespace xbase {

enum class Subcode : int {
  OpenTable = 1001,       // a table file cannot be opened
  OpenMemo = 1002,        // a table's memo file cannot be opened
  OpenIndex = 1003,       // a compound index file cannot be opened
  CreateTable = 1004,     // a table or memo file cannot be created
  BadStructure = 1005,    // a table to create has an invalid field list
  CreateIndex = 1006,     // a compound index file cannot be created
  BadTag = 1007,          // a tag to create has an invalid name or expression
  BadField = 1009,        // a field number out of range
  MapTable = 1010,        // a table file cannot be mapped for reading
  Write = 1011,           // a write to a table, memo or index file failed
  Corruption = 1012,      // a table, memo or index file is damaged
  WrongType = 1020,       // a value of the wrong type for its field
  TooWide = 1021,         // a value or key that does not fit its field
  NotInCodePage = 1022,   // a text with a character its table's code page cannot hold
  ReadOnlyField = 1023,   // a field of a type that is read but never written
  NotLogical = 1066,      // a condition whose value is not logical
  ExpressionType = 1071,  // operands of the wrong types in an expression
  NoVariable = 1083,      // a name that is neither a field nor a variable
  NoOrder = 1201,         // a seek in an area with no active order
  Syntax = 1449,          // an expression that cannot be parsed
  AreaNotUsed = 2001,     // an alias with no open table
  AliasInUse = 2002,      // a table opened under an alias already in use
};

// The number a failure record and its messages show.
constexpr int code(Subcode s) { return static_cast<int>(s); }

// What a subcode means, in English, for tools and logs of developers.
const char* subcodeMeaning(Subcode s);

namespace oscode {
constexpr int kNone = 0;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kNotEnoughMemory = 8;
constexpr int kReadFault = 30;
constexpr int kGenFailure = 31;
constexpr int kSharingViolation = 32;
constexpr int kDiskFull = 112;
}  // namespace oscode

// The OS code of this system's error number (errno, or GetLastError's value; 0 gives kNone). When
// path is given, a missing file whose folder is missing too gives kPathNotFound rather than
// kFileNotFound.
int osCodeOf(int err, const std::string& path = {});

// What an OS code means, in English, for a reason told beside a failure.
std::string osCodeText(int osCode);

}  // namespace xbase
