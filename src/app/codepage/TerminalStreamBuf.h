// TerminalStreamBuf: a stream buffer that takes the program's one-byte texts and hands them on
// to another buffer (the terminal's) in the terminal's character set.
//
// It borrows the target buffer, the TerminalText and the characters; all must outlive it. The
// texts are Windows-1252 until setCharacters() names the characters of a table's code page
// (Cp1252.h), for the text written from then on. Text is converted and passed on at each line
// end, at flush, at a change of characters and at destruction.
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

  // What the bytes written from now on stand for; null: Windows-1252. stored: where the
  // texts are a table's, the bytes the table stores for each, which a terminal that passes
  // bytes gets (null: the bytes as written).
  void setCharacters(const ByteCharacters* characters,
                     const std::array<unsigned char, 256>* stored = nullptr) {
    sync();
    characters_ = characters;
    stored_ = stored;
  }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  std::streambuf& target_;
  const TerminalText& terminal_;
  const ByteCharacters* characters_ = nullptr;
  const std::array<unsigned char, 256>* stored_ = nullptr;
  std::string pending_;
};

}  // namespace app
