// NoticeText: the engine's notices (xbase/base/Notices.h) in the interface language, with the
// names they tell of put in. Windows-1252 bytes, like every text of the catalogue.
#pragma once

#include <string>

#include "xbase/base/Notices.h"

namespace app {

std::string noticeMessage(const xbase::Notice& notice);

}  // namespace app
