#include "fileio/layoutchoice.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lumo {

namespace {

QRadioButton* choice(QGroupBox* group, const char* name, const char* caption) {
  auto* radio = new QRadioButton(QString::fromLatin1(caption), group);
  radio->setObjectName(QLatin1String(name));
  group->layout()->addWidget(radio);
  return radio;
}

QGroupBox* group(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QGroupBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QLatin1String(name));
  new QVBoxLayout(box);
  return box;
}

}  // namespace

Tlayoutchoice::Tlayoutchoice(QWidget* parent) {
  rowsGroup = group(parent, "rowsGroup", "Rows contain");
  norowRadio = choice(rowsGroup, "norowRadio", "Only data cells");
  rownameRadio = choice(rowsGroup, "rownameRadio", "Names, data");
  rowsymRadio = choice(rowsGroup, "rowsymRadio", "Symbols, names, data");
  rowcolorRadio = choice(rowsGroup, "rowcolorRadio", "Colors, symbols, names, data");
  rownameRadio->setChecked(true);

  columnsGroup = group(parent, "columnsGroup", "Columns contain");
  nocolumnRadio = choice(columnsGroup, "nocolumnRadio", "Only data cells");
  columnnameRadio = choice(columnsGroup, "columnnameRadio", "Names, data");
  columntypeRadio = choice(columnsGroup, "columntypeRadio", "Types, names, data");
  columnnameRadio->setChecked(true);
}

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
