/*
 * Looks up the notice's unfilled template, then puts the names in.
 */
#include "app/i18n/NoticeText.h"

#include "app/i18n/Catalogue.h"

namespace app {

std::string noticeMessage(const xbase::Notice& notice) {
  return xbase::noticeText(translate(xbase::noticeTemplate(notice)), notice);
}

}  // namespace app
