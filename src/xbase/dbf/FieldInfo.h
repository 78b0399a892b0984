// FieldInfo: one field of a dBase table's structure, as tables report it and creation takes it.
#pragma once

#include <string>

namespace xbase {

// One field of a table's structure. type is the dBase letter: C N F D L M (I B Y T read).
struct FieldInfo {
  std::string name;
  char type = 'C';
  int length = 0;
  int decimals = 0;
};

}  // namespace xbase
