/*
 * Wraps the build's macros in functions and joins the About text, starting from a std::string
 * because two char pointers cannot be added with +.
 */
#include "ui/MakerInfo.h"

namespace ui {

const char* programName() { return "Rankdesk"; }
const char* programVersion() { return RANKDESK_VERSION; }
const char* makerWebHost() { return RANKDESK_WEB_HOST; }
const char* makerWebUrl() { return RANKDESK_WEB_URL; }
const char* makerEmail() { return RANKDESK_EMAIL; }

std::string aboutText() {
  return std::string(programName()) + " " + programVersion() +
         "\nVisor de la lista Elo de una federaci\xF3n de ajedrez\n" + makerWebUrl() + "\n" +
         makerEmail();
}

}  // namespace ui
