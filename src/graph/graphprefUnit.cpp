/*
 * Builds the graph preferences window and carries settings both ways between its controls and the
 * graph context mygrc. The constructor makes the controls and ends by wiring their signals; init
 * then copies the context into them with signals held back, and from there a changed control
 * writes its field and has the graph rendered or its window resized. Most settings go through
 * redraw, those that move the viewport call setscale first, and the two that affect how objects
 * are built go through the owner's plotcallback. Zooming and panning work by setting the text of
 * the viewport edits, so they take the same path as typing. The last export scale and resolution
 * are shared by the windows of one run, while the rest lives in the context or the controls.
 */
#include "graph/graphprefUnit.h"

#include "graph/basketUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <optional>
#include <vector>

#include "graph/graphbox.h"
#include "graph/grexport.h"
#include "graph/grrender.h"
#include "graph/grscale.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"
#include "platform/named.h"
#include "platform/savefile.h"

namespace lumo {

namespace {

// The text shown for a number. Zoom and pan send their limits through it and have them parsed
// again, so the graph gets the value this text spells, not the double it came from.
QString numbertext(double x) { return QString::fromStdString(formatg(x)); }

QCheckBox* checkbox(QWidget* parent, const char* name, const char* caption) {
  return named(new QCheckBox(QLatin1String(caption), parent), name);
}

QSpinBox* intspin(QWidget* parent, const char* name, int lo, int hi, int value) {
  auto* s = named(new QSpinBox(parent), name);
  // The range goes first because a new spin box runs from 0 to 99 and clamps what it is given: 150
  // set before the range would end up as 99.
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

// SP_CustomBase stands for "no icon" here: the button then shows text, as the zoom buttons do with
// + and -. With any other icon the text is ignored.
QToolButton* iconbutton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const char* text,
                        const char* tip) {
  auto* b = named(new QToolButton(parent), name);
  if (icon != QStyle::SP_CustomBase)
    b->setIcon(parent->style()->standardIcon(icon));
  else
    b->setText(QLatin1String(text));
  b->setToolTip(QLatin1String(tip));
  return b;
}

// One row of a group: a caption and its control.
void addrow(QGridLayout* grid, const char* caption, QWidget* control) {
  // An empty grid already counts one row, so the first control of a group without check boxes
  // lands in row 1. In "Appearance" the check boxes fill rows 0 to 2 and the symbol size follows
  // in row 3.
  const int row = grid->rowCount();
  // The label has no parent yet; adding it to the grid hands it to the group box, which deletes
  // it.
  auto* label = new QLabel(QLatin1String(caption));
  label->setBuddy(control);
  grid->addWidget(label, row, 0);
  grid->addWidget(control, row, 1);
}

}  // namespace

namespace {
namespace graphprefunit {

// The export scale chosen last, kept for every graph window the program opens afterwards.
int& lastexportscale() {
  // A function's static, so it lasts until the program ends. A form reads it once, when it is
  // built; forms already open keep their own choice, and an export reads the form's combo box, not
  // this.
  static int scale = 1;
  return scale;
}

// The resolution the bitmap exports are tagged with, chosen last; 0 takes it from the scale.
int& lastexportdpi() {
  static int dpi = 0;
  return dpi;
}

// The format a typed extension names, when it names one the export writes.
std::optional<exportformat> formatofsuffix(const QString& suffix) {
  // Lower case lets "PNG" match "png". The loop takes the formats to run from 0 without gaps and
  // bmp to be the last, so a format placed after bmp would not be found.
  const QString s = suffix.toLower();
  for (int f = 0; f <= static_cast<int>(exportformat::bmp); ++f)
    if (exportsuffix(static_cast<exportformat>(f)) == s) return static_cast<exportformat>(f);
  if (s == QLatin1String("jpeg")) return exportformat::jpg;
  if (s == QLatin1String("tiff")) return exportformat::tif;
  // The caller then keeps the format chosen in the box: "plot.v2" has the suffix "v2", which names
  // no format.
  return std::nullopt;
}

}  // namespace graphprefunit
}  // namespace

// Made a window of its own yet still a child of owner, which therefore deletes it and which
// owner() later finds through parentWidget(). Starting values are set while nothing is connected,
// so they reach no handler.
TgraphprefForm::TgraphprefForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("graphprefForm"));
  setWindowTitle(QStringLiteral("Graph preferences"));

  // "Appearance"
  auto* appearance = new QGroupBox(QStringLiteral("Appearance"), this);
  auto* ag = new QGridLayout(appearance);
  colorsCheck = checkbox(appearance, "colorsCheck", "Colors");
  thickCheck = checkbox(appearance, "thickCheck", "Thick lines");
  filledregionsCheck = checkbox(appearance, "filledregionsCheck", "Filled regions");
  frameCheck = checkbox(appearance, "frameCheck", "Frame");
  pointCheck = checkbox(appearance, "pointCheck", "Point symbols");
  ag->addWidget(colorsCheck, 0, 0);
  ag->addWidget(thickCheck, 0, 1);
  ag->addWidget(filledregionsCheck, 1, 0);
  ag->addWidget(frameCheck, 1, 1);
  ag->addWidget(pointCheck, 2, 0);
  symbolsizeSpin = named(new QDoubleSpinBox(appearance), "symbolsizeSpin");
  // The box shows twice the context's symbolsize: 15 stands for 7.5 and the starting 3 for 1.5.
  // init doubles and symbolsizeSpinChange halves, so the two must change together.
  symbolsizeSpin->setRange(0, 15);
  symbolsizeSpin->setDecimals(1);
  symbolsizeSpin->setValue(3);
  addrow(ag, "Symbol size:", symbolsizeSpin);
  rotationSpin = intspin(appearance, "rotationSpin", 0, 90, 90);
  addrow(ag, "Font rotation:", rotationSpin);
  ellipseSpin = intspin(appearance, "ellipseSpin", 1, 99, 95);
  addrow(ag, "Conc. ellipse %:", ellipseSpin);
  FontNamePicker1 = named(new QFontComboBox(appearance), "FontNamePicker1");
  FontSizePicker1 = named(new QComboBox(appearance), "FontSizePicker1");
  // Sizes outside the list can be typed, so the handler has to check the text itself.
  FontSizePicker1->setEditable(true);
  for (int size : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 36, 48, 72})
    FontSizePicker1->addItem(numbertext(size));
  {
    auto* fontrow = new QHBoxLayout;
    fontrow->addWidget(FontNamePicker1, 1);
    fontrow->addWidget(FontSizePicker1);
    // The row is read once for both cells, since adding the label makes rowCount one larger and
    // would put the pickers a row lower. Here it is 6, after three rows of check boxes and three
    // of spin boxes.
    const int row = ag->rowCount();
    ag->addWidget(new QLabel(QStringLiteral("Font")), row, 0);
    ag->addLayout(fontrow, row, 1);
  }
  repelSpin = intspin(appearance, "repelSpin", 0, 40, 10);
  addrow(ag, "Repel force:", repelSpin);
  titleEdit = named(new QLineEdit(appearance), "titleEdit");
  addrow(ag, "Title:", titleEdit);

  // "Viewport"
  auto* viewport = new QGroupBox(QStringLiteral("Viewport"), this);
  auto* vg = new QGridLayout(viewport);
  xstartEdit = named(new QLineEdit(viewport), "xstartEdit");
  xendEdit = named(new QLineEdit(viewport), "xendEdit");
  ystartEdit = named(new QLineEdit(viewport), "ystartEdit");
  yendEdit = named(new QLineEdit(viewport), "yendEdit");
  addrow(vg, "X start:", xstartEdit);
  addrow(vg, "X end:", xendEdit);
  addrow(vg, "Y start:", ystartEdit);
  addrow(vg, "Y end:", yendEdit);
  equalButton = named(new QPushButton(QStringLiteral("Equal axes"), viewport), "equalButton");
  vg->addWidget(equalButton, vg->rowCount(), 0, 1, 2);
  zoominButton = iconbutton(viewport, "zoominButton", QStyle::SP_CustomBase, "+", "Zoom in");
  zoomoutButton = iconbutton(viewport, "zoomoutButton", QStyle::SP_CustomBase, "-", "Zoom out");
  uppanButton = iconbutton(viewport, "uppanButton", QStyle::SP_ArrowUp, "", "Pan up");
  downpanButton = iconbutton(viewport, "downpanButton", QStyle::SP_ArrowDown, "", "Pan down");
  leftpanButton = iconbutton(viewport, "leftpanButton", QStyle::SP_ArrowLeft, "", "Pan left");
  rightpanButton = iconbutton(viewport, "rightpanButton", QStyle::SP_ArrowRight, "", "Pan right");
  {
    auto* zoom = new QHBoxLayout;
    zoom->addWidget(zoominButton);
    zoom->addWidget(zoomoutButton);
    zoom->addStretch(1);
    int row = vg->rowCount();
    vg->addWidget(new QLabel(QStringLiteral("Zoom")), row, 0);
    vg->addLayout(zoom, row, 1);
    // A cross of arrows on a 3 by 3 grid, with the centre and the corners left empty.
    auto* pan = new QGridLayout;
    pan->addWidget(uppanButton, 0, 1);
    pan->addWidget(leftpanButton, 1, 0);
    pan->addWidget(rightpanButton, 1, 2);
    pan->addWidget(downpanButton, 2, 1);
    row = vg->rowCount();
    vg->addWidget(new QLabel(QStringLiteral("Pan")), row, 0);
    vg->addLayout(pan, row, 1);
  }

  // "Axes"
  auto* axes = new QGroupBox(QStringLiteral("Axes"), this);
  auto* xg = new QGridLayout(axes);
  gridCheck = checkbox(axes, "gridCheck", "Grid");
  axesCheck = checkbox(axes, "axesCheck", "Axes");
  centerAxCheck = checkbox(axes, "centerAxCheck", "Centered axes");
  xg->addWidget(gridCheck, 0, 0);
  xg->addWidget(axesCheck, 0, 1);
  xg->addWidget(centerAxCheck, 1, 0, 1, 2);
  xtickSpinBox = intspin(axes, "xtickSpinBox", 1, 25, 11);
  addrow(xg, "Minimal tick marks x:", xtickSpinBox);
  ytickSpinBox = intspin(axes, "ytickSpinBox", 1, 25, 11);
  addrow(xg, "Minimal tick marks y:", ytickSpinBox);
  xlabelEdit = named(new QLineEdit(axes), "xlabelEdit");
  addrow(xg, "X label:", xlabelEdit);
  ylabelEdit = named(new QLineEdit(axes), "ylabelEdit");
  addrow(xg, "Y label:", ylabelEdit);
  logxCheck = checkbox(axes, "logxCheck", "Log x");
  logyCheck = checkbox(axes, "logyCheck", "Log y");
  {
    const int row = xg->rowCount();
    xg->addWidget(logxCheck, row, 0);
    xg->addWidget(logyCheck, row, 1);
  }

  // "Size (pixels)"
  auto* size = new QGroupBox(QStringLiteral("Size (pixels)"), this);
  auto* sg = new QGridLayout(size);
  widthNumberBox = intspin(size, "widthNumberBox", 1, 8000, 150);
  heightNumberBox = intspin(size, "heightNumberBox", 150, 8000, 150);
  addrow(sg, "Width:", widthNumberBox);
  addrow(sg, "Height:", heightNumberBox);
  // The bitmap exports at a multiple of the size, for print.
  auto* scaleCombo = named(new QComboBox(size), "scaleCombo");
  scaleCombo->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")});
  // Chosen before the signal is connected, so opening a window does not write the shared value
  // back. The combo box is not editable, so the text must be one of its items; the stored scale
  // came from such an item or is the starting 1.
  scaleCombo->setCurrentText(QString::number(graphprefunit::lastexportscale()));
  connect(scaleCombo, &QComboBox::currentTextChanged, this,
          [](const QString& text) { graphprefunit::lastexportscale() = std::max(1, text.toInt()); });
  addrow(sg, "Export scale:", scaleCombo);
  // A journal may ask for a resolution the scale does not give (300 or 600 dpi); the pixels stay
  // those of the scale, only the size they are printed at changes.
  auto* dpiSpinBox = intspin(size, "dpiSpinBox", 0, 9600, graphprefunit::lastexportdpi());
  // The special text replaces the number at the minimum, so 0 reads as "96 x scale" and keeps its
  // meaning of taking the resolution from the scale.
  dpiSpinBox->setSpecialValueText(QStringLiteral("96 x scale"));
  connect(dpiSpinBox, &QSpinBox::valueChanged, this, [](int dpi) { graphprefunit::lastexportdpi() = dpi; });
  addrow(sg, "Export dpi:", dpiSpinBox);

  // "Color gradient"
  auto* gradient = new QGroupBox(QStringLiteral("Color gradient"), this);
  auto* gg = new QGridLayout(gradient);
  colorCombo = named(new QComboBox(gradient), "colorCombo");
  // The index of an item is stored as the context's colorscheme and read back by init, so the
  // order is part of the setting: a new gradient belongs at the end.
  colorCombo->addItems({QStringLiteral("Cold-hot"), QStringLiteral("Grayscale"), QStringLiteral("Flame"),
                        QStringLiteral("Autumn"), QStringLiteral("Correlation"),
                        QStringLiteral("Blue-yellow")});
  gg->addWidget(colorCombo, 0, 0, 1, 2);
  colorminEdit = named(new QLineEdit(gradient), "colorminEdit");
  colormaxEdit = named(new QLineEdit(gradient), "colormaxEdit");
  addrow(gg, "Min:", colorminEdit);
  addrow(gg, "Max:", colormaxEdit);
  invertCheck = checkbox(gradient, "invertCheck", "Invert");
  gg->addWidget(invertCheck, gg->rowCount(), 0, 1, 2);

  // "Color scheme"
  auto* scheme = new QGroupBox(QStringLiteral("Color scheme"), this);
  auto* cg = new QVBoxLayout(scheme);
  schemeCombo = named(new QComboBox(scheme), "schemeCombo");
  // As with the gradients, the position in this list is what discretecolorscheme holds.
  schemeCombo->addItems({QStringLiteral("Blue-yellow"), QStringLiteral("Pastels"),
                         QStringLiteral("Primaries"), QStringLiteral("Grays")});
  cg->addWidget(schemeCombo);

  // "Export"
  auto* exportbox = new QGroupBox(QStringLiteral("Export"), this);
  auto* eg = new QVBoxLayout(exportbox);
  ComboBox1 = named(new QComboBox(exportbox), "ComboBox1");
  // The index is cast straight to exportformat, so the items must stand in the order of that
  // enumeration.
  ComboBox1->addItems({QStringLiteral("SVG"), QStringLiteral("PDF"), QStringLiteral("JPG"),
                       QStringLiteral("TIF"), QStringLiteral("GIF"), QStringLiteral("PNG"),
                       QStringLiteral("BMP")});
  expImageButton = named(new QPushButton(QStringLiteral("Save as..."), exportbox), "expImageButton");
  expEllipsButton = named(new QPushButton(QStringLiteral("Save ellipses"), exportbox), "expEllipsButton");
  basketButton = named(new QPushButton(QStringLiteral("Put in basket"), exportbox), "basketButton");
  eg->addWidget(ComboBox1);
  eg->addWidget(expImageButton);
  eg->addWidget(expEllipsButton);
  eg->addWidget(basketButton);

  closeButton = named(new QPushButton(QStringLiteral("Close"), this), "closeButton");
  // findChildren reaches down into the group boxes, but only to buttons that exist by now, so this
  // stays after the last push button is made.
  for (auto* b : findChildren<QPushButton*>())
    b->setAutoDefault(false);

  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(appearance);
  left->addWidget(axes);
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(viewport);
  right->addWidget(size);
  right->addWidget(gradient);
  right->addWidget(scheme);
  right->addWidget(exportbox);
  right->addStretch(1);
  columns->addLayout(left);
  columns->addLayout(right);
  auto* top = new QVBoxLayout(this);
  top->addLayout(columns);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(closeButton);
  top->addLayout(bottom);

  // Last, because it connects the controls made above and would pass null pointers for those not
  // yet created.
  FormCreate();
}

