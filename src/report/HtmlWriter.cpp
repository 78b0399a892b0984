#include "report/HtmlWriter.h"

#include <algorithm>
#include <map>
#include <utility>

#include "xbase/base/FailureCodes.h"
#include "xbase/base/OsFile.h"

namespace report {
namespace {

constexpr std::size_t kFlushThreshold = std::size_t{64} * 1024;
constexpr std::string_view kCrLf = "\r\n";

struct Status {
  bool failed = false;
  int err = 0;
  std::string reason;
};

struct Document {
  xbase::OsFile file;
  std::uint64_t end = 0;  // where the next bytes go
  std::string pending;    // bytes not yet written
};

struct Writer {
  std::map<int, Document> open;  // handle -> its document
  std::map<int, Status> status;  // handles of the last openHtmlDocument and of open documents
  int last = 0;                  // handles are never reused
};

Writer& writer() {
  static Writer w;
  return w;
}

void noteFailure(int h, int err, std::string reason) {
  Status& s = writer().status[h];
  if (s.failed) return;  // the first failure is the one worth telling
  s.failed = true;
  s.err = err;
  s.reason = std::move(reason);
}

// Writes bytes at the document's end; returns 0 or the OS code of the failed write.
int writeAll(Document& d, std::string_view bytes) {
  if (bytes.empty()) return 0;
  if (!d.file.writeThrough(d.end, bytes.data(), bytes.size())) return d.file.osCode();
  d.end += bytes.size();
  return 0;
}

// Writes what is pending, then `more`, and empties the buffer.
void flush(int h, Document& d, std::string_view more = {}) {
  if (d.pending.empty() && more.empty()) return;
  int err = writeAll(d, d.pending);
  if (err == 0) err = writeAll(d, more);
  if (err != 0) noteFailure(h, err, xbase::osCodeText(err));
  d.pending.clear();
}

// Appends to the open document `h`; a handle not open is ignored. A text that fills the
// buffer goes to the file together with what is pending, without being copied into it.
void append(int h, std::string_view bytes) {
  auto it = writer().open.find(h);
  if (it == writer().open.end()) return;
  Document& d = it->second;
  if (d.pending.size() + bytes.size() >= kFlushThreshold) return flush(h, d, bytes);
  d.pending.append(bytes);
}

int failCreate(int err, std::string reason) {
  noteFailure(kNoDocument, err, std::move(reason));
  return kNoDocument;
}

}  // namespace

int openHtmlDocument(const std::string& file, const std::string& title,
                     const std::string& heading) {
  Writer& w = writer();
  for (auto it = w.status.begin(); it != w.status.end();) {
    it = w.open.count(it->first) ? std::next(it) : w.status.erase(it);
  }

  // Opened without emptying it: a file someone else holds must keep its contents.
  Document d;
  if (xbase::folderExists(file)) {
    return failCreate(xbase::oscode::kAccessDenied,
                      xbase::osCodeText(xbase::oscode::kAccessDenied));
  }
  if (!d.file.openOrCreate(file))
    return failCreate(d.file.osCode(), xbase::osCodeText(d.file.osCode()));
  if (!d.file.lockExclusive()) {
    const int err = d.file.osCode();
    if (err == xbase::oscode::kSharingViolation) {
      return failCreate(err, "the file is in use by another program");
    }
    return failCreate(err, xbase::osCodeText(err));
  }
  // A device in the file's place (/dev/null) has nothing to empty.
  if (d.file.diskSize() > 0 && !d.file.truncate(0)) {
    return failCreate(d.file.osCode(), xbase::osCodeText(d.file.osCode()));
  }

  const int h = ++w.last;
  w.open.emplace(h, std::move(d));
  w.status[h] = Status{};
  std::string head;
  head.reserve(512 + 2 * title.size() + heading.size());
  head += "<HTML><HEAD><TITLE>";
  head += title;
  head += "</TITLE>";
  head += kHtmlStyle;
  head += "</HEAD><BODY>";
  head += kCrLf;
  head += "<H1 Align=Center>";
  head += title;
  head += "</H1><H2 Align=Center>";
  head += heading;
  head += "</H2><BR>";
  head += kCrLf;
  append(h, head);
  return h;
}

bool writeHtmlText(int h, std::string_view text) {
  std::string_view kept = text;
  while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
  if (!kept.empty()) append(h, kept);
  return true;
}

bool closeHtmlDocument(int h) {
  Writer& w = writer();
  auto it = w.open.find(h);
  if (it == w.open.end()) return true;
  it->second.pending.append("</BODY></HTML>");
  flush(h, it->second);
  w.open.erase(it);
  return true;
}

bool htmlFailed(int h) {
  const auto& status = writer().status;
  auto it = status.find(h);
  return it != status.end() && it->second.failed;
}

std::string htmlError(int h) {
  const auto& status = writer().status;
  auto it = status.find(h);
  return it == status.end() ? std::string() : it->second.reason;
}

int htmlErrorCode(int h) {
  const auto& status = writer().status;
  auto it = status.find(h);
  return it == status.end() ? 0 : it->second.err;
}

}  // namespace report
