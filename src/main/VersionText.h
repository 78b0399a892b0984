// VersionText: the version texts the program shows about itself: the compiler that built it
// (our run-time) and the Qt library it runs on (our GUI library). Pure functions.
#pragma once

#include <string>

namespace app::startup {

std::string compilerVersionText();  // "GCC 12.2.0", "Clang 14.0.6"
std::string guiVersionText();       // "Qt 6.4.2": the Qt the program runs on

// The status-bar text: compiler version + " & " + Qt version.
std::string madeWithText();

}  // namespace app::startup
