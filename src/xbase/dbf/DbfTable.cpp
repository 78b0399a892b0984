// dBase table file (.dbf); the full layout is in doc/dbf-format.md.
//
// OFFSET  SIZE  DESCRIPTION (integers little-endian)
//      0     1  version: 0x03 dBase III, 0x83 dBase III + .dbt, 0x8B dBase IV + .dbt,
//               0xF5 FoxPro 2 + .fpt, 0x30 / 0x31 Visual FoxPro (+ .fpt)
//      1     3  date of last update: year - 1900, month, day
//      4     4  record count
//      8     2  header length: offset of the first record
//     10     2  record length, the deleted flag included
//     28     1  table flags: 0x01 structural index file, 0x02 memo (Visual FoxPro)
//     32  32*n  field descriptors, then 0x0D; Visual FoxPro adds a 263-byte backlink
// Field descriptor:
//      0    11  name, NUL-padded
//     11     1  type: C N F D L M (I B Y T Visual FoxPro)
//     12     4  offset of the field in the record (Visual FoxPro; recomputed here)
//     16     1  length
//     17     1  decimals
// Records follow the header, each starting with ' ' (live) or '*' (deleted); 0x1A ends the file.
#include "xbase/dbf/DbfTable.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "xbase/base/ByteOrder.h"
#include "xbase/base/Failure.h"

namespace xbase {

namespace {

constexpr std::uint32_t kFileHeaderSize = 32;  // do not change: on disk
constexpr std::uint32_t kDescriptorSize = 32;  // do not change: on disk
constexpr std::uint8_t kTerminator = 0x0D;     // do not change: on disk
constexpr std::uint8_t kEndOfFile = 0x1A;      // do not change: on disk
constexpr std::uint32_t kBacklinkSize = 263;   // do not change: on disk (Visual FoxPro)
constexpr std::uint64_t kMinSlack = 1u << 20;  // mapping room for appended records

bool isVisualFoxPro(std::uint8_t v) { return v == 0x30 || v == 0x31; }

bool knownVersion(std::uint8_t v) {
  return v == 0x03 || v == 0x30 || v == 0x31 || v == 0x83 || v == 0x8B || v == 0xF5;
}

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  }
  return true;
}

// Lengths a field of a fixed-size type must have; 0 when any length is acceptable.
int requiredLength(char type) {
  switch (type) {
    case 'D':
    case 'I':
      return type == 'D' ? 8 : 4;
    case 'B':
    case 'Y':
    case 'T':
      return 8;
    case 'L':
      return 1;
    default:
      return 0;
  }
}

bool validLength(const FieldInfo& f) {
  if (f.length <= 0) return false;
  if (f.type == 'M') return f.length == 10 || f.length == 4;
  const int required = requiredLength(f.type);
  return required == 0 || f.length == required;
}

std::string extensionLike(const std::string& tablePath, const char* lowerExt) {
  const auto dot = tablePath.find_last_of('.');
  const auto slash = tablePath.find_last_of('/');
  const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                               ? tablePath.substr(0, dot)
                               : tablePath;
  const bool upperCase = dot != std::string::npos && dot + 1 < tablePath.size() &&
                         tablePath[dot + 1] >= 'A' && tablePath[dot + 1] <= 'Z';
  std::string ext = lowerExt;
  if (upperCase) std::transform(ext.begin(), ext.end(), ext.begin(), asciiUpper);
  return base + ext;
}

std::string otherCase(const std::string& path) {
  std::string p = path;
  const auto dot = p.find_last_of('.');
  for (auto i = dot; i < p.size(); ++i) {
    p[i] = p[i] >= 'a' && p[i] <= 'z'   ? static_cast<char>(p[i] - 32)
           : p[i] >= 'A' && p[i] <= 'Z' ? static_cast<char>(p[i] + 32)
                                        : p[i];
  }
  return p;
}

}  // namespace

Date today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string DbfTable::tablePath(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string_view name = slash == std::string::npos
                                    ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
  if (name.find('.') != std::string_view::npos) return path;
  // Tables copied from Windows often carry the extension in upper case.
  if (!fileExists(path + ".dbf") && fileExists(path + ".DBF")) {
    return path + ".DBF";
  }
  return path + ".dbf";
}

