/*
 * Turns edits given as text, on the command line or as a line of an edit file, into an Edit and
 * applies it to an open table. parseEdit() checks the record number, the fields and the values
 * against that table and throws before anything is written; parseEditLine() splits a line at its
 * tabs and leaves the rest to parseEdit(). applyEdit() then makes the whole change inside one
 * changeAtomically() call. runEditCommand() takes a single command through all of these steps.
 */
#include "Edit.h"

#include <algorithm>

#include "Command.h"
#include "xbase/text/DateText.h"
#include "xbase/text/NumberText.h"
#include "xbase/text/Text.h"

namespace xbtool {

namespace {

// Takes an optional sign, digits and at most one point, with a digit on at least one side of it:
// "-5", "5." and ".5" pass, while "", "+", "." and "1e3" do not. The whole text must be used up,
// so the caller trims blanks first.
bool isNumberText(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  bool digits = i > start;
  if (i < text.size() && text[i] == '.') {
    const std::size_t decimals = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    digits = digits || i > decimals;
  }
  return digits && i == text.size();
}

std::uint32_t recordNumber(const std::string& text, const xbase::WorkArea& area) {
  // The limit of ten digits keeps std::stoull from overflowing and still admits the largest 32-bit
  // number, 4294967295. Text that is not a plain number becomes 0 and fails the range check below.
  const bool digits = !text.empty() && text.size() <= 10 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  const unsigned long long n = digits ? std::stoull(text) : 0;
  if (n < 1 || n > area.recCount()) {
    throw EditError("record number " + text + " out of range: the table has " +
                    std::to_string(area.recCount()) + " records");
  }
  return static_cast<std::uint32_t>(n);
}

// The value text (in the tables' code page) for the field as the grid would store it.
xbase::Value valueFor(const xbase::FieldInfo& f, const std::string& text) {
  const std::string name = f.name;
  switch (f.type) {
    case 'N':
    case 'F':
    case 'I':
    case 'B':
    case 'Y': {
      const std::string t = xbase::allTrim(text);
      if (t.empty()) return xbase::Value::number(0, f.length, f.decimals);
      if (!isNumberText(t)) throw EditError(name + ": not a number: " + text);
      const double n = xbase::numberFromText(t);
      if (f.type == 'N' || f.type == 'F') {
        // An asterisk in the formatted text marks a number too wide for the field, so the fit is
        // tested before anything is stored. The types I, B and Y are not put to this test.
        if (xbase::numberText(n, f.length, f.decimals).find('*') != std::string::npos) {
          throw EditError(name + ": " + t + " does not fit a number field of width " +
                          std::to_string(f.length));
        }
      }
      return xbase::Value::number(n, f.length, f.decimals);
    }
    case 'D':
    case 'T': {
      const std::string t = xbase::allTrim(text);
      if (t.empty()) return xbase::Value::date(xbase::Date{});
      const xbase::Date d = xbase::dateFromText(t);
      // The date formatted back must equal the input, so a loosely written one such as 1-2-2024,
      // eight characters long, is refused.
      if (d.empty() || t.size() != 10 || xbase::dateText(d) != t) {
        throw EditError(name + ": not a date dd-mm-yyyy: " + text);
      }
      return xbase::Value::date(d);
    }
    case 'L': {
      const std::string t = xbase::upper(xbase::allTrim(text));
      if (t == ".T." || t == "T") return xbase::Value::logical(true);
      // Blank text counts as false, as it counts as 0 for a number and as the empty date for a
      // date.
      if (t == ".F." || t == "F" || t.empty()) return xbase::Value::logical(false);
      throw EditError(name + ": not a logical .T. or .F.: " + text);
    }
    case 'M':
      return xbase::Value::character(text);
    default:
      // The size is in bytes of the table's text, and blanks count too, since the text is not
      // trimmed here.
      if (static_cast<int>(text.size()) > f.length) {
        throw EditError(name + ": " + std::to_string(text.size()) +
                        " characters do not fit a field of width " + std::to_string(f.length));
      }
      return xbase::Value::character(text);
  }
}

Edit::Assignment assignment(const std::string& given, const xbase::WorkArea& area,
                            const app::TerminalText& terminal) {
  const auto eq = given.find('=');
  // Only the first "=" separates, so NAME=A=B gives the field NAME the value A=B; an empty name is
  // refused.
  if (eq == std::string::npos || eq == 0) throw EditError("FIELD=VALUE expected: " + given);
  const std::string name = given.substr(0, eq);
  const int field = area.fieldIndex(name);
  if (field < 0) throw EditError("unknown field " + name);
  // The value goes in as the table's text: the letters of its code page.
  const xbase::TableCodePage* page = area.codePage();
  if (page && terminal.passesBytes()) {
    // The bytes as the table stores them.
    std::string stored = given.substr(eq + 1);
    page->read(stored);
    return {field, valueFor(area.fields()[field], stored)};
  }
  char32_t refused = 0;
  const std::optional<std::string> text =
      terminal.toBytes(given.substr(eq + 1), page ? &page->characters() : nullptr, &refused);
  // A refused character is one the table's code page lacks, and is raised as an engine failure
  // naming the field and the page. Without one, the value itself could not be read in the
  // terminal's set.
  if (!text && page && refused != 0) {
    throw xbase::FailureError(
        xbase::notInCodePage(refused, area.fields()[field].name, page->number(), area.path()));
  }
  if (!text && page) throw EditError(name + ": the value is not text of the terminal's set");
  if (!text) {
    throw EditError(name + ": the value holds a character that the tables' code page, " +
                    std::string("Windows-1252, cannot hold"));
  }
  return {field, valueFor(area.fields()[static_cast<std::size_t>(field)], *text)};
}

}  // namespace

Edit parseEdit(Edit::Kind kind, const std::string& recNo,
               const std::vector<std::string>& assignments, const xbase::WorkArea& area,
               const app::TerminalText& terminal) {
  Edit e;
  e.kind = kind;
  if (kind != Edit::Kind::Append) e.recNo = recordNumber(recNo, area);
  if ((kind == Edit::Kind::Delete || kind == Edit::Kind::Recall) && !assignments.empty()) {
    throw EditError("delete and recall take no values");
  }
  // Append may come without values: it then adds a blank record.
  if (kind == Edit::Kind::Set && assignments.empty()) throw EditError("FIELD=VALUE expected");
  for (const std::string& a : assignments) e.values.push_back(assignment(a, area, terminal));
  return e;
}

Edit parseEditLine(const std::string& line, const xbase::WorkArea& area,
                   const app::TerminalText& terminal) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', from);
    // At the last part tab is npos, and the length npos - from still reaches past the end, so
    // substr() takes the rest. Even an empty line gives one part, which makes parts[0] valid.
    parts.push_back(line.substr(from, tab - from));
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
  const std::string& word = parts[0];
  if (word == "append") {
    return parseEdit(Edit::Kind::Append, "", {parts.begin() + 1, parts.end()}, area, terminal);
  }
  const Edit::Kind kind =
      word == "set"      ? Edit::Kind::Set
      : word == "delete" ? Edit::Kind::Delete
      : word == "recall"
          ? Edit::Kind::Recall
          : throw EditError("unknown edit \"" + word + "\": set, append, delete or recall");
  // Has to come before parts.begin() + 2, which would lie beyond the end of a single part.
  if (parts.size() < 2) throw EditError(word + ": RECNO expected");
  return parseEdit(kind, parts[1], {parts.begin() + 2, parts.end()}, area, terminal);
}

