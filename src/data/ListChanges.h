// ListChanges: what changed between two rating lists — the players added ("Alta"), gone
// ("Baja") and whose Elo changed ("Cambio"), matched by licence.
//
// Whether a player is added, gone or still there is decided on the whole lists: the records
// that are not deleted and pass the base filter. Which players the changes show follows the
// filter in force: the current list's visible records under its area's filter, and, for a
// player gone, the previous list's record passing the condition given (the same filter,
// compiled on the previous list's own player table). Unchanged players are left out. The
// areas are read with scan() and scanVisible(), so no record pointer moves; the previous
// list's area gets the base filter. Plain values; nothing is kept.
#pragma once

#include <string>
#include <vector>

#include "data/FilterCondition.h"
#include "xbase/area/Workspace.h"

namespace data {

enum class ChangeKind { Added, Gone, Changed };

// "Alta", "Baja", "Cambio".
const char* changeKindText(ChangeKind kind);

struct PlayerChange {
  std::string licence;  // trailing blanks removed
  std::string name;     // of the current list, or of the previous one for a player gone
  ChangeKind kind = ChangeKind::Changed;
  int eloBefore = 0;  // REQUIRES of the reader: kind != Added
  int eloAfter = 0;   // REQUIRES of the reader: kind != Gone
  // The code page of the name's list's player table, whose text it is (null: Windows-1252).
  const xbase::TableCodePage* codePage = nullptr;
  int difference() const { return eloAfter - eloBefore; }
};

// The changes, largest gains first: the players whose Elo changed by difference (down to the
// largest losses), then those added by Elo, then those gone by their former Elo; equal ones by
// licence. previousCondition is compiled on previous (its workspace's alias "listaelo").
// REQUIRES: both areas have the fields LIC, JUG and ELO.
std::vector<PlayerChange> compareLists(xbase::WorkArea& previous,
                                       const FilterCondition& previousCondition,
                                       xbase::WorkArea& current);

}  // namespace data
