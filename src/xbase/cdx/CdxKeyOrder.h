// CdxKeyOrder: the order one tag keeps its character keys in, and how to tell it from its keys.
//
// Our tags keep the code page's collation and record it in their header (CdxTagHeader);
// other engines' tags may hold plain byte order under a header that says nothing. A
// CdxOrderEvidence looks at neighbouring keys in tag order and settles the question at the
// first pair that only one of the two orders allows. Plain values; the rank table is not
// owned and must outlive the evidence (collation tables are static).
#pragma once

#include <cstddef>
#include <cstdint>

#include "xbase/cdx/CdxKey.h"

namespace xbase {

enum class CdxKeyOrder {
  Collation,  // by the code page's collation rank
  Bytes,      // by the bytes, as engines without a collation keep them
};

class CdxOrderEvidence {
 public:
  explicit CdxOrderEvidence(const CollationRank& rank) : rank_(&rank) {}

  // Keys a and b (n bytes each) stand next to each other in tag order, a first. Returns
  // decided().
  bool add(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    if (decided_) return true;
    for (std::size_t i = 0; i < n; ++i) {
      if (a[i] == b[i]) continue;
      const bool byBytes = a[i] < b[i];
      const bool byRank = (*rank_)[a[i]] < (*rank_)[b[i]];
      // Both orders allow the pair, or neither does (damage, which a check reports).
      if (byBytes == byRank) return false;
      decided_ = true;
      order_ = byBytes ? CdxKeyOrder::Bytes : CdxKeyOrder::Collation;
      return true;
    }
    return false;
  }
  bool decided() const { return decided_; }
  // Collation unless a pair showed byte order: keys that both orders allow compare the same
  // either way, so the code page's order loses nothing there.
  CdxKeyOrder order() const { return order_; }

 private:
  const CollationRank* rank_;
  bool decided_ = false;
  CdxKeyOrder order_ = CdxKeyOrder::Collation;
};

}  // namespace xbase