// Pairs each control with its handler in tables by type, so that one loop connects a whole kind. A
// new control needs its pair here, and a place in init's quiet list if init fills it.
void TgraphprefForm::FormCreate() {
  // ComboBox1 was filled before its signal was connected, so ComboBox1Change has not run; the
  // extension of its first item, SVG, is set by hand.
  defaultextension = QStringLiteral("svg");
  using S = TgraphprefForm;
  const std::pair<QCheckBox*, void (S::*)()> checks[] = {{gridCheck, &S::gridCheckChange},
                                                         {axesCheck, &S::axesCheckChange},
                                                         {centerAxCheck, &S::centerAxCheckChange},
                                                         {colorsCheck, &S::colorsCheckChange},
                                                         {thickCheck, &S::thickCheckChange},
                                                         {frameCheck, &S::frameCheckChange},
                                                         {pointCheck, &S::pointCheckChange},
                                                         {invertCheck, &S::invertCheckChange},
                                                         {logxCheck, &S::logxCheckChange},
                                                         {logyCheck, &S::logyCheckChange},
                                                         {filledregionsCheck, &S::filledregionsCheckChange}};
  // toggled also fires when code changes the box, not just on a click, which is why init has to
  // block signals.
  for (const auto& [box, handler] : checks)
    connect(box, &QCheckBox::toggled, this, handler);
  connect(symbolsizeSpin, &QDoubleSpinBox::valueChanged, this, &S::symbolsizeSpinChange);
  const std::pair<QSpinBox*, void (S::*)()> spins[] = {{rotationSpin, &S::rotationSpinChange},
                                                       {ellipseSpin, &S::ellipseSpinChange},
                                                       {repelSpin, &S::repelSpinChange},
                                                       {xtickSpinBox, &S::xtickSpinBoxChange},
                                                       {ytickSpinBox, &S::ytickSpinBoxChange}};
  for (const auto& [spin, handler] : spins)
    connect(spin, &QSpinBox::valueChanged, this, handler);
  const std::pair<QLineEdit*, void (S::*)()> edits[] = {
      {xlabelEdit, &S::xlabelEditChange},    {ylabelEdit, &S::ylabelEditChange},
      {titleEdit, &S::titleEditChange},      {xstartEdit, &S::xstartEditChange},
      {xendEdit, &S::xendEditChange},        {ystartEdit, &S::ystartEditChange},
      {yendEdit, &S::yendEditChange},        {colorminEdit, &S::colorminEditChange},
      {colormaxEdit, &S::colormaxEditChange}};
  // textChanged, unlike textEdited, also fires on setText. Zoom and pan depend on that: they only
  // set texts and leave the rest to these handlers.
  for (const auto& [edit, handler] : edits)
    connect(edit, &QLineEdit::textChanged, this, handler);
  // These signals carry an argument that the handlers do not take; Qt drops it, and the handlers
  // read the control instead.
  connect(colorCombo, &QComboBox::currentIndexChanged, this, &S::colorComboChange);
  connect(schemeCombo, &QComboBox::currentIndexChanged, this, &S::schemeComboChange);
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &S::ComboBox1Change);
  connect(FontNamePicker1, &QFontComboBox::currentFontChanged, this, &S::FontNamePicker1FontNameSelected);
  connect(FontSizePicker1, &QComboBox::currentTextChanged, this, &S::FontSizePicker1FontSizeSelected);
  // While a value is typed or stepped the graph follows it; the finished entry settles it.
  connect(widthNumberBox, &QSpinBox::valueChanged, this, &S::widthNumberBoxChangeTracking);
  // editingFinished comes on Enter or when the box loses focus, even if the value is unchanged.
  // The owner then keeps its size as long as the paint box already has the entered width.
  connect(widthNumberBox, &QSpinBox::editingFinished, this, &S::widthNumberBoxChange);
  connect(heightNumberBox, &QSpinBox::valueChanged, this, &S::heightNumberBoxChangeTracking);
  connect(heightNumberBox, &QSpinBox::editingFinished, this, &S::heightNumberBoxChange);
  const std::pair<QAbstractButton*, void (S::*)()> buttons[] = {
      {zoominButton, &S::zoominButtonClick},       {zoomoutButton, &S::zoomoutButtonClick},
      {uppanButton, &S::uppanButtonClick},         {downpanButton, &S::downpanButtonClick},
      {leftpanButton, &S::leftpanButtonClick},     {rightpanButton, &S::rightpanButtonClick},
      {equalButton, &S::equalButtonClick},         {expImageButton, &S::expImageButtonClick},
      {expEllipsButton, &S::expEllipsButtonClick}, {basketButton, &S::basketButtonClick},
      {closeButton, &S::closeButtonClick}};
  for (const auto& [button, handler] : buttons)
    connect(button, &QAbstractButton::clicked, this, handler);
}

