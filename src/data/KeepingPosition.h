// keepingPosition(): work on a work area that leaves it on the record it stood on.
#pragma once

#include <cstdint>

#include "xbase/area/Workspace.h"

namespace data {

// Runs f and puts the area back on the record it stood on (so that its relations follow that
// record again), also when f throws; a failure of the going back does not hide f's own.
template <class F>
void keepingPosition(xbase::WorkArea& a, F&& f) {
  const std::uint32_t saved = a.recNo();
  try {
    f();
  } catch (...) {
    try {
      a.goTo(saved);
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  a.goTo(saved);
}

}  // namespace data
