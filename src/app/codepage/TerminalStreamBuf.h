// TerminalStreamBuf: a stream buffer that takes Windows-1252 bytes and hands them on to another
// buffer (the terminal's) in the terminal's character set.
//
// It borrows the target buffer and the TerminalText; both must outlive it. Text is converted
// and passed on at each line end, at flush and at destruction.
#pragma once

#include <streambuf>
#include <string>

#include "app/codepage/TerminalText.h"

namespace app {

class TerminalStreamBuf : public std::streambuf {
 public:
  TerminalStreamBuf(std::streambuf& target, const TerminalText& terminal)
      : target_(target), terminal_(terminal) {}
  ~TerminalStreamBuf() override { sync(); }
  TerminalStreamBuf(const TerminalStreamBuf&) = delete;
  TerminalStreamBuf& operator=(const TerminalStreamBuf&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  std::streambuf& target_;
  const TerminalText& terminal_;
  std::string pending_;
};

}  // namespace app