// Copies the context into the controls, and is called before each showing from the settings
// button, so changes made elsewhere meanwhile are seen. With no graph the controls stay as they
// are. The four viewport edits are not filled here and so are not in the list.
void TgraphprefForm::init() {
  if (!mygrc) return;
  grcontextP g = mygrc;
  // Filling the window must not act on the graph: every control that has a handler keeps quiet.
  const QList<QWidget*> quiet = {
      gridCheck,          axesCheck,      centerAxCheck,   logxCheck,   logyCheck,       xtickSpinBox,
      ytickSpinBox,       xlabelEdit,     ylabelEdit,      titleEdit,   colorsCheck,     thickCheck,
      filledregionsCheck, frameCheck,     symbolsizeSpin,  repelSpin,   pointCheck,      rotationSpin,
      ellipseSpin,        widthNumberBox, heightNumberBox, invertCheck, FontNamePicker1, FontSizePicker1,
      colorminEdit,       colormaxEdit,   colorCombo,      schemeCombo};
  // The blockers live until the function returns, when each gives its control back the signal
  // state it had.
  std::vector<std::unique_ptr<QSignalBlocker>> blockers;
  // Without this, filling the width could resize the owner window, a changed "Log x" would run
  // autoscale, and a changed colour scheme would make the owner plot again.
  for (QWidget* w : quiet)
    blockers.push_back(std::make_unique<QSignalBlocker>(w));
  gridCheck->setChecked(g->grid);
  axesCheck->setChecked(g->axes);
  centerAxCheck->setChecked(g->centerAx);
  logxCheck->setChecked(g->logx);
  logyCheck->setChecked(g->logy);
  xtickSpinBox->setValue(g->mintick);
  ytickSpinBox->setValue(g->mintick2);
  xlabelEdit->setText(g->xlabeltext);
  ylabelEdit->setText(g->ylabeltext);
  titleEdit->setText(g->title);
  colorsCheck->setChecked(g->colors);
  // Any pen width other than 1 shows as thick. A width of 3 stays 3 until the box is toggled,
  // since its handler writes only 2 or 1.
  thickCheck->setChecked(g->penwidth != 1);
  filledregionsCheck->setChecked(g->filledpoly);
  frameCheck->setChecked(g->frame);
  symbolsizeSpin->setValue(2 * g->symbolsize);
  // A fraction is dropped in the display only: with signals blocked, the context keeps its exact
  // value until the user changes the box.
  repelSpin->setValue(static_cast<int>(g->repel));
  pointCheck->setChecked(g->pointsymbols);
  rotationSpin->setValue(g->vertfontrotation);
  ellipseSpin->setValue(static_cast<int>(g->ellipselevel));
  // The spin boxes clamp to their ranges, so a bitmap 100 pixels high shows as 150. Nothing is
  // resized, as the signals are blocked.
  widthNumberBox->setValue(g->bitmap.width());
  heightNumberBox->setValue(g->bitmap.height());
  invertCheck->setChecked(g->invertgradient);
  FontNamePicker1->setCurrentFont(QFont(g->font));
  FontSizePicker1->setCurrentText(numbertext(g->fontsize));
  colorminEdit->setText(numbertext(g->colorscalemin));
  colormaxEdit->setText(numbertext(g->colorscalemax));
  colorCombo->setCurrentIndex(g->colorscheme);
  schemeCombo->setCurrentIndex(g->discretecolorscheme);
}

