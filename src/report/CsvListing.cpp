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

void appendDigits(std::string& out, int n, int width) {
  char digits[12];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  (void)ec;
  for (long pad = width - (end - digits); pad > 0; --pad) out += '0';
  out.append(digits, end);
}

// The most bytes a cell of n bytes takes in the file: quotes around it, three UTF-8 bytes for
// each byte (a doubled quote takes two).
constexpr std::size_t cellRoom(std::size_t n) { return 3 * n + 2; }

// Writes the cell of text at `at` (room for cellRoom(text.size()) bytes) and returns its end;
// bytes: the table of the code page of the text's table (csvBytes()).
char* putCsvField(char* at, std::string_view text, const CsvBytes& bytes) {
  // Converted in one pass; the rare cell that calls for quotes is written again.
  char* out = at;
  std::uint8_t kinds = 0;
  for (char c : text) {
    const CsvByte& b = bytes[static_cast<unsigned char>(c)];
    kinds |= b.kind;
    std::memcpy(out, b.utf8.data(), b.utf8.size());
    out += b.length;
  }
  if ((kinds & CsvByte::kQuoted) == 0) return out;
  // The bytes that call for quotes are ASCII, the same in every set.
  out = at;
  *out++ = '"';
  for (char c : text) {
    const CsvByte& b = bytes[static_cast<unsigned char>(c)];
    if (c == '"') *out++ = '"';
    std::memcpy(out, b.utf8.data(), b.utf8.size());
    out += b.length;
  }
  *out++ = '"';
  return out;
}

void appendCsvField(std::string& out, std::string_view text, const CsvBytes& bytes = csvBytes()) {
  const std::size_t used = out.size();
  out.resize(used + cellRoom(text.size()));
  out.resize(static_cast<std::size_t>(putCsvField(out.data() + used, text, bytes) - out.data()));
}

// A spreadsheet runs a cell that begins with one of these as a formula; an apostrophe in
// front makes it text again (a name like "=HYPERLINK(...)" must not become a link).
bool startsFormula(char c) {
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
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
    std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    used_ += bytes.size();
    appended();
  }
  // Where the next n pending bytes go; add(end) then takes those written up to end.
  char* room(std::size_t n) {
    if (buffer_.size() - used_ < n) buffer_.resize(std::max(2 * buffer_.size(), used_ + n));
    return buffer_.data() + used_;
  }
  void add(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
  void appended() {
    if (used_ >= kFlushAt) flush();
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
    if (file_ == nullptr || !ok() || used_ == 0) {
      used_ = 0;
      return;
    }
    // Each write passes the file layer's fault point (half of it written first), so that tests
    // can fill the disk at any of them.
    const xbase::FileFaults::Action action = xbase::FileFaults::next();
    if (action != xbase::FileFaults::Action::Proceed) {
      std::fwrite(buffer_.data(), 1, used_ / 2, file_);
      std::fflush(file_);
      if (action == xbase::FileFaults::Action::Die) xbase::FileFaults::die();
      fail(ENOSPC);
    } else if (std::fwrite(buffer_.data(), 1, used_, file_) != used_) {
      fail(errno);
    }
    used_ = 0;
  }

  FileReplacement replacement_;
  std::FILE* file_;
  std::string error_;
  std::vector<char> buffer_;  // bytes [0, used_) are pending
  std::size_t used_ = 0;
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

  // The current record's CSV record, its CR LF included, onto file; scratch is room for a cell.
  void appendRecord(CsvFile& file, std::string& scratch) const {
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      const Source& s = sources_[i];
      xbase::Value value;
      std::string_view text;  // the cell's text, in the bytes of its table's code page
      if (s.index < 0) {
      } else if (std::string_view stored; s.area->textInPlace(s.index, stored)) {
        // Most cells are texts the record holds as they are: read in place, no value built.
        text = xbase::rTrimView(stored);
      } else {
        value = s.area->field(s.index);
        // A text cell is the field's own bytes, trimmed: no copy of them is needed.
        if (s.type != 'M' && value.type() == xbase::ValueType::Character) {
          text = xbase::rTrimView(value.text());
        } else {
          cellText(scratch, value, s.type);
          text = scratch;
        }
      }
      // A text that would run as a formula gets its apostrophe (cellText() put it already).
      if (text.data() != scratch.data() && !text.empty() && startsFormula(text.front())) {
        scratch.assign(1, '\'');
        scratch.append(text);
        text = scratch;
      }
      char* at = file.room(cellRoom(text.size()) + 1);
      if (i > 0) *at++ = ',';
      file.add(putCsvField(at, text, *s.bytes));
    }
    file.append("\r\n");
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
    if (ranked) {
      char* at = file.room(24);
      const auto [end, ec] = std::to_chars(at, at + 23, position);
      (void)ec;
      *end = ',';
      file.add(end + 1);
    }
    reader.appendRecord(file, scratch);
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
