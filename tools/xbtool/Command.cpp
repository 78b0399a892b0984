/*
 * Keeps the tool's table of commands, renders values for its listings and opens the table a
 * command works on. Registrations add their commands during static initialization and sort the
 * table by name after each one, and commands() gives a read-only view of it. openTable() also
 * names the opened table's code page to the stream buffer given to setCommandOutput(), so that
 * call has to come first for the output to follow the table.
 */
#include "Command.h"

#include <algorithm>

#include "xbase/text/DateText.h"
#include "xbase/text/NumberText.h"
#include "xbase/text/Text.h"

namespace xbtool {

namespace {

// Built on first use, so registrations in other source files can run before this file's own
// globals are initialized.
std::vector<Command>& table() {
  static std::vector<Command> t;
  return t;
}

}  // namespace

const std::vector<Command>& commands() { return table(); }

CommandRegistration::CommandRegistration(Command c) {
  auto& t = table();
  t.push_back(std::move(c));
  std::sort(t.begin(), t.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
}

std::string shown(const xbase::Value& v) {
  if (v.isNull()) return ".NULL.";
  switch (v.type()) {
    case xbase::ValueType::Character: {
      std::string out;
      for (char c : xbase::rTrimView(v.text())) {
        // The backslash is doubled as well, so a text holding a backslash and a "t" stays distinct
        // from an escaped tab.
        if (c == '\t')
          out += "\\t";
        else if (c == '\n')
          out += "\\n";
        else if (c == '\r')
          out += "\\r";
        else if (c == '\\')
          out += "\\\\";
        else
          out += c;
      }
      return out;
    }
    case xbase::ValueType::Number:
      return xbase::lTrim(xbase::numberText(v));
    case xbase::ValueType::Date:
      return v.date().empty() ? "" : xbase::dateText(v.date());
    case xbase::ValueType::Logical:
      return v.logical() ? "T" : "F";
  }
  return {};
}

namespace {
app::TerminalStreamBuf* commandOutput = nullptr;
}  // namespace

void setCommandOutput(app::TerminalStreamBuf* output) { commandOutput = output; }

xbase::WorkArea& openTable(xbase::Workspace& ws, const std::string& path) {
  xbase::WorkArea* a = ws.use(path, "t");
  // Every failure is raised, so only a use() that opened nothing without saying why is left.
  if (!a) throw CommandFailure(path + ": cannot be opened");
  if (commandOutput != nullptr) {
    const xbase::TableCodePage* page = a->codePage();
    commandOutput->setCharacters(page ? &page->characters() : nullptr,
                                 page ? &page->toTable() : nullptr);
  }
  return *a;
}

}  // namespace xbtool
