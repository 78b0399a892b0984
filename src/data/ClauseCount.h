// ClauseCount: how many players a filter condition leaves visible, counted the way the advanced
// filter's dialog asks for it, again on every keystroke.
//
// A ClauseCounter works out each of the condition's clauses (joined by .and. at its top level)
// into the set of records it holds on, and keeps the sets of its last count while the player
// table stays as it was (the same open table, no write, the same deleted setting). A count after
// one clause changed tests only that clause, and only on the records all the kept sets hold: as
// the text of one box is typed, each keystroke costs a pass over those few records. One lives
// as long as the dialog that counts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/FilterCondition.h"
#include "xbase/area/Workspace.h"

namespace data {

class ClauseCounter {
 public:
  // What countPassing() gives: records hidden as deleted left out.
  // REQUIRES: the player table is open; the condition compiles on it.
  std::uint32_t count(xbase::Workspace& workspace, const FilterCondition& condition);

 private:
  const xbase::WorkArea* area_ = nullptr;
  std::uint64_t changes_ = 0;
  std::uint32_t records_ = 0;
  bool deletedHidden_ = false;
  std::vector<std::pair<std::string, std::vector<std::uint64_t>>> sets_;  // by clause and values
  // The clause tested on the others' records alone: its key, all keys of that count, its count.
  struct Last {
    std::string key;
    std::string basis;
    std::uint32_t count = 0;
  };
  Last last_;
};

// The parts of text joined by .and. (any letter case) outside quotes, brackets and
// parentheses; the whole text when it has no such join.
std::vector<std::string> topLevelClauses(std::string_view text);

}  // namespace data
