// Journal file; the layout is in doc/journal.md.
//
// OFFSET  SIZE  DESCRIPTION (integers little-endian)
//      0     8  "RDJRNL02"
//      8     4  salt: chosen anew each time the journal starts empty
//     12     4  header length H
//     16     2  n; n bytes: the table's file name
//   18+n     2  k; k bytes: the table's identity (its record layout)
//    H-4     4  CRC-32 of the header's bytes before it
//      H        frames, one per committed change:
//                 0  4  "FRAM"
//                 4  4  body length L
//                 8  4  CRC-32 of the salt (4 bytes) and the body
//                12  L  body: records, each a type byte and a file number (2 bytes), then
//                         'F' kind 1 (0: the table's name with the extension that follows, 1: a
//                             path relative to the table's folder), n 2, n bytes, size before 8
//                         'B' offset 8, length 4, CRC-32 4 of what the file held there before
//                             the journal's first change to those bytes (inside one 512-byte
//                             block of the file, below its size before)
//                         'W' offset 8, length 4, the bytes the file holds there after it
#include "xbase/base/Journal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <random>

#include "xbase/base/AsciiCase.h"
#include "xbase/base/ByteOrder.h"
#include "xbase/base/Failure.h"
#include "xbase/base/FileLookup.h"
#include "xbase/base/Os.h"

