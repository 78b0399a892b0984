// Failure records: descriptions, the quiet case and the installable handler.
#include "xbase/base/Failure.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <set>

#include "support/TempFolder.h"

namespace xbase {
namespace {

// EXPECT_STREQ compares the characters, not the pointers. The accented letters are single
// Windows-1252 bytes: 0xF3 is an o with an acute accent, and the n or blank after it is no hex
// digit and so ends the escape.
TEST(Failure, DescriptionsAreTheSystemsTexts) {
  EXPECT_STREQ(describe(FailureKind::Create), "Error de creaci\xF3n");
  EXPECT_STREQ(describe(FailureKind::Corruption), "Se detect\xF3 corrupci\xF3n");
  EXPECT_STREQ(describe(FailureKind::NoTable), "Area de trabajo no usada");
  EXPECT_STREQ(describe(FailureKind::NoIndex), "Area de trabajo no indexada");
  EXPECT_STREQ(describe(FailureKind::DataWidth), "Error de anchura de datos");
}

TEST(Failure, OnlyASharingFailureThatMayDefaultIsQuiet) {
  struct Case {
    FailureKind kind;
    int os;
    bool mayDefault;
    bool quiet;
  };
  // The first row meets all three conditions: an Open failure, code 32 and mayDefault set. Each
  // other row breaks exactly one of them, so dropping a condition from isQuiet makes a row fail.
  const Case cases[] = {
      {FailureKind::Open, 32, true, true},    {FailureKind::Open, 32, false, false},
      {FailureKind::Open, 2, true, false},    {FailureKind::Open, 5, true, false},
      {FailureKind::Create, 32, true, false},
  };
  for (const Case& c : cases) {
    Failure f;
    f.kind = c.kind;
    f.osCode = c.os;
    f.mayDefault = c.mayDefault;
    EXPECT_EQ(isQuiet(f), c.quiet);
  }
}

TEST(Failure, DefaultHandlerThrowsAllButTheQuietCaseAndFillsTheDescription) {
  Failure quiet;
  quiet.kind = FailureKind::Open;
  quiet.osCode = 32;
  quiet.mayDefault = true;
  // raise returns here, so code that sets mayDefault has to be ready to carry on after it.
  EXPECT_NO_THROW(raise(quiet));

  // The description is left unset: raise fills it from the kind, Error de apertura for Open, and
  // the file name arrives unchanged.
  Failure f;
  f.kind = FailureKind::Open;
  f.subsystem = "DBFCDX";
  f.subcode = 1001;
  f.fileName = "./listaelo.dbf";
  f.osCode = 2;
  try {
    raise(f);
    FAIL() << "not raised";
  } catch (const FailureError& e) {
    EXPECT_EQ(e.failure().description, "Error de apertura");
    EXPECT_EQ(e.failure().fileName, "./listaelo.dbf");
  }
}

TEST(Failure, InstalledHandlerSeesEveryFailureAndCanBeRestored) {
  std::vector<FailureKind> seen;
  Failure f;
  f.kind = FailureKind::Syntax;
  {
    // While this object lives, its handler replaces the throwing one, so raise(f) records the kind
    // and returns. The inner block ends its life before the last check, where the same failure
    // throws again.
    const FailureHandlerScope recording(
        [&](const Failure& raised) { seen.push_back(raised.kind); });
    raise(f);
  }
  EXPECT_EQ(seen, std::vector<FailureKind>{FailureKind::Syntax});
  EXPECT_THROW(raise(f), FailureError);
}

#ifdef _WIN32
// The one mapping from GetLastError's values to the codes every message shows.
TEST(OsCodes, SystemErrorsMapToTheCodesTheMessagesShow) {
  testing_support::TempFolder dir;
  // The path decides what error 2 means: a missing file when its folder exists, a missing path
  // when the folder is absent too. The test creates neither none.dbf nor the folder missing.
  const struct {
    int err;
    std::string path;
    int code;
  } cases[] = {
      {0, "", oscode::kNone},
      {2, dir.file("none.dbf"), oscode::kFileNotFound},          // ERROR_FILE_NOT_FOUND
      {2, dir.file("missing/none.dbf"), oscode::kPathNotFound},  // its folder missing too
      {3, dir.file("missing/none.dbf"), oscode::kPathNotFound},  // ERROR_PATH_NOT_FOUND
      {5, dir.file("t.dbf"), oscode::kAccessDenied},             // ERROR_ACCESS_DENIED
      {32, dir.file("t.dbf"), oscode::kSharingViolation},        // ERROR_SHARING_VIOLATION
      {33, dir.file("t.dbf"), oscode::kSharingViolation},        // ERROR_LOCK_VIOLATION
      {112, "", oscode::kDiskFull},                              // ERROR_DISK_FULL
      {39, "", oscode::kDiskFull},                               // ERROR_HANDLE_DISK_FULL
      {4, "", oscode::kTooManyOpenFiles},                        // ERROR_TOO_MANY_OPEN_FILES
      {8, "", oscode::kNotEnoughMemory},                         // ERROR_NOT_ENOUGH_MEMORY
      {1, "", oscode::kGenFailure},                              // ERROR_INVALID_FUNCTION
  };
  for (const auto& c : cases) EXPECT_EQ(osCodeOf(c.err, c.path), c.code) << c.err;
}
#else
// The one mapping from errno to the Windows codes every message shows (tables, indexes, memo
// files and the settings file alike).
TEST(OsCodes, ErrnoValuesMapToTheWindowsCodesTheMessagesShow) {
  testing_support::TempFolder dir;
  struct Case {
    int err;
    std::string path;
    int code;
  };
  // ENOENT alone cannot tell a missing file from a missing folder, so osCodeOf needs the path:
  // none.dbf would lie in the existing dir, missing/none.dbf would not. With no path, ENOENT
  // counts as a missing file. EPROTO shows the fallback, kGenFailure.
  const Case cases[] = {
      {0, "", oscode::kNone},
      {ENOENT, dir.file("none.dbf"), oscode::kFileNotFound},
      {ENOENT, dir.file("missing/none.dbf"), oscode::kPathNotFound},
      {ENOENT, "", oscode::kFileNotFound},
      {ENOTDIR, dir.file("x/none.dbf"), oscode::kPathNotFound},
      {EACCES, dir.file("t.dbf"), oscode::kAccessDenied},
      {EPERM, "", oscode::kAccessDenied},
      {EISDIR, "", oscode::kAccessDenied},
      {EROFS, dir.file("t.dbf"), oscode::kAccessDenied},
      {EWOULDBLOCK, dir.file("t.dbf"), oscode::kSharingViolation},
      {EMFILE, "", oscode::kTooManyOpenFiles},
      {ENOSPC, "", oscode::kDiskFull},
      {EDQUOT, "", oscode::kDiskFull},
      {EPROTO, "", oscode::kGenFailure},
  };
  for (const Case& c : cases) EXPECT_EQ(osCodeOf(c.err, c.path), c.code) << c.err;
}
#endif

TEST(Subcodes, EachNamesOneCause) {
  // This list is kept by hand: a new Subcode is checked only once it is added here.
  const Subcode all[] = {
      Subcode::OpenTable,    Subcode::OpenMemo,    Subcode::OpenIndex,      Subcode::CreateTable,
      Subcode::BadStructure, Subcode::CreateIndex, Subcode::BadTag,         Subcode::BadField,
      Subcode::MapTable,     Subcode::Write,       Subcode::Corruption,     Subcode::WrongType,
      Subcode::TooWide,      Subcode::NotLogical,  Subcode::ExpressionType, Subcode::NoVariable,
      Subcode::NoOrder,      Subcode::Syntax,      Subcode::AreaNotUsed,    Subcode::AliasInUse};
  // Sets drop duplicates, so a set as large as the array proves that no two causes share a number
  // or a meaning. Of these 20 causes, one repeated number would leave 19.
  std::set<int> numbers;
  std::set<std::string> meanings;
  for (Subcode s : all) {
    numbers.insert(code(s));
    meanings.insert(subcodeMeaning(s));
  }
  EXPECT_EQ(numbers.size(), std::size(all));
  EXPECT_EQ(meanings.size(), std::size(all));
  EXPECT_EQ(code(Subcode::OpenTable), 1001);  // the error log's documented example
}

}  // namespace
}  // namespace xbase