// Renders into the bitmap at once, then asks the paint box to show it. This does not go through
// Tgraphbox::replot, so a render the box already had waiting still happens at its next paint. A
// graph without a paint box just gets its bitmap drawn.
void TgraphprefForm::redraw() {
  if (!mygrc) return;
  drawgraph(mygrc);
  if (mygrc->paintbox) mygrc->paintbox->update();
}

// For changes of the viewport limits: the scale must be worked out from the new limits before
// drawgraph uses it, the order Tgraphbox::rendernow keeps too.
void TgraphprefForm::setscaleandredraw() {
  if (!mygrc) return;
  setscale(mygrc);
  redraw();
}

// True when there is a graph and the text is a finished number; value is to be used only then. It
// is asked at every keystroke: typing "12.5" gives 1, then 12, skips "12." and ends with 12.5, so
// the graph is drawn three times.
bool TgraphprefForm::committed(const QLineEdit* edit, double& value) const {
  if (!mygrc) return false;
  const QString text = edit->text();
  // A number still being typed ("0.", ".5") is left alone until it is finished.
  for (QChar c : {QChar(u','), QChar(u'.')})
    if (text.startsWith(c) || text.endsWith(c)) return false;
  // The test above refuses both comma and point at either end, whichever the locale uses; here
  // only decimalseparator() counts as the decimal sign.
  return strictstrtofloat(text.toStdString(), decimalseparator(), value);
}

