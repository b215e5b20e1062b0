/*
 * Builds the two modeless dialogs and keeps the earlier texts of their edit boxes. A button click
 * is passed on as a signal without data, so the receiver reads the text through findtext or
 * replacetext and the options from the check boxes. Those text calls also update the history
 * through taketext. Nothing here searches or acts on an option.
 */
#include "platform/finddialogs.h"
#include "platform/named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumo::platform {

namespace {

QComboBox* historybox(const char* name) {
  auto* box = named(new QComboBox, name);
  box->setEditable(true);
  // An editable combo box would otherwise add its text on Return; here the list grows only through
  // taketext and addsearchtext.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMinimumWidth(200);
  return box;
}

// The text of a history box, which becomes the newest of its earlier texts.
QString taketext(QComboBox* box) {
  const QString text = box->currentText();
  // Compared by case, so "Mean" and "mean" are two entries. An empty text, or one already listed,
  // leaves the list as it is.
  if (!text.isEmpty() && box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
    box->insertItem(0, text);
    // Inserting an item can change the current one and with it the edited text, so the text is put
    // back.
    box->setEditText(text);
  }
  return text;
}

}  // namespace

Tfinddialog::Tfinddialog(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("FindDialog1"));
  setWindowTitle(QStringLiteral("Find"));
  setModal(false);
  findEdit = historybox("findEdit");
  caseCheck = named(new QCheckBox(QStringLiteral("Case sensitive")), "caseCheck");
  closeiffoundCheck = named(new QCheckBox(QStringLiteral("Close if Found")), "closeiffoundCheck");
  // Only the starting state; the dialog does not close itself on a find, which is left to the
  // receiver of the signal.
  closeiffoundCheck->setChecked(true);
  wholewordCheck = named(new QCheckBox(QStringLiteral("Whole word Only")), "wholewordCheck");
  findButton = named(new QPushButton(QStringLiteral("Find")), "findButton");
  previousButton = named(new QPushButton(QStringLiteral("Previous")), "previousButton");
  closeButton = named(new QPushButton(QStringLiteral("Close")), "findcloseButton");
  // Return in the dialog presses this button.
  findButton->setDefault(true);

  auto* label = new QLabel(QStringLiteral("Find what:"));
  label->setBuddy(findEdit);
  auto* left = new QVBoxLayout;
  auto* what = new QHBoxLayout;
  what->addWidget(label);
  what->addWidget(findEdit, 1);
  left->addLayout(what);
  left->addWidget(caseCheck);
  left->addWidget(closeiffoundCheck);
  left->addWidget(wholewordCheck);
  left->addStretch(1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(findButton);
  buttons->addWidget(previousButton);
  buttons->addWidget(closeButton);
  buttons->addStretch(1);
  // The controls were created without a parent; installing the layouts on the dialog makes it
  // their parent, so it deletes them.
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);

  // Signal to signal: the click is re-emitted as find(), and the options are read at that moment,
  // not when they were ticked.
  connect(findButton, &QPushButton::clicked, this, &Tfinddialog::find);
  connect(previousButton, &QPushButton::clicked, this, &Tfinddialog::findprevious);
  // Closing hides the dialog, as deletion on close is not requested here, so the earlier texts and
  // the options are still there when it is shown again.
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

QString Tfinddialog::findtext() { return taketext(findEdit); }

Treplacedialog::Treplacedialog(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("ReplaceDialog1"));
  setWindowTitle(QStringLiteral("Replace"));
  setModal(false);
  // The object names differ from those of the find dialog, so a lookup by name can tell the
  // controls of the two apart.
  findEdit = historybox("replacefindEdit");
  replaceEdit = historybox("replaceEdit");
  caseCheck = named(new QCheckBox(QStringLiteral("Case sensitive")), "replacecaseCheck");
  wholewordCheck = named(new QCheckBox(QStringLiteral("Whole word Only")), "replacewholewordCheck");
  replaceButton = named(new QPushButton(QStringLiteral("Replace")), "replaceButton");
  closeButton = named(new QPushButton(QStringLiteral("Close")), "replacecloseButton");
  replaceButton->setDefault(true);

  auto* fields = new QGridLayout;
  auto* whatlabel = new QLabel(QStringLiteral("Find what:"));
  whatlabel->setBuddy(findEdit);
  auto* withlabel = new QLabel(QStringLiteral("Replace with:"));
  withlabel->setBuddy(replaceEdit);
  fields->addWidget(whatlabel, 0, 0);
  fields->addWidget(findEdit, 0, 1);
  fields->addWidget(withlabel, 1, 0);
  fields->addWidget(replaceEdit, 1, 1);
  auto* left = new QVBoxLayout;
  left->addLayout(fields);
  left->addWidget(caseCheck);
  left->addWidget(wholewordCheck);
  left->addStretch(1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(replaceButton);
  buttons->addWidget(closeButton);
  buttons->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);

  connect(replaceButton, &QPushButton::clicked, this, &Treplacedialog::replace);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

QString Treplacedialog::findtext() { return taketext(findEdit); }
// Each box has its own list: a replacement does not turn up among the search texts.
QString Treplacedialog::replacetext() { return taketext(replaceEdit); }

// Adds at the end of the list, whereas taketext puts a new text on top.
void Treplacedialog::addsearchtext(const QString& text) {
  // Read before the change, because adding the first item to an empty box selects it and would
  // overwrite what the user is typing.
  const QString shown = findEdit->currentText();
  if (findEdit->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) findEdit->addItem(text);
  findEdit->setEditText(shown);
}

}  // namespace lumo::platform
