// CdxModel: helpers shared by the index tests: failure capture, a plain sorted model of a tag's
// entries, walks of a tag, and generated keys with the letters that make the collation matter.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/TempFolder.h"
#include "xbase/base/Failure.h"
#include "xbase/cdx/CdxCursor.h"
#include "xbase/cdx/CdxFile.h"

namespace cdxtest {

using testing_support::TempFolder;

// Runs f and returns the failure it raised; kind Argument with subsystem "none" when none.
inline xbase::Failure failureOf(const std::function<void()>& f) {
  // Only FailureError is caught, so f has to run where failures are thrown as that type; other
  // exceptions pass on to the test.
  try {
    f();
  } catch (const xbase::FailureError& e) {
    return e.failure();
  }
  xbase::Failure none;
  none.subsystem = "none";
  return none;
}

// The same key may stand under several records, so an entry is identified by key and record number
// together.
struct Entry {
  std::string key;
  std::uint32_t recNo;
};

// The tag as a plain sorted list.
class Model {
 public:
  explicit Model(xbase::CdxKeyRules rules) : rules_(rules) {}
  void add(std::string key, std::uint32_t recNo) {
    // Sorting is put off until sorted() is called, so a long run of adds costs a single sort.
    entries_.push_back({std::move(key), recNo});
    sorted_ = false;
  }
  void remove(const std::string& key, std::uint32_t recNo) {
    // Both key and record number must match, and an absent pair changes nothing. Erasing keeps the
    // rest in order, so sorted_ stays as it was.
    std::erase_if(entries_, [&](const Entry& e) { return e.key == key && e.recNo == recNo; });
  }
  // The returned reference is to the live list: a later add or remove changes it and invalidates
  // iterators into it.
  const std::vector<Entry>& sorted() {
    if (!sorted_) {
      std::sort(entries_.begin(), entries_.end(),
                [this](const Entry& a, const Entry& b) { return less(a, b); });
      sorted_ = true;
    }
    return entries_;
  }
  bool less(const Entry& a, const Entry& b) const {
    // The length compared is that of a's key, so all keys of a model must be equally long. Equal
    // keys fall back on the record number: "JON" of record 2 comes before "JON" of record 7.
    int c = rules_.compare(bytes(a.key), bytes(b.key), a.key.size());
    return c != 0 ? c < 0 : a.recNo < b.recNo;
  }
  // Index of the first entry whose key, over prefix's length, is not less than prefix.
  std::size_t lowerBound(const std::string& prefix) {
    // A plain scan, slow but simple enough to check the index against. With the keys ANE, JON, ZIG
    // and the prefix "JO" it compares two bytes each and returns 1; when every key is less it
    // returns the number of entries. Keys must be at least as long as the prefix.
    const auto& s = sorted();
    std::size_t i = 0;
    while (i < s.size() && rules_.compare(bytes(s[i].key), bytes(prefix), prefix.size()) < 0) ++i;
    return i;
  }
  xbase::CdxEntries entries() {
    xbase::CdxEntries out(rules_.length());
    // Handed over in whatever order the list has at the moment, since CdxEntries is sorted
    // afterwards by the same rules.
    for (const Entry& e : entries_) out.add(e.key, e.recNo);
    out.sort(rules_);
    return out;
  }
  static const std::uint8_t* bytes(const std::string& s) {
    // The pointer is good only while the string lives unchanged.
    return reinterpret_cast<const std::uint8_t*>(s.data());
  }

 private:
  xbase::CdxKeyRules rules_;
  std::vector<Entry> entries_;
  // False means entries_ may be out of order; only add clears it.
  bool sorted_ = false;
};

inline std::vector<Entry> walkForward(xbase::CdxTag& tag) {
  std::vector<Entry> out;
  xbase::CdxCursor c(tag);
  // Each key is copied into its own string, so the entries outlast the cursor's moves. A tag whose
  // first() fails gives an empty list.
  for (bool ok = c.first(); ok; ok = c.next()) out.push_back({std::string(c.key()), c.recNo()});
  return out;
}

inline std::vector<Entry> walkBackward(xbase::CdxTag& tag) {
  std::vector<Entry> out;
  xbase::CdxCursor c(tag);
  for (bool ok = c.last(); ok; ok = c.prev()) out.push_back({std::string(c.key()), c.recNo()});
  // Turned round so that the result can be compared directly with walkForward or Model::sorted().
  std::reverse(out.begin(), out.end());
  return out;
}

inline bool operator==(const Entry& a, const Entry& b) {
  // Compares the exact bytes of the keys, not their rank in the collation as Model::less does.
  return a.key == b.key && a.recNo == b.recNo;
}
inline std::ostream& operator<<(std::ostream& os, const Entry& e) {
  // Shows an entry in a failed expectation as, for example, "JON"#7.
  return os << '"' << e.key << "\"#" << e.recNo;
}

// Names of the kind a rating list holds, with the letters whose place the collation decides.
inline std::string randomName(std::mt19937& rng) {
  // The literals are split after a hex escape because the escape swallows every hex digit that
  // follows: in one piece, "\xDC" and "BEDA" would be read as a single oversized number. Split,
  // each escape is one byte.
  static const std::vector<std::string> parts = {"ARRIETA",
                                                 "\xC1"
                                                 "LVAREZ",
                                                 "IB\xC1"
                                                 "\xD1"
                                                 "EZ",
                                                 "NU\xD1"
                                                 "EZ",
                                                 "NUNEZ",
                                                 "ETXEBERRIA",
                                                 "GOIKOETXEA",
                                                 "ZUBIZARRETA",
                                                 "\xDA"
                                                 "RIZ",
                                                 "\xDC"
                                                 "BEDA",
                                                 "URIBE",
                                                 "OLANO",
                                                 "\xD3"
                                                 "RTIZ",
                                                 "agirre",
                                                 "MIKEL",
                                                 "JON",
                                                 "I\xD1"
                                                 "AKI",
                                                 "ANE",
                                                 "MAITE",
                                                 "ZIGOR",
                                                 "A",
                                                 "B",
                                                 "\xE0"
                                                 "LEX"};
  // Both bounds are inclusive, hence the minus one.
  std::uniform_int_distribution<std::size_t> pick(0, parts.size() - 1);
  std::uniform_int_distribution<int> words(1, 3);
  std::string s;
  for (int w = words(rng); w > 0; --w) {
    // No separator goes before the first word; later ones get a comma about one time in five,
    // otherwise a space.
    if (!s.empty()) s += rng() % 5 == 0 ? "," : " ";
    s += parts[pick(rng)];
  }
  // The name is not padded and runs from 1 to 35 bytes (three times ZUBIZARRETA and two
  // separators), so a caller needing fixed-length keys must fit it first.
  return s;
}

}  // namespace cdxtest
