#include "report/CsvListing.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "app/codepage/Cp1252.h"
#include "app/core/TableAliases.h"
#include "app/failure/CallChain.h"
#include "app/i18n/Catalogue.h"
#include "report/FileReplacement.h"
#include "xbase/base/FailureCodes.h"
#include "xbase/base/FileFaults.h"
#include "xbase/base/Os.h"
#include "xbase/text/NumberText.h"
#include "xbase/text/Text.h"

namespace report {

namespace {

constexpr const char* kRankTitle = "Pos.";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What each Windows-1252 byte becomes in a CSV cell, built once: its UTF-8 form (at most
// three bytes) and its kind.
struct CsvByte {
  static constexpr std::uint8_t kPlain = 0;   // ASCII that needs nothing
  static constexpr std::uint8_t kQuoted = 1;  // ASCII that calls for quotes
  static constexpr std::uint8_t kWide = 2;    // becomes more than one byte
  std::uint8_t kind = kPlain;
  std::uint8_t length = 1;
  std::array<char, 3> utf8{};
};

using CsvBytes = std::array<CsvByte, 256>;

CsvBytes makeCsvBytes(const app::ByteCharacters* characters) {
  CsvBytes t;
  for (int b = 0; b < 256; ++b) {
    const std::string utf8 = app::toUtf8(std::string(1, static_cast<char>(b)), characters);
    CsvByte& c = t[static_cast<std::size_t>(b)];
    c.length = static_cast<std::uint8_t>(std::min<std::size_t>(utf8.size(), c.utf8.size()));
    std::memcpy(c.utf8.data(), utf8.data(), c.length);
    if (b >= 0x80) {
      c.kind = CsvByte::kWide;
    } else if (b == ',' || b == '"' || b == '\r' || b == '\n') {
      c.kind = CsvByte::kQuoted;
    }
  }
  return t;
}

// The bytes of the texts of a table in page (null: Windows-1252). Every table is built once
// and lives for the whole process.
const CsvBytes& csvBytes(const xbase::TableCodePage* page = nullptr) {
  static const CsvBytes kWindows1252 = makeCsvBytes(nullptr);
  if (page == nullptr) return kWindows1252;
  static std::mutex guard;
  static std::map<const xbase::TableCodePage*, CsvBytes> others;
  const std::lock_guard<std::mutex> lock(guard);
  auto it = others.find(page);
  if (it == others.end()) it = others.emplace(page, makeCsvBytes(&page->characters())).first;
  return it->second;
}

void appendUtf8(std::string& out, std::string_view cp1252, const CsvBytes& bytes) {
  std::size_t ascii = 0;
  while (ascii < cp1252.size() && static_cast<unsigned char>(cp1252[ascii]) < 0x80) ++ascii;
  out.append(cp1252.data(), ascii);
  for (std::size_t i = ascii; i < cp1252.size(); ++i) {
    const CsvByte& b = bytes[static_cast<unsigned char>(cp1252[i])];
    out.append(b.utf8.data(), b.length);
  }
}

void appendDigits(std::string& out, int n, int width) {
  char digits[12];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  (void)ec;
  for (long pad = width - (end - digits); pad > 0; --pad) out += '0';
  out.append(digits, end);
}

// bytes: the table of the code page of the text's table (csvBytes()).
void appendCsvField(std::string& out, std::string_view cp1252, const CsvBytes& bytes = csvBytes()) {
  std::uint8_t kinds = 0;
  for (char c : cp1252) kinds |= bytes[static_cast<unsigned char>(c)].kind;
  if (kinds == CsvByte::kPlain) {
    out.append(cp1252);
    return;
  }
  if ((kinds & CsvByte::kQuoted) == 0) {
    appendUtf8(out, cp1252, bytes);
    return;
  }
  // The bytes that call for quotes are ASCII, the same in both sets.
  out += '"';
  std::size_t from = 0;
  for (std::size_t i = 0; i < cp1252.size(); ++i) {
    if (cp1252[i] != '"') continue;
    appendUtf8(out, cp1252.substr(from, i + 1 - from), bytes);
    out += '"';
    from = i + 1;
  }
  appendUtf8(out, cp1252.substr(from), bytes);
  out += '"';
}

// A spreadsheet runs a cell that begins with one of these as a formula; an apostrophe in
// front makes it text again (a name like "=HYPERLINK(...)" must not become a link).
bool startsFormula(char c) {
  return std::string_view("=+-@\t\r").find(c) != std::string_view::npos;
}

void quoteFormulaStart(std::string& text) {
  if (!text.empty() && startsFormula(text.front())) text.insert(text.begin(), '\'');
}

// The cell's text (Windows-1252) in place of what text held.
void cellText(std::string& text, const xbase::Value& value, char fieldType) {
  text.clear();
  if (fieldType == 'M') {
    if (value.isCharacter()) text = value.text();
    quoteFormulaStart(text);
    return;
  }
  switch (value.type()) {
    case xbase::ValueType::Number: {
      const double n = value.number();
      // Whole numbers as their digits; others as the number text of their own decimals.
      if (value.decimals() == 0 && std::fabs(n) < 1e15) {
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, std::llround(n));
        (void)ec;
        text.assign(digits, end);
      } else {
        text = xbase::allTrim(xbase::numberText(value));
      }
      return;
    }
    case xbase::ValueType::Date: {
      if (value.date().empty()) return;
      int y = 0, m = 0, d = 0;
      value.date().toYmd(y, m, d);
      appendDigits(text, y, 4);
      text += '-';
      appendDigits(text, m, 2);
      text += '-';
      appendDigits(text, d, 2);
      return;
    }
    case xbase::ValueType::Logical:
      text = value.logical() ? ".T." : ".F.";
      return;
    case xbase::ValueType::Character:
      text = xbase::rTrimView(value.text());
      quoteFormulaStart(text);
      return;
  }
}

// Collects the file's bytes and writes them in large pieces into a file beside the target,
// which takes the target's name only once everything is written (FileReplacement): a failure
// leaves an earlier file of that name as it was. Remembers the first failure, with its system
// code.
class CsvFile {
 public:
  explicit CsvFile(const std::string& path)
      : replacement_(path), file_(xbase::os::openStream(replacement_.partPath(), "wb")) {
    if (file_ == nullptr) fail(errno);
  }
  ~CsvFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  CsvFile(const CsvFile&) = delete;
  CsvFile& operator=(const CsvFile&) = delete;

