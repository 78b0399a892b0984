#include "report/CsvListing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/codepage/Cp1252.h"
#include "app/failure/CallChain.h"
#include "app/i18n/Catalogue.h"
#include "xbase/text/NumberText.h"
#include "xbase/text/Text.h"

namespace report {

namespace {

constexpr const char* kPlayers = "listaelo";
constexpr const char* kRankTitle = "Pos.";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string cellOf(const xbase::Value& value, char fieldType) {
  if (fieldType == 'M') return value.isCharacter() ? value.text() : std::string();
  switch (value.type()) {
    case xbase::ValueType::Number:
      return xbase::allTrim(xbase::numberText(value));
    case xbase::ValueType::Date: {
      if (value.date().empty()) return {};
      int y = 0, m = 0, d = 0;
      value.date().toYmd(y, m, d);
      char text[16];
      std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
      return text;
    }
    case xbase::ValueType::Logical:
      return value.logical() ? ".T." : ".F.";
    case xbase::ValueType::Character:
      break;
  }
  return xbase::rTrim(value.text());
}

// Collects the file's bytes and writes them in large pieces; remembers the first failure.
class CsvFile {
 public:
  explicit CsvFile(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) error_ = std::strerror(errno);
  }
  ~CsvFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  CsvFile(const CsvFile&) = delete;
  CsvFile& operator=(const CsvFile&) = delete;

  bool ok() const { return error_.empty(); }
  void append(std::string_view bytes) {
    buffer_ += bytes;
    if (buffer_.size() >= kFlushAt) flush();
  }
  // Writes what is pending and closes the file; false with the reason on failure.
  bool close(std::string* reason) {
    flush();
    if (file_ != nullptr) {
      if (std::fclose(file_) != 0 && ok()) error_ = std::strerror(errno);
      file_ = nullptr;
    }
    if (!ok() && reason != nullptr) *reason = error_;
    return ok();
  }

 private:
  static constexpr std::size_t kFlushAt = 1 << 20;
  void flush() {
    if (file_ != nullptr && ok() && !buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      error_ = std::strerror(errno);
    }
    buffer_.clear();
  }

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
      s.area = &workspace.require(arrow == std::string_view::npos ? std::string_view(kPlayers)
                                                                  : source.substr(0, arrow));
      const std::string_view field =
          arrow == std::string_view::npos ? source : source.substr(arrow + 2);
      s.index = s.area->fieldIndex(field);
      if (s.index < 0) s.area->field(field);  // raises the engine's failure for it
      s.type = s.index < 0 ? 'C' : s.area->fields()[static_cast<std::size_t>(s.index)].type;
      sources_.push_back(s);
    }
  }

  std::vector<std::string> cells() const {
    std::vector<std::string> out;
    out.reserve(sources_.size());
    for (const Source& s : sources_) {
      out.push_back(s.index < 0 ? std::string() : cellOf(s.area->field(s.index), s.type));
    }
    return out;
  }

 private:
  struct Source {
    const xbase::WorkArea* area;
    int index;
    char type;
  };
  std::vector<Source> sources_;
};

void appendCsvField(std::string& out, std::string_view cp1252) {
  const std::string utf8 = app::toUtf8(cp1252);
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) {
    out += utf8;
    return;
  }
  out += '"';
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string tabField(const std::string& cp1252) {
  std::string utf8 = app::toUtf8(cp1252);
  for (char& c : utf8) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return utf8;
}

std::string tabRow(const std::vector<std::string>& cells) {
  std::string out;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += '\t';
    out += tabField(cells[i]);
  }
  return out + "\n";
}

}  // namespace

std::vector<std::string> exportTitles(const std::vector<ExportColumn>& columns, bool ranked) {
  std::vector<std::string> titles;
  if (ranked) titles.push_back(app::I18N(kRankTitle));
  for (const ExportColumn& column : columns) titles.push_back(column.title);
  return titles;
}

std::vector<std::string> exportCells(xbase::Workspace& workspace,
                                     const std::vector<ExportColumn>& columns) {
  return CellReader(workspace, columns).cells();
}

std::string csvRecord(const std::vector<std::string>& cells) {
  std::string out;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    appendCsvField(out, cells[i]);
  }
  return out + "\r\n";
}

bool writeCsvListing(xbase::Workspace& workspace, const std::vector<ExportColumn>& columns,
                     const std::string& path, bool ranked, std::optional<double> limit,
                     std::string* reason) {
  app::Routine guard("RD_CSVJUG", __LINE__);
  CsvFile file(path);
  if (!file.ok()) return file.close(reason);
  file.append(kByteOrderMark);
  file.append(csvRecord(exportTitles(columns, ranked)));
  const CellReader reader(workspace, columns);
  xbase::WorkArea& players = workspace.require(kPlayers);
  long position = 0;
  for (players.goTop(); !players.eof() && file.ok(); players.skip(1)) {
    if (limit && !(position < *limit)) break;
    ++position;
    std::vector<std::string> cells = reader.cells();
    if (ranked) cells.insert(cells.begin(), std::to_string(position));
    file.append(csvRecord(cells));
  }
  return file.close(reason);
}

std::string clipboardRows(xbase::Workspace& workspace, const std::vector<ExportColumn>& columns) {
  return tabRow(exportTitles(columns, false)) + tabRow(exportCells(workspace, columns));
}

}  // namespace report
