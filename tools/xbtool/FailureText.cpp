/*
 * Composes the message for an engine failure and keeps the tag being worked on in one process-wide
 * string, which TagScope objects replace and restore.
 */
#include "FailureText.h"

#include <utility>

namespace xbtool {

namespace {

std::string& currentTag() {
  static std::string tag;
  return tag;
}

}  // namespace

// The outer tag is kept in the scope itself, so nested scopes must end in reverse order of
// creation, as local variables do.
TagScope::TagScope(std::string tag) : previous_(std::exchange(currentTag(), std::move(tag))) {}

TagScope::~TagScope() { currentTag() = std::move(previous_); }

const std::string& tagInScope() { return currentTag(); }

std::string failureText(const xbase::Failure& f, const std::string& tag,
                        const app::TerminalText& terminal) {
  const std::string description =
      terminal.fromCp1252(f.description.empty() ? xbase::describe(f.kind) : f.description);
  std::string s = f.subsystem + "/" + std::to_string(f.subcode) + "  " + description;
  // File names are the system's bytes; every other text comes from the tables' code page.
  if (!f.fileName.empty()) {
    s += ": " + f.fileName;
  } else if (!f.operation.empty()) {
    s += ": " + terminal.fromCp1252(f.operation);
  }
  if (f.osCode != 0) s += " (DOS Error " + std::to_string(f.osCode) + ")";
  if (!tag.empty()) s += "; tag " + terminal.fromCp1252(tag);
  // With a file name after the colon, the operation has not been shown yet and goes last.
  if (!f.fileName.empty() && !f.operation.empty()) s += "; " + terminal.fromCp1252(f.operation);
  return s;
}

}  // namespace xbtool
