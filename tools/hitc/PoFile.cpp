/*
 * Turns .po text into catalogue entries in steps that must keep their order. readMessages() cuts
 * the text into messages and decodes the escapes, but leaves the bytes in the file's charset.
 * compilePo() then finds that charset in the first message with an empty msgid, converts the
 * usable messages to Windows-1252 and puts them in key order. Each Field remembers which lines its
 * bytes came from, so a character that fails in the later conversion is still reported at its own
 * line. The first Error ends the compilation with no entries.
 */
#include "PoFile.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "CatalogueWriter.h"
#include "app/codepage/Cp1252.h"
#include "xbase/base/AsciiCase.h"

namespace hitc {
namespace {

enum class Charset { kUtf8, kCp1252, kAscii };

// A field (msgid or msgstr) as bytes of the file's charset, with the line of each segment.
struct Field {
  // Escapes are already decoded here, so an offset into bytes is not a column of the source.
  std::string bytes;
  std::vector<std::pair<std::size_t, int>> segments;  // offset in bytes, line
  int line = 0;                                       // line of the keyword
  bool present = false;

  int lineAt(std::size_t offset) const {
    int line = this->line;
    for (const auto& [start, segLine] : segments) {
      if (start <= offset) line = segLine;
    }
    return line;
  }
};

// One msgid with its msgstr, and the flags read before that msgid. readMessages() passes on only
// messages that have both fields.
struct Message {
  Field msgid;
  Field msgstr;
  bool fuzzy = false;
  bool emptyTranslation = false;
};

struct Error {
  int line;
  std::string what;
};

// Counting the carriage return as blank lets trim() clean the line ends of CRLF files.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of a one-character escape (\n, \t, ...), or -1.
int simpleEscape(char e) {
  // The two strings run in parallel: the character at a position of kFrom stands for the byte at
  // the same position of kTo, so an addition must go into both.
  constexpr std::string_view kFrom = "ntrabfv\\\"'?";
  constexpr std::string_view kTo = "\n\t\r\a\b\f\v\\\"'?";
  const std::size_t at = kFrom.find(e);
  // The cast keeps a found byte from being negative, which would read as "not found".
  return at == std::string_view::npos ? -1 : static_cast<unsigned char>(kTo[at]);
}

// Decodes one quoted string that must fill `s` (after trimming) and appends its bytes.
std::optional<Error> appendQuoted(std::string_view s, int line, std::string& out) {
  s = trim(s);
  if (s.size() < 2 || s.front() != '"') return Error{line, "expected a quoted string"};
  std::size_t i = 1;
  for (;;) {
    if (i >= s.size()) return Error{line, "string not terminated"};
    const char c = s[i];
    if (c == '"') break;
    if (c != '\\') {
      out.push_back(c);
      ++i;
      continue;
    }
    // Steps over the backslash. An escaped quote is consumed below and so never reaches the test
    // that ends the string.
    if (++i >= s.size()) return Error{line, "string not terminated"};
    const char e = s[i++];
    if (const int simple = simpleEscape(e); simple >= 0) {
      out.push_back(static_cast<char>(simple));
      continue;
    }
    switch (e) {
      case 'x': {
        int value = 0;
        int digits = 0;
        // Takes two digits at most, so \x41B is the byte 0x41 followed by the letter B.
        while (digits < 2 && i < s.size() && hexValue(s[i]) >= 0) {
          value = value * 16 + hexValue(s[i++]);
          ++digits;
        }
        if (digits == 0) return Error{line, "\\x without hex digits"};
        out.push_back(static_cast<char>(value));
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          int value = e - '0';
          // The first digit is already in value, so up to two more follow. Three digits can exceed
          // a byte: \377 is 255 and passes, \400 is 256 and is refused.
          for (int digits = 1; digits < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++digits) {
            value = value * 8 + (s[i++] - '0');
          }
          if (value > 0xFF) return Error{line, "octal escape beyond one byte"};
          out.push_back(static_cast<char>(value));
          break;
        }
        return Error{line, std::string("unknown escape \\") + e};
    }
  }
  if (!trim(s.substr(i + 1)).empty()) return Error{line, "text after the closing quote"};
  return std::nullopt;
}

// The keyword must end the line or be followed by a blank or a quote. This keeps "msgid" from
// matching "msgid_plural", while msgid"text" without a blank is accepted.
bool startsWithKeyword(std::string_view line, std::string_view keyword) {
  return line.substr(0, keyword.size()) == keyword &&
         (line.size() == keyword.size() || isBlank(line[keyword.size()]) ||
          line[keyword.size()] == '"');
}

// The value of "Name: value" in the header text, or nullopt.
std::optional<std::string> headerField(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const std::size_t eol = header.find('\n');
    std::string_view line = header.substr(0, eol);
    // Drops the line before it is examined, so that the continue below still moves on. The view in
    // line stays valid, since only header's bounds change.
    header.remove_prefix(eol == std::string_view::npos ? header.size() : eol + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (xbase::asciiLowered(trim(line.substr(0, colon))) == xbase::asciiLowered(name)) {
      // Only the first colon splits the line, so the value may hold others. The first line with
      // the name wins.
      return std::string(trim(line.substr(colon + 1)));
    }
  }
  return std::nullopt;
}

// Leaves UTF-8 in charset when the header names none. From "text/plain; charset=CP1252; x" it
// takes the text between "charset=" and the next semicolon, in lower case.
std::optional<Error> charsetOf(const Message& header, Charset& charset) {
  charset = Charset::kUtf8;
  const auto contentType = headerField(header.msgstr.bytes, "Content-Type");
  if (!contentType) return std::nullopt;
  const std::string ct = xbase::asciiLowered(*contentType);
  const std::size_t at = ct.find("charset=");
  if (at == std::string::npos) return std::nullopt;
  std::string name = ct.substr(at + 8);
  name = std::string(trim(name.substr(0, name.find(';'))));
  if (name == "utf-8" || name == "utf8") return std::nullopt;
  if (name == "windows-1252" || name == "cp1252") {
    charset = Charset::kCp1252;
    return std::nullopt;
  }
  if (name == "ascii" || name == "us-ascii" || name == "charset") {  // "CHARSET": a template
    charset = Charset::kAscii;
    return std::nullopt;
  }
  return Error{header.msgstr.line, "unsupported charset \"" + name + "\""};
}

// The field's text as Windows-1252 bytes, or an error naming the line of the bad character.
std::optional<Error> toCp1252(const Field& field, Charset charset, std::string& out) {
  switch (charset) {
    case Charset::kCp1252:
      // Already in the target code page, so the bytes are taken unchecked.
      out = field.bytes;
      return std::nullopt;
    case Charset::kAscii:
      for (std::size_t i = 0; i < field.bytes.size(); ++i) {
        if (static_cast<unsigned char>(field.bytes[i]) >= 0x80) {
          return Error{field.lineAt(i), "byte outside ASCII in an ASCII file"};
        }
      }
      out = field.bytes;
      return std::nullopt;
    case Charset::kUtf8: {
      std::size_t offset = 0;
      // On failure offset tells where in the bytes the conversion stopped, and lineAt() turns that
      // into a source line.
      auto converted = app::fromUtf8(field.bytes, &offset);
      if (!converted) {
        return Error{field.lineAt(offset),
                     "character with no Windows-1252 form, or malformed UTF-8"};
      }
      out = std::move(*converted);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Splits the file into messages. Comments and blank lines end nothing by themselves; a new
// msgid after a msgstr starts the next message.
std::optional<Error> readMessages(std::string_view text, std::vector<Message>& messages) {
  Message current;
  // Flags stand in a comment before their msgid, so they wait here until the next msgid takes
  // them.
  bool pendingFuzzy = false;
  bool pendingEmpty = false;
  Field* open = nullptr;  // the field continuation strings belong to
  // Closes the current message and starts an empty one. It runs at each new msgid that follows a
  // complete message and once at the end of the text, where a last msgid without msgstr is caught.
  // With no msgid read it adds nothing.
  auto finish = [&]() -> std::optional<Error> {
    if (current.msgid.present && !current.msgstr.present) {
      return Error{current.msgid.line, "msgid without msgstr"};
    }
    if (current.msgid.present) messages.push_back(std::move(current));
    current = Message{};
    open = nullptr;
    return std::nullopt;
  };

  int lineNo = 0;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    std::string_view line = trim(text.substr(0, eol));
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    ++lineNo;
    // A UTF-8 byte order mark would otherwise become part of the first keyword or comment.
    if (lineNo == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line = trim(line.substr(3));

    if (line.empty()) {
      // A string after a blank or comment line is an error, but the message stays open: its msgstr
      // may still follow.
      open = nullptr;
      continue;
    }
    if (line.front() == '#') {
      open = nullptr;
      if (line.substr(0, 2) == "#,") {
        // Walks the comma-separated flags, so "#, c-format, fuzzy" sets only pendingFuzzy. Unknown
        // flags are passed over.
        for (std::string_view rest = line.substr(2); !rest.empty();) {
          const std::size_t comma = rest.find(',');
          const std::string_view flag = trim(rest.substr(0, comma));
          if (flag == "fuzzy") pendingFuzzy = true;
          if (flag == "empty-translation") pendingEmpty = true;
          rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
        }
      }
      continue;
    }
    if (line.front() == '"') {
      if (!open) return Error{lineNo, "string without msgid or msgstr"};
      // Recorded before the bytes are appended, so that the size so far is the offset at which
      // this line's text starts.
      open->segments.emplace_back(open->bytes.size(), lineNo);
      if (auto e = appendQuoted(line, lineNo, open->bytes)) return e;
      continue;
    }
    if (startsWithKeyword(line, "msgctxt")) return Error{lineNo, "msgctxt is not supported"};
    // These forms would fail as unknown keywords anyway; testing them first gives a message that
    // names the cause.
    if (startsWithKeyword(line, "msgid_plural") || line.substr(0, 7) == "msgstr[") {
      return Error{lineNo, "plural forms are not supported"};
    }
    Field* field = nullptr;
    if (startsWithKeyword(line, "msgid")) {
      if (current.msgid.present) {
        // Reported at the new msgid; finish() would name the line of the earlier one.
        if (!current.msgstr.present) return Error{lineNo, "msgid without msgstr"};
        if (auto e = finish()) return e;
      }
      current.fuzzy = pendingFuzzy;
      current.emptyTranslation = pendingEmpty;
      // Cleared so that the flags mark this message only.
      pendingFuzzy = pendingEmpty = false;
      field = &current.msgid;
      line.remove_prefix(5);
    } else if (startsWithKeyword(line, "msgstr")) {
      if (!current.msgid.present) return Error{lineNo, "msgstr without msgid"};
      if (current.msgstr.present) return Error{lineNo, "second msgstr for one msgid"};
      field = &current.msgstr;
      line.remove_prefix(6);
    } else {
      return Error{lineNo, "unknown keyword"};
    }
    field->present = true;
    field->line = lineNo;
    field->segments.emplace_back(0, lineNo);
    if (auto e = appendQuoted(line, lineNo, field->bytes)) return e;
    open = field;
  }
  return finish();
}

}  // namespace

PoCompileResult compilePo(std::string_view text) {
  PoCompileResult result;
  // Drops the entries gathered so far, so a failed result carries only the error and perhaps the
  // language.
  auto fail = [&result](const Error& e) {
    result.ok = false;
    result.entries.clear();
    result.errorLine = e.line;
    result.error = e.what;
    return result;
  };

  std::vector<Message> messages;
  if (auto e = readMessages(text, messages)) return fail(*e);

  Charset charset = Charset::kUtf8;
  for (const Message& m : messages) {
    // The header is the first message with an empty msgid, wherever it stands. It must be found
    // before the next loop, which converts by its charset, and it counts even when marked fuzzy.
    if (!m.msgid.bytes.empty()) continue;
    if (auto e = charsetOf(m, charset)) return fail(*e);
    result.language = headerField(m.msgstr.bytes, "Language").value_or("");
    break;
  }

  std::vector<int> lines;  // msgid line of each entry, for duplicate reports
  for (const Message& m : messages) {
    // Skipped messages are neither converted nor compared, so a fuzzy one may repeat a msgid or
    // hold characters outside Windows-1252.
    if (m.msgid.bytes.empty() || m.fuzzy) continue;
    if (m.emptyTranslation && !m.msgstr.bytes.empty()) {
      return fail({m.msgstr.line, "an empty-translation entry must have an empty msgstr"});
    }
    if (m.msgstr.bytes.empty() && !m.emptyTranslation) continue;
    app::CatalogueEntry entry;
    std::string translation;
    if (auto e = toCp1252(m.msgid, charset, entry.key)) return fail(*e);
    if (auto e = toCp1252(m.msgstr, charset, translation)) return fail(*e);
    entry.translation = std::move(translation);
    result.entries.push_back(std::move(entry));
    // Grows in step with result.entries: the same index means the same message in both.
    lines.push_back(m.msgid.line);
  }

  // Sort positions so that a duplicate can be reported at its own line.
  std::vector<std::size_t> order(result.entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return app::compareBytes(result.entries[a].key, result.entries[b].key) < 0;
  });
  std::vector<app::CatalogueEntry> sorted;
  sorted.reserve(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    // Equal keys are neighbours after the sort, so comparing with the last entry taken is enough.
    // That entry is read from sorted, because its place in result.entries has been moved from.
    if (!sorted.empty() && result.entries[order[k]].key == sorted.back().key) {
      return fail({lines[order[k]], "duplicate msgid"});
    }
    sorted.push_back(std::move(result.entries[order[k]]));
  }
  result.entries = std::move(sorted);
  result.ok = true;
  return result;
}

}  // namespace hitc
