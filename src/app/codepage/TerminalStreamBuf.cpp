/*
 * Collects written bytes in pending_ and lets sync() convert and forward them, so a text written
 * in pieces reaches the terminal's buffer as whole lines unless a flush comes earlier.
 */
#include "app/codepage/TerminalStreamBuf.h"

namespace app {

TerminalStreamBuf::int_type TerminalStreamBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
  }
  pending_ += traits_type::to_char_type(c);
  if (c == '\n' && sync() != 0) return traits_type::eof();
  return c;
}

std::streamsize TerminalStreamBuf::xsputn(const char* s, std::streamsize n) {
  pending_.append(s, static_cast<std::size_t>(n));
  if (pending_.find('\n') != std::string::npos && sync() != 0) return 0;
  return n;
}

int TerminalStreamBuf::sync() {
  if (!pending_.empty()) {
    std::string out = terminal_.fromBytes(pending_, characters_);
    // Applies only where bytes pass unconverted; after a real conversion they would no longer be
    // indexes into the table.
    if (stored_ != nullptr && terminal_.passesBytes()) {
      for (char& c : out) c = static_cast<char>((*stored_)[static_cast<unsigned char>(c)]);
    }
    // Cleared before the write, so text that fails is dropped, not sent again by the next sync.
    pending_.clear();
    if (target_.sputn(out.data(), static_cast<std::streamsize>(out.size())) !=
        static_cast<std::streamsize>(out.size())) {
      return -1;
    }
  }
  return target_.pubsync();
}

}  // namespace app
