// xbtool: command-line inspector of dBase tables and their index files.
//
//   xbtool [--raw] <command> <arguments>     "xbtool help" lists the commands
//
// Texts go to and from the terminal in the locale's character set; --raw keeps the bytes as
// the tables store them. Exit codes: 0 done, 1 a failure (its message on stderr), 2 a wrong
// command line (the usage on stderr).
#include <algorithm>
#include <exception>
#include <iostream>

#include "Command.h"
#include "FailureText.h"
#include "app/codepage/TerminalStreamBuf.h"
#include "app/codepage/TerminalText.h"
#include "xbase/base/Failure.h"
#include "xbase/base/Notices.h"
#include "xbase/base/Os.h"

namespace {

void usage(std::ostream& out) {
  out << "usage: xbtool [--raw] <command> <arguments>\n";
  for (const xbtool::Command& c : xbtool::commands()) {
    out << "  xbtool " << c.name << ' ' << c.usage << '\n';
  }
  out << "  xbtool --version\n"
         "Texts are converted between the terminal's character set and the tables' code page\n"
         "(Windows-1252); --raw reads and prints the stored bytes unchanged.\n";
}

void commandUsage(std::ostream& out, const xbtool::Command& c) {
  out << "usage: xbtool " << c.name << ' ' << c.usage << '\n';
}

const xbtool::Command* find(const std::string& name) {
  for (const xbtool::Command& c : xbtool::commands()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

int run(const xbtool::Command& c, xbtool::Args& args, const app::TerminalText& terminal) {
  app::TerminalStreamBuf converted(*std::cout.rdbuf(), terminal);
  std::ostream out(&converted);
  xbtool::setCommandOutput(&converted);
  int code = 0;
  std::string message;
  try {
    code = c.run(args, out);
  } catch (const xbtool::UsageError& e) {
    code = 2;
    message = e.what();
  } catch (const xbtool::CommandFailure& e) {
    code = 1;
    message = e.what();
  } catch (const xbtool::ScopedFailure& e) {
    code = 1;
    message = xbtool::failureText(e.failure(), e.tag(), terminal);
  } catch (const xbase::FailureError& e) {
    code = 1;
    message = xbtool::failureText(e.failure(), "", terminal);
  } catch (const std::exception& e) {
    code = 1;
    message = e.what();
  }
  // Whatever went to stdout comes before the message.
  out.flush();
  xbtool::setCommandOutput(nullptr);
  if (message.empty() && code == 2) message = "wrong arguments for " + c.name;
  if (!message.empty()) std::cerr << "xbtool: " << message << '\n';
  if (code == 2) commandUsage(std::cerr, c);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  xbase::os::useRawStandardStreams();
  const xbase::os::Utf8Arguments utf8(argc, argv);
  std::vector<std::string> given(argv + 1, argv + argc);
  const auto raw = std::find(given.begin(), given.end(), "--raw");
  const bool bytes = raw != given.end();
  if (bytes) given.erase(raw);
  if (given.empty()) {
    std::cerr << "xbtool: a command is needed\n";
    usage(std::cerr);
    return 2;
  }
  const std::string name = given.front();
  if (name == "help" || name == "--help" || name == "-h") {
    usage(std::cout);
    return 0;
  }
  if (name == "--version") {
    std::cout << "xbtool " RANKDESK_VERSION "\n";
    return 0;
  }
  const xbtool::Command* c = find(name);
  if (!c) {
    std::cerr << "xbtool: unknown " << (name[0] == '-' ? "option " : "command ") << name << '\n';
    usage(std::cerr);
    return 2;
  }
  given.erase(given.begin());
  if (std::find(given.begin(), given.end(), "--help") != given.end()) {
    commandUsage(std::cout, *c);
    return 0;
  }
  // A tool reports every failure, also a table held by another program.
  const xbase::FailureHandlerScope failures(
      [](const xbase::Failure& f) { throw xbtool::ScopedFailure(f, xbtool::tagInScope()); });
  const app::TerminalText terminal =
      bytes ? app::TerminalText::bytes() : app::TerminalText::fromLocale();
  // A journal set aside on opening a table: one line.
  xbase::setNoticeHandler([&terminal](const xbase::Notice& n) {
    std::cerr << "xbtool: " << terminal.fromCp1252(xbase::noticeText(xbase::noticeTemplate(n), n))
              << '\n';
  });
  xbtool::Args args(std::move(given), terminal);
  return run(*c, args, terminal);
}
