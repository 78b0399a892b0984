/*
 * Switches the language of Qt's built-in texts by keeping at most one translator of its own
 * installed on the application. useQtTexts first takes away the translator of the previous call,
 * then installs either Qt's Spanish file or a CatalogueTranslator, or nothing for Qt's English.
 * The Basque path works in two steps: kQtTexts leads from Qt's context and English text to a
 * Spanish key, and the program's catalogue leads from that key to the text shown.
 */
#include "ui/QtTexts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstring>

#include "app/i18n/Catalogue.h"
#include "ui/WindowRules.h"

namespace ui {

namespace {

// One row of the lookup table. Context and source must equal what Qt passes, ampersands included,
// or the row is never found: "New Folder" and "&New Folder" therefore need a row each.
struct QtText {
  const char* context;
  const char* source;   // Qt's English text
  const char* spanish;  // as Qt's Spanish translation has it: the catalogue's key (Windows-1252)
};

// The texts of the dialogs the program opens (saving a file, message boxes) and of the text
// boxes' menu.
constexpr QtText kQtTexts[] = {
    {"QFileDialog", "Look in:", "Ver en:"},
    {"QFileDialog", "File &name:", "&Nombre de fichero:"},
    {"QFileDialog", "Files of type:", "Ficheros de tipo:"},
    {"QFileDialog", "&Save", "&Guardar"},
    {"QFileDialog", "&Open", "&Abrir"},
    {"QFileDialog", "Save As", "Guardar como"},
    {"QFileDialog", "Back", "Atr\xE1s"},
    {"QFileDialog", "Forward", "Siguiente"},
    {"QFileDialog", "Parent Directory", "Directorio superior"},
    {"QFileDialog", "Create New Folder", "Crear nueva carpeta"},
    {"QFileDialog", "List View", "Vista de lista"},
    {"QFileDialog", "Detail View", "Vista detallada"},
    {"QFileDialog", "New Folder", "Nueva carpeta"},
    {"QFileDialog", "&New Folder", "&Nueva carpeta"},
    {"QFileDialog", "&Rename", "Cambia&r de nombre"},
    {"QFileDialog", "&Delete", "&Borrar"},
    {"QFileDialog", "Show &hidden files", "Mostrar los fic&heros ocultos"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?",
     "El fichero %1 ya existe.\n\xBF"
     "Desea reemplazarlo?"},
    {"QFileSystemModel", "Name", "Nombre"},
    {"QFileSystemModel", "Size", "Tama\xF1o"},
    {"QFileSystemModel", "Type", "Tipo"},
    {"QFileSystemModel", "Date Modified", "\xDAltima modificaci\xF3n"},
    {"QPlatformTheme", "OK", "Aceptar"},
    {"QPlatformTheme", "Cancel", "Cancelar"},
    {"QPlatformTheme", "Save", "Guardar"},
    {"QPlatformTheme", "Open", "Abrir"},
    {"QPlatformTheme", "Close", "Cerrar"},
    {"QPlatformTheme", "&Yes", "&S\xED"},
    {"QPlatformTheme", "&No", "&No"},
    {"QMessageBox", "OK", "Aceptar"},
    {"QDialogButtonBox", "OK", "Aceptar"},
    {"QLineEdit", "&Undo", "&Deshacer"},
    {"QLineEdit", "&Redo", "&Rehacer"},
    {"QLineEdit", "Cu&t", "Cor&tar"},
    {"QLineEdit", "&Copy", "&Copiar"},
    {"QLineEdit", "&Paste", "&Pegar"},
    {"QLineEdit", "Delete", "Borrar"},
    {"QLineEdit", "Select All", "Seleccionar todo"},
    {"QWidgetTextControl", "&Undo", "&Deshacer"},
    {"QWidgetTextControl", "&Redo", "&Rehacer"},
    {"QWidgetTextControl", "Cu&t", "Cor&tar"},
    {"QWidgetTextControl", "&Copy", "&Copiar"},
    {"QWidgetTextControl", "&Paste", "&Pegar"},
    {"QWidgetTextControl", "Delete", "Borrar"},
    {"QWidgetTextControl", "Select All", "Seleccionar todo"},
    {"QAbstractSpinBox", "&Select All", "&Seleccionar todo"},
    {"QAbstractSpinBox", "&Step up", "&Aumentar"},
    {"QAbstractSpinBox", "Step &down", "Re&ducir"},
};

// Basque: Qt's texts through the program's catalogue.
class CatalogueTranslator : public QTranslator {
 public:
  using QTranslator::QTranslator;
  // No translation file is loaded into this object, so the base class would report it empty, and
  // Qt does not announce a language change for an empty translator.
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* sourceText, const char* = nullptr,
                    int = -1) const override {
    // For "&Copy" in QLineEdit the key is "&Copiar", and the catalogue's text for that key is
    // returned. A null QString means "not translated here": Qt then asks any other installed
    // translator and at last uses its source text.
    const char* key = spanishKeyOfQtText(context, sourceText);
    if (key == nullptr) return {};
    const std::string translated = app::translate(key);
    // A text the catalogue does not hold stays Qt's own rather than turning Spanish.
    if (translated == key) return {};
    return qs(translated);
  }
};

// Holds the installed translator between calls, null when there is none. It returns a reference so
// that useQtTexts can replace the pointer itself.
QTranslator*& inForce() {
  static QTranslator* translator = nullptr;
  return translator;
}

}  // namespace

// A linear search with exact, case-sensitive comparison. The context takes part because the same
// English text can occur in several Qt classes.
const char* spanishKeyOfQtText(const char* context, const char* sourceText) {
  if (context == nullptr || sourceText == nullptr) return nullptr;
  for (const QtText& t : kQtTexts) {
    if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, sourceText) == 0) {
      return t.spanish;
    }
  }
  return nullptr;
}

bool useQtTexts(QtLanguage language) {
  QTranslator*& translator = inForce();
  if (translator != nullptr) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
    // Cleared at once, since the early returns below would otherwise leave a dangling pointer for
    // the next call to delete.
    translator = nullptr;
  }
  if (language == QtLanguage::kQtsOwn) return true;
  if (language == QtLanguage::kBasque) {
    // The application is the parent, so a translator still in force at the end is deleted with it.
    translator = new CatalogueTranslator(QCoreApplication::instance());
  } else {
    translator = new QTranslator(QCoreApplication::instance());
    // A Windows folder carries Qt's catalogue beside the program; a Linux system keeps it
    // with Qt.
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
    // The folder beside the program is tried first; Qt's own folder is searched only when that
    // load fails.
    if (!translator->load(QStringLiteral("qtbase_es"), beside) &&
        !translator->load(QStringLiteral("qtbase_es"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      // It was never installed, so deleting it is enough, and the null pointer tells the next call
      // that nothing needs removing.
      delete translator;
      translator = nullptr;
      return false;
    }
  }
  // Installed only once it can answer, because installing makes Qt send a LanguageChange event, on
  // which widgets may fetch their texts again.
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace ui
