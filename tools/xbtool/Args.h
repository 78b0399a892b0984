// Args: the command line of one xbtool command, after the command's name: its switches, its
// positional arguments, and the terminal's character set they are written in.
//
// A command takes its switches first (flag(), option()), then says how many positional
// arguments it takes (expect()); anything else on the line is a UsageError, which main() turns
// into the command's usage line and exit code 2. Texts that reach a table (values, expressions)
// are converted with text() from the terminal's set to the tables' code page, Windows-1252, or
// to a table's own when it names one; file names stay the system's bytes (path()). An Args lives
// for one run of one command.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/codepage/TerminalText.h"
#include "xbase/text/TableCodePage.h"

namespace xbtool {

// A wrong command line. The message (in the terminal's set) may be empty: the usage says it all.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure a command finds itself (a tag that is not there, ...): main() prints the message
// (in the terminal's set) and exits with 1.
class CommandFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Args {
 public:
  Args(std::vector<std::string> given, const app::TerminalText& terminal);

  // Whether the switch (e.g. "--all") was given; takes it off the line.
  bool flag(const std::string& name);
  // The text after the switch (e.g. "--tag NAME"), converted as text(); takes both off the line.
  // The switch without a value is a UsageError.
  std::optional<std::string> option(const std::string& name);

  // Requires between min and max positional arguments and no switch left untaken.
  void expect(std::size_t min, std::size_t max);
  std::size_t size() const { return given_.size(); }

  // The positional argument i as given: a file name in the system's bytes.
  const std::string& path(std::size_t i) const;
  // The positional argument i in Windows-1252; a character that code page lacks is a UsageError
  // naming the argument by `what` (e.g. "VALUE").
  std::string text(std::size_t i, const std::string& what) const;
  // The positional argument i as a text of a table in page (null: as text() above): a
  // character the code page lacks is a UsageError naming the argument and the code page.
  std::string text(std::size_t i, const std::string& what, const xbase::TableCodePage* page) const;
  // The positional argument i as NAME=EXPR (a tag to build), converted as text(); anything else
  // is a UsageError.
  std::pair<std::string, std::string> tagDefinition(std::size_t i) const;
  // A file name as the listings print it: their stream converts Windows-1252 text to the
  // terminal's set, so the name goes there as Windows-1252 (a character it lacks as '?').
  std::string shownPath(const std::string& path) const;

  const app::TerminalText& terminal() const { return terminal_; }

 private:
  std::string converted(const std::string& given, const std::string& what) const;

  std::vector<std::string> given_;
  const app::TerminalText& terminal_;
};

}  // namespace xbtool