namespace xbase {

namespace {

constexpr char kMagic[8] = {'R', 'D', 'J', 'R', 'N', 'L', '0', '2'};  // do not change: on disk
// Journals of the versions before journals named their table; never played back.
constexpr char kOlderMagic[8] = {'R', 'D', 'J', 'R', 'N', 'L', '0', '1'};
constexpr char kFrameMagic[4] = {'F', 'R', 'A', 'M'};  // do not change: on disk
constexpr std::size_t kFrameHeadSize = 12;             // do not change: on disk
constexpr std::size_t kOlderHeaderSize = 16;
constexpr char kFileRecord = 'F', kBeforeRecord = 'B', kWriteRecord = 'W';
// The unit a disk writes whole: a torn write keeps or loses whole blocks of this size, so what
// one block held before is checked as one.
constexpr std::uint64_t kBlock = 512;
// The journal is emptied once it holds this much: a bound on the replay at the next open.
constexpr std::uint64_t kCheckpointBytes = 4u << 20;

std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t crcOf(const char* p, std::size_t n) {
  return crc32(0, reinterpret_cast<const std::uint8_t*>(p), n);
}

std::uint32_t checksum(std::uint32_t salt, const std::string& body) {
  std::uint8_t s[4];
  putLe32(s, salt);
  return crc32(crc32(0, s, 4), reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
}

std::string folderOf(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(os::fsPath(path), ec).lexically_normal();
  return os::utf8Path(p.parent_path());
}

bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
  return equalsIgnoringAsciiCase(a, b);
}

struct FileRecord {
  bool besideTable = true;
  std::string name;
  std::uint64_t sizeBefore = 0;
};
struct WriteRecord {
  int id;
  std::uint64_t offset;
  std::string bytes;
};
struct BeforeRecord {
  std::uint64_t offset;
  std::uint64_t length;
  std::uint32_t crc;
};

struct Parsed {
  bool whole = false;  // the header is
  std::string table;
  std::string identity;
  std::map<int, FileRecord> files;
  std::map<int, std::vector<BeforeRecord>> before;
  std::vector<WriteRecord> writes;  // in the order they are to be made
};

// One frame's records into out; false when they do not make a whole frame.
bool readBody(const std::string& body, Parsed& out) {
  Parsed frame;
  std::size_t p = 0;
  const auto known = [&](int id) { return out.files.count(id) || frame.files.count(id); };
  while (p < body.size()) {
    if (p + 3 > body.size()) return false;
    const char type = body[p];
    const int id = static_cast<int>(getLe(body, p + 1, 2));
    p += 3;
    if (type == kFileRecord) {
      if (p + 3 > body.size() || known(id)) return false;
      FileRecord f;
      f.besideTable = body[p] == 0;
      const std::size_t n = getLe(body, p + 1, 2);
      if (p + 3 + n + 8 > body.size()) return false;
      f.name = body.substr(p + 3, n);
      f.sizeBefore = getLe(body, p + 3 + n, 8);
      p += 3 + n + 8;
      frame.files[id] = std::move(f);
    } else if (type == kBeforeRecord) {
      if (p + 16 > body.size() || !known(id)) return false;
      frame.before[id].push_back(BeforeRecord{getLe(body, p, 8), getLe(body, p + 8, 4),
                                              static_cast<std::uint32_t>(getLe(body, p + 12, 4))});
      p += 16;
    } else if (type == kWriteRecord) {
      if (p + 12 > body.size() || !known(id)) return false;
      const std::uint64_t offset = getLe(body, p, 8);
      const std::size_t m = getLe(body, p + 8, 4);
      p += 12;
      if (m > body.size() - p) return false;
      frame.writes.push_back(WriteRecord{id, offset, body.substr(p, m)});
      p += m;
    } else {
      return false;
    }
  }
  for (auto& [id, f] : frame.files) out.files[id] = std::move(f);
  for (auto& [id, b] : frame.before) {
    auto& to = out.before[id];
    to.insert(to.end(), b.begin(), b.end());
  }
  for (WriteRecord& w : frame.writes) out.writes.push_back(std::move(w));
  return true;
}

// The header and every whole frame from it on; a torn or foreign tail ends the frames.
Parsed readJournal(const std::string& log) {
  Parsed out;
  if (log.size() < 20 || !std::equal(kMagic, kMagic + 8, log.begin())) return out;
  const auto salt = static_cast<std::uint32_t>(getLe(log, 8, 4));
  const std::uint64_t headerLength = getLe(log, 12, 4);
  if (headerLength < 24 || headerLength > log.size()) return out;
  if (crcOf(log.data(), headerLength - 4) != getLe(log, headerLength - 4, 4)) return out;
  const std::size_t n = getLe(log, 16, 2);
  if (18 + n + 2 > headerLength - 4) return out;
  const std::size_t k = getLe(log, 18 + n, 2);
  if (20 + n + k != headerLength - 4) return out;
  out.table = log.substr(18, n);
  out.identity = log.substr(20 + n, k);
  out.whole = true;
  std::size_t at = headerLength;
  while (at + kFrameHeadSize <= log.size()) {
    if (!std::equal(kFrameMagic, kFrameMagic + 4, log.begin() + static_cast<long>(at))) break;
    const std::uint64_t length = getLe(log, at + 4, 4);
    if (length > log.size() - at - kFrameHeadSize) break;
    const std::string body = log.substr(at + kFrameHeadSize, length);
    if (checksum(salt, body) != getLe(log, at + 8, 4)) break;
    if (!readBody(body, out)) break;
    at += kFrameHeadSize + length;
  }
  return out;
}

// The parts of [from, to) that no range of touched covers.
std::vector<std::pair<std::uint64_t, std::uint64_t>> uncovered(
    const std::map<std::uint64_t, std::uint64_t>& touched, std::uint64_t from, std::uint64_t to) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
  auto it = touched.upper_bound(from);
  if (it != touched.begin()) --it;
  std::uint64_t at = from;
  for (; it != touched.end() && it->first < to; ++it) {
    if (it->second <= at) continue;
    if (it->first > at) out.emplace_back(at, it->first);
    at = std::max(at, it->second);
  }
  if (at < to) out.emplace_back(at, to);
  return out;
}

void addRange(std::map<std::uint64_t, std::uint64_t>& touched, std::uint64_t from,
              std::uint64_t to) {
  auto it = touched.upper_bound(from);
  if (it != touched.begin() && std::prev(it)->second >= from) --it;
  while (it != touched.end() && it->first <= to) {
    from = std::min(from, it->first);
    to = std::max(to, it->second);
    it = touched.erase(it);
  }
  touched.emplace(from, to);
}

// Whether the file holds, over every byte the journal writes, what it held before the journal's
// first change there (checked block by block against the recorded checksums) or what one of
// the journal's writes put there, and a size between its size before and the end of the
// furthest write. Bytes past the size before that no write put there may read as zero: a
// block lost to a power cut below one that was kept. A block is kept or lost whole, so every
// piece is checked inside one block.
bool holdsOnlyJournalBytes(OsFile& file, const FileRecord& rec, int id,
                           const std::vector<WriteRecord>& writes,
                           std::vector<BeforeRecord> before) {
  const std::uint64_t size = file.diskSize();
  std::uint64_t furthest = rec.sizeBefore;
  std::vector<const WriteRecord*> mine;
  for (const WriteRecord& w : writes) {
    if (w.id != id || w.bytes.empty()) continue;
    mine.push_back(&w);
    furthest = std::max(furthest, w.offset + w.bytes.size());
  }
  if (size < rec.sizeBefore || size > furthest) return false;
  // The pieces between every two edges of a write or a block checksum.
  std::vector<std::uint64_t> edges = {rec.sizeBefore, size};
  std::map<std::uint64_t, std::uint64_t> spans;  // what the writes cover, inside the file
  for (const WriteRecord* w : mine) {
    edges.push_back(w->offset);
    edges.push_back(w->offset + w->bytes.size());
    // Past the size before, no checksum splits the write into the blocks a disk keeps or loses.
    for (std::uint64_t at = (std::max(w->offset, rec.sizeBefore) / kBlock + 1) * kBlock;
         at < w->offset + w->bytes.size(); at += kBlock) {
      edges.push_back(at);
    }
    if (w->offset < size) addRange(spans, w->offset, std::min(size, w->offset + w->bytes.size()));
  }
  for (const BeforeRecord& b : before) {
    edges.push_back(b.offset);
    edges.push_back(b.offset + b.length);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::map<std::uint64_t, std::string> now;  // the file's bytes over each span
  for (const auto& [from, to] : spans) {
    std::string bytes(to - from, '\0');
    if (!file.readAt(from, bytes.data(), bytes.size())) return false;
    now.emplace(from, std::move(bytes));
  }
  const auto bytesAt = [&](std::uint64_t offset) {
    auto it = std::prev(now.upper_bound(offset));
    return it->second.data() + (offset - it->first);
  };
  std::vector<bool> written(edges.size(), false);
  for (const WriteRecord* w : mine) {
    const std::uint64_t end = std::min(size, w->offset + w->bytes.size());
    auto i = static_cast<std::size_t>(std::lower_bound(edges.begin(), edges.end(), w->offset) -
                                      edges.begin());
    for (; i + 1 < edges.size() && edges[i] < end; ++i) {
      if (written[i]) continue;
      const std::uint64_t from = edges[i];
      const std::uint64_t to = edges[i + 1];
      written[i] = std::memcmp(bytesAt(from), w->bytes.data() + (from - w->offset), to - from) == 0;
    }
  }
  std::sort(before.begin(), before.end(),
            [](const BeforeRecord& a, const BeforeRecord& b) { return a.offset < b.offset; });
  std::vector<bool> mustHoldBefore(before.size(), false);
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    const std::uint64_t from = edges[i];
    const std::uint64_t to = edges[i + 1];
    if (from >= size || written[i]) continue;
    auto span = now.upper_bound(from);
    if (span == now.begin() || std::prev(span)->first + std::prev(span)->second.size() <= from) {
      continue;  // no write covers this piece
    }
    if (from >= rec.sizeBefore) {
      const char* p = bytesAt(from);
      if (std::any_of(p, p + (to - from), [](char c) { return c != 0; })) return false;
      continue;
    }
    auto b = std::upper_bound(before.begin(), before.end(), from,
                              [](std::uint64_t o, const BeforeRecord& r) { return o < r.offset; });
    if (b == before.begin() || std::prev(b)->offset + std::prev(b)->length < to) return false;
    mustHoldBefore[static_cast<std::size_t>(std::prev(b) - before.begin())] = true;
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!mustHoldBefore[i]) continue;
    if (crcOf(bytesAt(before[i].offset), before[i].length) != before[i].crc) return false;
  }
  return true;
}

