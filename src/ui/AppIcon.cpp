// The icon "AV", compiled in from its XPM text so the program needs no resource file.
#include <QIcon>
#include <QPixmap>

#include "ui/WindowRules.h"

namespace {
#include "av.xpm"
}  // namespace

namespace ui {

QIcon appIcon() { return QIcon(QPixmap(av_xpm)); }

}  // namespace ui
