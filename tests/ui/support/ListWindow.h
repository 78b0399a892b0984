// ListWindow: the main window over a small player list, as start-up leaves it, for the window
// tests.
//
// Writes the player and club tables into a fresh folder, opens them with openTables, builds
// frmLista with the program's Qt dialogs and a recording shell, sets the grid's value to the
// first player in name order and shows the window (without its own loop, so a test can drive
// it). Everything is removed when the object ends. One per test.
#pragma once

#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "app/core/ModuleState.h"
#include "app/core/Ports.h"
#include "data/support/ListTables.h"
#include "ui/Browse.h"
#include "ui/FrmLista.h"
#include "ui/QtDialogs.h"
#include "xbase/area/Workspace.h"

namespace uitest {

class RecordingShell : public app::Shell {
 public:
  void openDocument(const std::string& path) override { documents.push_back(path); }
  void openUrl(const std::string& url) override { urls.push_back(url); }

  std::vector<std::string> documents;
  std::vector<std::string> urls;
};

// Record numbers in the players' order: 1 Zubia, 2 Alonso, 3 Kirol (licence "K..": never
// shown), 4 Ibarra, 5 Etxeberria, 6 Bengoa (club key matching no club), 7 Ugarte.
// Name order: Alonso, Bengoa, Etxeberria, Ibarra, Ugarte, Zubia.
std::vector<testlists::Player> samplePlayers();
std::vector<testlists::Club> sampleClubs();

// Opens the cell's editor as the user does: a click, then a double click on it.
void doubleClickCell(ui::Browse& grid, int row, int column);

class ListWindow {
 public:
  // codePageMark: the code page the player table's header names (its byte 29), set before the
  // viewer opens it.
  explicit ListWindow(const std::vector<testlists::Player>& players = samplePlayers(),
                      const std::vector<testlists::Club>& clubs = sampleClubs(),
                      testlists::FedField fed = testlists::FedField::Character,
                      std::uint8_t codePageMark = 0x03);
  ~ListWindow();

  ui::FrmLista& window() { return *window_; }
  ui::Browse& grid() { return *window_->grid(); }
  xbase::WorkArea& players() { return workspace_.require("listaelo"); }
  xbase::Workspace& workspace() { return workspace_; }
  RecordingShell& shell() { return shell_; }
  app::ModuleState& state() { return state_; }
  const std::string& folder() const { return dir_.path(); }
  template <class T>
  T* child(const char* name) {
    return window_->findChild<T*>(QString::fromLatin1(name));
  }

  // The grid's rows as the user sees them (column 2: the names).
  std::vector<std::string> names();
  std::string selectedName();
  // A field of a player exactly as the table file on disk holds it now, read from the file's
  // bytes (the table is open exclusively, so not through a second engine).
  std::string onDisk(std::uint32_t recNo, const std::string& field);

 private:
  testlists::TempFolder dir_;
  xbase::Workspace workspace_;
  app::ModuleState state_;
  ui::QtDialogs dialogs_;
  RecordingShell shell_;
  std::unique_ptr<ui::FrmLista> window_;
};

}  // namespace uitest