// A handler that stores one field and renders, for settings that need neither a new scale nor
// rebuilt objects. The statement is a macro argument, so a comma outside parentheses would split
// it.
#define LUMO_FIELD_HANDLER(routine, statement) \
  void TgraphprefForm::routine() {             \
    if (!mygrc) return;                        \
    statement;                                 \
    redraw();                                  \
  }

// Each statement must undo what init does with the same field: symbolsize 1.5 is shown as 3 and a
// 3 in the box is stored as 1.5 again.
LUMO_FIELD_HANDLER(gridCheckChange, mygrc->grid = gridCheck->isChecked())
LUMO_FIELD_HANDLER(axesCheckChange, mygrc->axes = axesCheck->isChecked())
LUMO_FIELD_HANDLER(centerAxCheckChange, mygrc->centerAx = centerAxCheck->isChecked())
LUMO_FIELD_HANDLER(colorsCheckChange, mygrc->colors = colorsCheck->isChecked())
LUMO_FIELD_HANDLER(thickCheckChange, mygrc->penwidth = thickCheck->isChecked() ? 2 : 1)
LUMO_FIELD_HANDLER(frameCheckChange, mygrc->frame = frameCheck->isChecked())
LUMO_FIELD_HANDLER(pointCheckChange, mygrc->pointsymbols = pointCheck->isChecked())
LUMO_FIELD_HANDLER(invertCheckChange, mygrc->invertgradient = invertCheck->isChecked())
LUMO_FIELD_HANDLER(symbolsizeSpinChange, mygrc->symbolsize = symbolsizeSpin->value() / 2)
LUMO_FIELD_HANDLER(rotationSpinChange, mygrc->vertfontrotation = rotationSpin->value())
LUMO_FIELD_HANDLER(ellipseSpinChange, mygrc->ellipselevel = ellipseSpin->value())
LUMO_FIELD_HANDLER(repelSpinChange, mygrc->repel = repelSpin->value())
LUMO_FIELD_HANDLER(xtickSpinBoxChange, mygrc->mintick = xtickSpinBox->value())
LUMO_FIELD_HANDLER(ytickSpinBoxChange, mygrc->mintick2 = ytickSpinBox->value())
LUMO_FIELD_HANDLER(xlabelEditChange, mygrc->xlabeltext = xlabelEdit->text())
LUMO_FIELD_HANDLER(ylabelEditChange, mygrc->ylabeltext = ylabelEdit->text())
LUMO_FIELD_HANDLER(titleEditChange, mygrc->title = titleEdit->text())
LUMO_FIELD_HANDLER(colorComboChange, mygrc->colorscheme = colorCombo->currentIndex())
LUMO_FIELD_HANDLER(FontNamePicker1FontNameSelected, mygrc->font = FontNamePicker1->currentFont().family())

