// Tables: opening and closing the player table `listaelo` and the club table `clubs`.
//
// openTables opens both tables from the state's data folder (building their compound
// index files when missing), fills the club lists clubNames/clubKeys, puts the base filter and the
// player-to-club relation in force and leaves the player table selected on its first visible
// record in name order. The tables then stay open in the Workspace until closeTables. No
// routine checks a result: engine failures go to the failure handler.
#pragma once

#include <string>

#include "app/core/ModuleState.h"
#include "xbase/area/Workspace.h"

namespace data {

// File names inside the data folder; the folder is joined with one separator, whatever it
// ends with.
constexpr const char* kPlayerTable = "listaelo";
constexpr const char* kPlayerIndex = "listaelo.cdx";
constexpr const char* kClubTable = "clubs";
constexpr const char* kClubIndex = "clubs.cdx";

// The base filter: licences beginning with "K" are never visible.
constexpr const char* kBaseFilter = "left(lic,1)<>\"K\"";
constexpr const char* kClubRelation = "listaelo->club";

// folder + one platform separator + name.
std::string dataPath(const std::string& folder, const std::string& name);

// REQUIRES: no table named listaelo or clubs is open in ws; st.clubNames and st.clubKeys empty.
void openTables(xbase::Workspace& ws, app::ModuleState& st);

// Appends the current club's name to clubNames and its key to clubKeys.
// REQUIRES: the club table is open.
void addClub(xbase::Workspace& ws, app::ModuleState& st);

// Closes every open table with its index files.
void closeTables(xbase::Workspace& ws);

}  // namespace data
