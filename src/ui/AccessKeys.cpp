/*
 * Gives menu captions their "&" marks, with the letters in use gathered in one lower-case string
 * per menu. Marked captions are collected before any new letter is handed out.
 */
#include "ui/AccessKeys.h"

#include <QAction>
#include <QMenu>

namespace ui {

namespace {

// The letter an "&" marks in caption, lower case; null when none ("&&" is a plain "&").
QChar markedLetter(const QString& caption) {
  // Stops one short of the end, so a trailing "&" marks nothing.
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return caption[i + 1].toLower();
  }
  return QChar();
}

// ASCII letters and digits only; accented letters are passed over.
bool usable(QChar c) { return c.isLetterOrNumber() && c.unicode() < 0x80; }

}  // namespace

QString withAccessKey(const QString& caption, QString& taken) {
  const QChar marked = markedLetter(caption);
  if (!marked.isNull()) {
    if (!taken.contains(marked)) taken += marked;
    return caption;
  }
  // Two passes, first over word starts, then over any letter: with "c" taken, "Copy row" becomes
  // "Copy &row", not "C&opy row".
  for (const bool wordStarts : {true, false}) {
    for (qsizetype i = 0; i < caption.size(); ++i) {
      const QChar c = caption[i];
      const bool starts = i == 0 || !caption[i - 1].isLetterOrNumber();
      if (!usable(c) || (wordStarts && !starts) || taken.contains(c.toLower())) continue;
      taken += c.toLower();
      QString out = caption;
      out.insert(i, QLatin1Char('&'));
      return out;
    }
  }
  return caption;
}

void giveAccessKeys(QMenu* menu) {
  QString taken;
  const QList<QAction*> actions = menu->actions();
  // Keys the captions mark already are kept: they are taken first.
  for (QAction* a : actions) {
    const QChar marked = markedLetter(a->text());
    if (!marked.isNull() && !taken.contains(marked)) taken += marked;
  }
  for (QAction* a : actions) {
    if (a->isSeparator() || a->text().isEmpty()) continue;
    a->setText(withAccessKey(a->text(), taken));
    // The recursion starts with an empty taken, so a submenu may reuse its parent's letters.
    if (a->menu() != nullptr) giveAccessKeys(a->menu());
  }
}

}  // namespace ui
