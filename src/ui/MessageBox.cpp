#include "ui/MessageBox.h"

#include <QAbstractButton>

#include "app/i18n/Catalogue.h"
#include "ui/WindowRules.h"
#include "ui/WindowTitle.h"

namespace ui {

QMessageBox::StandardButton showMessageBox(QWidget* owner, QMessageBox::Icon icon,
                                           const QString& text, const QString& title,
                                           QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, QString(), text, buttons, owner);
  // The text often carries what the user or a file supplied (folder names, table bytes):
  // never read as markup.
  box.setTextFormat(Qt::PlainText);
  setExactWindowTitle(&box, title);
  box.setWindowModality(Qt::ApplicationModal);
  if (QAbstractButton* yes = box.button(QMessageBox::Yes))
    yes->setText(qs(app::translate("S\xED")));
  if (QAbstractButton* no = box.button(QMessageBox::No)) no->setText(qs(app::translate("No")));
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace ui
