// FileReplacement: an output file (a listing, a page) written beside its target under a
// temporary name and given the target's name only once it is complete, so that a failure on the
// way (a full disk, a killed process) leaves a file already at the target as it was.
//
// The writer writes to partPath() (the target's name + ".part", in the target's folder), then
// calls commit(). A replacement that was not committed removes its part file when it goes. A
// target that another program holds locked (a viewer showing the page) is not replaced, as the
// HTML writer refuses such a file. Failure texts carry the system's code as the engine's
// messages do: "No space left on device (DOS Error 112)". A link is followed (the file it leads
// to is replaced); a device or a pipe is written in place.
#pragma once

#include <string>

#include "app/core/Outcome.h"

namespace report {

// text followed by an OS code (FailureCodes.h, oscode) as the engine's messages show it:
// "text (DOS Error 112)"; text alone when the code is 0.
std::string withOsCode(const std::string& text, int osCode);

class FileReplacement {
 public:
  explicit FileReplacement(std::string target);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  const std::string& target() const { return target_; }
  const std::string& partPath() const { return part_; }

  // Renames the complete part file onto the target. Fails with the reason (with its code) when
  // the target is held by another program or the rename fails; the part file is removed then,
  // and the target is as it was.
  app::Outcome<> commit();

 private:
  std::string target_;
  std::string part_;
  bool direct_ = false;  // a device or pipe, written in place
  bool committed_ = false;
};

}  // namespace report
