// ListGenerator: writes a made-up but realistic Elo list (listaelo.dbf and clubs.dbf) for the
// sample, the tests and the benchmarks.
//
// The same arguments always give the same records. The list carries what the viewer has to
// cope with: Basque and Spanish names with accented capitals, some names stored in lower case,
// licences beginning with "K" and "k", deleted players and a deleted club, a club key with an
// apostrophe, a player whose club key matches no club, empty dates, both spellings of the sex
// letters, players with 0 games and with 1,000 or more, and a last club of exactly 20 visible
// players. Birth dates are spread over every age category of the list's year, and last games
// over the years from 1998 to it. Any index files left in the folder are removed, since they would
// not match.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xbase/area/Workspace.h"

namespace genlist {

constexpr int kDefaultPlayers = 3000;
constexpr int kDefaultClubs = 60;
constexpr std::uint64_t kDefaultSeed = 2004;
// The year of the tests' and benchmarks' lists; the tool takes this year.
constexpr int kDefaultListYear = 2006;
constexpr int kMinClubs = 3;                    // the deleted club, the club of 20, one more
constexpr int kLastClubPlayers = 20;            // visible players of the last club
constexpr const char* kUnknownClub = "ZZ9999";  // a club key that no club has

// The structure of the generated player table.
std::vector<xbase::FieldInfo> playerFields();

// Writes folder/listaelo.dbf and folder/clubs.dbf, creating folder when needed, for a list of
// listYear. Engine failures are raised through xbase::raise().
//
// period 0 is the list itself; period p > 0 the list p rating periods earlier, made from the
// same arguments: each player's Elo before the changes of the later periods (period 1 holds
// Elo - VAR_ELO of period 0), fewer games, without the players who joined since (one in 29)
// and with players who have left since (one in 40 more, their licences after the others').
// The last club keeps its 20 players in every period.
// REQUIRES: players >= 0, clubs >= kMinClubs, listYear >= 1998, period >= 0.
void writeList(const std::string& folder, int players, int clubs, std::uint64_t seed,
               int listYear = kDefaultListYear, int period = 0);

}  // namespace genlist
