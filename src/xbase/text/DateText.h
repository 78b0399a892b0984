// DateText: dates to text and back in the program's date format "dd-mm-yyyy", and the
// "yyyymmdd" form dBase date fields and dtos() use.
//
// Pure functions over values; they keep nothing and own nothing.
#pragma once

#include <string>
#include <string_view>

#include "xbase/base/Value.h"

namespace xbase {

// "dd-mm-yyyy"; the empty date gives "  -  -    ".
std::string dateText(Date d);
// Reads day, month and year at the positions "dd-mm-yyyy" gives them; a text that is not a
// valid day gives the empty date.
Date dateFromText(std::string_view text);

// "yyyymmdd"; the empty date gives eight blanks.
std::string dateKey(Date d);
// The reverse; anything but eight digits of a valid day gives the empty date.
Date dateFromKey(std::string_view key);

}  // namespace xbase