std::string timeStamp() {
  const std::tm local = os::localTime(std::time(nullptr));
  char out[32];
  std::strftime(out, sizeof out, "%Y%m%d-%H%M%S", &local);
  return out;
}

}  // namespace

std::string Journal::pathFor(const std::string& tablePath) { return tablePath + "-journal"; }

Journal::Journal(const std::string& tablePath) : path_(pathFor(tablePath)) {
  tableFolder_ = folderOf(tablePath);
  tableName_ = os::utf8Path(os::fsPath(tablePath).filename());
  const auto dot = tableName_.rfind('.');
  tableStem_ = dot == std::string::npos ? tableName_ : tableName_.substr(0, dot);
}

Journal::~Journal() { close(); }

void Journal::fail(const std::string& fileName, int osCode) {
  raiseAndThrow(
      makeFailure("DBFCDX", FailureKind::Write, Subcode::Write, fileName, "write", osCode));
}

void Journal::setAside(JournalMismatch why, const std::string& file) {
  const std::string stamp = path_ + ".stale-" + timeStamp();
  std::string keptAs = stamp;
  for (int n = 2; fileExists(keptAs); ++n) keptAs = stamp + "-" + std::to_string(n);
  int os = oscode::kNone;
  if (!renameFile(path_, keptAs, os)) fail(path_, os);
  syncFolderOf(path_);
  notify(Notice{tableFolder_ + "/" + tableName_, keptAs, why, file});
}

