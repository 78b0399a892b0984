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
  for (int b = 0; b < 256; ++b) rank_[b] = ranks[toProgram_[b]];
}

bool TableCodePage::write(std::string& text, std::size_t* bad) const {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (!holds_[b]) {
      if (bad) *bad = i;
      return false;
    }
    text[i] = static_cast<char>(toTable_[b]);
  }
  return true;
}

const std::vector<TableCodePage>& TableCodePage::all() {
  static const std::vector<TableCodePage> kPages = [] {
    std::vector<TableCodePage> out;
    for (const Known& k : kKnown) out.push_back(TableCodePage(k.number, k.mark, k.table));
    return out;
  }();
  return kPages;
}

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
