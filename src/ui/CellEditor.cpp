/*
 * Builds a one-widget modal editor for a table field, turns its content back into a field value
 * and decides which keys end the edit. The constructor picks the widget from the field's type, and
 * value() finds out by casting which one it was. An event filter on the widget sends Enter to
 * tryStore(), which accepts the dialog once the store callback returns true; Escape and Alt
 * combinations reject it with nothing stored. Text is shown and read back through the same code
 * page pointer.
 */
#include "ui/CellEditor.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "ui/TableText.h"
#include "ui/WindowRules.h"
#include "xbase/text/NumberText.h"
#include "xbase/text/Text.h"

namespace ui {
namespace {

const QString kEditorName = QStringLiteral("edtCell");

// Stands for the empty date, which a date editor cannot show; shown as blank.
const QDate kEmptyDate(1000, 1, 1);

// An 'I' field counts whatever its decimals say; 'N' and 'F' count when they declare none. 'Y' and
// 'B' are not whole, so a 'B' declared with 0 decimals still gets a decimal point.
bool isWholeNumberType(const xbase::FieldInfo& f) {
  return f.type == 'I' || ((f.type == 'N' || f.type == 'F') && f.decimals == 0);
}

// Sets both the digits the validator lets through and the digits shown: an 'N' with 2 decimals
// gives 2, a 'Y' gives 4 whatever it declares, a 'B' declared with 0 gives 6.
int decimalsOf(const xbase::FieldInfo& f) {
  if (f.type == 'Y') return 4;
  if (f.type == 'B') return f.decimals > 0 ? f.decimals : 6;
  return f.decimals;
}

}  // namespace

CellEditor::CellEditor(const xbase::FieldInfo& field, const xbase::Value& current, Store store,
                       QWidget* parent, const xbase::TableCodePage* page, Refuse refuse)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      field_(field),
      store_(std::move(store)),
      page_(page),
      refuse_(std::move(refuse)) {
  setObjectName(QStringLiteral("CellEditor"));
  setWindowModality(Qt::ApplicationModal);
  refuseClose(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  if (field.type == 'D') {
    auto* date = new QDateEdit(this);
    date->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    date->setCalendarPopup(true);
    date->setMinimumDate(kEmptyDate);
    // Qt shows this text in place of the date only when the date equals the minimum, so kEmptyDate
    // must stay the minimum. It is a blank rather than an empty string, which would switch the
    // feature off.
    date->setSpecialValueText(QStringLiteral(" "));
    QDate shown = kEmptyDate;
    if (current.isDate() && !current.date().empty()) {
      int y = 0, m = 0, d = 0;
      current.date().toYmd(y, m, d);
      shown = QDate(y, m, d);
    }
    date->setDate(shown);
    editor_ = date;
  } else if (field.type == 'L') {
    auto* list = new QComboBox(this);
    list->addItems({QStringLiteral(".T."), QStringLiteral(".F.")});
    // Index 0 means true here and in value(), so the two items must keep their order. A value that
    // is not logical shows as ".F.".
    list->setCurrentIndex(current.isLogical() && current.logical() ? 0 : 1);
    editor_ = list;
  } else {
    auto* line = new QLineEdit(this);
    if (field.type == 'C') {
      line->setMaxLength(field.length);
      // Trailing blanks go first: a text padded to the field's width would fill the box to its
      // maximum length and leave no room to type.
      line->setText(
          qs(xbase::rTrim(current.isCharacter() ? current.text() : std::string()), page_));
    } else {
      // With 2 decimals "-12.34" and "12." can be typed, "12.345" cannot. An empty box passes too,
      // so a number can be cleared before another is typed.
      const QString pattern =
          isWholeNumberType(field)
              ? QStringLiteral("[-+]?[0-9]*")
              : QStringLiteral("[-+]?[0-9]*(\\.[0-9]{0,%1})?").arg(decimalsOf(field));
      line->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), line));
      if (current.isNumber()) {
        // Format 'f' keeps exponents out, which the validator would refuse; with 2 decimals 12.5
        // shows as "12.50".
        line->setText(QString::number(current.number(), 'f',
                                      isWholeNumberType(field) ? 0 : decimalsOf(field)));
      }
    }
    line->selectAll();
    editor_ = line;
  }
  // The editor covers its cell exactly: no frame of its own, no minimum beyond the cell.
  if (auto* box = qobject_cast<QLineEdit*>(editor_)) box->setFrame(false);
  if (auto* box = qobject_cast<QAbstractSpinBox*>(editor_)) box->setFrame(false);
  if (auto* box = qobject_cast<QComboBox*>(editor_)) box->setFrame(false);
  editor_->setMinimumSize(1, 1);
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  editor_->setObjectName(kEditorName);
  // The focused widget gets the keys before the dialog does, so they have to be caught on the
  // widget itself.
  editor_->installEventFilter(this);
  layout->addWidget(editor_);
  setFocusProxy(editor_);
}

xbase::Value CellEditor::value() const {
  if (auto* date = qobject_cast<QDateEdit*>(editor_)) {
    const QDate d = date->date();
    // The reverse of the constructor's mapping: the marker date becomes the empty date again and
    // is not stored as a day in the year 1000.
    if (d <= kEmptyDate) return xbase::Value::date(xbase::Date{});
    return xbase::Value::date(xbase::Date::fromYmd(d.year(), d.month(), d.day()));
  }
  if (auto* list = qobject_cast<QComboBox*>(editor_)) {
    return xbase::Value::logical(list->currentIndex() == 0);
  }
  // The constructor makes only three kinds of widget and two are ruled out above, so the unchecked
  // cast holds.
  const QString typed = static_cast<QLineEdit*>(editor_)->text();
  if (field_.type == 'C') {
    char32_t refused = 0;
    const std::optional<std::string> text = tableText(typed, page_, &refused);
    // This call has to raise, because the next line reads text, which is empty in this case.
    // tryStore() catches the failure.
    if (!text) refuseCharacter(refused, field_.name, *page_);
    return xbase::Value::character(*text);
  }
  const std::string text = cp(typed);
  // Numeric fields hold their width as text; the binary types have no such limit to carry.
  const bool textual = field_.type == 'N' || field_.type == 'F';
  return xbase::Value::number(xbase::numberFromText(text), textual ? field_.length : 20,
                              decimalsOf(field_));
}

void CellEditor::tryStore() {
  xbase::Value v;
  try {
    v = value();
  } catch (const xbase::FailureError& e) {
    // Only a character outside the code page is answered here, leaving the editor open for a
    // correction; other failures go on to the caller.
    if (e.failure().subcode != xbase::code(xbase::Subcode::NotInCodePage)) throw;
    if (refuse_) refuse_(e.failure());
    return;
  }
  if (store_(v)) accept();
}

bool CellEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      tryStore();
      return true;
    }
    if (key == Qt::Key_Escape) {
      reject();
      return true;
    }
    // An access key of the window beneath closes the editor as Escape does: never a letter
    // typed into the cell. (AltGr arrives as Ctrl+Alt on Windows and types its character.)
    const Qt::KeyboardModifiers mods = static_cast<QKeyEvent*>(event)->modifiers();
    // Alt+J closes the editor, while Alt pressed alone arrives as Key_Alt and leaves it open until
    // another key follows.
    if (mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier) &&
        key != Qt::Key_Alt) {
      reject();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace ui
