/*
 * Opens and creates memo files of both kinds and builds the failures they report. open() passes
 * the opened file to the maker for its kind, which owns it from then on and checks the header.
 * Each failure carries the path and the operation; the functions still return null or false after
 * raise(), for the case that it comes back.
 */
#include "xbase/MemoFile.h"

#include "xbase/Failure.h"

namespace xbase {

namespace {

Failure memoFailure(FailureKind kind, const std::string& path, const char* operation) {
  Failure f;
  f.subsystem = "DBFCDX";
  f.kind = kind;
  f.fileName = path;
  f.operation = operation;
  return f;
}

}  // namespace

void MemoFile::raiseCorrupt(const char* operation) const {
  Failure f = memoFailure(FailureKind::Corruption, path_, operation);
  f.subcode = 1012;
  raise(f);
}

void MemoFile::raiseWrite() const {
  Failure f = memoFailure(FailureKind::Write, path_, "write");
  f.subcode = 1011;
  f.osCode = file_.osCode();
  raise(f);
}

std::unique_ptr<MemoFile> MemoFile::open(const std::string& path, MemoKind kind) {
  OsFile file;
  if (!file.openReadWrite(path)) {
    Failure f = memoFailure(FailureKind::Open, path, "open");
    f.subcode = 1002;
    f.osCode = file.osCode();
    raise(f);
    return nullptr;
  }
  auto memo = kind == MemoKind::Dbt ? makeDbtMemo(path, std::move(file))
                                    : makeFptMemo(path, std::move(file));
  // The file did open, but its header was refused: that is corruption, with no system error code
  // to report.
  if (!memo) {
    Failure f = memoFailure(FailureKind::Corruption, path, "open");
    f.subcode = 1012;
    raise(f);
  }
  return memo;
}

bool MemoFile::create(const std::string& path, MemoKind kind) {
  OsFile file;
  // The empty header is written only once the file exists; either step failing is reported as a
  // failed create.
  const bool ok = file.create(path) &&
                  (kind == MemoKind::Dbt ? writeEmptyDbt(file) : writeEmptyFpt(file));
  if (!ok) {
    Failure f = memoFailure(FailureKind::Create, path, "create");
    f.subcode = 1004;
    f.osCode = file.osCode();
    raise(f);
  }
  return ok;
}

}  // namespace xbase