DbfTable::~DbfTable() {
  if (map_) ::munmap(const_cast<std::uint8_t*>(map_), mapLength_);
}

void DbfTable::raiseCorrupt(const char* what) {
  raise(makeFailure("DBFCDX", FailureKind::Corruption, Subcode::Corruption, path_, what));
}

std::unique_ptr<DbfTable> DbfTable::open(const std::string& path) {
  std::unique_ptr<DbfTable> t(new DbfTable);
  t->path_ = tablePath(path);
  if (!t->file_.openReadWrite(t->path_) || !t->file_.lockExclusive()) {
    int os = t->file_.osCode();
    // A file held elsewhere and one we may not write are the same case to the caller; a folder
    // in place of the table is neither, and must not pass quietly as if it were held.
    std::error_code ec;
    if (os == oscode::kAccessDenied && !std::filesystem::is_directory(t->path_, ec)) {
      os = oscode::kSharingViolation;
    }
    raise(makeFailure("DBFCDX", FailureKind::Open, Subcode::OpenTable, t->path_, "open", os,
                      os == oscode::kSharingViolation));
    return nullptr;
  }
  if (!t->load()) return nullptr;
  return t;
}

bool DbfTable::remap(std::uint64_t needed) {
  if (map_ && needed <= mapLength_) return true;
  const long page = 4096;
  std::uint64_t length = needed + std::max<std::uint64_t>(needed / 2, kMinSlack);
  length = (length + page - 1) / page * page;
  void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, file_.fd(), 0);
  if (p == MAP_FAILED) {
    raise(makeFailure("DBFCDX", FailureKind::Read, Subcode::MapTable, path_, "map"));
    return false;
  }
  if (map_) ::munmap(const_cast<std::uint8_t*>(map_), mapLength_);
  map_ = static_cast<const std::uint8_t*>(p);
  mapLength_ = length;
  return true;
}

bool DbfTable::load() {
  fileSize_ = file_.size();
  if (fileSize_ < kFileHeaderSize + 1) {
    raiseCorrupt("header: file too short");
    return false;
  }
  if (!remap(fileSize_)) return false;
  version_ = map_[0];
  recCount_ = getLe32(map_ + 4);
  headerLength_ = getLe16(map_ + 8);
  recordLength_ = getLe16(map_ + 10);
  if (!knownVersion(version_)) {
    raiseCorrupt("header: unknown version");
    return false;
  }
  if (headerLength_ > fileSize_ || headerLength_ < kFileHeaderSize + kDescriptorSize + 1 ||
      recordLength_ < 2) {
    raiseCorrupt("header: lengths");
    return false;
  }
  std::uint32_t offset = 1;
  std::uint32_t at = kFileHeaderSize;
  bool terminated = false;
  bool anyMemo = false;
  while (at < headerLength_) {
    if (map_[at] == kTerminator) {
      terminated = true;
      break;
    }
    if (at + kDescriptorSize > headerLength_) break;
    const std::uint8_t* d = map_ + at;
    DbfField f;
    const char* name = reinterpret_cast<const char*>(d);
    f.info.name.assign(name, strnlen(name, 11));
    f.info.type = static_cast<char>(d[11]);
    f.info.length = d[16];
    f.info.decimals = d[17];
    f.offset = offset;
    f.binaryMemoRef = f.info.type == 'M' && f.info.length == 4;
    if (!validLength(f.info)) {
      raiseCorrupt("header: field length");
      return false;
    }
    anyMemo = anyMemo || f.info.type == 'M';
    offset += static_cast<std::uint32_t>(f.info.length);
    fields_.push_back(f);
    infos_.push_back(f.info);
    at += kDescriptorSize;
  }
  if (!terminated || fields_.empty() || offset > recordLength_) {
    raiseCorrupt("header: field list");
    return false;
  }
  if (std::uint64_t{headerLength_} + std::uint64_t{recCount_} * recordLength_ > fileSize_) {
    raiseCorrupt("header: record count beyond end of file");
    return false;
  }
  blank_.assign(recordLength_, ' ');
  if (anyMemo) {
    const bool fox = version_ == 0xF5 || isVisualFoxPro(version_);
    std::string memoPath = extensionLike(path_, fox ? ".fpt" : ".dbt");
    if (!fileExists(memoPath) && fileExists(otherCase(memoPath))) {
      memoPath = otherCase(memoPath);
    }
    memo_ = MemoFile::open(memoPath, fox ? MemoKind::Fpt : MemoKind::Dbt);
    if (!memo_) return false;
  }
  return true;
}

