// AutoConfirmDialogs: message boxes for unattended runs, a test aid.
//
// With RANKDESK_AUTOCONFIRM=1 in the environment the program shows no box: each message is
// written to the given stream (UTF-8, "title: text") and confirmed at once; questions are
// answered No and input boxes cancelled. This lets a test run the real program in a
// subprocess and see how it ends. Borrows the stream, which must outlive it.
#pragma once

#include <iosfwd>

#include "app/core/Ports.h"

namespace app::startup {

constexpr const char* kAutoConfirmVariable = "RANKDESK_AUTOCONFIRM";

// Whether the environment asks for unattended runs.
bool autoConfirmRequested();

class AutoConfirmDialogs : public Dialogs {
 public:
  explicit AutoConfirmDialogs(std::ostream& out) : out_(out) {}
  void information(const std::string& text, const std::string& title) override;
  void stop(const std::string& text, const std::string& title) override;
  bool question(const std::string& text, const std::string& title) override;
  std::string input(const std::string& prompt, const std::string& title,
                    const std::string& initial) override;

 private:
  void show(const std::string& title, const std::string& text);
  std::ostream& out_;
};

}  // namespace app::startup
