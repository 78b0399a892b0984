// QtTexts: Qt's own texts (file dialogs, standard buttons, the editing menu of text boxes)
// in the interface language.
//
// Spanish comes from Qt's own translation, qtbase_es.qm of Debian's qt6-translations-l10n in
// Qt's translations folder. Qt has no Basque one: in Basque the texts users meet are put
// through the program's catalogue instead, by the Spanish texts Qt's translation gives them,
// so one Basque catalogue serves the program and Qt. Texts outside that list stay as Qt has
// them. The translator in force lives until the next call or the application's end.
#pragma once

#include <QString>

namespace ui {

enum class QtLanguage { kSpanish, kBasque, kQtsOwn };  // kQtsOwn: English, as Qt writes them

// Puts Qt's texts in the language; false when its translation could not be loaded (Qt's
// texts then stay English). REQUIRES: a QApplication.
bool useQtTexts(QtLanguage language);

// The Spanish text the program's catalogue knows a Qt text by, or null when none.
const char* spanishKeyOfQtText(const char* context, const char* sourceText);

}  // namespace ui
