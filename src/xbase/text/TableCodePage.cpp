/*
 * Builds, for each code page in kKnown, a one-to-one byte map to the program's bytes, its inverse,
 * and the rank and character tables that follow from them. The constructor does all the work;
 * all() runs it once per entry, and forMark() and forNumber() hand out pointers into that list.
 * programByte() searches the finished tables for a character, and notInCodePage() words the
 * refusal for one that has no place.
 */
#include "xbase/text/TableCodePage.h"

#include <vector>

#include "xbase/text/CodePage.h"
#include "xbase/text/CodePageTables.h"

namespace xbase {

namespace {

// The code pages and the header marks that name them, as Visual FoxPro's code page table
// lists them; the index is the code page's place in codePageTables().
struct Known {
  int number;
  std::uint8_t mark;
  std::size_t table;
};
constexpr Known kKnown[] = {
    {437, 0x01, 1}, {850, 0x02, 2}, {852, 0x64, 3}, {1250, 0xC8, 4}, {1251, 0xC9, 5},
};

}  // namespace

TableCodePage::TableCodePage(int number, std::uint8_t mark, std::size_t table)
    : number_(number), mark_(mark) {
  const auto& ansi = codePageTables()[0].unicode;
  const auto& own = codePageTables()[table].unicode;
  std::array<bool, 256> tableTaken{};
  std::array<bool, 256> programTaken{};
  for (int b = 0; b < 256; ++b) {
    for (int p = 0; p < 256; ++p) {
      if (own[b] == ansi[p]) {
        toProgram_[b] = static_cast<std::uint8_t>(p);
        toTable_[p] = static_cast<std::uint8_t>(b);
        holds_[p] = 1;
        tableTaken[b] = programTaken[p] = true;
        break;
      }
    }
  }
  // The rest, paired in code order: as many on each side, as both maps are one to one.
  int p = 0;
  for (int b = 0; b < 256; ++b) {
    if (tableTaken[b]) continue;
    while (programTaken[p]) ++p;
    toProgram_[b] = static_cast<std::uint8_t>(p);
    toTable_[p] = static_cast<std::uint8_t>(b);
    programTaken[p] = true;
  }
  const auto& ranks = collationRank();
  // Ranks are looked up through the program byte: in 437 the byte 0xA5 is "Ñ", which maps to 0xD1
  // and so gets the rank of 0xD1, 82.
  for (int b = 0; b < 256; ++b) rank_[b] = ranks[toProgram_[b]];
  for (int p = 0; p < 256; ++p) characters_[p] = own[toTable_[p]];
}

std::optional<std::uint8_t> TableCodePage::programByte(char32_t c) const {
  // Most characters are the program's own; the rest are looked for among the stand-ins.
  const auto& ansi = windows1252Characters();
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  for (int p = 0; p < 256; ++p) {
    // A program byte that is not held stands for some other character in this table, so a match on
    // its Windows-1252 character alone must not count.
    if (ansi[p] == c && holds_[p]) return static_cast<std::uint8_t>(p);
  }
  for (int p = 0; p < 256; ++p) {
    if (characters_[p] == c) return static_cast<std::uint8_t>(p);
  }
  return std::nullopt;
}

const TableCodePage::Characters& windows1252Characters() {
  static const TableCodePage::Characters kCharacters = [] {
    TableCodePage::Characters out{};
    const auto& ansi = codePageTables()[0].unicode;
    for (int b = 0; b < 256; ++b) out[b] = ansi[b];
    return out;
  }();
  return kCharacters;
}

Failure notInCodePage(char32_t c, std::string_view field, int number, std::string fileName) {
  std::string named;
  const auto& ansi = windows1252Characters();
  for (int b = 0; b < 256 && named.empty(); ++b) {
    // Control characters are left to the "U+" form, since they would not be readable inside the
    // message.
    if (ansi[b] == c && c >= 0x20) named = std::string(1, static_cast<char>(b));
  }
  if (named.empty()) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    // Digits come out lowest first and go in at the front, with at least four of them: 0x159
    // becomes "0159", while 0x1F600 keeps its five.
    for (char32_t v = c; v != 0 || hex.size() < 4; v >>= 4)
      hex.insert(hex.begin(), kDigits[v & 0xF]);
    named = "U+" + hex;
  }
  Failure failure = makeFailure("DBFCDX", FailureKind::DataType, Subcode::NotInCodePage,
                                std::move(fileName), "writeField");
  failure.description =
      "El car\xE1"
      "cter \"" +
      named + "\" del campo " + std::string(field) +
      " no existe en la p\xE1gina de c\xF3"
      "digos " +
      std::to_string(number) + " de la tabla";
  return failure;
}

const std::vector<TableCodePage>& TableCodePage::all() {
  static const std::vector<TableCodePage> kPages = [] {
    std::vector<TableCodePage> out;
    // The constructor is private, so the object is made here and then moved or copied in;
    // emplace_back could not reach it.
    for (const Known& k : kKnown) out.push_back(TableCodePage(k.number, k.mark, k.table));
    return out;
  }();
  return kPages;
}

// Callers must handle null: it means no conversion map applies.
const TableCodePage* TableCodePage::forMark(std::uint8_t mark) {
  for (const TableCodePage& p : all()) {
    if (p.mark_ == mark) return &p;
  }
  return nullptr;
}

const TableCodePage* TableCodePage::forNumber(int number) {
  for (const TableCodePage& p : all()) {
    if (p.number_ == number) return &p;
  }
  return nullptr;
}

}  // namespace xbase