void Journal::recover(const std::string& identity) {
  if (!fileExists(path_)) return;
  std::string log;
  {
    OsFile in;
    if (!in.openReadOnly(path_)) fail(path_, in.osCode());
    log.resize(in.diskSize());
    if (!log.empty() && !in.readAt(0, log.data(), log.size())) fail(path_, in.osCode());
  }
  if (log.size() > kOlderHeaderSize && std::equal(kOlderMagic, kOlderMagic + 8, log.begin())) {
    setAside(JournalMismatch::OlderFormat, {});
    return;
  }
  const Parsed journal = readJournal(log);
  if (journal.whole && !journal.writes.empty()) {
    if (!sameNameIgnoringCase(journal.table, tableName_) || journal.identity != identity) {
      setAside(JournalMismatch::OtherTable, {});
      return;
    }
  }
  // Every file it writes into, as named from the table opened; one that no longer exists is
  // left absent: its changes have nothing to go to.
  std::map<int, std::pair<std::string, OsFile>> files;
  for (const auto& [id, rec] : journal.files) {
    const std::string target =
        findPath(tableFolder_ + "/" + (rec.besideTable ? tableStem_ + rec.name : rec.name));
    if (!fileExists(target)) continue;
    OsFile f;
    if (!f.openReadWrite(target)) fail(target, f.osCode());
    const auto before = journal.before.find(id);
    if (!holdsOnlyJournalBytes(
            f, rec, id, journal.writes,
            before == journal.before.end() ? std::vector<BeforeRecord>{} : before->second)) {
      setAside(JournalMismatch::FilesChanged, target);
      return;
    }
    files.emplace(id, std::make_pair(target, std::move(f)));
  }
  for (const WriteRecord& w : journal.writes) {
    auto it = files.find(w.id);
    if (it == files.end()) continue;
    if (!it->second.second.writeThrough(w.offset, w.bytes.data(), w.bytes.size())) {
      fail(it->second.first, it->second.second.osCode());
    }
  }
  for (auto& [id, f] : files) {
    if (!f.second.sync()) fail(f.first, f.second.osCode());
  }
  if (int os = 0; !removeFile(path_, os)) fail(path_, os);
  syncFolderOf(path_);
}

void Journal::enlist(OsFile& file) {
  if (member(file)) return;
  // The name the file has on disk, whatever case it was asked for in, from the table's folder:
  // a journal never names a file but as one of its table's.
  const std::string found = findPath(file.path());
  const std::string folder = folderOf(found);
  const std::string base = os::utf8Path(os::fsPath(found).filename());
  Member m{&file, false, {}, false, -1, 0, {}};
  if (folder == tableFolder_ && base.size() > tableStem_.size() &&
      sameNameIgnoringCase(base.substr(0, tableStem_.size()), tableStem_) &&
      base[tableStem_.size()] == '.') {
    m.besideTable = true;
    m.name = base.substr(tableStem_.size());
  } else {
    m.name =
        os::utf8Path(os::fsPath(folder + "/" + base).lexically_relative(os::fsPath(tableFolder_)));
  }
  members_.push_back(std::move(m));
}

