#include "report/FileReplacement.h"

#include <filesystem>
#include <utility>

#include "xbase/base/FailureCodes.h"
#include "xbase/base/OsFile.h"

namespace report {

namespace {

std::string osCodeText(int osCode) { return " (DOS Error " + std::to_string(osCode) + ")"; }

}  // namespace

std::string withOsCode(const std::string& text, int err, const std::string& path) {
  if (err == 0) return text;
  return text + osCodeText(xbase::osCodeOf(err, path));
}

FileReplacement::FileReplacement(std::string target) : target_(std::move(target)) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A link is followed: the file it leads to is the one replaced, the link stays.
  if (fs::is_symlink(target_, ec)) {
    const fs::path real = fs::canonical(target_, ec);
    if (!ec) target_ = real.string();
  }
  const fs::file_status status = fs::status(target_, ec);
  // A device or a pipe (/dev/stdout) cannot be replaced: it is written as it is.
  direct_ = fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
  part_ = direct_ ? target_ : target_ + ".part";
}

FileReplacement::~FileReplacement() {
  if (!committed_ && !direct_) xbase::removeFile(part_);
}

bool FileReplacement::commit(std::string* reason) {
  auto fail = [&](const std::string& why) {
    if (!direct_) xbase::removeFile(part_);
    if (reason != nullptr) *reason = why;
    return false;
  };
  if (direct_) {
    committed_ = true;
    return true;
  }
  // Held for the rename, so that nobody takes the target meanwhile.
  xbase::OsFile held;
  if (held.openReadOnly(target_) && !held.lockExclusive()) {
    return fail("the file is in use by another program" + osCodeText(held.osCode()));
  }
  int osCode = 0;
  if (!xbase::renameFile(part_, target_, osCode)) {
    return fail("the finished file cannot take this name" + osCodeText(osCode));
  }
  committed_ = true;
  return true;
}

}  // namespace report
