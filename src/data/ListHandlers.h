// ListHandlers: the main window's ordering and search handlers over the player table.
//
// orderByColumn orders the list by a column (by its index tag or by a sorted list, as
// ColumnOrder.h decides), findByName finds the first name beginning with the typed text,
// findNameContaining proposes the players whose name contains a text one by one, and
// showAllPlayers drops the filter dialog's conditions. Each works on the player table
// "listaelo" of the workspace and hands the resulting record number to the grid.
//
// The workspace, the grid and the dialogs belong to the caller and must outlive the object. It
// keeps only the sorted lists of the columns ordered so far (ColumnOrder.h), valid while the
// player table does not change.
#pragma once

#include <string>

#include "app/core/Ports.h"
#include "data/ColumnOrder.h"
#include "data/GridPort.h"
#include "xbase/area/Workspace.h"

namespace data {

class ListHandlers {
 public:
  ListHandlers(xbase::Workspace& workspace, GridPort& grid, app::Dialogs& dialogs);

  // Orders the list by the column (ColumnOrder.h: an index tag such as "lic", or a list
  // sorted in memory) and selects its first player; the filter stays.
  // REQUIRES: data::isOrderColumn(workspace, column); the club table is open for "club".
  void orderByColumn(const std::string& column);
  // Switches to name order and moves the grid to the first name beginning with the text
  // (trimmed, upper-cased); past the last player when none does.
  // REQUIRES: the player table is open.
  void findByName(const std::string& text);
  // From the selected player (or the first of the active order when none is selected),
  // asks about each player whose upper-cased name contains the text until one is accepted.
  // REQUIRES: the player table is open.
  void findNameContaining(const std::string& text);
  // Replaces the filter by the base condition alone and selects the first player.
  // REQUIRES: the player table is open.
  void showAllPlayers();

  // The in-memory orders applied so far (which list is in force, and its direction).
  const ColumnOrders& columnOrders() const { return orders_; }

 private:
  xbase::WorkArea& players() const;

  xbase::Workspace& workspace_;
  GridPort& grid_;
  app::Dialogs& dialogs_;
  ColumnOrders orders_;
};

}  // namespace data
