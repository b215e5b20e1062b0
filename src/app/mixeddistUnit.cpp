/*
 * Asks the user for one choice per column type when a mixed-type distance needs them. The
 * installed hook builds a fresh dialog for each request, hands it the column counts, runs it
 * modally and then reads the four combo boxes back as indices. The counts must arrive before the
 * dialog is shown, since they decide which boxes stay enabled.
 */
#include "app/mixeddistUnit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "platform/dialogs.h"

namespace lumo {

namespace {

QComboBox* choicecombo(QWidget* parent, const char* name, mixedtype type) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  // Items go in the order of mixedchoices, so the current index of the box is also the position of
  // the choice in that list.
  for (const auto& choice : mixedchoices(type))
    combo->addItem(QString::fromUtf8(choice.label));
  combo->setCurrentIndex(0);
  return combo;
}

QLabel* caption(QWidget* parent, const char* name, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

}  // namespace

TmixeddistForm::TmixeddistForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("mixeddistForm"));
  setWindowTitle(QStringLiteral("Form1"));
  Label1 = caption(this, "Label1", "Continuous or unspecified variables");
  contCombo = choicecombo(this, "contCombo", mixednumeric);
  Label2 = caption(this, "Label2", "Ordinal variates");
  ordinalCombo = choicecombo(this, "ordinalCombo", mixedordinal);
  Label3 = caption(this, "Label3", "Nominal variates");
  nominalCombo = choicecombo(this, "nominalCombo", mixednominal);
  Label4 = caption(this, "Label4", "Binary variates");
  binaryCombo = choicecombo(this, "binaryCombo", mixedbinary);
  closeButton = new QPushButton(QStringLiteral("Close"), this);
  closeButton->setObjectName(QStringLiteral("closeButton"));

  auto* layout = new QVBoxLayout(this);
  for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(contCombo),
                     static_cast<QWidget*>(Label2), static_cast<QWidget*>(ordinalCombo),
                     static_cast<QWidget*>(Label3), static_cast<QWidget*>(nominalCombo),
                     static_cast<QWidget*>(Label4), static_cast<QWidget*>(binaryCombo)})
    layout->addWidget(w);
  layout->addStretch();
  layout->addWidget(closeButton, 0, Qt::AlignHCenter);
  resize(283, 276);

  connect(closeButton, &QPushButton::clicked, this, &TmixeddistForm::closeButtonClick);
  FormCreate();
}

void TmixeddistForm::FormCreate() { numcont = numord = numnom = numbin = 0; }

// Boxes are only switched off here, not on again, so a form serves one selection. With 3 numeric
// and 2 binary columns, the ordinal and nominal boxes go grey and keep the index they were built
// with.
void TmixeddistForm::counttypes(const mixedcounts& counts) {
  numcont = counts[mixednumeric];
  numord = counts[mixedordinal];
  numnom = counts[mixednominal];
  numbin = counts[mixedbinary];
  if (numcont == 0) contCombo->setEnabled(false);
  if (numord == 0) ordinalCombo->setEnabled(false);
  if (numnom == 0) nominalCombo->setEnabled(false);
  if (numbin == 0) binaryCombo->setEnabled(false);
}

void TmixeddistForm::closeButtonClick() { close(); }

void installmixeddistchooser() {
  setmixedchooser([](void* owner, const mixedcounts& counts, std::array<std::int32_t, 4>& positions) {
    // Widgets live on the UI thread only; elsewhere every type keeps its first index.
    auto* app = QCoreApplication::instance();
    // Returning here leaves positions untouched, so the first index holds only if the caller
    // filled it in beforehand.
    if (!app || QThread::currentThread() != app->thread()) return;
    TmixeddistForm form(static_cast<QWidget*>(owner));
    form.counttypes(counts);
    platform::execdialog(form);
    // Read however the dialog was closed, as the result of execdialog is not looked at; disabled
    // boxes are read too.
    positions = {form.contCombo->currentIndex(), form.ordinalCombo->currentIndex(),
                 form.nominalCombo->currentIndex(), form.binaryCombo->currentIndex()};
  });
}

}  // namespace lumo
