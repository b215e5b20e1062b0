// The two groups in which both import windows ask how the file's sheet is laid out: what its rows
// and its columns hold before the data. The choices give the grid cell the file's first cell goes to.
#pragma once

#include <initializer_list>

class QGroupBox;
class QPushButton;
class QRadioButton;
class QWidget;

namespace lumo {

struct Tlayoutchoice {
  // Makes the groups "Rows contain" and "Columns contain" in parent, "Names, data" chosen in both.
  explicit Tlayoutchoice(QWidget* parent);

  QGroupBox *rowsGroup, *columnsGroup;
  QRadioButton *norowRadio, *rownameRadio, *rowsymRadio, *rowcolorRadio;
  QRadioButton *nocolumnRadio, *columnnameRadio, *columntypeRadio;

  // Lays out the window: the two groups and the window's own side by side, its buttons below them.
  void arrange(QWidget* window, std::initializer_list<QWidget*> moregroups, QPushButton* ok,
               QPushButton* cancel) const;

  // The grid column a line's first cell goes to: 4 for data only, 3 from the names, 2 from the
  // symbols, 1 from the colours.
  int firstgridcolumn() const;
  // The grid row the first line goes to: 3 for data only, 2 from the names, 1 from the types.
  int firstgridrow() const;
};

// A group of radio buttons, and one button more in it (objectName and caption as given).
QGroupBox* choicegroup(QWidget* parent, const char* name, const char* caption);
QRadioButton* addchoice(QGroupBox* group, const char* name, const char* caption);

}  // namespace lumo
