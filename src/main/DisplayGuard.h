// DisplayGuard: starting the windows where there is no graphical display.
//
// Qt ends a process that cannot reach a display with an abort and a page of advice. While a
// DisplayGuard lives, a fatal message from Qt instead writes kNoDisplayMessage as one line on
// stderr and ends the process with code 1; the other messages Qt writes meanwhile are held
// back, since they only explain that failure, and are passed on when the guard ends. Guard the
// construction of the QApplication with it and nothing else. One at a time.
#pragma once

namespace app::startup {

inline constexpr char kNoDisplayMessage[] =
    "rankdesk: no graphical display; `rankdesk listing` and `rankdesk stats` work without one";

class DisplayGuard {
 public:
  DisplayGuard();
  ~DisplayGuard();
  DisplayGuard(const DisplayGuard&) = delete;
  DisplayGuard& operator=(const DisplayGuard&) = delete;
};

}  // namespace app::startup