void Journal::forget(OsFile& file) {
  std::erase_if(staged_, [&](const Staged& s) { return s.file == &file; });
  Member* m = member(file);
  if (!m) return;
  // Its changes are in the journal only until the next checkpoint: make them durable now.
  if (m->unsynced) checkpointQuietly();
  std::erase_if(members_, [&](const Member& x) { return x.file == &file; });
}

Journal::Member* Journal::member(const OsFile& file) {
  for (Member& m : members_) {
    if (m.file == &file) return &m;
  }
  return nullptr;
}

void Journal::begin() { ++depth_; }

void Journal::stage(OsFile& file, std::uint64_t offset, const void* data, std::size_t n) {
  if (n == 0) return;
  staged_.push_back(Staged{&file, offset, std::string(static_cast<const char*>(data), n)});
}

void Journal::overlay(const OsFile& file, std::uint64_t offset, void* data, std::size_t n) const {
  auto* out = static_cast<char*>(data);
  for (const Staged& s : staged_) {
    if (s.file != &file) continue;
    const std::uint64_t from = std::max(offset, s.offset);
    const std::uint64_t to = std::min(offset + n, s.offset + s.bytes.size());
    if (from >= to) continue;
    std::copy_n(s.bytes.data() + (from - s.offset), to - from, out + (from - offset));
  }
}

std::uint64_t Journal::stagedEnd(const OsFile& file) const {
  std::uint64_t end = 0;
  for (const Staged& s : staged_) {
    if (s.file == &file) end = std::max(end, s.offset + s.bytes.size());
  }
  return end;
}

std::string Journal::frameBody() {
  std::string body;
  added_.clear();
  numbered_.clear();
  for (const Staged& s : staged_) {
    Member* m = member(*s.file);
    const std::uint64_t end = s.offset + s.bytes.size();
    if (m->id < 0) {
      m->id = nextId_ + static_cast<int>(numbered_.size());
      m->sizeBefore = s.file->diskSize();
      numbered_.push_back(m);
      body.push_back(kFileRecord);
      appendLe(body, static_cast<std::uint64_t>(m->id), 2);
      body.push_back(m->besideTable ? 0 : 1);
      appendLe(body, m->name.size(), 2);
      body += m->name;
      appendLe(body, m->sizeBefore, 8);
    }
    // What the bytes this change is the first to write held before, block by block.
    auto gaps = uncovered(m->touched, s.offset, std::min(end, m->sizeBefore));
    for (const Added& a : added_) {
      if (a.member != m) continue;
      std::vector<std::pair<std::uint64_t, std::uint64_t>> rest;
      for (const auto& [from, to] : gaps) {
        if (a.to <= from || a.from >= to) {
          rest.emplace_back(from, to);
          continue;
        }
        if (from < a.from) rest.emplace_back(from, a.from);
        if (a.to < to) rest.emplace_back(a.to, to);
      }
      gaps.swap(rest);
    }
    for (const auto& [from, to] : gaps) {
      for (std::uint64_t at = from; at < to;) {
        const std::uint64_t next = std::min(to, (at / kBlock + 1) * kBlock);
        std::string held(next - at, '\0');
        if (!s.file->readThrough(at, held.data(), held.size())) {
          const int os = s.file->osCode();
          const std::string name = s.file->path();
          abandon();
          fail(name, os);
        }
        body.push_back(kBeforeRecord);
        appendLe(body, static_cast<std::uint64_t>(m->id), 2);
        appendLe(body, at, 8);
        appendLe(body, held.size(), 4);
        appendLe(body, crcOf(held.data(), held.size()), 4);
        at = next;
      }
    }
    added_.push_back(Added{m, s.offset, end});
    body.push_back(kWriteRecord);
    appendLe(body, static_cast<std::uint64_t>(m->id), 2);
    appendLe(body, s.offset, 8);
    appendLe(body, s.bytes.size(), 4);
    body += s.bytes;
  }
  return body;
}

