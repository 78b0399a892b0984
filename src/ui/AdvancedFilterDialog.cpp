/*
 * Builds the dialog from the filter in force and asks the player table which clauses it can test,
 * disabling the controls of the others. A change in a control leads to updateCount, which reads
 * the controls through choices, puts them into a copy of the filter and counts the players that
 * pass. The caller's filter changes only in runAdvancedFilterDialog, after the dialog was accepted
 * and destroyed; until then the dialog refers to it.
 */
#include "ui/AdvancedFilterDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>
#include <memory>

#include "app/core/TableAliases.h"
#include "app/failure/CallChain.h"
#include "app/i18n/Catalogue.h"
#include "ui/TableText.h"
#include "ui/WindowRules.h"
#include "xbase/text/Text.h"

namespace ui {

namespace {

QString tr8(const char* spanish) { return qs(app::translate(spanish)); }

// An absent value leaves the box empty, which eloOf reads back as no limit. A fraction in the
// value is dropped for display.
QLineEdit* eloBox(QWidget* parent, const char* name, std::optional<double> value) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setValidator(new QIntValidator(0, 99999, box));
  if (value) box->setText(QString::number(static_cast<long long>(*value)));
  return box;
}

// A list of the values present, after an item that chooses none; the chosen one selected.
QComboBox* valueList(QWidget* parent, const char* name, const std::vector<std::string>& values,
                     const std::optional<std::string>& chosen, const xbase::TableCodePage* page) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->addItem(tr8("(todas)"));
  for (std::size_t i = 0; i < values.size(); ++i) {
    list->addItem(qs(xbase::rTrim(values[i]), page));
    // Both sides are trimmed so that the padding of stored fields does not prevent a match. A
    // chosen value no longer in the table leaves the first item selected, which means no choice.
    if (chosen && xbase::rTrim(*chosen) == xbase::rTrim(values[i])) {
      list->setCurrentIndex(static_cast<int>(i) + 1);
    }
  }
  return list;
}

QLabel* buddyLabel(QWidget* parent, const char* spanish, QWidget* buddy) {
  auto* label = new QLabel(tr8(spanish), parent);
  label->setBuddy(buddy);
  return label;
}

// Empty or unreadable text fails the conversion and yields no limit rather than 0.
std::optional<double> eloOf(const QLineEdit* box) {
  bool ok = false;
  const int n = box->text().trimmed().toInt(&ok);
  return ok ? std::optional<double>(n) : std::nullopt;
}

}  // namespace

