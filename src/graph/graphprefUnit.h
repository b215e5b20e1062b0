// The preferences window of one graph: it edits the graph context's settings in place and renders
// the graph again at once, exports it to a file and writes its concentration ellipses as text.
// newgraph makes one for every context and freegraph destroys it.
#pragma once

#include <QWidget>

#include "graph/grcontext.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace lumo {

class TgraphprefForm : public QWidget {
  Q_OBJECT
public:
  // owner: the window that plots the graph; the preferences window is one of its windows.
  explicit TgraphprefForm(QWidget* owner);

  grcontextP mygrc = nullptr;

  // "Appearance"
  QCheckBox *colorsCheck, *thickCheck, *filledregionsCheck, *frameCheck, *pointCheck;
  QDoubleSpinBox* symbolsizeSpin;
  QSpinBox *rotationSpin, *ellipseSpin, *repelSpin;
  QFontComboBox* FontNamePicker1;
  QComboBox* FontSizePicker1;
  QLineEdit* titleEdit;
  // "Viewport"
  QLineEdit *xstartEdit, *xendEdit, *ystartEdit, *yendEdit;
  QPushButton* equalButton;
  QToolButton *zoominButton, *zoomoutButton, *uppanButton, *downpanButton, *leftpanButton, *rightpanButton;
  // "Axes"
  QCheckBox *gridCheck, *axesCheck, *centerAxCheck, *logxCheck, *logyCheck;
  QSpinBox *xtickSpinBox, *ytickSpinBox;
  QLineEdit *xlabelEdit, *ylabelEdit;
  // "Size (pixels)"
  QSpinBox *widthNumberBox, *heightNumberBox;
  // "Color gradient"
  QComboBox* colorCombo;
  QLineEdit *colorminEdit, *colormaxEdit;
  QCheckBox* invertCheck;
  // "Color scheme"
  QComboBox* schemeCombo;
  // "Export"
  QComboBox* ComboBox1;
  QPushButton *expImageButton, *expEllipsButton, *basketButton, *closeButton;

  // The extension "Save as..." proposes, from ComboBox1.
  QString defaultextension = QStringLiteral("svg");

  // Copies the context's settings into the controls without any of them acting.
  void init();

  void gridCheckChange();
  void axesCheckChange();
  void centerAxCheckChange();
  void colorsCheckChange();
  void thickCheckChange();
  void frameCheckChange();
  void pointCheckChange();
  void invertCheckChange();
  void symbolsizeSpinChange();
  void rotationSpinChange();
  void ellipseSpinChange();
  void repelSpinChange();
  void xtickSpinBoxChange();
  void ytickSpinBoxChange();
  void xlabelEditChange();
  void ylabelEditChange();
  void titleEditChange();
  void colorComboChange();
  void FontNamePicker1FontNameSelected();
  void FontSizePicker1FontSizeSelected();
  void logxCheckChange();
  void logyCheckChange();
  void filledregionsCheckChange();
  void schemeComboChange();
  void xstartEditChange();
  void xendEditChange();
  void ystartEditChange();
  void yendEditChange();
  void colorminEditChange();
  void colormaxEditChange();
  void zoominButtonClick();
  void zoomoutButtonClick();
  void uppanButtonClick();
  void downpanButtonClick();
  void leftpanButtonClick();
  void rightpanButtonClick();
  void equalButtonClick();
  void widthNumberBoxChange();
  void widthNumberBoxChangeTracking();
  void heightNumberBoxChange();
  void heightNumberBoxChangeTracking();
  void ComboBox1Change();
  void expImageButtonClick();
  void expEllipsButtonClick();
  void basketButtonClick();
  void closeButtonClick();

private:
  void FormCreate();
  // drawgraph and a repaint of the paint box.
  void redraw();
  void setscaleandredraw();
  // The commit rule of the numeric edits: true with the value when the text is a finished number.
  bool committed(const QLineEdit* edit, double& value) const;
  // The viewport about its centre to 2 x half of its range on both axes, through the four edits.
  void zoom(double half);
  // The viewport moved by a tenth of its range along one axis (direction +1 or -1), through its edits.
  void pan(bool xaxis, double direction);
  // The owner window resized so that the graph gets the size entered in a size box.
  void resizeowner(bool width, bool tracking);
  QWidget* owner() const;
};

}  // namespace lumo
