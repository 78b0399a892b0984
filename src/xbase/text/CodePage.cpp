/*
 * Derives case maps and a sort rank for all 256 byte values from two parallel letter strings, and
 * compares keys through that rank. The byte at index i of one string is the case partner of the
 * byte at index i of the other, so both must keep the same order. The accessors and collate()
 * share one Tables object, filled on the first call to tables() and constant afterwards.
 */
#include "xbase/text/CodePage.h"

#include <algorithm>
#include <numeric>

namespace xbase {

namespace {

// A \x escape swallows every hex digit after it, so the literal has to end between \xC1 and the B.
constexpr std::string_view kUpperLetters =
    "A\xC1"
    "BCDE\xC9"
    "FGHI\xCD"
    "JKLMN\xD1"
    "O\xD3"
    "PQRSTU\xDA\xDC"
    "VWXYZ";
constexpr std::string_view kLowerLetters =
    "a\xE1"
    "bcde\xE9"
    "fghi\xED"
    "jklmn\xF1"
    "o\xF3"
    "pqrstu\xFA\xFC"
    "vwxyz";
static_assert(kUpperLetters.size() == 33 && kLowerLetters.size() == 33);

struct Tables {
  std::array<std::uint8_t, 256> upper{};
  std::array<std::uint8_t, 256> lower{};
  std::array<std::uint8_t, 256> rank{};

  Tables() {
    for (int c = 0; c < 256; ++c) {
      upper[c] = lower[c] = static_cast<std::uint8_t>(c);
    }
    // Weight 0 means "none": those bytes compare by code, which puts them first.
    std::array<int, 256> weight{};
    for (std::size_t i = 0; i < kUpperLetters.size(); ++i) {
      const auto u = static_cast<std::uint8_t>(kUpperLetters[i]);
      const auto l = static_cast<std::uint8_t>(kLowerLetters[i]);
      upper[l] = u;
      lower[u] = l;
      weight[u] = static_cast<int>(i) + 1;
      weight[l] = static_cast<int>(i) + 40;
    }
    for (int c = 91; c <= 96; ++c) weight[c] = c - 57;
    // Accented letters already carry a weight and keep it; 123 gets 73, directly after z with 72.
    for (int c = 123; c < 256; ++c) {
      if (weight[c] == 0) weight[c] = c - 50;
    }
    std::array<int, 256> codes{};
    std::iota(codes.begin(), codes.end(), 0);
    // The bytes without a weight are exactly codes 0 to 64, below every weighted code, so the two
    // rules together still give one consistent order.
    std::sort(codes.begin(), codes.end(), [&](int a, int b) {
      if (weight[a] != 0 && weight[b] != 0) return weight[a] < weight[b];
      return a < b;
    });
    for (int place = 0; place < 256; ++place) {
      rank[codes[place]] = static_cast<std::uint8_t>(place);
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

const std::array<std::uint8_t, 256>& upperMap() { return tables().upper; }
const std::array<std::uint8_t, 256>& lowerMap() { return tables().lower; }
const std::array<std::uint8_t, 256>& collationRank() { return tables().rank; }

int collate(std::string_view a, std::string_view b) {
  const auto& rank = collationRank();
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int ra = rank[static_cast<std::uint8_t>(a[i])];
    const int rb = rank[static_cast<std::uint8_t>(b[i])];
    // "Á" has rank 66 and "B" 67, so "Á" against "B" gives -1.
    if (ra != rb) return ra - rb;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace xbase
