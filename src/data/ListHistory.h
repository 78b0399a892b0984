// ListHistory: the rating lists the settings file names, oldest first, opened for reading only,
// and one player's Elo across them.
//
// Every section of the settings file with a PATHFICHS key whose folder holds a player table
// is one list, and so is the section of the list in force (whose folder defaults to "." as
// the viewer's does). A list's date is its section's FECHA key (dd-mm-yyyy) or, without a
// valid one, the last-update date in its player table's header; the lists go oldest first,
// ties in the order of the sections in the file. Each list's player table is opened once,
// read-only (Workspace::useReadOnly), in a Workspace of its own under the alias "listaelo", so
// that a filter condition of the viewer compiles on it as on the list in force. No index file
// or journal of any list is built, changed or removed; a list without its index is read in
// record order.
//
// A list that cannot be opened (missing folder, damaged table, a change left unfinished) is
// left out with a note saying why; opening never fails as a whole. The failures it meets are
// taken from the failure handler for the time of open() and given back as notes.
//
// A ListHistory owns its workspaces and lives as long as its caller keeps it; the tables stay
// open until it is destroyed. Texts are Windows-1252 bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings/IniFile.h"
#include "xbase/area/Workspace.h"

namespace data {

// The settings key of a list's date, dd-mm-yyyy.
constexpr const char* kListDateKey = "FECHA";

struct RatingList {
  std::string section;  // its section of the settings file
  std::string title;    // TITLISTA, "Lista Elo ZKF" when missing
  std::string folder;   // PATHFICHS, "." when missing
  xbase::Date date;     // FECHA, or the player table's header date
  bool dateFromSettings = false;
  bool inForce = false;  // the list the settings file's LISTA names
};

// One list in which a player appears.
struct HistoryPoint {
  std::size_t list = 0;  // index in ListHistory::lists()
  double elo = 0;
  double games = 0;
  std::string name;  // JUG, trailing blanks removed
};

class ListHistory {
 public:
  // Reads the list sections of ini (the list in force is inForceSection, as LISTA names it)
  // and opens each list's player table. A relative folder counts from the current folder.
  static ListHistory open(const app::IniFile& ini, const std::string& inForceSection);
  // The same from rankdesk.ini in the current folder (none: the one list in the current
  // folder); a settings file that cannot be read is a note.
  static ListHistory openFromSettings();

  ListHistory(ListHistory&&) noexcept;
  ListHistory& operator=(ListHistory&&) noexcept;
  ~ListHistory();

  const std::vector<RatingList>& lists() const { return lists_; }
  // Why lists were left out, one text each: "<section>: <reason>".
  const std::vector<std::string>& notes() const { return notes_; }
  // The index of the list in force in lists(); none when it could not be opened.
  std::optional<std::size_t> inForce() const;
  // The list before the list in force; none when it is the first or was not opened.
  std::optional<std::size_t> previous() const;

  // The player table of list i, under the alias "listaelo" of its own workspace.
  // REQUIRES: i < lists().size().
  xbase::Workspace& workspace(std::size_t i) const;
  xbase::WorkArea& players(std::size_t i) const;

  // The lists in which the licence appears, in list order: its first record that is not
  // deleted, found through the LIC tag where the list's index has one, else in record order.
  // A licence beginning with "K" appears nowhere (the viewer's base filter).
  std::vector<HistoryPoint> playerHistory(std::string_view licence) const;

 private:
  ListHistory();
  struct Opened;
  std::vector<RatingList> lists_;
  std::vector<std::unique_ptr<Opened>> opened_;  // parallel to lists_
  std::vector<std::string> notes_;
};

// "dd-mm-yyyy" of a valid day as a date; anything else gives the empty date.
xbase::Date listDate(std::string_view text);

}  // namespace data
