// GridPort: the grid operations the list handlers rely on, without Qt.
//
// The main window's grid Browse_1 implements it; tests substitute a recorder. The grid reads
// the player table live and never moves its current record.
#pragma once

#include <cstdint>

namespace data {

class GridPort {
 public:
  virtual ~GridPort() = default;
  // The record number of the selected row; 0 when no row is selected.
  virtual std::uint32_t value() const = 0;
  // n <= 0 or n > last record + 1: ignored. n = last record + 1: the grid shows no rows.
  // Otherwise the page is rebuilt with n on the middle row (or higher when fewer records
  // precede it) and n's row selected.
  virtual void setValue(std::uint32_t recNo) = 0;
  // Re-reads the page; a selected row keeps its row and selection. With none selected the
  // page starts at the table's current record (or the first record of the order when the
  // table stands past its end), which becomes the selected first row.
  virtual void refresh() = 0;
};

}  // namespace data