int DbfTable::fieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (sameName(fields_[i].info.name, name)) return static_cast<int>(i);
  }
  return -1;
}

std::string DbfTable::memoText(const std::uint8_t* record, int index) {
  const DbfField& f = fields_[index];
  const std::uint32_t block = memoBlock(f, record);
  if (block == 0 || !memo_) return {};
  return memo_->read(block);
}

Value DbfTable::fieldValue(const std::uint8_t* record, int index) {
  const DbfField& f = fields_[index];
  if (f.info.type == 'M') return Value::character(memoText(record, index));
  return decodeField(f, record);
}

bool DbfTable::writeBytes(std::uint64_t offset, const void* data, std::size_t n) {
  if (file_.writeAt(offset, data, n)) return true;
  raise(makeFailure("DBFCDX", FailureKind::Write, Subcode::Write, path_, "write", file_.osCode()));
  return false;
}

void DbfTable::touch() {
  if (touched_) return;
  touched_ = true;
  if (lastUpdate() != today()) setLastUpdate(today());
}

bool DbfTable::encodeField(int index, const Value& v, std::string& bytes) {
  const DbfField& f = fields_[index];
  if (f.info.type == 'M') {
    if (!v.isCharacter()) {
      raise(makeFailure("DBFCDX", FailureKind::DataType, Subcode::WrongType, path_, "writeField"));
      return false;
    }
    if (!memo_) return false;
    const std::uint32_t block = memo_->write(v.text());
    if (block == 0 && !v.text().empty()) return false;
    bytes = encodeMemoBlock(f, block);
    return true;
  }
  switch (xbase::encodeField(f, v, bytes)) {
    case EncodeResult::Ok:
      return true;
    case EncodeResult::WrongType:
      raise(makeFailure("DBFCDX", FailureKind::DataType, Subcode::WrongType, path_, "writeField"));
      return false;
    case EncodeResult::TooWide:
      raise(makeFailure("DBFCDX", FailureKind::DataWidth, Subcode::TooWide, path_, "writeField"));
      return false;
  }
  return false;
}

bool DbfTable::storeField(std::uint32_t recNo, int index, std::string_view bytes) {
  const DbfField& f = fields_[index];
  const std::uint64_t at = headerLength_ + std::uint64_t{recNo - 1} * recordLength_ + f.offset;
  if (!writeBytes(at, bytes.data(), std::min<std::size_t>(bytes.size(), f.info.length))) {
    return false;
  }
  touch();
  return true;
}

bool DbfTable::writeField(std::uint32_t recNo, int index, const Value& v) {
  std::string bytes;
  return encodeField(index, v, bytes) && storeField(recNo, index, bytes);
}

void DbfTable::setDeleted(std::uint32_t recNo, bool deleted) {
  const char flag = deleted ? '*' : ' ';
  const std::uint64_t at = headerLength_ + std::uint64_t{recNo - 1} * recordLength_;
  if (writeBytes(at, &flag, 1)) touch();
}

std::vector<std::uint8_t> DbfTable::newRecord() const {
  std::vector<std::uint8_t> bytes(blank_);
  for (const DbfField& f : fields_) {
    // Visual FoxPro's binary fields are blank as zero bytes.
    const char t = f.info.type;
    if (t == 'I' || t == 'B' || t == 'Y' || t == 'T' || f.binaryMemoRef) {
      std::fill_n(bytes.begin() + f.offset, f.info.length, 0);
    }
  }
  return bytes;
}

std::uint32_t DbfTable::appendBlank() {
  const std::vector<std::uint8_t> bytes = newRecord();
  return appendRecords(bytes.data(), 1);
}

