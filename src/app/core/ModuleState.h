// ModuleState: what the viewer keeps for one run: the list in force from the settings file,
// the club lists, the filter dialog's options and results, and the few program-wide texts.
//
// One object, owned by the start-up code and passed by reference to the routines that read or
// fill it; it outlives every window. Texts are Windows-1252 bytes (the program's own, and
// the tables' as the engine hands them over: xbase/text/TableCodePage.h).
#pragma once

#include <string>
#include <vector>

namespace app {

struct ModuleState {
  // Settings file.
  std::string listSection;       // section of the list in force
  std::string dataFolder = ".";  // folder of the player and club tables
  std::string listTitle;         // list title, shown as written

  // Club lists, filled when the tables open: names in name order, keys at the same positions,
  // each as stored with its padding blanks.
  std::vector<std::string> clubNames;
  std::vector<std::string> clubKeys;

  // Fixed option lists of the filter dialog.
  std::vector<std::string> provinceOptions{"Araba", "Bizkaia", "Gipuzkoa", "Iparralde", "Navarra"};
  std::vector<std::string> yearOptions{"2000", "2001", "2002", "2003", "2004", "2005", "2006"};

  // Filter dialog results (positions from 1; 0 = none chosen).
  int chosenProvince = 0;
  int chosenClub = 0;
  int chosenYear = 0;
  bool onlyWithGames = false;
  bool onlyWomen = false;

  // Program-wide values.
  std::string madeWithText;     // status-bar text: run-time & GUI version texts
  std::string filterCondition;  // filter condition being composed
  int htmlDocument = -1;        // handle of the HTML document being written (-1: none)
};

}  // namespace app