#undef LUMO_FIELD_HANDLER

void TgraphprefForm::FontSizePicker1FontSizeSelected() {
  double size;
  // The order matters: size has no value until the parse has succeeded. Writing the test as !(size
  // > 0) turns away zero and negative sizes and also NaN, which compares false with everything.
  // Refused text leaves the old size in use.
  if (!mygrc || !strictstrtofloat(FontSizePicker1->currentText().toStdString(), decimalseparator(), size) ||
      !(size > 0))
    return;
  mygrc->fontsize = static_cast<float>(size);
  redraw();
}

// Limits that suit a linear axis may not suit a logarithmic one, as zero and negative values have
// no logarithm, so the graph is scaled anew instead of keeping its viewport. The flag is set first
// so that autoscale works with the new kind of axis.
void TgraphprefForm::logxCheckChange() {
  if (!mygrc) return;
  mygrc->logx = logxCheck->isChecked();
  autoscale(mygrc, true, false);
  redraw();
}

// Same order as for x: flag, autoscale, render.
void TgraphprefForm::logyCheckChange() {
  if (!mygrc) return;
  mygrc->logy = logyCheck->isChecked();
  autoscale(mygrc, true, false);
  redraw();
}

// Filled regions and discrete colours are chosen when the owner window builds its objects, so its
// replot redraws the graph; these two render nothing themselves.
void TgraphprefForm::filledregionsCheckChange() {
  if (!mygrc) return;
  mygrc->filledpoly = filledregionsCheck->isChecked();
  // Without a callback the choice is only stored, and shows when the owner next builds its
  // objects.
  if (mygrc->plotcallback) mygrc->plotcallback();
}

void TgraphprefForm::schemeComboChange() {
  if (!mygrc) return;
  mygrc->discretecolorscheme = schemeCombo->currentIndex();
  if (mygrc->plotcallback) mygrc->plotcallback();
}

// Stores one viewport limit and draws with a new scale. Each edit acts alone: after the start has
// changed, the graph is drawn with the new start and the old end until the end follows.
#define LUMO_VIEWPORT_HANDLER(routine, edit, field) \
  void TgraphprefForm::routine() {                  \
    double v;                                       \
    if (!committed(edit, v)) return;                \
    mygrc->field = v;                               \
    setscaleandredraw();                            \
  }

