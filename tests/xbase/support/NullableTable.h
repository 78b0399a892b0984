// NullableTable: a small Visual FoxPro table with nullable fields and its _NullFlags, laid byte
// by byte (the engine never creates nullable fields), and a structural index whose NAME tag
// carries the null marker as Visual FoxPro writes it.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "xbase/cdx/CdxFile.h"
#include "xbase/text/CodePage.h"

namespace xbase::testing {

struct NullableRow {
  std::string name;  // NAME C(10), nullable: null when nameNull
  std::string elo;   // ELO N(4), nullable
  std::string club;  // CLUB C(4), not nullable
  bool nameNull = false;
  bool eloNull = false;
};

// The players of the table, in record order: record 2 has a null name, record 3 a null Elo.
inline std::vector<NullableRow> nullableRows() {
  return {{"ANA", "2100", "C1"}, {"", "1900", "C2", true, false}, {"BEA", "", "C1", false, true}};
}

// Writes path (a .dbf): version 0x30, fields NAME, ELO, CLUB and the hidden _NullFlags, whose
// bit 0 is NAME's and bit 1 ELO's. With withIndex the structural index beside it holds the tag
// NAME on "name" (key length 11: the marker and the name).
// The last-update date its header holds, fixed so that what reads it back does not depend on the
// day the tests run.
inline constexpr int kNullableTableYear = 2026, kNullableTableMonth = 12, kNullableTableDay = 22;

inline void writeNullableTable(const std::string& path, bool withIndex) {
  struct Field {
    const char* name;
    char type;
    int length;
    std::uint8_t flags;
  };
  const Field fields[] = {{"NAME", 'C', 10, 0x02},
                          {"ELO", 'N', 4, 0x02},
                          {"CLUB", 'C', 4, 0},
                          {"_NullFlags", '0', 1, 0x05}};
  const std::vector<NullableRow> rows = nullableRows();
  const int recordLength = 1 + 10 + 4 + 4 + 1;
  const int headerLength = 32 + 32 * 4 + 1 + 263;
  std::string b(static_cast<std::size_t>(headerLength), '\0');
  b[0] = 0x30;
  b[1] = static_cast<char>(kNullableTableYear - 1900);
  b[2] = kNullableTableMonth;
  b[3] = kNullableTableDay;
  b[4] = static_cast<char>(rows.size());
  b[8] = static_cast<char>(headerLength & 0xFF);
  b[9] = static_cast<char>(headerLength >> 8);
  b[10] = static_cast<char>(recordLength);
  b[28] = withIndex ? 0x01 : 0x00;
  b[29] = 0x03;
  int offset = 1;
  for (int i = 0; i < 4; ++i) {
    char* d = b.data() + 32 + 32 * i;
    std::string(fields[i].name).copy(d, 10);
    d[11] = fields[i].type;
    d[12] = static_cast<char>(offset);
    d[16] = static_cast<char>(fields[i].length);
    d[18] = static_cast<char>(fields[i].flags);
    offset += fields[i].length;
  }
  b[32 + 32 * 4] = 0x0D;
  for (const NullableRow& r : rows) {
    std::string name = r.name, elo = r.elo, club = r.club;
    name.resize(10, ' ');
    elo.insert(0, 4 - elo.size(), ' ');
    club.resize(4, ' ');
    b += ' ' + name + elo + club;
    b += static_cast<char>((r.nameNull ? 0x01 : 0) | (r.eloNull ? 0x02 : 0));
  }
  b += '\x1A';
  std::ofstream(path, std::ios::binary | std::ios::trunc) << b;
  if (!withIndex) return;

  const CdxKeyRules rules(CdxKeyKind::Character, 11, &collationRank(), true);
  CdxEntries entries(11);
  for (std::uint32_t r = 1; r <= rows.size(); ++r) {
    entries.add(rules.keyOf(rows[r - 1].nameNull ? Value::null(ValueType::Character)
                                                 : Value::character(rows[r - 1].name)),
                r);
  }
  entries.sort(rules);
  const std::string cdx = path.substr(0, path.size() - 4) + ".cdx";
  auto file = CdxFile::create(cdx, &collationRank());
  file->addTag({"name", "name", "", CdxKeyKind::Character, 11, false, true}, entries);
  file->close();
}

}  // namespace xbase::testing