std::uint32_t DbfTable::appendRecords(const std::uint8_t* records, std::uint32_t count) {
  if (count == 0) return recCount_;
  if (count > 0xFFFFFFFFu - recCount_) {
    raise(makeFailure("DBFCDX", FailureKind::Write, Subcode::Write, path_, "append"));
    return 0;
  }
  const std::uint64_t at = headerLength_ + std::uint64_t{recCount_} * recordLength_;
  const std::uint64_t length = std::uint64_t{count} * recordLength_;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(length + 1);
  bytes.assign(records, records + length);
  bytes.push_back(kEndOfFile);
  if (!remap(at + bytes.size())) return 0;
  if (!writeBytes(at, bytes.data(), bytes.size())) return 0;
  std::uint8_t counter[4];
  putLe32(counter, recCount_ + count);
  if (!writeBytes(4, counter, sizeof counter)) return 0;
  recCount_ += count;
  fileSize_ = std::max(fileSize_, at + bytes.size());
  touch();
  return recCount_;
}

Date DbfTable::lastUpdate() const { return Date::fromYmd(1900 + map_[1], map_[2], map_[3]); }

void DbfTable::setLastUpdate(Date d) {
  if (d.empty()) return;
  int y, m, day;
  d.toYmd(y, m, day);
  const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(std::clamp(y - 1900, 0, 255)),
                                 static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(day)};
  writeBytes(1, bytes, sizeof bytes);
}

void DbfTable::setTableFlags(std::uint8_t flags) { writeBytes(28, &flags, 1); }

bool DbfTable::create(const std::string& rawPath, const std::vector<FieldInfo>& fields) {
  const std::string path = tablePath(rawPath);
  bool anyMemo = false;
  std::uint32_t recordLength = 1;
  for (const FieldInfo& f : fields) anyMemo = anyMemo || f.type == 'M';
  const std::uint8_t version = anyMemo ? 0x30 : 0x03;
  std::vector<FieldInfo> laid = fields;
  for (FieldInfo& f : laid) {
    if (f.type == 'M') f.length = isVisualFoxPro(version) ? 4 : 10;
    const int required = requiredLength(f.type);
    if (required != 0) f.length = required;
    if (f.name.empty() || f.name.size() > 10 || f.length <= 0 || f.length > 254 || f.decimals < 0 ||
        f.decimals > 15) {
      raise(makeFailure("DBFCDX", FailureKind::Argument, Subcode::BadStructure, path, "create"));
      return false;
    }
    recordLength += static_cast<std::uint32_t>(f.length);
  }
  if (laid.empty() || recordLength > 0xFFFF) {
    raise(makeFailure("DBFCDX", FailureKind::Argument, Subcode::BadStructure, path, "create"));
    return false;
  }
  const std::uint32_t headerLength = kFileHeaderSize + kDescriptorSize * laid.size() + 1 +
                                     (isVisualFoxPro(version) ? kBacklinkSize : 0);
  std::vector<std::uint8_t> header(headerLength, 0);
  header[0] = version;
  int y, m, d;
  today().toYmd(y, m, d);
  header[1] = static_cast<std::uint8_t>(y - 1900);
  header[2] = static_cast<std::uint8_t>(m);
  header[3] = static_cast<std::uint8_t>(d);
  putLe16(header.data() + 8, headerLength);
  putLe16(header.data() + 10, recordLength);
  header[28] = anyMemo && isVisualFoxPro(version) ? 0x02 : 0x00;
  header[29] = 0x03;  // code page mark: Windows ANSI
  std::uint32_t offset = 1;
  for (std::size_t i = 0; i < laid.size(); ++i) {
    std::uint8_t* p = header.data() + kFileHeaderSize + kDescriptorSize * i;
    std::string name = laid[i].name;
    std::transform(name.begin(), name.end(), name.begin(), asciiUpper);
    std::memcpy(p, name.data(), name.size());
    p[11] = static_cast<std::uint8_t>(laid[i].type);
    putLe32(p + 12, offset);
    p[16] = static_cast<std::uint8_t>(laid[i].length);
    p[17] = static_cast<std::uint8_t>(laid[i].decimals);
    offset += static_cast<std::uint32_t>(laid[i].length);
  }
  header[kFileHeaderSize + kDescriptorSize * laid.size()] = kTerminator;
  header.push_back(kEndOfFile);
  OsFile file;
  if (!file.create(path) || !file.writeAt(0, header.data(), header.size())) {
    raise(makeFailure("DBFCDX", FailureKind::Create, Subcode::CreateTable, path, "create",
                      file.osCode()));
    return false;
  }
  if (anyMemo) return MemoFile::create(extensionLike(path, ".fpt"), MemoKind::Fpt);
  return true;
}

}  // namespace xbase
