/*
 * Builds a modal one-line question whose two buttons end exec() with accept or reject. The caller
 * reads the answer through text() while the object still exists.
 */
#include "ui/InputBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/WindowRules.h"
#include "ui/WindowTitle.h"

namespace ui {

InputBox::InputBox(const std::string& prompt, const std::string& title, const std::string& initial,
                   QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("InputBox"));
  setExactWindowTitle(this, qs(title));
  setWindowIcon(appIcon());
  setWindowModality(Qt::ApplicationModal);
  // Drops the title bar's context help button and keeps the other flags.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  refuseClose(this);

  auto* label = new QLabel(qs(prompt), this);
  edit_ = new QLineEdit(qs(initial), this);
  edit_->setObjectName(QStringLiteral("txtInput"));
  auto* ok = new QPushButton(QStringLiteral("Aceptar"), this);
  ok->setObjectName(QStringLiteral("btnAceptar"));
  // As the default button, it also answers Enter typed in the text box.
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
  cancel->setObjectName(QStringLiteral("btnCancelar"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(edit_);
  layout->addLayout(buttons);
  edit_->setFocus();
}

// Gives the box's current content, after a cancel too, so the result of exec() must be checked to
// tell an empty or unchanged answer from a cancelled one.
std::string InputBox::text() const { return cp(edit_->text()); }

}  // namespace ui
