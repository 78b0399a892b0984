// Journal file; the layout is in doc/journal.md.
//
// OFFSET  SIZE  DESCRIPTION (integers little-endian)
//      0     8  "RDJRNL01"
//      8     4  salt: chosen anew each time the journal starts empty
//     12     4  zero
//     16        frames, one per committed change:
//                 0  4  "FRAM"
//                 4  4  body length L
//                 8  4  CRC-32 of the salt (4 bytes) and the body
//                12  L  body: entries, each
//                         0  2  name length n; n bytes file name
//                         2+n 8 offset; 4 length m; m bytes: what the file holds there after
//                               the change
#include "xbase/base/Journal.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <random>

#include "xbase/base/Failure.h"
#include "xbase/base/FileLookup.h"
#include "xbase/base/Os.h"

namespace xbase {

namespace {

constexpr char kMagic[8] = {'R', 'D', 'J', 'R', 'N', 'L', '0', '1'};  // do not change: on disk
constexpr char kFrameMagic[4] = {'F', 'R', 'A', 'M'};                 // do not change: on disk
constexpr std::size_t kHeaderSize = 16;                               // do not change: on disk
constexpr std::size_t kFrameHeadSize = 12;                            // do not change: on disk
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

std::uint32_t checksum(std::uint32_t salt, const std::string& body) {
  std::uint8_t s[4];
  for (int i = 0; i < 4; ++i) s[i] = static_cast<std::uint8_t>(salt >> (8 * i));
  return crc32(crc32(0, s, 4), reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
}

void putLe(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

std::uint64_t getLe(const std::string& in, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    v |= std::uint64_t{static_cast<std::uint8_t>(in[at + i])} << (8 * i);
  }
  return v;
}

std::string folderOf(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(os::fsPath(path), ec).lexically_normal();
  return os::utf8Path(p.parent_path());
}

struct Entry {
  std::string name;
  std::uint64_t offset;
  std::string bytes;
};

// The entries of every whole frame from the header on; a torn or foreign tail ends them.
std::vector<Entry> readFrames(const std::string& log) {
  std::vector<Entry> entries;
  if (log.size() < kHeaderSize || !std::equal(kMagic, kMagic + 8, log.begin())) return entries;
  const auto salt = static_cast<std::uint32_t>(getLe(log, 8, 4));
  std::size_t at = kHeaderSize;
  while (at + kFrameHeadSize <= log.size()) {
    if (!std::equal(kFrameMagic, kFrameMagic + 4, log.begin() + static_cast<long>(at))) break;
    const std::uint64_t length = getLe(log, at + 4, 4);
    if (length > log.size() - at - kFrameHeadSize) break;
    const std::string body = log.substr(at + kFrameHeadSize, length);
    if (checksum(salt, body) != getLe(log, at + 8, 4)) break;
    std::vector<Entry> frame;
    std::size_t p = 0;
    bool whole = true;
    while (p < body.size()) {
      if (p + 2 > body.size()) {
        whole = false;
        break;
      }
      const std::size_t n = getLe(body, p, 2);
      if (p + 2 + n + 12 > body.size()) {
        whole = false;
        break;
      }
      Entry e{body.substr(p + 2, n), getLe(body, p + 2 + n, 8), {}};
      const std::size_t m = getLe(body, p + 2 + n + 8, 4);
      p += 2 + n + 12;
      if (m > body.size() - p) {
        whole = false;
        break;
      }
      e.bytes = body.substr(p, m);
      p += m;
      frame.push_back(std::move(e));
    }
    if (!whole) break;
    for (Entry& e : frame) entries.push_back(std::move(e));
    at += kFrameHeadSize + length;
  }
  return entries;
}

}  // namespace

std::string Journal::pathFor(const std::string& tablePath) { return tablePath + "-journal"; }

Journal::Journal(const std::string& tablePath) : path_(pathFor(tablePath)) {}

Journal::~Journal() { close(); }

void Journal::fail(const std::string& fileName, int osCode) {
  raiseAndThrow(
      makeFailure("DBFCDX", FailureKind::Write, Subcode::Write, fileName, "write", osCode));
}

void Journal::recover() {
  if (!fileExists(path_)) return;
  std::string log;
  {
    OsFile in;
    if (!in.openReadOnly(path_)) fail(path_, in.osCode());
    log.resize(in.diskSize());
    if (!log.empty() && !in.readAt(0, log.data(), log.size())) fail(path_, in.osCode());
  }
  const std::vector<Entry> entries = readFrames(log);
  const std::string folder = folderOf(path_);
  std::vector<std::pair<std::string, OsFile>> files;
  for (const Entry& e : entries) {
    const std::string target = os::fsPath(e.name).is_absolute() ? e.name : folder + "/" + e.name;
    auto it =
        std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == target; });
    if (it == files.end()) {
      OsFile f;
      // A file removed since is left removed: its changes have nothing to go to.
      if (!fileExists(target)) continue;
      if (!f.openReadWrite(target)) fail(target, f.osCode());
      files.emplace_back(target, std::move(f));
      it = files.end() - 1;
    }
    if (!it->second.writeThrough(e.offset, e.bytes.data(), e.bytes.size())) {
      fail(target, it->second.osCode());
    }
  }
  for (auto& [target, f] : files) {
    if (!f.sync()) fail(target, f.osCode());
  }
  if (int os = 0; !removeFile(path_, os)) fail(path_, os);
  syncFolderOf(path_);
}

void Journal::enlist(OsFile& file) {
  if (member(file)) return;
  // The name the file has on disk, whatever case it was asked for in.
  const std::string found = findPath(file.path());
  const std::string folder = folderOf(found);
  const std::string base = os::utf8Path(os::fsPath(found).filename());
  std::string name = folder == folderOf(path_) ? base : folder + "/" + base;
  members_.push_back(Member{&file, std::move(name), false});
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

void Journal::abandon() {
  staged_.clear();
  depth_ = 0;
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
  std::string body;
  for (const Staged& s : staged_) {
    const Member* m = member(*s.file);
    putLe(body, m->name.size(), 2);
    body += m->name;
    putLe(body, s.offset, 8);
    putLe(body, s.bytes.size(), 4);
    body += s.bytes;
  }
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
    putLe(frame, salt_, 4);
    putLe(frame, 0, 4);
  }
  frame.append(kFrameMagic, 4);
  putLe(frame, body.size(), 4);
  putLe(frame, checksum(salt_, body), 4);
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