AdvancedFilterDialog::AdvancedFilterDialog(xbase::Workspace& workspace,
                                           const data::ListFilter& inForce, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      workspace_(workspace),
      inForce_(inForce) {
  setObjectName(QStringLiteral("frmFiltroAvanzado"));
  setWindowTitle(tr8("Filtro avanzado"));
  setWindowIcon(appIcon());
  setModal(true);
  applyControlFont(this);
  refuseClose(this);

  const data::AdvancedChoices& now = inForce.advanced;
  const xbase::WorkArea& players = workspace.require(app::kPlayerAlias);
  // The values and the name are the player table's texts, in its code page.
  const xbase::TableCodePage* page = players.codePage();
  // Each probe sets a single clause, so the answer tells whether the table can test that clause on
  // its own.
  const auto usable = [&](const data::AdvancedChoices& probe) {
    return data::canFilterBy(probe, players).ok();
  };

  eloMin_ = eloBox(this, "txtEloDesde", now.eloMin);
  eloMax_ = eloBox(this, "txtEloHasta", now.eloMax);
  eloMin_->setEnabled(usable({.eloMin = 0}));
  // One probe serves both limits, and choices relies on this by checking the lower box alone.
  eloMax_->setEnabled(eloMin_->isEnabled());

  category_ = new QComboBox(this);
  category_->setObjectName(QStringLiteral("cbxCategoria"));
  category_->addItem(tr8("(ninguna)"));
  for (data::AgeCategory c : data::kAgeCategories) {
    // Items follow the order of kAgeCategories after the "none" item; choices turns the index back
    // into a category by subtracting 1.
    category_->addItem(qs(std::string(data::label(c))));
    if (now.category == c) category_->setCurrentIndex(category_->count() - 1);
  }
  category_->setEnabled(usable({.category = data::AgeCategory::Sub8}));

  year_ = new QSpinBox(this);
  year_->setObjectName(QStringLiteral("spnAnoReferencia"));
  // The range must come before the value: a spin box starts with 0 to 99 and would clamp a year to
  // 99.
  year_->setRange(1900, 2100);
  year_->setValue(now.referenceYear.value_or(data::currentYear()));

  const bool fedUsable = usable({.federation = std::string("x")});
  // The values are read just when the field can be tested. The vector must stay unchanged
  // afterwards, because the list's indexes point into it.
  if (fedUsable) federations_ = data::distinctValues(workspace, "fed");
  federation_ = valueList(this, "cbxFed", federations_, now.federation, page);
  federation_->setEnabled(fedUsable);
  const bool catUsable = usable({.cat = std::string("x")});
  if (catUsable) cats_ = data::distinctValues(workspace, "cat");
  cat_ = valueList(this, "cbxCat", cats_, now.cat, page);
  cat_->setEnabled(catUsable);

  name_ = new QLineEdit(qs(now.nameContains, page), this);
  name_->setObjectName(QStringLiteral("txtNombreContiene"));
  name_->setMaxLength(255);
  name_->setEnabled(usable({.nameContains = "x"}));

  auto* form = new QFormLayout;
  form->addRow(buddyLabel(this, "Elo &desde", eloMin_), eloMin_);
  form->addRow(buddyLabel(this, "Elo &hasta", eloMax_), eloMax_);
  // The literal is split because "a" is a hexadecimal digit and would otherwise be read as part of
  // the \xED escape.
  form->addRow(buddyLabel(this,
                          "Categor\xED"
                          "a de &edad",
                          category_),
               category_);
  form->addRow(buddyLabel(this, "A\xF1o de &referencia", year_), year_);
  form->addRow(buddyLabel(this, "&Federaci\xF3n", federation_), federation_);
  form->addRow(buddyLabel(this, "Valor de &Cat", cat_), cat_);
  form->addRow(buddyLabel(this, "El &nombre contiene", name_), name_);

  countLabel_ = new QLabel(this);
  countLabel_->setObjectName(QStringLiteral("lblJugadoresVisibles"));

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(tr8("Aceptar"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("btnAceptar"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(tr8("Cancelar"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("btnCancelar"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(countLabel_);
  layout->addWidget(buttons);
  // The dialog's size is dictated by the layout, so a minimum width has to come from an item
  // inside it, the spacer below.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Wide enough for its title in either language (the Basque one is longer).
  const QMargins margins = layout->contentsMargins();
  // The layout adds its margins around the spacer, so they are taken off first: a title width of
  // 300 with margins of 11 needs a spacer of 278.
  layout->addItem(new QSpacerItem(titleWidth(this) - margins.left() - margins.right(), 0,
                                  QSizePolicy::Fixed, QSizePolicy::Fixed));

  // The reference year matters only with an age category, so it is enabled when one is chosen;
  // then the count is renewed.
  const auto changed = [this] {
    year_->setEnabled(category_->isEnabled() && category_->currentIndex() > 0);
    updateCount();
  };
  // The signals are connected after the controls have been filled, so filling them does not set
  // off a count for each one. The single call to changed at the end sets the year's state and the
  // first count.
  connect(eloMin_, &QLineEdit::textChanged, this, changed);
  connect(eloMax_, &QLineEdit::textChanged, this, changed);
  connect(name_, &QLineEdit::textChanged, this, changed);
  for (QComboBox* list : {category_, federation_, cat_}) {
    connect(list, &QComboBox::currentIndexChanged, this, changed);
  }
  connect(year_, &QSpinBox::valueChanged, this, changed);
  changed();
}

// A disabled control contributes nothing, whatever it shows, so a clause the table cannot test
// does not get into the filter.
data::AdvancedChoices AdvancedFilterDialog::choices() const {
  data::AdvancedChoices c;
  if (eloMin_->isEnabled()) {
    c.eloMin = eloOf(eloMin_);
    c.eloMax = eloOf(eloMax_);
  }
  if (category_->isEnabled() && category_->currentIndex() > 0) {
    // Item 0 is "none", so item 3 stands for kAgeCategories[2].
    c.category = data::kAgeCategories[static_cast<std::size_t>(category_->currentIndex() - 1)];
    c.referenceYear = year_->value();
  }
  if (federation_->isEnabled() && federation_->currentIndex() > 0) {
    // Takes the value as stored, with its padding, and not the trimmed text on show; the list's
    // item 2 is federations_[1].
    c.federation = federations_[static_cast<std::size_t>(federation_->currentIndex() - 1)];
  }
  if (cat_->isEnabled() && cat_->currentIndex() > 0) {
    c.cat = cats_[static_cast<std::size_t>(cat_->currentIndex() - 1)];
  }
  if (name_->isEnabled())
    c.nameContains = cp(name_->text(), workspace_.require(app::kPlayerAlias).codePage());
  return c;
}

void AdvancedFilterDialog::updateCount() {
  const BusyCursor busy;
  // A copy, so that trying out choices leaves the caller's filter alone and cancelling has nothing
  // to restore.
  data::ListFilter filter = inForce_;
  filter.advanced = choices();
  count_ = data::countPassing(workspace_,
                              data::composeListFilter(workspace_, filter, data::currentYear()));
  countLabel_->setText(tr8("Jugadores visibles:") + QStringLiteral(" ") + QString::number(count_));
}

void runAdvancedFilterDialog(QWidget* parent, xbase::Workspace& workspace, app::ModuleState& state,
                             data::ListFilter& filter, data::GridPort& grid) {
  app::Routine guard("RD_FILTROAVANZADO", __LINE__);
  std::unique_ptr<AdvancedFilterDialog> dialog;
  {
    // Gathering the values present and the first count reads the whole table.
    const BusyCursor busy;
    dialog = std::make_unique<AdvancedFilterDialog>(workspace, filter, parent);
  }
  // Any other ending returns before the filter, the table or the grid is touched.
  if (dialog->exec() != QDialog::Accepted) return;
  const data::AdvancedChoices chosen = dialog->choices();
  // The choices have been copied out, so the dialog can go before filter changes, to which it
  // holds a reference.
  dialog.reset();
  guard.at(__LINE__);
  const BusyCursor busy;
  // Replaces the advanced part alone; the filter dialog's part stays in force.
  filter.advanced = chosen;
  data::applyListFilter(workspace, state, filter, data::currentYear());
  xbase::WorkArea& players = workspace.require(app::kPlayerAlias);
  // The grid is given the record on which the player table stands once the filter is applied.
  grid.setValue(players.recNo());
  grid.refresh();
}

}  // namespace ui
