/*
 * Tells whether an edit changed its field, comparing the value before it with the value now
 * stored.
 */
#include "data/EditHistory.h"

#include <utility>

namespace data {

bool sameValue(const xbase::Value& a, const xbase::Value& b) {
  if (a.type() != b.type() || a.isNull() != b.isNull()) return false;
  if (a.isNull()) return true;
  switch (a.type()) {
    case xbase::ValueType::Character:
      return a.text() == b.text();
    case xbase::ValueType::Number:
      return a.number() == b.number();
    case xbase::ValueType::Date:
      return a.date() == b.date();
    case xbase::ValueType::Logical:
      return a.logical() == b.logical();
  }
  return false;
}

void EditHistory::record(Edit edit, const xbase::Value& stored) {
  // The comparison must finish before the move, which takes the contents of edit.previous along.
  if (!sameValue(edit.previous, stored)) edits_.push_back(std::move(edit));
}

}  // namespace data
