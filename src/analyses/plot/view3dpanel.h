// What the three 3-D windows share of their layout: the viewport left of a 152-pixel option panel,
// the panel's labelled dial and track bars, and the bottom row with "Save JPG image", Close, Copy
// and Print (no Help: there is no graph to set either).
#pragma once

#include <QString>

#include "graph/camerapanel.h"  // addtrack, addazimuthdial

class QDial;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class QWidget;

namespace lumo {

class Tbottompanel;
class Tview3d;

struct Tview3dlayout {
  QWidget* Layout1 = nullptr;  // what Print prints: viewport and panel
  Tview3d* Viewport3D1 = nullptr;
  QVBoxLayout* panel = nullptr;  // the option panel's column, for the window's controls
  Tbottompanel* bottomPanel = nullptr;
  QPushButton* savejpgButton = nullptr;
};

// Makes window a command window of that objectName and caption, destroyed when closed, and lays it
// out as above; Copy copies the viewport's picture, "Save JPG image" saves it, Help opens helppage.
Tview3dlayout makeview3dlayout(QWidget* window, const char* name, const QString& caption,
                               const QString& helppage);

}  // namespace lumo