  bool ok() const { return error_.empty(); }
  void append(std::string_view bytes) {
    buffer_ += bytes;
    appended();
  }
  // What is pending: bytes may be added to it straight, then appended() called.
  std::string& pending() { return buffer_; }
  void appended() {
    if (buffer_.size() >= kFlushAt) flush();
  }
  // Writes what is pending, closes the file and gives it its name; fails with the first
  // failure's reason.
  app::Outcome<> close() {
    flush();
    if (file_ != nullptr) {
      if (std::fclose(file_) != 0 && ok()) fail(errno);
      file_ = nullptr;
    }
    if (ok()) {
      if (app::Outcome<> named = replacement_.commit(); !named) error_ = named.reason();
    }
    if (!ok()) return app::failed(error_);
    return {};
  }

 private:
  static constexpr std::size_t kFlushAt = 1 << 20;
  void fail(int err) {
    error_ = withOsCode(std::strerror(err), xbase::os::osCodeOfErrno(err, replacement_.target()));
  }
  void flush() {
    if (file_ == nullptr || !ok() || buffer_.empty()) {
      buffer_.clear();
      return;
    }
    // Each write passes the file layer's fault point (half of it written first), so that tests
    // can fill the disk at any of them.
    const xbase::FileFaults::Action action = xbase::FileFaults::next();
    if (action != xbase::FileFaults::Action::Proceed) {
      std::fwrite(buffer_.data(), 1, buffer_.size() / 2, file_);
      std::fflush(file_);
      if (action == xbase::FileFaults::Action::Die) xbase::FileFaults::die();
      fail(ENOSPC);
    } else if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      fail(errno);
    }
    buffer_.clear();
  }

  FileReplacement replacement_;
  std::FILE* file_;
  std::string error_;
  std::string buffer_;
};

// The fields of the grid's columns, looked up once for a whole walk.
class CellReader {
 public:
  CellReader(xbase::Workspace& workspace, const std::vector<ExportColumn>& columns) {
    for (const ExportColumn& column : columns) {
      const std::string_view source = column.source;
      const std::size_t arrow = source.find("->");
      Source s;
      s.area =
          &workspace.require(arrow == std::string_view::npos ? std::string_view(app::kPlayerAlias)
                                                             : source.substr(0, arrow));
      const std::string_view field =
          arrow == std::string_view::npos ? source : source.substr(arrow + 2);
      s.index = s.area->fieldIndex(field);
      if (s.index < 0) s.area->field(field);  // raises the engine's failure for it
      s.type = s.index < 0 ? 'C' : s.area->fields()[static_cast<std::size_t>(s.index)].type;
      s.bytes = &csvBytes(s.area->codePage());
      sources_.push_back(s);
    }
  }

  std::size_t size() const { return sources_.size(); }
  // The characters of column i's texts (null: Windows-1252).
  const app::ByteCharacters* characters(std::size_t i) const {
    const xbase::TableCodePage* page = sources_[i].area->codePage();
    return page != nullptr ? &page->characters() : nullptr;
  }