LUMO_VIEWPORT_HANDLER(xstartEditChange, xstartEdit, xscalestart)
LUMO_VIEWPORT_HANDLER(xendEditChange, xendEdit, xscaleend)
LUMO_VIEWPORT_HANDLER(ystartEditChange, ystartEdit, yscalestart)
LUMO_VIEWPORT_HANDLER(yendEditChange, yendEdit, yscaleend)

#undef LUMO_VIEWPORT_HANDLER

void TgraphprefForm::colorminEditChange() {
  // The limits of the colour gradient do not move the axes, so redraw is enough and setscale is
  // not called.
  double v;
  if (!committed(colorminEdit, v)) return;
  mygrc->colorscalemin = v;
  redraw();
}

void TgraphprefForm::colormaxEditChange() {
  double v;
  if (!committed(colormaxEdit, v)) return;
  mygrc->colorscalemax = v;
  redraw();
}

// Keeps the centre and sets each limit at half times the old range from it, so the new range is 2
// * half of the old. With 0 to 10 and half 0.4, the centre is 5 and the limits become 1 and 9.
void TgraphprefForm::zoom(double half) {
  if (!mygrc) return;
  // All four are worked out before any text is set, because the first setText already changes the
  // context's start through its handler.
  const double cx = (mygrc->xscalestart + mygrc->xscaleend) / 2, rx = mygrc->xscaleend - mygrc->xscalestart;
  const double cy = (mygrc->yscalestart + mygrc->yscaleend) / 2, ry = mygrc->yscaleend - mygrc->yscalestart;
  // Each edit's handler commits its value and renders: four renders, as a user typing them would.
  xstartEdit->setText(numbertext(cx - half * rx));
  ystartEdit->setText(numbertext(cy - half * ry));
  xendEdit->setText(numbertext(cx + half * rx));
  yendEdit->setText(numbertext(cy + half * ry));
}

// Moves one axis by a tenth of its range, direction being 1 or -1: 0 to 10 moved by 1 becomes 1 to
// 11. As the step is smaller than the range, start stays on its side of end in the render between
// the two edits.
void TgraphprefForm::pan(bool xaxis, double direction) {
  if (!mygrc) return;
  const double start = xaxis ? mygrc->xscalestart : mygrc->yscalestart;
  const double end = xaxis ? mygrc->xscaleend : mygrc->yscaleend;
  // Both values come from the viewport before the start edit moves it.
  const double step = direction * 0.1 * (end - start);
  (xaxis ? xstartEdit : ystartEdit)->setText(numbertext(start + step));
  (xaxis ? xendEdit : yendEdit)->setText(numbertext(end + step));
}

void TgraphprefForm::zoominButtonClick() { zoom(0.4); }
void TgraphprefForm::zoomoutButtonClick() { zoom(0.625); }
// The direction is that of the viewport: panning right raises the x limits, so the drawing itself
// shifts left.
void TgraphprefForm::rightpanButtonClick() { pan(true, 1); }
void TgraphprefForm::leftpanButtonClick() { pan(true, -1); }
void TgraphprefForm::uppanButtonClick() { pan(false, 1); }
void TgraphprefForm::downpanButtonClick() { pan(false, -1); }

// Gives a unit the same length in pixels on both axes by widening one range about its centre. The
// other range is left alone, so what was in view stays in view.
void TgraphprefForm::equalButtonClick() {
  if (!mygrc) return;
  const QSize box = mygrc->paintbox ? mygrc->paintbox->size() : mygrc->bitmap.size();
  // A plot area of no pixels has no shape to match.
  const double across = box.width() - plotleft(mygrc) - plotright(mygrc);
  // The margins are taken off because only the plot area inside them has to match the ranges.
  const double down = box.height() - plottop(mygrc) - plotbottom(mygrc);
  if (across <= 0 || down <= 0) return;
  const double b = across / down;
  const double xr = mygrc->xscaleend - mygrc->xscalestart, yr = mygrc->yscaleend - mygrc->yscalestart;
  // A y range of zero under a positive x range makes q infinite, which leads to the else branch,
  // where y is opened up about its value.
  const double q = xr / yr;
  if (b > q) {
    // The area is wider than the ranges, so x grows. With 400 by 200 pixels and both axes 0 to 10,
    // b is 2, q is 1 and half is 10: x becomes -5 to 15, and both axes have 20 pixels a unit.
    const double c = (mygrc->xscalestart + mygrc->xscaleend) / 2, half = b * yr / 2;
    mygrc->xscalestart = c - half;
    mygrc->xscaleend = c + half;
  } else {
    // The area is too narrow, so y grows. With 200 by 200 pixels, x 0 to 20 and y 0 to 10, half is
    // 10 and y becomes -5 to 15. When b equals q the limits come out as they were.
    const double c = (mygrc->yscalestart + mygrc->yscaleend) / 2, half = xr / b / 2;
    mygrc->yscalestart = c - half;
    mygrc->yscaleend = c + half;
  }
  // The limits went straight into the context, not through the edits, so the graph is drawn once
  // with both in place.
  setscaleandredraw();
}

// The window that resizeowner changes: the one the form was created under, or else the one holding
// the paint box. Null when there is neither.
QWidget* TgraphprefForm::owner() const {
  if (parentWidget()) return parentWidget()->window();
  return mygrc && mygrc->paintbox ? mygrc->paintbox->window() : nullptr;
}

