// dBase table file (.dbf): opening, reading by mapping, writing through; layout in DbfFormat.h.
#include "xbase/dbf/DbfTable.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "xbase/base/AsciiCase.h"
#include "xbase/base/ByteOrder.h"
#include "xbase/base/Failure.h"
#include "xbase/base/FileLookup.h"
#include "xbase/base/FilePaths.h"
#include "xbase/dbf/DbfFormat.h"

namespace xbase {

namespace {

using F = DbfFormat;
constexpr std::uint64_t kMinSlack = 1u << 20;  // mapping room for appended records

bool isVisualFoxPro(std::uint8_t v) { return v == 0x30 || v == 0x31 || v == 0x32; }

bool knownVersion(std::uint8_t v) {
  return v == 0x03 || isVisualFoxPro(v) || v == 0x83 || v == 0x8B || v == 0xF5;
}

bool sameName(std::string_view a, std::string_view b) { return equalsIgnoringAsciiCase(a, b); }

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

// Memo fields are settled first because they have two valid lengths: 10 for a reference in digits,
// 4 for a binary one. A zero length is refused for every type, so storedText can take a field's
// last byte without a further test.
bool validLength(const FieldInfo& f) {
  if (f.length <= 0) return false;
  if (f.type == 'M') return f.length == 10 || f.length == 4;
  const int required = requiredLength(f.type);
  return required == 0 || f.length == required;
}

}  // namespace

Date today() {
  const std::time_t now = std::time(nullptr);
  // The C library counts years from 1900 and months from 0, hence the two additions below.
  const std::tm local = os::localTime(now);
  return Date::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string DbfTable::tablePath(const std::string& path) { return withExtension(path, ".dbf"); }

DbfTable::~DbfTable() = default;

void DbfTable::raiseCorrupt(const char* what) {
  raise(makeFailure("DBFCDX", FailureKind::Corruption, Subcode::Corruption, path_, what));
}

// Opens nothing: open and openReadOnly set the mode, open the file and call load before they hand
// the table out.
DbfTable::DbfTable(const std::string& path) : path_(path), journal_(path) {}

// The order matters: lock the file, recover from the journal, load the header, and only then
// enlist the files in the journal. Nothing is read into members before recovery has finished.
std::unique_ptr<DbfTable> DbfTable::open(const std::string& path, bool journaled) {
  std::unique_ptr<DbfTable> t(new DbfTable(findPath(tablePath(path))));
  t->journaled_ = journaled;
  if (folderExists(t->path_)) {
    // A folder in the table's place is not a table held elsewhere: said in full.
    raise(makeFailure("DBFCDX", FailureKind::Open, Subcode::OpenTable, t->path_, "open",
                      oscode::kAccessDenied));
    return nullptr;
  }
  if (!t->file_.openReadWrite(t->path_) || !t->file_.lockExclusive()) {
    int os = t->file_.osCode();
    // A file held elsewhere and one we may not write are the same case to the caller; a folder
    // in place of the table is neither, and must not pass quietly as if it were held.
    if (os == oscode::kAccessDenied && os::kindOf(t->path_) != os::Kind::Folder) {
      os = oscode::kSharingViolation;
    }
    raise(makeFailure("DBFCDX", FailureKind::Open, Subcode::OpenTable, t->path_, "open", os,
                      os == oscode::kSharingViolation));
    return nullptr;
  }
  const std::string identity = journaled ? identityOf(t->file_) : std::string();
  // Runs before load so that the size, the header copy and the mapping are taken from the file as
  // recovery leaves it.
  if (journaled) t->journal_.recover(identity);
  if (!t->load()) return nullptr;
  if (journaled) {
    t->journal_.setIdentity(identity);
    t->file_.enlist(t->journal_);
    // The memo file exists only once load has opened it, which is why enlisting waits until here.
    // Sharing one journal lets a memo text and the field pointing to it commit together.
    if (t->memo_) t->memo_->enlist(t->journal_);
  }
  return t;
}

std::string DbfTable::identityOf(OsFile& file) {
  // The record layout: header and record lengths and each field's name, type, length and
  // decimals, which no change of the engine's alters (the rest of a descriptor may change).
  std::uint8_t head[F::kHeaderSize];
  if (!file.readAt(0, head, sizeof head)) return {};
  const std::uint32_t headerLength = getLe16(head + F::kHeaderLength);
  // Four bytes take in both lengths, since the record length at 10 directly follows the header
  // length at 8.
  std::string id(reinterpret_cast<const char*>(head + F::kHeaderLength), 4);
  std::uint8_t d[F::kDescriptorSize];
  for (std::uint32_t at = F::kHeaderSize; at + F::kDescriptorSize <= headerLength;
       at += F::kDescriptorSize) {
    // One byte is read first because the terminator may lie less than a whole descriptor before
    // the end of the file. Stopping there also keeps the Visual FoxPro backlink out of the
    // identity.
    if (!file.readAt(at, d, 1) || d[0] == F::kTerminator) break;
    if (!file.readAt(at, d, sizeof d)) break;
    id.append(reinterpret_cast<const char*>(d), F::kFieldNameSize);
    id.push_back(static_cast<char>(d[F::kFieldType]));
    id.push_back(static_cast<char>(d[F::kFieldLength]));
    id.push_back(static_cast<char>(d[F::kFieldDecimals]));
  }
  return id;
}

std::unique_ptr<DbfTable> DbfTable::openReadOnly(const std::string& path) {
  std::unique_ptr<DbfTable> t(new DbfTable(findPath(tablePath(path))));
  t->journaled_ = false;
  t->readOnly_ = true;
  if (folderExists(t->path_)) {
    raise(makeFailure("DBFCDX", FailureKind::Open, Subcode::OpenTable, t->path_, "open",
                      oscode::kAccessDenied));
    return nullptr;
  }
  if (!t->file_.openReadOnly(t->path_)) {
    raise(makeFailure("DBFCDX", FailureKind::Open, Subcode::OpenTable, t->path_, "open",
                      t->file_.osCode()));
    return nullptr;
  }
  // Held by nobody, a journal is one a run that ended early left behind.
  if (t->file_.lockShared()) {
    // With the lock refused, another holder has the table and the journal may be in use, so the
    // check is skipped. With the lock held, a journal that is not empty stops the opening, because
    // this mode does not run recovery.
    std::error_code ec;
    const std::string journal = Journal::pathFor(t->path_);
    if (fileExists(journal) && std::filesystem::file_size(journal, ec) > 0 && !ec) {
      raise(makeFailure("DBFCDX", FailureKind::Open, Subcode::OpenTable, journal, "open read-only",
                        oscode::kSharingViolation));
      return nullptr;
    }
  }
  if (!t->load()) return nullptr;
  return t;
}

// Makes at least needed bytes addressable, keeping the present view when it is long enough. A new
// view replaces the old one only after mapping succeeds, so a failure leaves map_ usable. After a
// success, addresses taken from the old view must not be used.
bool DbfTable::remap(std::uint64_t needed) {
  if (map_ && needed <= mapLength_) return true;
  const long page = 4096;
  // Room for half as much again, or 1 MiB if that is more, spares a new mapping at each append.
  // For 100000 bytes this gives 1148576, rounded up to 281 pages, 1150976 bytes.
  std::uint64_t length = needed + std::max<std::uint64_t>(needed / 2, kMinSlack);
  length = (length + page - 1) / page * page;
  // Where a view ends at the file's end (Windows), it is taken anew once the file has grown.
  os::MappedView view;
  int osCode = 0;
  if (!view.map(file_.handle(), length, osCode)) {
    raise(makeFailure("DBFCDX", FailureKind::Read, Subcode::MapTable, path_, "map"));
    return false;
  }
  view_ = std::move(view);
  map_ = view_.data();
  // Taken from the view, not from the length asked for, because the view may end at the file's
  // end.
  mapLength_ = view_.length();
  return true;
}

// Fills the members from the header and checks each length before anything relies on it. The
// record offsets, null bits and blank record built here are what the reading and writing methods
// index with.
bool DbfTable::load() {
  fileSize_ = file_.size();
  if (fileSize_ < F::kHeaderSize + 1) {
    raiseCorrupt("header: file too short");
    return false;
  }
  if (!remap(fileSize_)) return false;
  // head_ is a private copy that writeBytes keeps current, so lastUpdate sees a date that the
  // mapping may not show yet.
  std::copy_n(map_, head_.size(), head_.begin());
  version_ = map_[F::kVersion];
  codePage_ = TableCodePage::forMark(map_[F::kCodePageMark]);
  recCount_ = getLe32(map_ + F::kRecordCount);
  headerLength_ = getLe16(map_ + F::kHeaderLength);
  recordLength_ = getLe16(map_ + F::kRecordLength);
  if (!knownVersion(version_)) {
    raiseCorrupt("header: unknown version");
    return false;
  }
  // The smallest header is 32 bytes, one 32-byte descriptor and the terminator, 65 in all. The
  // smallest record is the deleted flag and one byte of data.
  if (headerLength_ > fileSize_ || headerLength_ < F::kHeaderSize + F::kDescriptorSize + 1 ||
      recordLength_ < 2) {
    raiseCorrupt("header: lengths");
    return false;
  }
  // Offsets are summed from the lengths, starting after the deleted flag; the offset stored in the
  // descriptor is not used. Fields of 10 and 5 bytes start at 1 and 11 and end at 16.
  std::uint32_t offset = 1;
  std::uint32_t at = F::kHeaderSize;
  bool terminated = false;
  bool anyMemo = false;
  int nullBits = 0;  // bits of _NullFlags taken so far, in field order
  while (at < headerLength_) {
    if (map_[at] == F::kTerminator) {
      terminated = true;
      break;
    }
    if (at + F::kDescriptorSize > headerLength_) break;
    const std::uint8_t* d = map_ + at;
    DbfField f;
    const char* name = reinterpret_cast<const char*>(d);
    // Bounded because a name that fills its 11 bytes has no NUL to stop at.
    f.info.name.assign(name, strnlen(name, F::kFieldNameSize));
    f.info.type = static_cast<char>(d[F::kFieldType]);
    f.info.length = d[F::kFieldLength];
    f.info.decimals = d[F::kFieldDecimals];
    f.offset = offset;
    f.binaryMemoRef = f.info.type == 'M' && f.info.length == 4;
    if (!validLength(f.info)) {
      raiseCorrupt("header: field length");
      return false;
    }
    anyMemo = anyMemo || f.info.type == 'M';
    // Advanced before the system-field test below, because a hidden field still takes up space in
    // the record and moves the fields after it.
    offset += static_cast<std::uint32_t>(f.info.length);
    f.descriptor = at;
    at += F::kDescriptorSize;
    // Only Visual FoxPro gives meaning to the flags byte; older writers leave anything there.
    const std::uint8_t flags = isVisualFoxPro(version_) ? d[F::kFieldFlags] : 0;
    if (flags & F::kFieldSystem) {
      if (sameName(f.info.name, F::kNullFlagsName)) nullFlags_ = f;
      continue;  // system fields are the engine's, not the user's
    }
    // The length bit comes before the null bit of the same field. A nullable varchar in first
    // place takes bits 0 and 1, and a nullable field after it takes bit 2; swapping these lines
    // would misread both.
    if (f.info.type == 'V' || f.info.type == 'Q') f.varBit = nullBits++;
    if (flags & F::kFieldNullable) f.nullBit = nullBits++;
    if ((flags & F::kFieldAutoIncrement) == F::kFieldAutoIncrement && f.info.type == 'I') {
      f.autoIncrement = true;
      f.nextValue = getLe32(d + F::kFieldNextValue);
      f.step = d[F::kFieldStep];
    }
    fields_.push_back(f);
    infos_.push_back(f.info);
  }
  // Fields may end short of the record length, leaving bytes that no field claims, but they may
  // not run past it.
  if (!terminated || fields_.empty() || offset > recordLength_) {
    raiseCorrupt("header: field list");
    return false;
  }
  // Bits beyond the flags field are dropped, so that isNull and storedText stay inside it. One
  // flag byte holds bits 0 to 7; a bit 8 needs a second byte.
  for (DbfField& f : fields_) {
    if (f.nullBit >= 0 && f.nullBit >= 8 * nullFlags_.info.length) f.nullBit = -1;
    if (f.varBit >= 0 && f.varBit >= 8 * nullFlags_.info.length) f.varBit = -1;
  }
  // Computed in 64 bits, since count times length can pass 32. A header of 65 and 10 records of 16
  // need 225 bytes; a longer file is accepted, and the end mark is not required.
  if (std::uint64_t{headerLength_} + std::uint64_t{recCount_} * recordLength_ > fileSize_) {
    raiseCorrupt("header: record count beyond end of file");
    return false;
  }
  blank_.assign(recordLength_, ' ');
  // No field of a blank or fresh record is null.
  std::fill_n(blank_.begin() + nullFlags_.offset, nullFlags_.info.length, 0);
  if (anyMemo) {
    const bool fox = version_ == 0xF5 || isVisualFoxPro(version_);
    const std::string memoPath = besidePath(path_, fox ? ".fpt" : ".dbt");
    memo_ = MemoFile::open(memoPath, fox ? MemoKind::Fpt : MemoKind::Dbt, !readOnly_);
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

// An empty text stands both for a field without a memo and for a table without a memo file. The
// code page is applied here, so callers get converted text.
std::string DbfTable::memoText(const std::uint8_t* record, int index) {
  const DbfField& f = fields_[index];
  const std::uint32_t block = memoBlock(f, record);
  if (block == 0 || !memo_) return {};
  std::string text = memo_->read(block);
  if (codePage_) codePage_->read(text);
  return text;
}

// Bit 10, for example, is bit 2 of the second flag byte. A field without a null bit is never null.
bool DbfTable::isNull(const std::uint8_t* record, int index) const {
  const int bit = fields_[index].nullBit;
  return bit >= 0 && (record[nullFlags_.offset + bit / 8] >> (bit % 8) & 1) != 0;
}

// The view points into the record and copies nothing, so it is valid no longer than the record's
// bytes.
std::string_view DbfTable::storedText(const std::uint8_t* record, int index) const {
  const DbfField& f = fields_[index];
  std::string_view bytes = fieldBytes(f, record);
  const int bit = f.varBit;
  if (bit >= 0 && (record[nullFlags_.offset + bit / 8] >> (bit % 8) & 1) != 0) {
    // Shorter than the field: its length is the field's last byte.
    bytes = bytes.substr(0, std::min<std::size_t>(bytes.back(), bytes.size() - 1));
  }
  return bytes;
}

// The order of the tests matters. Null comes first because the stored bytes do not count then, and
// memo next because decodeField would return the reference instead of the text. Varbinary skips
// the code page and keeps its bytes.
Value DbfTable::fieldValue(const std::uint8_t* record, int index) {
  const DbfField& f = fields_[index];
  if (isNull(record, index)) return nullValueOf(f);
  if (f.info.type == 'M') return Value::character(memoText(record, index));
  if (codePage_ && (f.info.type == 'C' || f.info.type == 'V')) {
    std::string text(storedText(record, index));
    codePage_->read(text);
    return Value::character(std::move(text));
  }
  if (f.varBit >= 0) return Value::character(std::string(storedText(record, index)));
  return decodeField(f, record);
}

bool DbfTable::writeBytes(std::uint64_t offset, const void* data, std::size_t n) {
  if (readOnly_) {
    raise(makeFailure("DBFCDX", FailureKind::Write, Subcode::Write, path_, "write",
                      oscode::kAccessDenied));
    return false;
  }
  // Mirrors the part of the write that falls inside the header copy; a write that runs past its
  // end is cut to what head_ holds.
  if (offset < head_.size()) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::copy_n(p, std::min<std::uint64_t>(n, head_.size() - offset), head_.begin() + offset);
  }
  if (file_.writeAt(offset, data, n)) return true;
  raise(makeFailure("DBFCDX", FailureKind::Write, Subcode::Write, path_, "write", file_.osCode()));
  return false;
}

// Changes n bytes at offset within record recNo, counted from 1. While a journaled change is open,
// pending_ keeps the whole record as changed so far: the first write copies it and later ones
// patch the copy. With a header of 65 and records of 16, record 3 starts at 97.
bool DbfTable::writeRecord(std::uint32_t recNo, std::uint32_t offset, const void* data,
                           std::size_t n) {
  if (journaled_) {
    auto it = pending_.find(recNo);
    if (it == pending_.end()) {
      const std::uint8_t* r = record(recNo);
      it = pending_.emplace(recNo, std::vector<std::uint8_t>(r, r + recordLength_)).first;
    }
    std::copy_n(static_cast<const std::uint8_t*>(data), n, it->second.begin() + offset);
  }
  return writeBytes(headerLength_ + std::uint64_t{recNo - 1} * recordLength_ + offset, data, n);
}

// Runs body as one change, which may be nested in another. Only an exception abandons the change;
// a body that returns false is still committed and its result passed on, so a body should fail
// before it writes or else raise.
template <class Body>
bool DbfTable::asChange(Body body) {
  beginChange();
  bool ok = false;
  try {
    ok = body();
  } catch (...) {
    abandonChange();
    throw;
  }
  commitChange();
  // commitChange returns at once without a journal, so the view has to be brought up to date here.
  if (!journaled_) followGrowth();
  return ok;
}

void DbfTable::followGrowth() {
  // Where a view ends at the file's end (Windows), records appended reach the view only once
  // it is taken anew, after the file holds them.
  if (mapLength_ < fileSize_) remap(fileSize_);
}

void DbfTable::beginChange() {
  if (!journaled_) return;
  // The snapshot is taken by the outermost change alone. An inner one taking its own would make
  // abandonChange return to a state halfway through.
  if (!journal_.inChange()) {
    committed_ = Committed{recCount_, head_, touched_, {}};
    for (const DbfField& f : fields_) committed_.nextValues.push_back(f.nextValue);
  }
  journal_.begin();
}

void DbfTable::commitChange() {
  if (!journaled_) return;
  try {
    journal_.commit();
  } catch (...) {
    abandonChange();
    throw;
  }
  // Committed: the file holds what the pending records held.
  if (!journal_.inChange()) {
    // Kept until the outermost change ends, because an inner commit does not yet put the records
    // in the file.
    pending_.clear();
    followGrowth();
  }
}

// Puts the members back to the snapshot of beginChange, to match a file that did not take the
// change. An exception leaving nested changes comes through here once per level; restoring the
// same snapshot again alters nothing.
void DbfTable::abandonChange() {
  if (!journaled_) return;
  journal_.abandon();
  pending_.clear();
  recCount_ = committed_.recCount;
  head_ = committed_.head;
  touched_ = committed_.touched;
  for (std::size_t i = 0; i < fields_.size() && i < committed_.nextValues.size(); ++i)
    fields_[i].nextValue = committed_.nextValues[i];
}

void DbfTable::close() {
  if (!journaled_) return;
  journal_.checkpoint();
  journal_.close();
}

// Updates the header date at the first change after opening. The flag is set before the date is
// written and is part of the snapshot, so an abandoned first change lets the next one try again.
void DbfTable::touch() {
  if (touched_) return;
  touched_ = true;
  if (lastUpdate() != today()) setLastUpdate(today());
}

// For a memo this already writes the text to the memo file and yields just the reference. It
// therefore belongs inside the same asChange as the storeField that saves the reference.
bool DbfTable::encodeField(int index, const Value& v, std::string& bytes) {
  const DbfField& f = fields_[index];
  if (f.info.type == 'V' || f.info.type == 'Q') {
    // Their stored length lives in the null flags; writing them is not supported.
    Failure failure =
        makeFailure("DBFCDX", FailureKind::DataType, Subcode::ReadOnlyField, path_, "writeField");
    failure.description = std::string("El campo ") + f.info.name + " es de tipo " +
                          (f.info.type == 'V' ? "varchar" : "varbinary") +
                          " de Visual FoxPro, que no se puede modificar";
    raise(failure);
    return false;
  }
  if (f.info.type == 'M') {
    if (!v.isCharacter()) {
      raise(makeFailure("DBFCDX", FailureKind::DataType, Subcode::WrongType, path_, "writeField"));
      return false;
    }
    if (!memo_) return false;
    std::string text = v.text();
    if (codePage_) codePage_->write(text);
    const std::uint32_t block = memo_->write(text);
    // Block 0 is a failure only for a text with content; for an empty text it is the valid
    // reference to no memo.
    if (block == 0 && !text.empty()) return false;
    bytes = encodeMemoBlock(f, block);
    return true;
  }
  EncodeResult result = xbase::encodeField(f, v, bytes);
  if (result == EncodeResult::Ok && f.info.type == 'C' && codePage_) codePage_->write(bytes);
  switch (result) {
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

// Takes bytes already encoded for the field. The write is cut to the field's length so that a
// longer string cannot reach the next field.
bool DbfTable::storeField(std::uint32_t recNo, int index, std::string_view bytes) {
  const DbfField& f = fields_[index];
  return asChange([&] {
    if (!writeRecord(recNo, f.offset, bytes.data(),
                     std::min<std::size_t>(bytes.size(), f.info.length))) {
      return false;
    }
    // A value written is not null any more: clear the field's null flag after its bytes.
    if (isNull(record(recNo), index)) {
      const int bit = f.nullBit;
      // For null bit 10 this is the second flag byte, masked with 0xFB. The other bits are kept
      // because they belong to other fields.
      const std::uint32_t flagAt = nullFlags_.offset + static_cast<std::uint32_t>(bit / 8);
      const std::uint8_t flags =
          record(recNo)[flagAt] & static_cast<std::uint8_t>(~(1u << (bit % 8)));
      if (!writeRecord(recNo, flagAt, &flags, 1)) return false;
    }
    touch();
    return true;
  });
}

bool DbfTable::writeField(std::uint32_t recNo, int index, const Value& v) {
  // One change: a memo text and the field that points to it.
  return asChange([&] {
    std::string bytes;
    return encodeField(index, v, bytes) && storeField(recNo, index, bytes);
  });
}

// Changes just the first byte of the record; its data and its number stay as they are.
void DbfTable::setDeleted(std::uint32_t recNo, bool deleted) {
  const char flag = deleted ? '*' : ' ';
  asChange([&] {
    if (!writeRecord(recNo, 0, &flag, 1)) return false;
    touch();
    return true;
  });
}

// Builds the bytes without writing them, so a caller can fill fields before passing them to
// appendRecords.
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

// Adds count records laid end to end and returns the number of the last one, or the present count
// when there is nothing to add. The caller's bytes are copied, because numbering changes them.
std::uint32_t DbfTable::appendRecords(const std::uint8_t* records, std::uint32_t count) {
  if (count == 0) return recCount_;
  // Subtracting avoids the overflow that adding count to recCount_ could cause.
  if (count > 0xFFFFFFFFu - recCount_) {
    raise(makeFailure("DBFCDX", FailureKind::Write, Subcode::Write, path_, "append"));
    return 0;
  }
  const bool ok = asChange([&] {
    // The new records start where the old end mark stood and carry a new mark behind them, so the
    // file keeps a single one.
    const std::uint64_t at = headerLength_ + std::uint64_t{recCount_} * recordLength_;
    const std::uint64_t length = std::uint64_t{count} * recordLength_;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(length + 1);
    bytes.assign(records, records + length);
    bytes.push_back(F::kEndOfFile);
    if (!numberAppended(bytes.data(), count)) return false;
    if (!remap(at + bytes.size())) return false;
    if (journaled_) {
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* r = bytes.data() + std::uint64_t{i} * recordLength_;
        // Makes the records readable before the commit. With 10 records in the table, the first
        // one added is number 11.
        pending_[recCount_ + 1 + i].assign(r, r + recordLength_);
      }
    }
    if (!writeBytes(at, bytes.data(), bytes.size())) return false;
    std::uint8_t counter[4];
    putLe32(counter, recCount_ + count);
    // The count follows the records. A run that stopped between the two writes would leave surplus
    // bytes, which load accepts, and not a count beyond the end of the file, which it refuses.
    if (!writeBytes(F::kRecordCount, counter, sizeof counter)) return false;
    recCount_ += count;
    fileSize_ = std::max(fileSize_, at + bytes.size());
    touch();
    return true;
  });
  return ok ? recCount_ : 0;
}

// Fills the autoincrement fields in the given records and advances the counter in the header. A
// next value of 5 with step 2 gives three records 5, 7 and 9 and stores 11. If the change is
// abandoned, abandonChange puts the counter in memory back.
bool DbfTable::numberAppended(std::uint8_t* records, std::uint32_t count) {
  for (DbfField& f : fields_) {
    if (!f.autoIncrement) continue;
    for (std::uint32_t i = 0; i < count; ++i) {
      putLe32(records + std::uint64_t{i} * recordLength_ + f.offset, f.nextValue);
      f.nextValue += f.step;
    }
    std::uint8_t next[4];
    putLe32(next, f.nextValue);
    if (!writeBytes(f.descriptor + F::kFieldNextValue, next, sizeof next)) return false;
  }
  return true;
}

Date DbfTable::lastUpdate() const {
  // dBase writes the years since 1900 (126 in 2026); FoxPro writes two digits (11 in 2011).
  // No table was written before 1980, so two digits below 80 are this century's.
  const int stored = head_[F::kUpdateDate];
  const int year = stored < 80 ? 2000 + stored : 1900 + stored;
  return Date::fromYmd(year, head_[F::kUpdateDate + 1], head_[F::kUpdateDate + 2]);
}

// Does not call touch, which itself calls this method. An empty date leaves the stored one alone.
void DbfTable::setLastUpdate(Date d) {
  if (d.empty()) return;
  int y, m, day;
  d.toYmd(y, m, day);
  const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(std::clamp(y - 1900, 0, 255)),
                                 static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(day)};
  asChange([&] { return writeBytes(F::kUpdateDate, bytes, sizeof bytes); });
}

void DbfTable::setTableFlags(std::uint8_t flags) {
  asChange([&] { return writeBytes(F::kTableFlags, &flags, 1); });
}

// Checks the whole structure before touching the disk, so a refused one leaves an existing table
// and its journal as they were. The header is built in memory and written in one piece.
bool DbfTable::create(const std::string& rawPath, const std::vector<FieldInfo>& fields) {
  const std::string path = tablePath(rawPath);
  bool anyMemo = false;
  std::uint32_t recordLength = 1;
  for (const FieldInfo& f : fields) anyMemo = anyMemo || f.type == 'M';
  // One memo field makes the table Visual FoxPro, which in turn sets the four-byte references, the
  // backlink and the .fpt memo file below.
  const std::uint8_t version = anyMemo ? 0x30 : 0x03;
  std::vector<FieldInfo> laid = fields;
  for (FieldInfo& f : laid) {
    if (f.type == 'M') f.length = isVisualFoxPro(version) ? 4 : 10;
    const int required = requiredLength(f.type);
    // A type of fixed size overrides the length the caller gave, so the result passes validLength
    // when the table is opened.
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
  // Two fields without a memo give 32 + 64 + 1 = 97 bytes; with a memo the backlink brings it to
  // 360.
  const std::uint32_t headerLength = F::kHeaderSize + F::kDescriptorSize * laid.size() + 1 +
                                     (isVisualFoxPro(version) ? F::kBacklinkSize : 0);
  std::vector<std::uint8_t> header(headerLength, 0);
  header[F::kVersion] = version;
  int y, m, d;
  today().toYmd(y, m, d);
  header[F::kUpdateDate] = static_cast<std::uint8_t>(y - 1900);
  header[F::kUpdateDate + 1] = static_cast<std::uint8_t>(m);
  header[F::kUpdateDate + 2] = static_cast<std::uint8_t>(d);
  putLe16(header.data() + F::kHeaderLength, headerLength);
  putLe16(header.data() + F::kRecordLength, recordLength);
  header[F::kTableFlags] = anyMemo && isVisualFoxPro(version) ? F::kTableFlagMemo : 0;
  header[F::kCodePageMark] = F::kCodePageWindowsAnsi;
  std::uint32_t offset = 1;
  for (std::size_t i = 0; i < laid.size(); ++i) {
    std::uint8_t* p = header.data() + F::kHeaderSize + F::kDescriptorSize * i;
    const std::string name = asciiUppered(laid[i].name);
    // The name field is zero-filled and one byte longer than the longest name: the copy needs
    // no terminator of its own.
    std::memcpy(p, name.data(), name.size());  // NOLINT(bugprone-not-null-terminated-result)
    p[F::kFieldType] = static_cast<std::uint8_t>(laid[i].type);
    putLe32(p + F::kFieldOffset, offset);
    p[F::kFieldLength] = static_cast<std::uint8_t>(laid[i].length);
    p[F::kFieldDecimals] = static_cast<std::uint8_t>(laid[i].decimals);
    offset += static_cast<std::uint32_t>(laid[i].length);
  }
  header[F::kHeaderSize + F::kDescriptorSize * laid.size()] = F::kTerminator;
  // Added after the header length was stored, so the end mark lies where the first record will go
  // and is not counted as header.
  header.push_back(F::kEndOfFile);
  // A journal of a table that was here before belongs to that table.
  removeFile(Journal::pathFor(path));
  OsFile file;
  if (!file.create(path) || !file.writeAt(0, header.data(), header.size())) {
    raise(makeFailure("DBFCDX", FailureKind::Create, Subcode::CreateTable, path, "create",
                      file.osCode()));
    return false;
  }
  if (anyMemo) return MemoFile::create(besidePath(path, ".fpt"), MemoKind::Fpt);
  return true;
}

}  // namespace xbase
