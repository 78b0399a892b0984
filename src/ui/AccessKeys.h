// AccessKeys: every item of a menu reachable with a letter of its own.
//
// Items whose caption carries no "&" (in either language) are given one at the first free
// letter, a word's first letter before any other; letters already marked in the menu stay
// as they are. Free functions; nothing is kept.
#pragma once

#include <QString>

class QMenu;

namespace ui {

// The caption with "&" before its first letter that `taken` does not hold (lower case), and
// that letter added to taken; unchanged when it has one already or no letter is free.
QString withAccessKey(const QString& caption, QString& taken);

// Gives every item of menu, and of its submenus, an access key unique within its menu.
// REQUIRES: menu != nullptr.
void giveAccessKeys(QMenu* menu);

}  // namespace ui
