// ModuleState: the viewer's module variables for one run, under the system's own names.
//
// One object, owned by the start-up code and passed by reference to the routines that read or
// fill it; it outlives every window. Texts are Windows-1252 bytes.
#pragma once

#include <string>
#include <vector>

namespace app {

struct ModuleState {
  // Settings file.
  std::string cLista;            // section of the list in force
  std::string cPathFichs = ".";  // data folder
  std::string cTitLista;         // list title

  // Club lists, filled when the tables open: names in name order, keys at the same positions,
  // each as stored with its padding blanks.
  std::vector<std::string> aClubs;
  std::vector<std::string> aClaves;

  // Fixed option lists of the filter dialog.
  std::vector<std::string> aProvs{"Araba", "Bizkaia", "Gipuzkoa", "Iparralde", "Navarra"};
  std::vector<std::string> aAnos{"2000", "2001", "2002", "2003", "2004", "2005", "2006"};

  // Filter dialog results (positions from 1; 0 = none chosen).
  int nProv = 0;
  int nClub = 0;
  int nAno = 0;
  bool lParLista = false;
  bool lMujeres = false;

  // Program-wide variables.
  std::string CREALIZADOCON;  // status-bar text: run-time & GUI version texts
  std::string CCONDFILTRO;    // filter condition being composed
  int CFICHHTM = -1;          // handle of the HTML document being written
};

}  // namespace app