void Journal::abandon() {
  staged_.clear();
  depth_ = 0;
  // The frame being built never became durable: the files it numbered are unnumbered again.
  for (Member* m : numbered_) m->id = -1;
  numbered_.clear();
  added_.clear();
}

void Journal::commit() {
  if (depth_ == 0) return;
  if (--depth_ > 0) return;
  if (staged_.empty()) return;
  if (broken_) {
    const std::string name = staged_.front().file->path();
    abandon();
    fail(name, oscode::kNone);
  }
  // Room for what the files grow by, first: a full disk then refuses the change before it is
  // durable, instead of after.
  for (const Member& m : members_) {
    const std::uint64_t end = stagedEnd(*m.file);
    if (end > 0 && !m.file->reserve(end)) {
      abandon();
      fail(m.file->path(), m.file->osCode());
    }
  }
  if (logEnd_ == 0) {
    for (Member& m : members_) {
      m.id = -1;
      m.touched.clear();
    }
    nextId_ = 0;
  }
  const std::string body = frameBody();
  std::string frame;
  bool fresh = false;
  if (!log_.isOpen()) {
    if (!log_.create(path_)) {
      const int os = log_.osCode();
      abandon();
      raiseAndThrow(
          makeFailure("DBFCDX", FailureKind::Create, Subcode::CreateTable, path_, "create", os));
    }
    fresh = true;
  }
  if (logEnd_ == 0) {
    salt_ = std::random_device{}();
    frame.append(kMagic, 8);
    appendLe(frame, salt_, 4);
    appendLe(frame, 16 + 2 + tableName_.size() + 2 + identity_.size() + 4, 4);
    appendLe(frame, tableName_.size(), 2);
    frame += tableName_;
    appendLe(frame, identity_.size(), 2);
    frame += identity_;
    appendLe(frame, crcOf(frame.data(), frame.size()), 4);
  }
  frame.append(kFrameMagic, 4);
  appendLe(frame, body.size(), 4);
  appendLe(frame, checksum(salt_, body), 4);
  frame += body;
  if (!log_.writeThrough(logEnd_, frame.data(), frame.size()) || !log_.sync() ||
      (fresh && !logInFolder_ && !syncFolderOf(path_))) {
    const int os = log_.osCode();
    // The frame may be partly on disk; cut it off so that it is never played back.
    if (log_.truncate(logEnd_)) log_.sync();
    abandon();
    fail(path_, os);
  }
  if (fresh) logInFolder_ = true;
  logEnd_ += frame.size();
  nextId_ += static_cast<int>(numbered_.size());
  for (const Added& a : added_) addRange(a.member->touched, a.from, a.to);
  numbered_.clear();
  added_.clear();
  std::vector<Staged> writes;
  writes.swap(staged_);
  for (const Staged& s : writes) {
    member(*s.file)->unsynced = true;
    if (!s.file->writeThrough(s.offset, s.bytes.data(), s.bytes.size())) {
      broken_ = true;
      fail(s.file->path(), s.file->osCode());
    }
  }
  if (logEnd_ >= kCheckpointBytes) checkpoint();
}

bool Journal::checkpointQuietly(std::string* failedFile, int* osCode) {
  if (broken_) return false;
  if (logEnd_ == 0) return true;
  for (Member& m : members_) {
    if (m.unsynced && !m.file->sync()) {
      if (failedFile) *failedFile = m.file->path();
      if (osCode) *osCode = m.file->osCode();
      return false;
    }
  }
  if (!log_.truncate(0) || !log_.sync()) {
    if (failedFile) *failedFile = path_;
    if (osCode) *osCode = log_.osCode();
    return false;
  }
  for (Member& m : members_) m.unsynced = false;
  logEnd_ = 0;
  return true;
}

void Journal::checkpoint() {
  std::string file = path_;
  int os = oscode::kNone;
  if (!checkpointQuietly(&file, &os)) fail(file, os);
}

void Journal::close() {
  staged_.clear();
  depth_ = 0;
  if (!log_.isOpen()) return;
  if (checkpointQuietly()) {
    log_.close();
    removeFile(path_);
  } else {
    log_.close();
  }
  logEnd_ = 0;
  logInFolder_ = false;
}

}  // namespace xbase
