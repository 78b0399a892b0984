/*
 * Builds the version texts: the compiler's is fixed when this file is compiled, while Qt's is
 * asked of the loaded library at run time.
 */
#include "main/VersionText.h"

#include <QtGlobal>

namespace app::startup {

// Clang defines __GNUC__ too, so it must be tested first.
std::string compilerVersionText() {
#if defined(__clang__)
  return "Clang " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) + "." +
         std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
  return "GCC " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
         std::to_string(__GNUC_PATCHLEVEL__);
#else
  return "C++ " + std::to_string(__cplusplus);
#endif
}

std::string guiVersionText() { return std::string("Qt ") + qVersion(); }

std::string madeWithText() { return compilerVersionText() + " & " + guiVersionText(); }

}  // namespace app::startup
