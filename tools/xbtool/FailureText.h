// FailureText: the message xbtool prints for a failure of the engine, in the terminal's set.
//
// The viewer's message keeps its fixed form; a tool for damaged files says more: the headline
// (subsystem, subcode, description, file, OS code), then the tag being worked on and where in
// the file and why, from the failure's operation ("page 0x400 offset 12: sibling links
// disagree"). Commands name the tag they work on with a TagScope for as long as it lives
// (scopes nest; the innermost names the tag). The failure handler main() installs raises every
// failure as a ScopedFailure, which keeps the tag in scope when it was raised. One thread only.
#pragma once

#include <string>
#include <utility>

#include "app/codepage/TerminalText.h"
#include "xbase/base/Failure.h"

namespace xbtool {

class TagScope {
 public:
  explicit TagScope(std::string tag);
  ~TagScope();
  TagScope(const TagScope&) = delete;
  TagScope& operator=(const TagScope&) = delete;

 private:
  std::string previous_;
};

// The tag the innermost TagScope names; empty outside every scope.
const std::string& tagInScope();

// A failure raised while a tag was in scope, with that tag.
class ScopedFailure : public xbase::FailureError {
 public:
  ScopedFailure(xbase::Failure f, std::string tag)
      : xbase::FailureError(std::move(f)), tag_(std::move(tag)) {}
  const std::string& tag() const { return tag_; }

 private:
  std::string tag_;
};

// The message; tag: the tag the failure concerns, empty when none.
std::string failureText(const xbase::Failure& f, const std::string& tag,
                        const app::TerminalText& terminal);

}  // namespace xbtool
