// Qt's own texts in the interface language: Spanish from Qt's translation, Basque through the
// program's catalogue.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/i18n/Catalogue.h"
#include "ui/QtTexts.h"
#include "ui/support/QStringPrinter.h"

namespace {

// Filled by seen() in the order of its return list, so a field added here must be added there at
// the same place.
struct Seen {
  QString lookIn, fileName, fileType, accept, reject, ok;
};

// Builds both widgets afresh at each call and never shows them, so the texts are those of the
// language set just before. Call it after useQtTexts.
Seen seen() {
  QFileDialog dialog(nullptr, QStringLiteral("x"));
  // A native dialog would bring the platform's texts; Qt's own takes them from the translation
  // under test.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Makes the accept button read Save ("&Guardar") instead of Open.
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  QMessageBox box(QMessageBox::Information, QString(), QString(), QMessageBox::Ok);
  return {dialog.labelText(QFileDialog::LookIn),   dialog.labelText(QFileDialog::FileName),
          dialog.labelText(QFileDialog::FileType), dialog.labelText(QFileDialog::Accept),
          dialog.labelText(QFileDialog::Reject),   box.button(QMessageBox::Ok)->text()};
}

TEST(QtTexts, FileDialogsAndStandardButtonsSpeakTheInterfaceLanguage) {
  app::setLanguage("sp_SP", RANKDESK_BINARY_DIR);
  if (!ui::useQtTexts(ui::QtLanguage::kSpanish)) {
    // The language outlives the test, so it is put back before skipping too.
    app::setLanguage("en_US");
    GTEST_SKIP() << "Qt's Spanish translation (qt6-translations-l10n) is not installed";
  }
  Seen es = seen();
  EXPECT_EQ(es.lookIn, QStringLiteral("Ver en:"));
  EXPECT_EQ(es.fileName, QStringLiteral("&Nombre de fichero:"));
  EXPECT_EQ(es.accept, QStringLiteral("&Guardar"));
  EXPECT_EQ(es.reject, QStringLiteral("Cancelar"));
  EXPECT_EQ(es.ok, QStringLiteral("Aceptar"));

  app::setLanguage("eu_EU", RANKDESK_BINARY_DIR);
  // Basque needs no installed Qt translation, so false is a failure here, not a reason to skip.
  ASSERT_TRUE(ui::useQtTexts(ui::QtLanguage::kBasque));
  Seen eu = seen();
  EXPECT_EQ(eu.lookIn, QStringLiteral("Begiratu hemen:"));
  EXPECT_EQ(eu.fileName, QStringLiteral("Fitxategi-&izena:"));
  EXPECT_EQ(eu.fileType, QStringLiteral("Fitxategi mota:"));
  EXPECT_EQ(eu.accept, QStringLiteral("&Gorde"));
  EXPECT_EQ(eu.reject, QStringLiteral("Utzi"));
  EXPECT_EQ(eu.ok, QStringLiteral("Onartu"));

  // Both settings go back, or later tests in this process would run with Basque texts.
  app::setLanguage("en_US");
  ui::useQtTexts(ui::QtLanguage::kQtsOwn);
}

TEST(QtTexts, EveryQtTextPutThroughTheCatalogueHasABasqueTranslation) {
  app::setLanguage("eu_EU", RANKDESK_BINARY_DIR);
  for (const auto& [context, source] :
       std::vector<std::pair<const char*, const char*>>{{"QFileDialog", "Look in:"},
                                                        {"QFileSystemModel", "Date Modified"},
                                                        {"QPlatformTheme", "&Yes"},
                                                        {"QLineEdit", "Select All"}}) {
    const char* key = ui::spanishKeyOfQtText(context, source);
    ASSERT_NE(key, nullptr) << source;
    // A text that comes back equal to its key counts as untranslated.
    EXPECT_NE(app::translate(key), key) << key;
  }
  EXPECT_EQ(ui::spanishKeyOfQtText("QFileDialog", "no such text"), nullptr);
  app::setLanguage("en_US");
}

}  // namespace
