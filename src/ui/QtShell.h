// QtShell: opening documents and web addresses with the desktop's own handlers.
//
// Implements app::Shell with QDesktopServices; results are ignored, as the viewer expects.
// Stateless.
#pragma once

#include "app/core/Ports.h"

namespace ui {

class QtShell : public app::Shell {
 public:
  void openDocument(const std::string& path) override;  // path: Windows-1252
  void openUrl(const std::string& url) override;
};

}  // namespace ui
