// EditHistory: the corrections made in the grid during this run, so they can be taken back.
//
// Each entry is one stored edit that changed a field: the record, the field and the value the
// field held before it. Entries are taken back most recent first; a value is written back
// through the table's own field write, so the table and its index files change together and
// the record moves to its place in every order. Holds values only; the caller writes them.
// Lives as long as the grid it serves.
#pragma once

#include <cstdint>
#include <vector>

#include "xbase/base/Value.h"

namespace data {

struct Edit {
  std::uint32_t recNo = 0;
  int field = -1;         // index among the area's fields
  xbase::Value previous;  // the field's value before the edit
};

class EditHistory {
 public:
  // Keeps the edit when `stored` differs from its previous value; a correction that changed
  // nothing leaves nothing to take back.
  void record(Edit edit, const xbase::Value& stored);

  bool empty() const { return edits_.empty(); }
  std::size_t size() const { return edits_.size(); }
  // REQUIRES: !empty().
  const Edit& last() const { return edits_.back(); }
  // Forgets the last edit once it has been written back. REQUIRES: !empty().
  void dropLast() { edits_.pop_back(); }

 private:
  std::vector<Edit> edits_;
};

// Whether two field values are the same value (type, contents, blank or not).
bool sameValue(const xbase::Value& a, const xbase::Value& b);

}  // namespace data