  // The current record's CSV record, its CR LF included, onto out; scratch is room for a cell.
  void appendRecord(std::string& out, std::string& scratch) const {
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      if (i > 0) out += ',';
      const Source& s = sources_[i];
      if (s.index < 0) continue;
      const xbase::Value value = s.area->field(s.index);
      // A text cell is the field's own bytes, trimmed: no copy of them is needed, unless it
      // must be kept from running as a formula.
      const std::string_view text = value.type() == xbase::ValueType::Character
                                        ? xbase::rTrimView(value.text())
                                        : std::string_view();
      if (s.type != 'M' && value.type() == xbase::ValueType::Character &&
          (text.empty() || !startsFormula(text.front()))) {
        appendCsvField(out, text, *s.bytes);
      } else {
        cellText(scratch, value, s.type);
        appendCsvField(out, scratch, *s.bytes);
      }
    }
    out += "\r\n";
  }

  // The current record's cells into cells (resized to one per column).
  void read(std::vector<std::string>& cells) const {
    cells.resize(sources_.size());
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      const Source& s = sources_[i];
      if (s.index < 0) {
        cells[i].clear();
      } else {
        cellText(cells[i], s.area->field(s.index), s.type);
      }
    }
  }

 private:
  struct Source {
    const xbase::WorkArea* area;
    int index;
    char type;
    const CsvBytes* bytes;  // of the area's code page
  };
  std::vector<Source> sources_;
};

void appendCsvRecord(std::string& out, const std::vector<std::string>& cells,
                     const CsvBytes& bytes = csvBytes()) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    appendCsvField(out, cells[i], bytes);
  }
  out += "\r\n";
}

std::string tabField(const std::string& text, const app::ByteCharacters* characters) {
  std::string utf8 = app::toUtf8(text, characters);
  for (char& c : utf8) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return utf8;
}

// reader: the columns' tables, whose code pages the cells are in; null: all Windows-1252.
std::string tabRow(const std::vector<std::string>& cells, const CellReader* reader = nullptr) {
  std::string out;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += '\t';
    out += tabField(cells[i], reader != nullptr ? reader->characters(i) : nullptr);
  }
  return out + "\n";
}

}  // namespace

std::vector<std::string> exportTitles(const std::vector<ExportColumn>& columns, bool ranked) {
  std::vector<std::string> titles;
  if (ranked) titles.push_back(app::translate(kRankTitle));
  for (const ExportColumn& column : columns) titles.push_back(column.title);
  return titles;
}

std::vector<std::string> exportCells(xbase::Workspace& workspace,
                                     const std::vector<ExportColumn>& columns) {
  std::vector<std::string> cells;
  CellReader(workspace, columns).read(cells);
  return cells;
}

std::string csvRecord(const std::vector<std::string>& cells) {
  std::string out;
  appendCsvRecord(out, cells);
  return out;
}

app::Outcome<> writeCsvListing(xbase::Workspace& workspace,
                               const std::vector<ExportColumn>& columns, const std::string& path,
                               bool ranked, std::optional<double> limit) {
  app::Routine guard("RD_CSVJUG", __LINE__);
  CsvFile file(path);
  if (!file.ok()) return file.close();
  file.append(kByteOrderMark);
  file.append(csvRecord(exportTitles(columns, ranked)));
  const CellReader reader(workspace, columns);
  xbase::WorkArea& players = workspace.require(app::kPlayerAlias);
  long position = 0;
  std::string scratch;
  for (players.goTop(); !players.eof() && file.ok(); players.skip(1)) {
    if (limit && !(static_cast<double>(position) < *limit)) break;
    ++position;
    std::string& out = file.pending();
    if (ranked) {
      char digits[24];
      const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, position);
      (void)ec;
      out.append(digits, end);
      out += ',';
    }
    reader.appendRecord(out, scratch);
    file.appended();
  }
  return file.close();
}

app::Outcome<> writeCsvTable(const std::string& path,
                             const std::vector<std::vector<std::string>>& rows,
                             const std::vector<bool>& textColumns,
                             const std::vector<const xbase::TableCodePage*>& rowCodePages) {
  CsvFile file(path);
  if (!file.ok()) return file.close();
  file.append(kByteOrderMark);
  std::string row;
  std::vector<std::string> cells;
  for (std::size_t r = 0; r < rows.size() && file.ok(); ++r) {
    cells = rows[r];
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c >= textColumns.size() || textColumns[c]) quoteFormulaStart(cells[c]);
    }
    row.clear();
    appendCsvRecord(row, cells, csvBytes(r < rowCodePages.size() ? rowCodePages[r] : nullptr));
    file.append(row);
  }
  return file.close();
}

std::string clipboardRows(xbase::Workspace& workspace, const std::vector<ExportColumn>& columns) {
  const CellReader reader(workspace, columns);
  std::vector<std::string> cells;
  reader.read(cells);
  return tabRow(exportTitles(columns, false)) + tabRow(cells, &reader);
}

}  // namespace report
