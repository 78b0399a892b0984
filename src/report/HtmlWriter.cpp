#include "report/HtmlWriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include "xbase/base/FileFaults.h"

namespace report {
namespace {

constexpr std::size_t kFlushThreshold = std::size_t{64} * 1024;
constexpr std::string_view kCrLf = "\r\n";

struct Status {
  bool failed = false;
  int err = 0;
  std::string reason;
};

struct Writer {
  std::map<int, std::string> open;  // handle -> bytes not yet written
  std::map<int, Status> status;     // handles of the last HTML_INI1 and of open documents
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

// Writes all of `first` and then all of `second` to fd; returns 0 or the errno of the failed
// write. Each call passes the file layer's fault point (a write that dies or fails there writes
// half of its bytes first), so that tests can fill the disk at any write of a page.
int writeAll(int fd, std::string_view first, std::string_view second = {}) {
  const xbase::FileFaults::Action action = xbase::FileFaults::next();
  if (action != xbase::FileFaults::Action::Proceed) {
    std::size_t half = (first.size() + second.size()) / 2;
    const std::string_view head = first.substr(0, std::min(half, first.size()));
    half -= head.size();
    const std::string_view tail = second.substr(0, half);
    if (::write(fd, head.data(), head.size()) < 0 || ::write(fd, tail.data(), tail.size()) < 0) {
      // Cut short anyway.
    }
    if (action == xbase::FileFaults::Action::Die) xbase::FileFaults::die();
    return ENOSPC;
  }
  while (!first.empty() || !second.empty()) {
    iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
                      {const_cast<char*>(second.data()), second.size()}};
    const ssize_t n = first.empty() ? ::writev(fd, parts + 1, 1) : ::writev(fd, parts, 2);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    auto done = static_cast<std::size_t>(n);
    const std::size_t fromFirst = std::min(done, first.size());
    first.remove_prefix(fromFirst);
    second.remove_prefix(done - fromFirst);
  }
  return 0;
}

// Writes what is pending, then `more`, and empties the buffer.
void flush(int h, std::string& buffer, std::string_view more = {}) {
  if (buffer.empty() && more.empty()) return;
  if (const int err = writeAll(h, buffer, more)) noteFailure(h, err, std::strerror(err));
  buffer.clear();
}

// Appends to the open document `h`; a handle not open is ignored. A text that fills the
// buffer goes to the file together with what is pending, without being copied into it.
void append(int h, std::string_view bytes) {
  auto it = writer().open.find(h);
  if (it == writer().open.end()) return;
  if (it->second.size() + bytes.size() >= kFlushThreshold) return flush(h, it->second, bytes);
  it->second.append(bytes);
}

int failCreate(int err, std::string reason) {
  noteFailure(kNoDocument, err, std::move(reason));
  return kNoDocument;
}

}  // namespace

int HTML_INI1(const std::string& file, const std::string& title, const std::string& heading) {
  Writer& w = writer();
  for (auto it = w.status.begin(); it != w.status.end();) {
    it = w.open.count(it->first) ? std::next(it) : w.status.erase(it);
  }

  // Opened without O_TRUNC: a file someone else holds must keep its contents.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return failCreate(errno, std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return failCreate(err, "the file is in use by another program");
    return failCreate(err, std::strerror(err));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0)) {
    const int err = errno;
    ::close(fd);
    return failCreate(err, std::strerror(err));
  }

  w.open[fd].clear();
  w.status[fd] = Status{};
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
  append(fd, head);
  return fd;
}

bool HTML_TEXT(int h, std::string_view text) {
  std::string_view kept = text;
  while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
  if (!kept.empty()) append(h, kept);
  return true;
}

bool HTML_END(int h) {
  Writer& w = writer();
  auto it = w.open.find(h);
  if (it == w.open.end()) return true;
  it->second.append("</BODY></HTML>");
  flush(h, it->second);
  w.open.erase(it);
  if (::close(h) != 0) noteFailure(h, errno, std::strerror(errno));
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
