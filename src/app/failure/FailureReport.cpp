#include "app/failure/FailureReport.h"

#include <utility>

namespace app {

ChainedFailure::ChainedFailure(xbase::Failure f, std::vector<Frame> chain)
    : xbase::FailureError(std::move(f)), chain_(std::move(chain)) {}

xbase::FailureHandler reportingFailureHandler(xbase::Failure* passed) {
  return [passed](const xbase::Failure& f) {
    if (xbase::isQuiet(f)) {
      if (passed != nullptr) *passed = f;
      return;
    }
    throw ChainedFailure(f, callChain());
  };
}

std::string failureHeadline(const xbase::Failure& f) {
  std::string text = f.severity > 1 ? "Error" : "Warning";
  text += ' ';
  text += f.subsystem.empty() ? std::string("???") : f.subsystem;
  // Appended piece by piece: literal + temporary chains draw false -Wrestrict alarms from g++ 12.
  if (f.subcode != 0) {
    text += '/';
    text += std::to_string(f.subcode);
  } else {
    text += "/???";
  }
  text += "  ";
  text += f.description.empty() ? std::string(xbase::describe(f.kind)) : f.description;
  if (!f.fileName.empty()) {
    text += ": ";
    text += f.fileName;
  } else if (!f.operation.empty()) {
    text += ": ";
    text += f.operation;
  }
  if (f.osCode != 0) {
    text += " (DOS Error ";
    text += std::to_string(f.osCode);
    text += ')';
  }
  // Damage is told with where it is (the page and the tag of an index file), or nobody can
  // tell one damaged file from another.
  if (f.kind == xbase::FailureKind::Corruption && !f.fileName.empty() && !f.operation.empty()) {
    text += "; ";
    text += f.operation;
  }
  return text;
}

std::string failureMessage(const xbase::Failure& f, const std::vector<Frame>& chain) {
  std::string text = failureHeadline(f) + "\r\n\r\n";
  for (const Frame& frame : chain) {
    text += "Called from " + frame.name + "(" + std::to_string(frame.line) + ")\r\n";
  }
  return text;
}

}  // namespace app
