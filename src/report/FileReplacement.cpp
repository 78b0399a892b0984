#include "report/FileReplacement.h"

#include <filesystem>
#include <utility>

#include "xbase/base/Os.h"
#include "xbase/base/OsFile.h"

namespace report {

namespace {

std::string osCodeText(int osCode) { return " (DOS Error " + std::to_string(osCode) + ")"; }

}  // namespace

std::string withOsCode(const std::string& text, int osCode) {
  return osCode == 0 ? text : text + osCodeText(osCode);
}

FileReplacement::FileReplacement(std::string target) : target_(std::move(target)) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A link is followed: the file it leads to is the one replaced, the link stays.
  if (fs::is_symlink(xbase::os::fsPath(target_), ec)) {
    const fs::path real = fs::canonical(xbase::os::fsPath(target_), ec);
    if (!ec) target_ = xbase::os::utf8Path(real);
  }
  const fs::file_status status = fs::status(xbase::os::fsPath(target_), ec);
  // A device or a pipe (/dev/stdout) cannot be replaced: it is written as it is.
  direct_ = fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
  part_ = direct_ ? target_ : target_ + ".part";
}

FileReplacement::~FileReplacement() {
  if (!committed_ && !direct_) xbase::removeFile(part_);
}

app::Outcome<> FileReplacement::commit() {
  auto fail = [&](std::string why) {
    if (!direct_) xbase::removeFile(part_);
    return app::failed(std::move(why));
  };
  if (direct_) {
    committed_ = true;
    return {};
  }
  // Held for the rename, so that nobody takes the target meanwhile.
  xbase::OsFile held;
  if (held.openReadOnly(target_) && !held.lockExclusive()) {
    return fail("the file is in use by another program" + osCodeText(held.osCode()));
  }
  if (xbase::os::kReplaceNeedsClosedTarget) held.close();
  int osCode = 0;
  if (!xbase::renameFile(part_, target_, osCode)) {
    return fail("the finished file cannot take this name" + osCodeText(osCode));
  }
  committed_ = true;
  return {};
}

}  // namespace report