std::uint32_t applyEdit(xbase::WorkArea& area, const Edit& edit) {
  std::uint32_t recNo = edit.recNo;
  area.changeAtomically([&] {
    if (edit.kind == Edit::Kind::Append) {
      area.appendBlank();
      // The new record's number is known only after the append; recNo is captured by reference, so
      // it reaches the caller.
      recNo = area.recNo();
    } else {
      area.goTo(edit.recNo);
    }
    if (edit.kind == Edit::Kind::Delete || edit.kind == Edit::Kind::Recall) {
      area.setDeleted(edit.kind == Edit::Kind::Delete);
    }
    for (const Edit::Assignment& a : edit.values) area.writeField(a.field, a.value);
  });
  return recNo;
}

int runEditCommand(Edit::Kind kind, Args& args, std::ostream& out) {
  // The number of arguments before the first FIELD=VALUE: the table for append, the table and
  // RECNO for the others. Set needs three, as it must have at least one value.
  const std::size_t fixed = kind == Edit::Kind::Append ? 1 : 2;
  const std::size_t most =
      kind == Edit::Kind::Delete || kind == Edit::Kind::Recall ? 2 : static_cast<std::size_t>(-1);
  args.expect(kind == Edit::Kind::Set ? 3 : fixed, most);
  xbase::Workspace ws;
  xbase::WorkArea& area = openTable(ws, args.path(0));
  std::vector<std::string> assignments;
  for (std::size_t i = fixed; i < args.size(); ++i) assignments.push_back(args.path(i));
  Edit edit;
  try {
    edit = parseEdit(kind, fixed == 2 ? args.path(1) : "", assignments, area, args.terminal());
  } catch (const EditError& e) {
    // Only a parsing error is converted here; an xbase::FailureError passes through unchanged.
    throw CommandFailure(e.what());
  }
  const std::uint32_t recNo = applyEdit(area, edit);
  // Closed before the number is printed, so a failure raised while closing leaves no record number
  // in the output.
  ws.closeAll();
  if (kind == Edit::Kind::Append) out << recNo << '\n';
  return 0;
}

}  // namespace xbtool
