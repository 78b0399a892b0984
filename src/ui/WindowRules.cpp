#include "ui/WindowRules.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QObject>
#include <QWidget>

#include "app/codepage/Cp1252.h"
#include "ui/MessageBox.h"

namespace ui {
namespace {

// Refuses close events on the window it is installed on. QDialog::done() eats its own close
// event before it reaches this filter, so the program can still release its windows.
class CloseRefusal : public QObject {
 public:
  explicit CloseRefusal(QWidget* window) : QObject(window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_ || event->type() != QEvent::Close) {
      return QObject::eventFilter(watched, event);
    }
    event->ignore();
    showMessageBox(window_, QMessageBox::Critical, QString::fromLatin1(kCloseNotAllowed), QString(),
                   QMessageBox::Ok);
    return true;
  }

 private:
  QWidget* window_;
};

}  // namespace

void refuseClose(QWidget* window) { window->installEventFilter(new CloseRefusal(window)); }

QFont controlFont() {
#ifdef _WIN32
  // Windows: the system's dialog font, the one its own programs' controls use.
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
#else
  static const bool substituted = [] {
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
         QStringLiteral("Arimo"), QStringLiteral("Arial"), QStringLiteral("Helvetica"),
         QStringLiteral("Nimbus Sans"), QStringLiteral("FreeSans")});
    return true;
  }();
  (void)substituted;
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(kDrawnPointSize);
  return font;
#endif
}

void applyControlFont(QWidget* widget) { widget->setFont(controlFont()); }

int titleWidth(const QWidget* window) {
  constexpr int kIconAndBoxes = 80;
  QFont font = controlFont();
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(window->windowTitle()) * 7 / 4 + kIconAndBoxes;
}

// Setting the application's font without a class name also drops the fonts the platform
// theme gives menus, message boxes and tooltips of their own.
void applyProgramFont() { QApplication::setFont(controlFont()); }

QString qs(const std::string& cp1252) { return QString::fromStdString(app::toUtf8(cp1252)); }

std::string cp(const QString& text) { return app::fromUtf8Lossy(text.toStdString()); }

}  // namespace ui
