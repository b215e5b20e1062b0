/*
 * Builds two groups of radio buttons and turns the buttons chosen into a grid position. The
 * constructor makes both groups under the parent, and arrange must run later to place them, since
 * it installs the window's main layout. firstgridcolumn and firstgridrow read the buttons afresh
 * at each call, so nothing has to be updated when the user changes a choice.
 */
#include "fileio/layoutchoice.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lumo {

QRadioButton* addchoice(QGroupBox* group, const char* name, const char* caption) {
  auto* radio = new QRadioButton(QString::fromLatin1(caption), group);
  radio->setObjectName(QLatin1String(name));
  group->layout()->addWidget(radio);
  return radio;
}

QGroupBox* choicegroup(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QGroupBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QLatin1String(name));
  // addchoice adds its buttons through group->layout(), so the layout has to exist before the
  // first of them is made.
  new QVBoxLayout(box);
  return box;
}

Tlayoutchoice::Tlayoutchoice(QWidget* parent) {
  rowsGroup = choicegroup(parent, "rowsGroup", "Rows contain");
  norowRadio = addchoice(rowsGroup, "norowRadio", "Only data cells");
  rownameRadio = addchoice(rowsGroup, "rownameRadio", "Names, data");
  rowsymRadio = addchoice(rowsGroup, "rowsymRadio", "Symbols, names, data");
  rowcolorRadio = addchoice(rowsGroup, "rowcolorRadio", "Colors, symbols, names, data");
  rownameRadio->setChecked(true);

  columnsGroup = choicegroup(parent, "columnsGroup", "Columns contain");
  nocolumnRadio = addchoice(columnsGroup, "nocolumnRadio", "Only data cells");
  columnnameRadio = addchoice(columnsGroup, "columnnameRadio", "Names, data");
  columntypeRadio = addchoice(columnsGroup, "columntypeRadio", "Types, names, data");
  columnnameRadio->setChecked(true);
}

void Tlayoutchoice::arrange(QWidget* window, std::initializer_list<QWidget*> moregroups, QPushButton* ok,
                            QPushButton* cancel) const {
  auto* groups = new QHBoxLayout;
  groups->addWidget(rowsGroup);
  groups->addWidget(columnsGroup);
  for (QWidget* g : moregroups)
    groups->addWidget(g);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* main = new QVBoxLayout(window);
  main->addLayout(groups);
  main->addStretch();
  main->addLayout(buttons);
}

// Three columns can stand before the data, so "Symbols, names, data" starts at 2 and the data
// follow at 4. With no button checked the result is that of "Names, data".
int Tlayoutchoice::firstgridcolumn() const {
  if (norowRadio->isChecked()) return 4;
  if (rowsymRadio->isChecked()) return 2;
  if (rowcolorRadio->isChecked()) return 1;
  return 3;
}

int Tlayoutchoice::firstgridrow() const {
  if (nocolumnRadio->isChecked()) return 3;
  if (columntypeRadio->isChecked()) return 1;
  return 2;
}

}  // namespace lumo