// Reaches the entered graph size by resizing the window around it. With a graph 520 wide in a
// window 700 wide, entering 600 asks for 600 + 700 - 520 = 780. A graph in a scrollbox is left
// alone, and so is one with no window.
void TgraphprefForm::resizeowner(bool width, bool tracking) {
  if (!mygrc || mygrc->scrollbox) return;
  QWidget* w = owner();
  if (!w) return;
  // The window grows or shrinks by what the graph must gain; its resize handling sizes the bitmap.
  // While the value changes the bitmap stands for the graph's size, once it is entered the paint box.
  const QSize shown = tracking || !mygrc->paintbox ? mygrc->bitmap.size() : mygrc->paintbox->size();
  const double entered = width ? widthNumberBox->value() : heightNumberBox->value();
  // Painting is held back during the resize, so the blank bitmap that Tgraphbox::resizeEvent puts
  // in does not flash up.
  w->setUpdatesEnabled(false);
  if (width)
    w->resize(static_cast<int>(std::trunc(entered + w->width() - shown.width())), w->height());
  else
    w->resize(w->width(), static_cast<int>(std::trunc(entered + w->height() - shown.height())));
  w->setUpdatesEnabled(true);
  // The resize may have replaced the bitmap with a white one, so the graph has to be drawn into it
  // again.
  redraw();
}

// The first argument picks width over height; the second tells that the value is still changing,
// which decides what the present size is measured from.
void TgraphprefForm::widthNumberBoxChange() { resizeowner(true, false); }
void TgraphprefForm::widthNumberBoxChangeTracking() { resizeowner(true, true); }
void TgraphprefForm::heightNumberBoxChange() { resizeowner(false, false); }
void TgraphprefForm::heightNumberBoxChangeTracking() { resizeowner(false, true); }

void TgraphprefForm::ComboBox1Change() {
  // A combo box with nothing selected has index -1, which counts as the first format.
  defaultextension = exportsuffix(static_cast<exportformat>(std::max(0, ComboBox1->currentIndex())));
}

void TgraphprefForm::expImageButtonClick() {
  if (!mygrc) return;
  QString path = platform::getsavefilename(QStringLiteral("Save graph"), {});
  if (path.isEmpty()) return;
  auto format = static_cast<exportformat>(std::max(0, ComboBox1->currentIndex()));
  // A name without an extension gets the proposed one; the dialog asked only about the name typed.
  // An extension that names an export format is taken at its word: "graph.svg" is an SVG file
  // whatever the box shows.
  if (QFileInfo(path).suffix().isEmpty()) {
    // "graph" with SVG chosen becomes "graph.svg", a name the file dialog has not checked, hence
    // the question. Declining it ends the export with nothing written.
    path += u'.' + defaultextension;
    if (QFileInfo::exists(path) &&
        !platform::askquestion(
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName())))
      return;
  } else if (const auto named = graphprefunit::formatofsuffix(QFileInfo(path).suffix())) {
    // The typed extension counts for this export only; the box and defaultextension stay as they
    // are.
    format = *named;
  }
  QString error;
  // Neither box is a member, so both are found by object name, which must match the one given in
  // the constructor. If one is missing, the export uses scale 1 or dpi 0.
  const auto* scaleCombo = findChild<QComboBox*>(QStringLiteral("scaleCombo"));
  const int scale = scaleCombo ? scaleCombo->currentText().toInt() : 1;
  const auto* dpiSpinBox = findChild<QSpinBox*>(QStringLiteral("dpiSpinBox"));
  const int dpi = dpiSpinBox ? dpiSpinBox->value() : 0;
  const bool ok = exportgraph(mygrc, path, format, error, std::max(1, scale), dpi);
  if (mygrc->paintbox) mygrc->paintbox->update();
  if (!ok) platform::showerror(error);
}

void TgraphprefForm::expEllipsButtonClick() {
  if (!mygrc) return;
  const QString path = platform::getsavefilename(QStringLiteral("Save ellipses"), {});
  if (path.isEmpty()) return;
  // Worked out only after a name is chosen, so a cancelled dialog costs nothing.
  const QByteArray text = ellipsetext(mygrc);
  // Through a temporary file, so that a failed write leaves no part of a file under the name.
  if (const QString error = platform::savefile(path, text); !error.isEmpty()) platform::showerror(error);
}

void TgraphprefForm::basketButtonClick() {
  if (!mygrc) return;
  // The dialog edits this copy, so cancelling leaves the graph's own name unchanged.
  QString name = mygrc->name;
  if (!platform::inputquery(QStringLiteral("Add to basket"), QStringLiteral("Name of graphic:"), name))
    return;
  // The graph keeps the name; the basket keeps a copy with the current thumbnail, that of the
  // render its paint box may still have waiting.
  if (auto* box = qobject_cast<Tgraphbox*>(mygrc->paintbox)) box->rendernow();
  // Set before the graph is added, so that the basket receives it under the new name. The graph
  // keeps the name even if there is no basket to add it to.
  mygrc->name = name;
  if (TbasketForm* basket = TbasketForm::instance()) basket->add(mygrc);
}

// Hidden, not destroyed, so the next click on the settings button can fill and show the same
// window again.
void TgraphprefForm::closeButtonClick() { hide(); }

}  // namespace lumo
