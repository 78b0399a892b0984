// ColumnOrder: ordering the player list by any column of the grid.
//
// Here alone is it decided whether a column orders by an index tag or by a sorted list: a
// column named like a tag of the player table's index file (PlayerTags.h: jug, lic, elo,
// npar) orders by that tag. Every other column, and every other field of the player table,
// is sorted in memory and made the table's active order as a list (no index file is
// written): texts by the collation, numbers from the highest, dates from the most recent
// (empty dates last), logicals true first; equal values in record-number order. The column
// "club" is the club's name as the relation finds it for the player's club key. Applying the
// same sorted column again while its list is still the active order reverses the list (the
// tag orders keep their one direction). A ColumnOrders object keeps the sorted lists it
// computed while the player table does not change (its change count and record count stay
// the same), so a second click on a column costs only the switch. It holds no reference to
// the workspace.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "xbase/area/Workspace.h"

namespace data {

// The tag a column name orders by: the player index's tag of that name (PlayerTags.h, any
// case), lower case; none when the column is sorted in memory.
std::optional<std::string> indexedOrderTag(const std::string& column);

// Whether the name is a column the player list can be ordered by: an indexed column, "club",
// or a field of the player table.
// REQUIRES: the player table "listaelo" is open.
bool isOrderColumn(xbase::Workspace& workspace, const std::string& column);

// Whether the column's own order runs from the highest: the tags that say so (elo, npar),
// numbers, dates and logicals; the other tags, texts and "club" run from the lowest.
// REQUIRES: isOrderColumn(workspace, column).
bool ordersDescending(xbase::Workspace& workspace, const std::string& column);

class ColumnOrders {
 public:
  // Makes the column the player table's active order: its tag for an indexed column, else
  // the sorted list. The current record does not move.
  // REQUIRES: isOrderColumn(workspace, column); the club table "clubs" is open for "club".
  void apply(xbase::Workspace& workspace, const std::string& column);

  // The sorted column whose list apply() last made the active order (lower case), and
  // whether it runs reversed; empty once an indexed column was applied.
  const std::string& listColumn() const { return listColumn_; }
  bool listReversed() const { return listReversed_; }

  // The record numbers of every record in the column's order, computed now.
  // REQUIRES: as for apply(), column not an indexed one.
  static std::vector<std::uint32_t> sortedRecords(xbase::Workspace& workspace,
                                                  const std::string& column);

 private:
  struct Sorted {
    std::string column;  // lower case
    std::uint64_t changes;
    std::uint32_t recCount;
    std::shared_ptr<const std::vector<std::uint32_t>> records;
    std::shared_ptr<const std::vector<std::uint32_t>> reversed;  // made when first asked for
  };
  std::vector<Sorted> sorted_;
  std::string listColumn_;
  bool listReversed_ = false;
};

}  // namespace data
