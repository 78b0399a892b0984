// TableAliases: the aliases under which the program's routines share its two open tables.
//
// The player table and the club table are opened once, under these aliases, and every routine
// finds them by alias in the workspace. The aliases also stand inside the program's condition
// and relation texts ("listaelo->lic<>'K'"), which are written out as the system has them.
#pragma once

namespace app {

inline constexpr const char* kPlayerAlias = "listaelo";
inline constexpr const char* kClubAlias = "clubs";

}  // namespace app
