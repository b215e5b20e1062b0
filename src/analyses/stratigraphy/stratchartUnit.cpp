/*
 * Draws numeric and text columns against a level column as a row of side-by-side panels, on a
 * bitmap and, during an export, into an SVG or PDF file. A change in a control updates the fields
 * it stands for and ends in redrawchart, which works out the shared level ticks and lets
 * redrawgraph draw the panels from left to right. The drawing helpers send each shape to the
 * outputs that are active: the painter behind canvas_, the SVG file, or the text collected in
 * pdfs. SVG shares the bitmap's coordinates, while PDF counts y upwards, so heights go there as
 * chartheight minus y. Painting the window merely copies the finished bitmap at the current zoom.
 * Two rules hold it together: a panel's index is its place in graphs, and chartwidth grows and
 * shrinks with the graphwidth of the panels.
 */
#include "analyses/stratigraphy/stratchartUnit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analyses/stratigraphy/stratchartlayout.h"
#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "graph/grexport.h"
#include "graph/grrender.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"
#include "platform/named.h"
#include "platform/residentwindow.h"
#include "platform/savefile.h"

namespace lumo {

namespace {

// Set by the constructor and cleared by the destructor of the same form, so it is null while no
// chart form exists; stratchartForm hands it out as it stands.
TstratchartForm* thechart = nullptr;

// Panels stand 301 pixels apart in the strip, each 300 wide.
constexpr int panelpitch = 301;
constexpr int panelwidth = 300, panelheight = 158;
// X boxes hold any value within this range; the level boxes share it, so that ages in years are kept.
constexpr double rangelimit = 9999999;

// Shown by redrawgraph when a panel's combo boxes point outside the columns now held.
const QString mismatchmessage = QStringLiteral("Mismatch between data selection and chart setup");

enum class panelicon { cross, left, right };

// The panel buttons' small pictures: a cross, and arrows pointing left and right.
QIcon drawicon(panelicon kind) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  if (kind == panelicon::cross) {
    p.setPen(QPen(QColor(200, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
  } else {
    const bool left = kind == panelicon::left;
    // Mirrors the arrow within the 16-pixel picture, so one outline serves both directions: the
    // tip at 2 stays at 2 for the left arrow and lands on 14 for the right one.
    auto x = [left](double v) { return left ? v : 16 - v; };
    QPainterPath arrow;
    arrow.moveTo(x(2), 8);
    arrow.lineTo(x(8), 2);
    arrow.lineTo(x(8), 5.5);
    arrow.lineTo(x(14), 5.5);
    arrow.lineTo(x(14), 10.5);
    arrow.lineTo(x(8), 10.5);
    arrow.lineTo(x(8), 14);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 170));
    p.drawPath(arrow);
  }
  return QIcon(pixmap);
}

QToolButton* iconbutton(panelicon kind, const char* name, const char* tip, QWidget* parent, int x) {
  auto* b = named(new QToolButton(parent), name);
  b->setIcon(drawicon(kind));
  b->setToolTip(QLatin1String(tip));
  b->setGeometry(x, 0, 25, 25);
  return b;
}

QLabel* placedlabel(const char* text, QWidget* parent, int x, int y, const char* name) {
  auto* l = named(new QLabel(QLatin1String(text), parent), name);
  l->move(x, y);
  return l;
}

// An item's index in the box is the index of its column in columnlist, and the drawing code uses
// it directly as such. The names must therefore be added in list order with none left out. They
// are read when the panel is made, so panelmatches has to test the index against the columns held
// at the time of drawing.
QComboBox* columnchoice(const Tcolumns* columns, const char* name, QWidget* parent, int x, int y) {
  auto* combo = named(new QComboBox(parent), name);
  if (columns)
    for (const TcolumnP& col : columns->columnlist)
      combo->addItem(col->name);
  // Without columns the index is -1, which panelmatches refuses and bracketlevels skips.
  combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
  combo->setGeometry(x, y, 70, 18);
  return combo;
}

// A box's text as a number, read under either decimal separator.
bool boxnumber(const QLineEdit* box, double& value) {
  QString text = box->text();
  changecommas(text);
  return cellnumber(text, value);
}

// One attribute of an SVG element, with the blank before it.
std::string attr(const char* name, const std::string& value) {
  // The value goes in unescaped, so text that may hold markup characters has to pass through
  // svgtext first, as the font name does in svgfont.
  return std::string(" ") + name + "=\"" + value + '"';
}

QString pointtext(double x, int precision = 15) {
  return QString::fromStdString(formatgeneral(x, precision, 0, '.'));
}

}  // namespace

// Builds the controls without connecting them; connectpanel does that afterwards, so the values
// set here start no redraw. The controls are children of the panel, which lets panelof climb from
// a control to its panel and lets them be destroyed with it.
Tspanel::Tspanel(const Tcolumns* columns, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("Tspanel"));
  setFrameShape(QFrame::StyledPanel);
  setFixedSize(panelwidth, panelheight);
  deletebutton = iconbutton(panelicon::cross, "deletebutton", "Delete panel", this, 0);
  leftbutton = iconbutton(panelicon::left, "leftbutton", "Move left", this, 30);
  rightbutton = iconbutton(panelicon::right, "rightbutton", "Move right", this, 60);

  widthLabel = placedlabel("Width:", this, 4, 31, "widthLabel");
  titleLabel = placedlabel("Title:", this, 160, 31, "titleLabel");
  depthLabel = placedlabel("Level:", this, 4, 56, "depthLabel");
  typeLabel = placedlabel("Type:", this, 160, 56, "typeLabel");
  dataLabel = placedlabel("Data start:", this, 4, 81, "dataLabel");
  xstartlabel = placedlabel("X start:", this, 160, 81, "xstartlabel");
  data2Label = placedlabel("Data end:", this, 4, 106, "data2Label");
  xendlabel = placedlabel("X end:", this, 160, 106, "xendlabel");

  widthEdit = named(new Tnumberbox(0, 9999, 100, this), "widthEdit");
  widthEdit->setGeometry(70, 30, 70, 18);
  titleEdit = named(new QLineEdit(this), "titleEdit");
  titleEdit->setGeometry(220, 30, 70, 18);
  depthCombo = columnchoice(columns, "depthCombo", this, 70, 55);
  typecombo = named(new QComboBox(this), "typecombo");
  // The position in this list is the type number on which redrawgraph branches, 0 for Line up to 8
  // for Lithology. Types below 5 take their value range from the data, so a new entry in the
  // middle would shift both the branch and that limit.
  typecombo->addItems({QStringLiteral("Line"), QStringLiteral("Dots"), QStringLiteral("Line+dots"),
                       QStringLiteral("Silhouette"), QStringLiteral("Bars"), QStringLiteral("Stacked"),
                       QStringLiteral("Spindle"), QStringLiteral("Zones"), QStringLiteral("Lithology")});
  typecombo->setCurrentIndex(0);
  typecombo->setGeometry(220, 55, 70, 18);
  dataCombo = columnchoice(columns, "dataCombo", this, 70, 80);
  // Both ends start at 100, and a range without width draws no values for the types below 6. A new
  // panel therefore shows its axes and title until a choice of column or type takes the range from
  // the data, or another range is typed.
  xstartEdit = named(new QLineEdit(QStringLiteral("100"), this), "xstartEdit");
  xstartEdit->setGeometry(220, 80, 70, 18);
  data2combo = columnchoice(columns, "data2combo", this, 70, 105);
  xendEdit = named(new QLineEdit(QStringLiteral("100"), this), "xendEdit");
  xendEdit->setGeometry(220, 105, 70, 18);
  levelsCheck = named(new QCheckBox(QStringLiteral("Levels left"), this), "levelsCheck");
  levelsCheck->move(4, 132);
  levelsrCheck = named(new QCheckBox(QStringLiteral("Levels right"), this), "levelsrCheck");
  levelsrCheck->move(160, 132);
  // Must equal the box from the start, because addgraph adds it to chartwidth and widthEditChange
  // later adds only the difference.
  graphwidth = static_cast<int>(widthEdit->value());
}

Tchartbox::Tchartbox(TstratchartForm& chart) : chart_(chart) {}

// Costs no more than copying the bitmap, so uncovering or scrolling the window does not run the
// drawing code again.
void Tchartbox::paintEvent(QPaintEvent*) {
  QPainter canvas(this);
  chart_.PaintBox1Paint(canvas);
}

TstratchartForm::TstratchartForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  platform::makeresidentwindow(this, QStringLiteral("Stratigraphic chart"), QStringLiteral("stratchartForm"));
  thechart = this;
  // drawstack picks from these with (i - 1) % 9, so the tenth column takes the first colour again.
  // The number of colours and that divisor have to stay equal.
  colrs = {QColor(128, 128, 128), QColor(0, 0, 255),     QColor(255, 165, 0),
           QColor(144, 238, 144), QColor(255, 192, 203), QColor(165, 42, 42),
           QColor(128, 0, 128),   QColor(255, 255, 0),   QColor(255, 0, 0)};

  auto* topbar = new QWidget;
  topbar->setFixedHeight(81);
  auto* bar = new QVBoxLayout(topbar);
  bar->setContentsMargins(6, 4, 6, 4);
  auto label = [](const char* text) { return new QLabel(QLatin1String(text)); };
  addgraphButton = namedbutton(QStringLiteral("Add panel"), "addgraphButton", this);
  heightNumber = named(new Tnumberbox(0, 99999, 375), "heightNumber");
  bottomlevelNumber = named(new Tnumberbox(-rangelimit, rangelimit, 0), "bottomlevelNumber");
  toplevelNumber = named(new Tnumberbox(-rangelimit, rangelimit, 0), "toplevelNumber");
  depthCheck = named(new QCheckBox(QStringLiteral("Levels are depths")), "depthCheck");
  leveltickSpinBox = named(new QSpinBox, "leveltickSpinBox");
  leveltickSpinBox->setRange(1, 25);
  leveltickSpinBox->setValue(11);
  FontNamePicker1 = named(new QComboBox, "FontNamePicker1");
  FontNamePicker1->setEditable(true);
  FontNamePicker1->addItems(QFontDatabase::families());
  FontNamePicker1->setCurrentText(QStringLiteral("Arial"));
  FontSizePicker1 = named(new QComboBox, "FontSizePicker1");
  FontSizePicker1->setEditable(true);
  for (int size : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72})
    FontSizePicker1->addItem(QString::number(size));
  FontSizePicker1->setCurrentText(QStringLiteral("9"));
  expImageButton = namedbutton(QStringLiteral("Save as..."), "expImageButton", this);
  ComboBox1 = named(new QComboBox, "ComboBox1");
  ComboBox1->addItems({QStringLiteral("SVG"), QStringLiteral("PDF"), QStringLiteral("JPG"),
                       QStringLiteral("TIF"), QStringLiteral("GIF"), QStringLiteral("PNG"),
                       QStringLiteral("BMP")});
  ComboBox1->setCurrentIndex(0);
  copyButton = namedbutton(QStringLiteral("Copy"), "copyButton", this);
  zoominButton = namedbutton(QStringLiteral("+"), "zoominButton", this);
  zoomoutButton = namedbutton(QStringLiteral("\u2212"), "zoomoutButton", this);
  closeButton = namedbutton(QStringLiteral("Close"), "closeButton", this);

  heightNumber->setFixedWidth(55);
  bottomlevelNumber->setFixedWidth(75);
  toplevelNumber->setFixedWidth(75);
  leveltickSpinBox->setFixedWidth(45);
  FontNamePicker1->setFixedWidth(120);
  FontSizePicker1->setFixedWidth(50);
  ComboBox1->setFixedWidth(60);
  zoominButton->setToolTip(QStringLiteral("Zoom in"));
  zoomoutButton->setToolTip(QStringLiteral("Zoom out"));
  for (QPushButton* b : {zoominButton, zoomoutButton})
    b->setFixedWidth(28);
  QPushButton* helpButton = helpbutton(this, QStringLiteral("stratchart.html"));
  for (QPushButton* b : {copyButton, closeButton, expImageButton, helpButton})
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 20);
  auto row = [bar](std::initializer_list<QWidget*> widgets) {
    auto* line = new QHBoxLayout;
    for (QWidget* w : widgets)
      line->addWidget(w);
    line->addStretch(1);
    bar->addLayout(line);
  };
  row({addgraphButton, label("Chart height:"), heightNumber, label("Bottom level:"), bottomlevelNumber,
       label("Top level:"), toplevelNumber, depthCheck, helpButton});
  row({label("Level tick marks"), leveltickSpinBox, label("Font"), FontNamePicker1, FontSizePicker1,
       expImageButton, ComboBox1, copyButton, zoominButton, zoomoutButton, closeButton});

  PaintBox1 = named(new Tchartbox(*this), "PaintBox1");
  ScrollBox1 = named(new QScrollArea, "ScrollBox1");
  ScrollBox1->setWidget(PaintBox1);
  ScrollBox1->setBackgroundRole(QPalette::Dark);

  strip_ = new QWidget;
  ScrollBox2 = named(new QScrollArea, "ScrollBox2");
  ScrollBox2->setFixedHeight(174);
  ScrollBox2->setWidget(strip_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(topbar);
  layout->addWidget(ScrollBox1, 1);
  layout->addWidget(ScrollBox2);
  resize(711, 640);

  bitmap = QImage(chartwidth, chartheight, QImage::Format_ARGB32_Premultiplied);
  bitmap.fill(Qt::white);
  resizepaintbox();
  placepanels();

  // Connected after all controls have their first values and the bitmap and paint box exist;
  // connected earlier, setting the tick count or font above would start a redraw on parts not yet
  // made.
  connect(addgraphButton, &QPushButton::clicked, this, &TstratchartForm::addgraphButtonClick);
  connect(heightNumber, &Tnumberbox::changed, this, &TstratchartForm::heightNumberChange);
  connect(bottomlevelNumber, &Tnumberbox::changed, this, &TstratchartForm::bottomlevelNumberChange);
  connect(toplevelNumber, &Tnumberbox::changed, this, &TstratchartForm::toplevelNumberChange);
  connect(depthCheck, &QCheckBox::toggled, this, &TstratchartForm::depthCheckChange);
  // Passes false, so a change of ticks or font keeps the horizontal ranges in the panels' boxes.
  auto redraw = [this] { redrawchart(false); };
  connect(leveltickSpinBox, &QSpinBox::valueChanged, this, redraw);
  connect(FontNamePicker1, &QComboBox::currentTextChanged, this, redraw);
  connect(FontSizePicker1, &QComboBox::currentTextChanged, this, redraw);
  connect(zoominButton, &QPushButton::clicked, this, &TstratchartForm::zoominButtonClick);
  connect(zoomoutButton, &QPushButton::clicked, this, &TstratchartForm::zoomoutButtonClick);
  connect(copyButton, &QPushButton::clicked, this, &TstratchartForm::copyButtonClick);
  connect(expImageButton, &QPushButton::clicked, this, &TstratchartForm::expImageButtonClick);
  connect(closeButton, &QPushButton::clicked, this, &TstratchartForm::closeButtonClick);
}

TstratchartForm::~TstratchartForm() {
  // A form made later may already have taken the pointer, and it must stay registered when an
  // older one goes.
  if (thechart == this) thechart = nullptr;
}

// Replaces the columns by the current selection and redraws with fresh value ranges. Existing
// panels stay, and their combo boxes keep their indexes, which redrawgraph checks against the new
// columns. If the columns can't be had, or there are none, it returns without raising the window.
void TstratchartForm::execute() {
  TmainForm* main = mainForm();
  if (!main) return;
  main->getcolumns_silent = true;
  main->freecolumns(columns);
  bool ok = main->getcolumns(columns);
  // Reset before the result is tested, so that the early return below can't leave the main form
  // silent.
  main->getcolumns_silent = false;
  if (!ok) return;
  if (columns->numcolumns == 0) {
    platform::showerror(QStringLiteral("No data selected"));
    main->freecolumns(columns);
    return;
  }
  redrawchart(true);
  show();
  raise();
}

// The index is taken before the panel joins graphs, so it equals the panel's place there: the
// third panel gets 2. The level range is left to the caller, and so is the redraw, which has to
// follow because resizechart merely enlarges the bitmap with white.
void TstratchartForm::addgraph() {
  auto* panel = new Tspanel(columns.get(), strip_);
  panel->index = static_cast<int>(graphs.size());
  connectpanel(panel);
  graphs.push_back(panel);
  chartwidth += panel->graphwidth;
  placepanels();
  resizechart();
  // A child added to a parent that is already visible stays hidden until it is shown itself.
  panel->show();
}

// The handlers capture the control and not the panel's index, because moving or deleting panels
// renumbers them and a stored index would then point at a neighbour. The line edits report when
// editing ends, so half-typed numbers aren't drawn.
void TstratchartForm::connectpanel(Tspanel* p) {
  // Use redraw for changes that leave the data alone, and reset where another column or type calls
  // for a new value range, which overwrites what was typed in the X boxes.
  auto redraw = [this] { redrawchart(false); };
  auto reset = [this] { redrawchart(true); };
  connect(p->deletebutton, &QToolButton::clicked, this,
          [this, c = p->deletebutton] { deleteButtonClick(c); });
  connect(p->leftbutton, &QToolButton::clicked, this, [this, c = p->leftbutton] { leftButtonClick(c); });
  connect(p->rightbutton, &QToolButton::clicked, this, [this, c = p->rightbutton] { rightButtonClick(c); });
  connect(p->widthEdit, &Tnumberbox::changed, this, [this, c = p->widthEdit] { widthEditChange(c); });
  connect(p->titleEdit, &QLineEdit::editingFinished, this, redraw);
  connect(p->depthCombo, &QComboBox::currentIndexChanged, this,
          [this, c = p->depthCombo] { depthComboChange(c); });
  connect(p->dataCombo, &QComboBox::currentIndexChanged, this,
          [this, c = p->dataCombo] { dataComboChange(c); });
  connect(p->data2combo, &QComboBox::currentIndexChanged, this, reset);
  connect(p->typecombo, &QComboBox::currentIndexChanged, this, reset);
  connect(p->xstartEdit, &QLineEdit::editingFinished, this,
          [this, c = p->xstartEdit] { xstartEditChange(c); });
  connect(p->xendEdit, &QLineEdit::editingFinished, this, [this, c = p->xendEdit] { xstartEditChange(c); });
  connect(p->levelsCheck, &QCheckBox::toggled, this, redraw);
  connect(p->levelsrCheck, &QCheckBox::toggled, this, redraw);
}

// Deletes the panels at once, unlike deleteButtonClick, so it must not be called from a signal of
// one of their own controls. Subtracting each graphwidth returns chartwidth to its size without
// panels. Nothing is redrawn here.
void TstratchartForm::clearpanels() {
  for (Tspanel* panel : graphs) {
    chartwidth -= panel->graphwidth;
    delete panel;
  }
  graphs.clear();
  placepanels();
  resizechart();
}

// Climbs the parent chain to the first panel and accepts it only if it is still in graphs. A
// deleted panel lives on until the event loop removes it, and a late signal from its controls gets
// null here, on which the handlers return.
Tspanel* TstratchartForm::panelof(QObject* control) const {
  for (QObject* o = control; o; o = o->parent())
    if (auto* panel = qobject_cast<Tspanel*>(o))
      return std::find(graphs.begin(), graphs.end(), panel) != graphs.end() ? panel : nullptr;
  return nullptr;
}

// Positions come from the index alone, so the indexes must be right before the call: index 2
// stands at 602. With no panels the strip keeps a width of 1.
void TstratchartForm::placepanels() {
  for (Tspanel* panel : graphs)
    panel->move(panelpitch * panel->index, 0);
  strip_->setFixedSize(std::max(panelpitch * static_cast<int>(graphs.size()), 1), panelheight);
}

// Gives the bitmap the size of the chart, keeping the old picture at the top left and filling the
// rest with white. A width or height of 0 makes a null image; redrawchart then has no canvas, and
// the files can still be written. Call it before redrawchart, which paints on the bitmap as it
// finds it.
void TstratchartForm::resizechart() {
  if (bitmap.width() != chartwidth || bitmap.height() != chartheight) {
    QImage resized(std::max(chartwidth, 0), std::max(chartheight, 0), QImage::Format_ARGB32_Premultiplied);
    if (!resized.isNull()) {
      resized.fill(Qt::white);
      if (!bitmap.isNull()) {
        QPainter p(&resized);
        p.drawImage(0, 0, bitmap);
      }
    }
    bitmap = resized;
  }
  resizepaintbox();
}

// Zoom changes the widget and not the bitmap: a chart 400 wide at a scale of 1.25 gets a box 500
// wide, and PaintBox1Paint stretches the picture by the same factor.
void TstratchartForm::resizepaintbox() {
  PaintBox1->setFixedSize(static_cast<int>(std::lround(chartwidth * chartscale)),
                          static_cast<int>(std::lround(chartheight * chartscale)));
  PaintBox1->update();
}

// The indexes must follow the swap before placepanels runs, since it places by index. The total
// width is unchanged, so the bitmap needs no new size.
void TstratchartForm::swappanels(int a, int b) {
  std::swap(graphs[a], graphs[b]);
  graphs[a]->index = a;
  graphs[b]->index = b;
  placepanels();
}

// Sets the fields before the boxes, so that a handler started by setvalue finds both new ends, and
// afterwards reads the boxes back in case one kept a number other than the one it was given.
void TstratchartForm::writelevels(double bottoml, double topl) {
  bottomlevel = bottoml;
  toplevel = topl;
  bottomlevelNumber->setvalue(bottoml);
  toplevelNumber->setvalue(topl);
  // The boxes hold the range the chart shows.
  bottomlevel = bottomlevelNumber->value();
  toplevel = toplevelNumber->value();
}

// Tests all three boxes, since drawing looks up the level column and runs from the first to the
// last data column by index. Without columns n is 0 and no panel matches.
bool TstratchartForm::panelmatches(const Tspanel& panel) const {
  const int n = columns ? columns->numcolumns : 0;
  for (const QComboBox* combo : {panel.depthCombo, panel.dataCombo, panel.data2combo})
    if (combo->currentIndex() < 0 || combo->currentIndex() >= n) return false;
  return true;
}

// Discards the present range, including typed levels, for the exact span of the panels' level
// columns; extendlevels is the one that keeps a wider range.
void TstratchartForm::bracketintoboxes() {
  double bottoml, topl;
  bracketlevels(bottoml, topl);
  writelevels(bottoml, topl);
}

// Finds the span of the level columns over all panels. Levels 10, 40 and 25 give bottom 40 and top
// 10 when they are depths, and bottom 10 and top 40 otherwise. The ends start at opposite extremes
// so that the first level found replaces both; where none is found, those extremes come back.
void TstratchartForm::bracketlevels(double& bottoml, double& topl) const {
  const bool depths = depthCheck->isChecked();
  bottoml = depths ? -2147483647.0 : 2147483647.0;
  topl = depths ? 2147483647.0 : -2147483647.0;
  if (!columns) return;
  for (const Tspanel* panel : graphs) {
    const int d = panel->depthCombo->currentIndex();
    if (d < 0 || d >= columns->numcolumns) continue;
    const Tcolumn& levels = *columns->columnlist[d];
    // Rows are one-based, and the loop stays within both the column's count and the length of its
    // array.
    const int n = std::min<int>(levels.nall, static_cast<int>(levels.vec.high()));
    for (int k = 1; k <= n; ++k) {
      const double v = levels.vec[k];
      if (ismissing(v)) continue;
      if (depths) {
        bottoml = std::max(bottoml, v);
        topl = std::min(topl, v);
      } else {
        bottoml = std::min(bottoml, v);
        topl = std::max(topl, v);
      }
    }
  }
}

// Widens the range without narrowing it: with 10 to 40 on show and a new column from 5 to 30, the
// result is 5 to 40. The extremes that bracketlevels returns when it finds no level lose in these
// comparisons, so the range then stays as it was.
void TstratchartForm::extendlevels() {
  double bottoml, topl;
  bracketlevels(bottoml, topl);
  if (depthCheck->isChecked())
    writelevels(std::max(bottomlevel, bottoml), std::min(toplevel, topl));
  else
    writelevels(std::min(bottomlevel, bottoml), std::max(toplevel, topl));
}

// Maps a level to a y that grows downwards. With depths from 0 at the top to 100, depth 25 lies a
// quarter of the plot below the top margin; with heights from 0 at the bottom to 100, level 25
// lies a quarter above the bottom margin. It divides by the level range, so equal ends must be
// ruled out first, as redrawgraph does.
double TstratchartForm::dconvert(double d) const {
  const double h = chartheight - topmargin - botmargin;
  if (depthCheck->isChecked()) return topmargin + (d - toplevel) * h / (bottomlevel - toplevel);
  return chartheight - botmargin - (d - bottomlevel) * h / (toplevel - bottomlevel);
}

// Changes both arguments in place from data to chart coordinates. For a panel 120 wide with values
// from 0 to 50, x = 25 becomes startx + 25 * 100 / 50, or startx + 50. Here g counts from 1, and
// xstart and xend must differ.
void TstratchartForm::transpoint(int g, int startx, double& d, double& x) const {
  const Tspanel& p = *graphs[g - 1];
  d = dconvert(d);
  x = startx + (x - p.xstart) * (p.graphwidth - 20) / (p.xend - p.xstart);
}

// Takes data values, so it has to be asked before transpoint overwrites them. Both ends of each
// range count as inside; if xstart exceeds xend, no value is.
bool TstratchartForm::inside(int g, double d, double x) const {
  const Tspanel& p = *graphs[g - 1];
  return levelshown(d) && p.xstart <= x && x <= p.xend;
}

// One pass serves screen and export: with svgwrite or pdfwrite set, the same drawing calls also
// write the file, so head, panels and tail must come in this order. With resetscale the panels
// take their value ranges from the data, otherwise from their boxes.
void TstratchartForm::redrawchart(bool resetscale) {
  // A handler run from within a redraw (a message shown by it lets events through) waits for it.
  if (redrawing_) return;
  QScopedValueRollback busy(redrawing_, true);
  sortedlevels_.clear();
  // Sorted levels are shared among the panels of one redraw and dropped on the way out, because
  // the columns may be replaced before the next.
  const auto forget = qScopeGuard([this] { sortedlevels_.clear(); });
  QPainter canvas;
  if (!bitmap.isNull()) canvas.begin(&bitmap);
  double size = 0;
  QString sizetext = FontSizePicker1->currentText();
  changecommas(sizetext);
  // A text without a number, or a size below 1 or from 10000 up, falls back on the last size used.
  // The test is negated so that a NaN, which fails both comparisons, is refused too.
  if (!cellnumber(sizetext, size) || !(size >= 1 && size < 10000)) size = fontsize;
  fontsize = static_cast<int>(size);
  QFont font(FontNamePicker1->currentText());
  // A pixel size, as the chart's files give it.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  // Points at a painter local to this function, so it is set back to null before the painter ends.
  // It is also null when the bitmap is, and the drawing helpers test it for that reason.
  canvas_ = canvas.isActive() ? &canvas : nullptr;
  chartfont_ = font;
  if (svgwrite) svgout(svghead(chartwidth, chartheight));
  // The page content is gathered in pdfs while the panels draw and is handed to pdftail with its
  // byte count, so both start empty here. Of several write errors the first is kept.
  if (pdfwrite) {
    pdffont_.load(font);
    if (!pdfhead(pdffile, chartwidth, chartheight, pdfpos, pdfobjects) && writeerror_.isEmpty())
      writeerror_ = pdffile.errorString();
    pdfstreamcnt = 0;
    pdfs.clear();
  }
  if (canvas_) {
    canvas.setFont(font);
    canvas.fillRect(QRect(0, 0, chartwidth, chartheight), Qt::white);
  }

  int fault = 0;
  // SCALE gets the smaller end first, and that is the top level when levels are depths. The
  // results are fields because the panels all draw their level ticks from them.
  if (depthCheck->isChecked())
    SCALE(toplevel, bottomlevel, leveltickSpinBox->value(), valmin, step, valmax, fault, maxdecimals);
  else
    SCALE(bottomlevel, toplevel, leveltickSpinBox->value(), valmin, step, valmax, fault, maxdecimals);

  int startx = leftmargin;
  // Each panel starts where the one before it ends: widths of 100 and 150 put the second and third
  // panels at leftmargin + 100 and leftmargin + 250.
  for (int g = 1; g <= static_cast<int>(graphs.size()); ++g) {
    redrawgraph(g, startx, resetscale);
    startx += graphs[g - 1]->graphwidth;
  }
  canvas_ = nullptr;
  if (canvas.isActive()) canvas.end();
  if (svgwrite) svgout("</svg>");
  if (pdfwrite &&
      !pdftail(pdffile, pdfs, pdfstreamcnt, pdfpos, pdfobjects, pdffont_, FontNamePicker1->currentText()) &&
      writeerror_.isEmpty())
    writeerror_ = pdffile.errorString();
  PaintBox1->update();
}

// Sorts a level column once per redraw, however many panels use it. The column index must be
// valid, so panelmatches comes first. Use the reference before the next call, which may add to the
// list or clear it.
const Tpanellevels& TstratchartForm::levelsinorder(int column) {
  // Outside a redraw nothing is kept from one call to the next.
  if (!redrawing_) sortedlevels_.clear();
  for (const auto& [c, sorted] : sortedlevels_)
    if (c == column) return sorted;
  return sortedlevels_
      .emplace_back(column, sortlevels(*columns->columnlist[static_cast<std::size_t>(column)]))
      .second;
}

// Draws from the outside in: title and level axes, then the value range and its scale, then the
// data. The order matters because the steps need more and more to be in place: title and axes do
// without columns, the scale needs matching columns, and the data need a level range with some
// height as well.
void TstratchartForm::redrawgraph(int g, int startx, bool resetscale) {
  Tspanel& p = *graphs[g - 1];
  // The last 20 pixels of a panel's width lie beyond its plot area; level ticks and labels on the
  // right begin there. transpoint uses the same difference, and the two must agree.
  const int areawidth = p.graphwidth - 20;
  const int bottom = chartheight - botmargin;
  if (canvas_) {
    canvas_->setPen(QPen(Qt::black, 1, Qt::SolidLine));
    canvas_->setBrush(Qt::black);
  }
  const std::string size = std::to_string(fontsize);
  const QColor black(0, 0, 0);
  // A text element of the SVG file.
  auto svgtextline = [&](double x, double y, const char* anchor, const QString& text) {
    if (!svgwrite) return;
    std::string line =
        "<text" + attr("x", chartnumber(x)) + attr("y", chartnumber(y)) + attr("font-size", size);
    // Without an anchor the text starts at x, the SVG default; the level labels on the right use
    // that.
    if (anchor) line += attr("text-anchor", anchor);
    svgout(line + attr("fill", "black") + svgfont() + '>' + svgtext(text) + "</text>");
  };

  // Title, level axes and level ticks.
  const QString title = p.titleEdit->text();
  const QSizeF titlesize = textsize(title);
  charttext(QRectF(startx, 2, areawidth, titlesize.height()), Qt::AlignCenter, title);
  svgtextline(startx + areawidth / 2.0, 12, "middle", title);
  // The PDF text operator can't centre, so the start is moved left by half the measured width of
  // the title.
  if (pdfwrite)
    pdftext(title, startx + areawidth / 2.0 - titlesize.width() / 2, chartheight - 12, black, fontsize);
  const bool left = p.levelsCheck->isChecked(), right = p.levelsrCheck->isChecked();
  if (left) chartline(startx, topmargin, startx, bottom);
  if (right) chartline(startx + areawidth, topmargin, startx + areawidth, bottom);
  // A level range of no height has no place for its ticks.
  const bool levelrange = toplevel != bottomlevel;
  if ((left || right) && levelrange)
    for (double v : scaleticks(valmin, step, valmax)) {
      // A tick outside the shown levels would be placed beyond the ends of the axis.
      if (!levelshown(v)) continue;
      const double y = dconvert(v);
      const QString label = QString::fromStdString(scalelabel(v, maxdecimals));
      const QSizeF labelsize = textsize(label);
      if (left) chartline(startx - 5, y, startx, y);
      if (right) chartline(startx + areawidth, y, startx + areawidth + 5, y);
      if (left) {
        charttext(QRectF(startx - 7 - labelsize.width(), y - labelsize.height() / 2, labelsize.width(),
                         labelsize.height()),
                  Qt::AlignCenter, label);
        svgtextline(startx - 7, y + 4, "end", label);
        if (pdfwrite) pdftext(label, startx - 7 - labelsize.width(), chartheight - y - 3, black, fontsize);
      }
      if (right) {
        charttext(QRectF(startx + p.graphwidth - 13, y - labelsize.height() / 2, labelsize.width(),
                         labelsize.height()),
                  Qt::AlignCenter, label);
        svgtextline(startx + p.graphwidth - 13, y + 4, nullptr, label);
        if (pdfwrite) pdftext(label, startx + p.graphwidth - 13, chartheight - y - 3, black, fontsize);
      }
    }

  // Has to stand before the first use of a combo index on columnlist. Title and axes are already
  // drawn, so a mismatching panel keeps its frame; each such panel shows the message on each
  // redraw.
  if (!panelmatches(p)) {
    platform::showerror(mismatchmessage);
    return;
  }

  // The horizontal range of the panel's data, over the rows that have a level.
  const Tcolumn& levels = *columns->columnlist[p.depthCombo->currentIndex()];
  const int first = p.dataCombo->currentIndex(), last = p.data2combo->currentIndex();
  const int type = p.typecombo->currentIndex();
  // The range 0 to 100 stands for the types from 5 up, where the stacked type draws percentages,
  // and for data without a usable value.
  double lo = 0, hi = 100;
  if (type < 5) {
    const int N = std::min<int>(levels.nall, static_cast<int>(levels.vec.high()));
    bool any = false;
    for (int c = first; c <= last; ++c) {
      const Tcolumn& col = *columns->columnlist[c];
      const int n = std::min({N, col.nall, static_cast<int>(col.vec.high())});
      for (int k = 1; k <= n; ++k) {
        const double v = col.vec[k];
        // A value counts only if its own row has a level, since it couldn't be placed otherwise.
        // The first one found replaces the 0 and 100 above, so values 3 and 8 give exactly 3 to 8.
        if (ismissing(levels.vec[k]) || ismissing(v)) continue;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
      }
    }
    if (!any) {
      lo = 0;
      hi = 100;
    }
  }
  // A typed range lasts until a column or type is chosen or the data are read again; those paths
  // ask for a reset, which overwrites the boxes.
  if (resetscale) {
    p.xstart = lo;
    p.xend = hi;
    QSignalBlocker a(p.xstartEdit), b(p.xendEdit);
    p.xstartEdit->setText(pointtext(p.xstart, 5));
    p.xendEdit->setText(pointtext(p.xend, 5));
  } else {
    // A box that holds no number leaves its end of the range as it was.
    double v;
    if (boxnumber(p.xstartEdit, v)) p.xstart = v;
    if (boxnumber(p.xendEdit, v)) p.xend = v;
  }

  chartline(startx, bottom, startx + areawidth, bottom);

  // The value scale of the types that draw values against it.
  if (type < 5 && p.xend != p.xstart) {
    double smin = 0, sstep = 0, smax = 0;
    int fault = 0, decimals = 0;
    SCALE(p.xstart, p.xend, 5, smin, sstep, smax, fault, decimals);
    for (double u : scaleticks(smin, sstep, smax)) {
      if (u < p.xstart || u > p.xend) continue;
      const double x = startx + (u - p.xstart) * areawidth / (p.xend - p.xstart);
      const QString label = QString::fromStdString(scalelabel(u, decimals));
      const QSizeF labelsize = textsize(label);
      chartline(x, bottom, x, bottom + 5);
      charttext(QRectF(x - labelsize.width() / 2, bottom + 7, labelsize.width(), labelsize.height()),
                Qt::AlignCenter, label);
      svgtextline(x, bottom + 14, "middle", label);
      // The same baseline as in the SVG: bottom is chartheight - botmargin, so chartheight -
      // (bottom + 14) comes to botmargin - 14.
      if (pdfwrite) pdftext(label, x - labelsize.width() / 2, botmargin - 14, black, fontsize);
    }
  }

  // A level range of no height, or a value range of no width, leaves nothing to place.
  if (!levelrange) return;
  const Tpanellevels& sorted = levelsinorder(p.depthCombo->currentIndex());
  auto text = [](const Tcolumn& col) { return col.datatype == QLatin1String("String"); };
  if (type < 5) {
    if (p.xend == p.xstart) return;
    for (int c = first; c <= last; ++c) {
      const Tcolumn& col = *columns->columnlist[c];
      if (text(col)) continue;
      // V is paired with the sorted levels, so that V[k] is drawn at sorted.L[k]. Text columns
      // have no values to place and were passed over above.
      const TarrayD V = pairvalues(col, sorted);
      switch (type) {
      case 0:
        drawpolyline(sorted.L, V, g, startx);
        break;
      case 1:
        drawdots(sorted.L, V, g, startx);
        break;
      case 2:
        drawlinedots(sorted.L, V, g, startx);
        break;
      case 3:
        drawsilhouette(sorted.L, V, g, startx);
        break;
      default:
        drawbars(sorted.L, V, g, startx);
        break;
      }
    }
  } else if (type == 5) {
    // Stacked bands are placed through transpoint, which divides by the value range; the spindle
    // type works out its widths itself and needs no such test.
    if (p.xend != p.xstart) drawstack(sorted, p, g, startx);
  } else if (type == 6) {
    drawspindle(sorted, p, g, startx);
  } else if (type == 7) {
    // Zones take their names from text columns, and numeric ones in the chosen span are passed
    // over. Lithology below needs text in the first column, the later one being its width.
    for (int c = first; c <= last; ++c)
      if (text(*columns->columnlist[c])) drawzones(sorted, *columns->columnlist[c], g, startx);
  } else if (type == 8 && first <= last && text(*columns->columnlist[first])) {
    drawlitho(sorted, p, g, startx);
  }
}

// Points outside either range are left out and not cut at the border, so a line through three
// points with the middle one outside joins the first to the third. Counting first lets the result
// be reserved at its exact size.
std::vector<QPointF> TstratchartForm::visiblepoints(const TarrayD& depths, const TarrayD& vec, int g,
                                                    int startx) const {
  // The arrays are one-based, so their length includes the slot at 0.
  const int N = static_cast<int>(depths.length()) - 1;
  int count = 0;
  for (int k = 1; k <= N; ++k)
    if (inside(g, depths[k], vec[k])) ++count;
  std::vector<QPointF> points;
  points.reserve(static_cast<std::size_t>(count));
  for (int k = 1; k <= N; ++k)
    if (inside(g, depths[k], vec[k])) {
      double d = depths[k], x = vec[k];
      transpoint(g, startx, d, x);
      points.emplace_back(x, d);
    }
  return points;
}

namespace {

// Screen and files are both drawn from these single-precision points, which keeps the shapes the
// same in each.
std::vector<Tchartvertex> vertices(const std::vector<QPointF>& points) {
  std::vector<Tchartvertex> v;
  v.reserve(points.size());
  for (const QPointF& q : points)
    v.push_back({static_cast<float>(q.x()), static_cast<float>(q.y())});
  return v;
}

QPolygonF polygon(const std::vector<Tchartvertex>& v) {
  QPolygonF poly;
  poly.reserve(static_cast<qsizetype>(v.size()));
  for (const Tchartvertex& q : v)
    poly << QPointF(q.x, q.y);
  return poly;
}

}  // namespace

void TstratchartForm::drawpolyline(const TarrayD& depths, const TarrayD& vec, int g, int startx) {
  const std::vector<Tchartvertex> v = vertices(visiblepoints(depths, vec, g, startx));
  if (v.empty()) return;
  if (canvas_) {
    canvas_->setPen(QPen(Qt::black, 1, Qt::SolidLine));
    canvas_->drawPolyline(polygon(v));
  }
  writepath(pathkind::line, v, QColor(0, 0, 0));
}

void TstratchartForm::drawdots(const TarrayD& depths, const TarrayD& vec, int g, int startx) {
  const QColor black(0, 0, 0);
  for (const QPointF& q : visiblepoints(depths, vec, g, startx)) {
    if (canvas_) {
      // Saved and restored so that the missing pen doesn't outlast the dot: chartline draws with
      // whatever pen the canvas holds.
      canvas_->save();
      canvas_->setPen(Qt::NoPen);
      canvas_->setBrush(black);
      canvas_->drawEllipse(q, 2, 2);
      canvas_->restore();
    }
    if (svgwrite)
      svgout("<circle" + attr("cx", chartnumber(q.x())) + attr("cy", chartnumber(q.y())) + attr("r", "2") +
             attr("fill", svgcolor(black)) + attr("stroke", "none") + "/>");
    if (pdfwrite)
      pdfstream(
          pdfellipse(q.x(), chartheight - q.y(), 2, 2, false, true, false, {}, pdfcolor(black), 1, {}, {}));
  }
}

// The line goes first so that the dots lie on top of it.
void TstratchartForm::drawlinedots(const TarrayD& depths, const TarrayD& vec, int g, int startx) {
  drawpolyline(depths, vec, g, startx);
  drawdots(depths, vec, g, startx);
}

void TstratchartForm::drawsilhouette(const TarrayD& depths, const TarrayD& vec, int g, int startx) {
  const int N = static_cast<int>(depths.length()) - 1;
  // The closing points below read depths[1] and depths[N], so there must be at least one level.
  if (N < 1) return;
  // The polygon closes on the panel's left edge at the first and the last level.
  std::vector<QPointF> points = visiblepoints(depths, vec, g, startx);
  points.insert(points.begin(), QPointF(startx, dconvert(depths[1])));
  points.emplace_back(startx, dconvert(depths[N]));
  const std::vector<Tchartvertex> v = vertices(points);
  if (canvas_) {
    canvas_->save();
    canvas_->setPen(Qt::NoPen);
    // 64 of 255 is about a quarter opaque, the counterpart of the fill-opacity 0.25 that writepath
    // gives a silhouette in SVG.
    canvas_->setBrush(QColor(0, 0, 0, 64));
    canvas_->drawPolygon(polygon(v));
    canvas_->restore();
  }
  writepath(pathkind::silhouette, v, QColor(0, 0, 0));
}

void TstratchartForm::drawbars(const TarrayD& depths, const TarrayD& vec, int g, int startx) {
  const QColor black(0, 0, 0);
  for (const QPointF& q : visiblepoints(depths, vec, g, startx)) {
    const double x = q.x(), y = q.y();
    if (canvas_) {
      // The bar is 4 pixels high and centred on its level, running from the panel's left edge to
      // the value. Its fill of 128 of 255 matches the opacity 0.5 in the SVG.
      const QRectF bar(startx, y - 2, x - startx, 4);
      canvas_->fillRect(bar, QColor(0, 0, 0, 128));
      canvas_->save();
      canvas_->setPen(QPen(Qt::black, 1, Qt::SolidLine));
      canvas_->setBrush(Qt::NoBrush);
      canvas_->drawRect(bar);
      canvas_->restore();
    }
    if (svgwrite)
      svgout("<rect" + attr("width", chartnumber(x - startx)) + attr("height", "4") +
             attr("x", chartnumber(startx)) + attr("y", chartnumber(y - 2)) + attr("fill", svgcolor(black)) +
             attr("stroke", "black") + attr("stroke-width", "1") + attr("fill-opacity", "0.5") + "/>");
    // PDF places a rectangle by its lower edge, which is y + 2 on the chart: with a chart height
    // of 375 and y = 100 it lies at 273.
    if (pdfwrite)
      pdfstream("q 0 0 0 RG " + pdfcolor(black) + " rg /GS1 gs 1 w " + pdfnumber(startx) + ' ' +
                pdfnumber(chartheight - y - 2) + ' ' + pdfnumber(x - startx) + " 4 re b Q ");
  }
}

// Turns the columns into shares of their sum at each level and draws one band per column between
// neighbouring cumulative curves. Values 2, 3 and 5 add up to 10 and give the curves 20, 50 and
// 100, with row 0 of C as the zero line on the left.
void TstratchartForm::drawstack(const Tpanellevels& depths, const Tspanel& ts, int g, int startx) {
  const int first = ts.dataCombo->currentIndex(), last = ts.data2combo->currentIndex();
  const int m = last - first + 1, N = depths.N;
  if (m < 1) return;
  // C[i][k]: the cumulative percentage of the columns up to the i-th at place k.
  std::vector<std::vector<double>> C(static_cast<std::size_t>(m) + 1, std::vector<double>(N + 1, 0.0));
  std::vector<TarrayD> values;
  for (int c = first; c <= last; ++c) {
    const Tcolumn& col = *columns->columnlist[c];
    // A text column becomes all missing instead of being dropped, so it makes a band without width
    // and the columns after it keep the colours of their positions.
    values.push_back(col.datatype == QLatin1String("String") ? TarrayD(N + 1, missingvalue)
                                                             : pairvalues(col, depths));
  }
  for (int k = 1; k <= N; ++k) {
    double total = 0;
    for (const TarrayD& v : values)
      if (!ismissing(v[k])) total += v[k];
    // Prevents a division by zero where the values are all missing or zero; the curves then stay
    // at 0 there.
    if (total == 0) total = 1;
    for (int i = 1; i <= m; ++i) {
      const double v = values[i - 1][k];
      C[i][k] = C[i - 1][k] + (ismissing(v) ? 0 : v * 100 / total);
    }
  }
  for (int i = 1; i <= m; ++i) {
    std::vector<QPointF> points;
    // Drops points outside the shown ranges, so a band can end up with no points at all; the test
    // on points below then skips it.
    auto add = [&](int k, double value) {
      if (!inside(g, depths.L[k], value)) return;
      double d = depths.L[k], x = value;
      transpoint(g, startx, d, x);
      points.emplace_back(x, d);
    };
    // Goes along the left curve, back along the right one in reverse, and returns to the start;
    // without the reversal the outline would cross itself.
    for (int k = 1; k <= N; ++k)
      add(k, C[i - 1][k]);
    for (int k = N; k >= 1; --k)
      add(k, C[i][k]);
    if (N >= 1) add(1, C[i - 1][1]);
    if (points.empty()) continue;
    const QColor colour = colrs[(i - 1) % 9];
    const std::vector<Tchartvertex> v = vertices(points);
    if (canvas_) {
      canvas_->save();
      canvas_->setPen(Qt::NoPen);
      canvas_->setBrush(colour);
      canvas_->drawPolygon(polygon(v));
      canvas_->restore();
    }
    writepath(pathkind::band, v, colour);
  }
}

// Puts the two ends in order and cuts them to the plot. If the plot ran from 20 to 340, the ends
// 350 and 300 would become 300 and 340. It returns false when the interval lies wholly outside;
// one that just touches the border passes with no height.
bool TstratchartForm::clipinterval(double& y1, double& y2) const {
  if (y1 > y2) std::swap(y1, y2);
  const double top = topmargin, bottom = chartheight - botmargin;
  if (y2 < top || y1 > bottom) return false;
  y1 = std::max(y1, top);
  y2 = std::min(y2, bottom);
  return true;
}

// Gives each column a slot in proportion to its largest value and centres its boxes there. For a
// width of 300 and maxima of 30 and 10, S is 40 and the slots are 30 * 240 / 40 = 180 and 60. The
// widest boxes are 195 and 65, reaching a little into the 20-pixel gaps. The X range plays no
// part.
void TstratchartForm::drawspindle(const Tpanellevels& depths, const Tspanel& ts, int, int startx) {
  const int first = ts.dataCombo->currentIndex(), last = ts.data2combo->currentIndex();
  const int m = last - first + 1, N = depths.N;
  if (m < 1) return;
  std::vector<TarrayD> values;
  std::vector<double> maxima;
  double S = 0;
  for (int c = first; c <= last; ++c) {
    const Tcolumn& col = *columns->columnlist[c];
    const bool numeric = col.datatype != QLatin1String("String");
    // A text column has a maximum of 0, so its slot has no width, though the gap of 20 after it
    // remains.
    values.push_back(numeric ? pairvalues(col, depths) : TarrayD(N + 1, missingvalue));
    double mx = 0;
    for (int k = 1; k <= N; ++k)
      if (!ismissing(values.back()[k])) mx = std::max(mx, values.back()[k]);
    maxima.push_back(mx);
    S += mx;
  }
  // Without a positive value there is nothing to give a width.
  if (!(S > 0)) return;
  const int gw = ts.graphwidth;
  double x0 = startx + 10;
  for (int i = 0; i < m; ++i) {
    const double slot = maxima[i] * (gw - 20 * m - 20) / S;
    const double c = x0 + slot / 2;
    // A box reaches from its level to the next one, so the last level ends a box and starts none.
    // Missing, zero and negative values leave a gap in the spindle.
    for (int k = 1; k <= N - 1; ++k) {
      const double v = values[i][k];
      if (ismissing(v) || !(v > 0)) continue;
      const double half = v * (gw - 20 * m) / S * 0.5;
      double y1 = dconvert(depths.L[k]), y2 = dconvert(depths.L[k + 1]);
      if (!clipinterval(y1, y2)) continue;
      writebox(c - half, y1, 2 * half, y2, QColor(0, 0, 0));
    }
    x0 += slot + 20;
  }
}

// Each name fills the span from its own level to the next in order; the last level merely closes
// the zone before it. A row for which pairtext gives nothing draws no box, while an empty name
// draws its box without text.
void TstratchartForm::drawzones(const Tpanellevels& depths, const Tcolumn& strings, int g, int startx) {
  const Tspanel& p = *graphs[g - 1];
  const int areawidth = p.graphwidth - 20;
  for (int k = 1; k <= depths.N - 1; ++k) {
    QString name;
    if (!pairtext(strings, depths, k, name)) continue;
    // With xstart given as the value, it is the level that decides, provided xend isn't below
    // xstart. A zone must start at a shown level; if it runs past the range, clipinterval cuts it.
    if (!inside(g, depths.L[k], p.xstart)) continue;
    double y1 = dconvert(depths.L[k]), y2 = dconvert(depths.L[k + 1]);
    if (!clipinterval(y1, y2)) continue;
    writebox(startx, y1, areawidth, y2, zonecolour(name));
    if (name.isEmpty()) continue;
    // Reading upwards, centred in the box.
    const QSizeF extent = textsize(name);
    // Turned by -90 degrees the text runs upwards from its starting point, so it begins half its
    // length below the middle. In a box from 100 to 200, a text 60 long starts at (100 + 200 + 60)
    // / 2 = 180 and ends at 120.
    TextOutA(startx + (areawidth - extent.height()) / 2, (y1 + y2 + extent.width()) / 2, -90, name);
  }
}

void TstratchartForm::drawlitho(const Tpanellevels& depths, const Tspanel& ts, int, int startx) {
  // Lithology is drawn on the chart only: its files leave the boxes and patterns out.
  if (!canvas_) return;
  const int first = ts.dataCombo->currentIndex(), last = ts.data2combo->currentIndex();
  const Tcolumn& codes = *columns->columnlist[first];
  // The column after the first gives each box's width as a percentage; with one column chosen,
  // each box takes the full 100.
  const TarrayD W =
      last > first ? pairvalues(*columns->columnlist[first + 1], depths) : TarrayD(depths.N + 1, 100.0);
  const int areawidth = ts.graphwidth - 20;
  QPainter& cv = *canvas_;
  cv.save();
  auto line = [&cv](double x1, double y1, double x2, double y2) {
    cv.drawLine(QPointF(x1, y1), QPointF(x2, y2));
  };
  for (int k = 1; k <= depths.N - 1; ++k) {
    QString code;
    if (!pairtext(codes, depths, k, code)) continue;
    if (!levelshown(depths.L[k]) || ismissing(W[k])) continue;
    double y1 = dconvert(depths.L[k]), y2 = dconvert(depths.L[k + 1]);
    if (!clipinterval(y1, y2)) continue;
    code = code.toUpper();
    // Percentages outside 0 to 100 are held at those ends, so a box can't leave the plot: at 50 in
    // a plot 280 wide it is 140.
    const double w = std::clamp(W[k], 0.0, 100.0) * areawidth / 100;
    cv.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    cv.setBrush(QColor(240, 240, 240));
    cv.drawRect(QRectF(startx, y1, w, y2 - y1));
    cv.setBrush(Qt::black);
    // Whole pixels, so the row counters below are integers and their divisions can shift alternate
    // rows.
    const int t1 = static_cast<int>(y1), t2 = static_cast<int>(y2);
    // The pattern tests are separate and not exclusive: SLT gets dots and dashes, SLS dots and
    // brickwork. A code that is not listed keeps the plain box.
    const bool dots = code == "SST" || code == "CST" || code == "CGL" || code == "SLT" || code == "SLS";
    if (dots) {
      const bool coarse = code == "CGL";
      const double radius = coarse ? 2 : code == "CST" ? 1.5 : 1;
      cv.save();
      if (coarse) {
        cv.setBrush(Qt::NoBrush);
      } else {
        cv.setPen(Qt::NoPen);
      }
      for (int r = t1 + 1; r < t2 - 5; r += coarse ? 8 : 6)
        for (int i = 1; i <= static_cast<int>(w / 6); ++i) {
          // Two statements fix the order of the draws; as arguments of one call their order would
          // be left to the compiler.
          const double a = secondrandom();
          const double b = secondrandom();
          cv.drawEllipse(QPointF(startx + 6 * (i - 1) + 3 + (4 * a - 2), r + 4 * b), radius, radius);
        }
      cv.restore();
    }
    if (code == "SHA" || code == "SLT")
      for (int r = t1 + 2; r < t2 - 1; r += 4)
        for (int i = 1; i <= static_cast<int>(w / 8); ++i) {
          // Rows are 4 apart, so r / 4 goes up by one each time and alternate rows move right by
          // 4: r = 12 gives 3 and a shift, r = 16 gives 4 and none. The brick joints and the
          // crosses use the same device with their own spacing.
          const double x = startx + 8 * (i - 1) + 4 * ((r / 4) % 2);
          line(x, r, x + 4, r);
        }
    if (code == "LST" || code == "SLS") {
      // Declared outside the loop because the line that closes the last course needs its final
      // value. From t1 = 8 to t2 = 22, courses are drawn at 10 and 15, the loop stops at 20, and
      // the closing line goes there.
      int r = t1 + 2;
      for (; r < t2 - 4; r += 5) {
        line(startx, r, startx + w, r);
        for (int i = 1; i <= static_cast<int>(w / 8); ++i) {
          const double x = startx + 8 * (i - 1) + 4 * ((r / 5) % 2);
          line(x, r, x, r + 4);
        }
      }
      line(startx, r, startx + w, r);
    }
    if (code == "IGN")
      for (int r = t1 + 2; r < t2 - 1; r += 6)
        for (int i = 1; i <= static_cast<int>(w / 12) + 1; ++i) {
          const double x = startx + 12 * (i - 1) + 6 * ((r / 6) % 2);
          // The extra cross counted above covers the rest of the width, and this drops one that
          // would stick out on the right.
          if (!(x + 5 < startx + w)) continue;
          line(x, r, x + 5, r);
          line(x + 2.5, r - 2.5, x + 2.5, r + 2.5);
        }
    if (code == "MIS") {
      line(startx, y1, startx + w, y2);
      line(startx + w, y1, startx, y2);
    }
  }
  cv.restore();
}

// Draws text turned about (x, y), which on the canvas is the top left corner of the text before it
// is turned.
void TstratchartForm::TextOutA(double x, double y, double angle, const QString& text) {
  const QColor fill(0, 0, 0);
  if (canvas_) {
    const QSizeF extent = textsize(text);
    canvas_->save();
    canvas_->translate(x, y);
    canvas_->rotate(angle);
    canvas_->setPen(fill);
    canvas_->drawText(QRectF(0, 0, extent.width(), extent.height()),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    canvas_->restore();
  }
  // SVG and PDF place text by its baseline and not by its top. At -90 degrees the baseline lies to
  // the right of the top edge, hence the fixed shift of 10 in x for both files.
  if (svgwrite)
    svgout("<text" +
           attr("transform", "translate(" + chartnumber(x + 10) + ',' + chartnumber(y) + "),rotate(" +
                                 chartnumber(angle) + ')') +
           attr("font-size", std::to_string(fontsize)) + attr("fill", svgcolor(fill)) + svgfont() + '>' +
           svgtext(text) + "</text>");
  if (pdfwrite) {
    // Taking absolute values makes the matrix hold for angles from -90 to 0, where both terms are
    // positive once the sign is turned. The call in drawzones uses -90, which gives a cosine of
    // about 0 and a sine of 1.
    const double c = std::fabs(std::cos(-angle * M_PI / 180)), s = std::fabs(std::sin(-angle * M_PI / 180));
    pdfstream(pdfcolor(fill) + " rg BT /F1 " + std::to_string(fontsize) + " Tf " + pdfnumber(c) + ' ' +
              pdfnumber(s) + ' ' + pdfnumber(-s) + ' ' + pdfnumber(c) + ' ' + pdfnumber(x + 10) + ' ' +
              pdfnumber(chartheight - y) + " Tm 0 0 Td " + pdfshow(text, std::to_string(fontsize)) + " ET ");
  }
}

// Accepts y1 and y2 in either order. For 100 and 160 in a chart 375 high, the canvas and SVG get
// top 100 and height 60, and PDF gets the lower edge 375 - 160 = 215.
void TstratchartForm::writebox(double left, double y1, double width, double y2, const QColor& fill) {
  const double top = std::min(y1, y2), height = std::fabs(y2 - y1);
  if (canvas_) {
    canvas_->save();
    canvas_->setPen(QPen(Qt::black, 1, Qt::SolidLine));
    canvas_->setBrush(fill);
    canvas_->drawRect(QRectF(left, top, width, height));
    canvas_->restore();
  }
  if (svgwrite)
    svgout("<rect" + attr("width", chartnumber(width)) + attr("height", chartnumber(height)) +
           attr("x", chartnumber(left)) + attr("y", chartnumber(top)) + attr("fill", svgcolor(fill)) +
           attr("stroke", "black") + attr("stroke-width", "1") + attr("fill-opacity", "1.0") + "/>");
  if (pdfwrite)
    pdfstream("q 0 0 0 RG " + pdfcolor(fill) + " rg 1 w " + pdfnumber(left) + ' ' +
              pdfnumber(chartheight - std::max(y1, y2)) + ' ' + pdfnumber(width) + ' ' + pdfnumber(height) +
              " re b Q ");
}

void TstratchartForm::writepath(pathkind kind, const std::vector<Tchartvertex>& v, const QColor& colour) {
  const double H = chartheight;
  // Each run from a to b, both included, is written as a path of its own, with its own starting
  // move and its own painting step.
  for (const auto& [a, b] : pathruns(static_cast<int>(v.size()))) {
    if (svgwrite) {
      std::string d = "M " + chartnumber(v[a].x) + ' ' + chartnumber(v[a].y) + " L";
      for (int k = a + 1; k <= b; ++k)
        d += ' ' + chartnumber(v[k].x) + ' ' + chartnumber(v[k].y);
      std::string paint;
      if (kind == pathkind::line)
        paint = attr("stroke", svgcolor(colour)) + attr("fill", "none") + attr("stroke-width", "1");
      else
        paint = attr("stroke", "none") + attr("fill", svgcolor(colour)) +
                attr("fill-opacity", kind == pathkind::silhouette ? "0.25" : "1.0");
      svgout("<path" + attr("d", d) + paint + "/>");
    }
    if (pdfwrite) {
      const std::string start = pdfnumber(v[a].x) + ' ' + pdfnumber(H - v[a].y) + " m ";
      if (kind == pathkind::line)
        pdfstream(a == 0 ? pdfcolor(colour) + " RG 1 w " + start : start);
      else if (kind == pathkind::silhouette)
        // Every run sets its own fill, so that a continued polygon is filled as the first part is.
        pdfstream("q " + pdfcolor(colour) + " rg /GS1 gs " + start);
      else
        pdfstream(a == 0 ? pdfcolor(colour) + " rg " + start : start);
      for (int k = a + 1; k <= b; ++k)
        pdfstream(pdfnumber(v[k].x) + ' ' + pdfnumber(H - v[k].y) + " l ");
      pdfstream(kind == pathkind::line ? "S " : kind == pathkind::silhouette ? "f Q " : "f ");
    }
  }
}

void TstratchartForm::svgout(const std::string& line) {
  const std::string bytes = line + "\r\n";
  // A short write is noted and the drawing goes on; exportvector looks at writeerror_ afterwards
  // and then doesn't commit the file. Later errors don't replace the first.
  if (svgfile.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) &&
      writeerror_.isEmpty())
    writeerror_ = svgfile.errorString();
}

std::string TstratchartForm::svgfont() const {
  // The font box can be edited freely, so its text is escaped before it enters an attribute.
  return attr("font-family", svgtext(FontNamePicker1->currentText()));
}

// Gives just the operator that shows the text; the caller has already chosen font /F1 and the
// position. An embedded font encodes the text itself, and without one it goes out as a plain
// string in brackets.
std::string TstratchartForm::pdfshow(const QString& text, const std::string& size) {
  if (!pdffont_.embedded()) return "(" + pdfstring(text) + ")Tj";
  return pdffont_.showtext(text, QString::fromStdString(size)).toStdString();
}

void TstratchartForm::pdfstream(const std::string& s) {
  pdfs += s;
  pdfs += "\r\n";
  // The 2 stands for the line end added above, so "S " counts as 4. The count goes to pdftail and
  // must match the bytes in pdfs, which is why page content should be added through this method.
  pdfstreamcnt += static_cast<int>(s.size()) + 2;
}

// Unlike the drawing helpers it expects y already counted from the bottom of the page; x and y
// mark the left end of the baseline.
void TstratchartForm::pdftext(const QString& s, double x, double y, const QColor& col, double size) {
  const std::string points = chartnumber(size);
  pdfstream(pdfcolor(col) + " rg BT /F1 " + points + " Tf " + pdfnumber(x) + ' ' + pdfnumber(y) + " Td " +
            pdfshow(s, points) + " ET ");
}

bool TstratchartForm::levelshown(double d) const {
  return depthCheck->isChecked() ? toplevel <= d && d <= bottomlevel : bottomlevel <= d && d <= toplevel;
}

// Without a canvas, as with a chart of no size, the labels are measured with the font kept by
// redrawchart, so files can still be laid out.
QSizeF TstratchartForm::textsize(const QString& text) const {
  if (canvas_) return textextent(*canvas_, text);
  const QFontMetricsF metrics(chartfont_);
  return {metrics.horizontalAdvance(text), metrics.height()};
}

// On the canvas the current pen is used, which redrawgraph sets to black at the start of a panel;
// the files name their colour in each line.
void TstratchartForm::chartline(double x1, double y1, double x2, double y2) {
  if (canvas_) canvas_->drawLine(QPointF(x1, y1), QPointF(x2, y2));
  if (svgwrite)
    svgout("<line" + attr("x1", chartnumber(x1)) + attr("y1", chartnumber(y1)) + attr("x2", chartnumber(x2)) +
           attr("y2", chartnumber(y2)) + attr("stroke-width", "1") + attr("stroke", "black") + "/>");
  if (pdfwrite)
    pdfstream("0 0 0 RG 1 w " + pdfnumber(x1) + ' ' + pdfnumber(chartheight - y1) + " m " + pdfnumber(x2) +
              ' ' + pdfnumber(chartheight - y2) + " l S ");
}

// Reaches the canvas alone. The callers write the SVG and PDF text themselves, because those
// formats need a baseline and an anchor or start instead of a box.
void TstratchartForm::charttext(const QRectF& box, int flags, const QString& text) {
  if (canvas_ && !text.isEmpty()) canvas_->drawText(box, flags | Qt::TextDontClip, text);
}

void TstratchartForm::addgraphButtonClick() {
  addgraph();
  // The first panel sets the level range from its column; later ones may widen it, so a wider
  // range that was typed survives.
  if (graphs.size() == 1) {
    bracketintoboxes();
  } else {
    extendlevels();
  }
  redrawchart(false);
  PaintBox1->update();
}

// The bitmap must have its new size before the redraw paints on it; otherwise the added part would
// stay white.
void TstratchartForm::heightNumberChange() {
  chartheight = static_cast<int>(heightNumber->value());
  resizechart();
  redrawchart(false);
}

void TstratchartForm::bottomlevelNumberChange() {
  bottomlevel = bottomlevelNumber->value();
  redrawchart(false);
}

void TstratchartForm::toplevelNumberChange() {
  toplevel = toplevelNumber->value();
  redrawchart(false);
}

// Switching the direction exchanges the roles of the two ends, so the range is taken afresh from
// the data: 10 at the bottom and 40 at the top become 40 and 10.
void TstratchartForm::depthCheckChange() {
  bracketintoboxes();
  redrawchart(false);
}

void TstratchartForm::zoominButtonClick() {
  // Tested before the step, so the scale may pass the limit once, to at most 62.5; zooming out can
  // likewise end just below 0.02.
  if (chartscale > 50) return;
  chartscale *= 1.25;
  resizepaintbox();
}

void TstratchartForm::zoomoutButtonClick() {
  if (chartscale < 0.02) return;
  chartscale /= 1.25;
  resizepaintbox();
}

void TstratchartForm::copyButtonClick() {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(bitmap);
}

void TstratchartForm::expImageButtonClick() {
  // In the order of the items of ComboBox1, whose index selects the ending; an index of -1 is
  // raised to 0.
  static const char* const suffixes[] = {"svg", "pdf", "jpg", "tif", "gif", "png", "bmp"};
  const QString suffix = QLatin1String(suffixes[std::clamp(ComboBox1->currentIndex(), 0, 6)]);
  const QString chosen = platform::getsavefilename(
      QStringLiteral("Save chart"), QStringLiteral("%1 (*.%2)").arg(ComboBox1->currentText(), suffix));
  if (chosen.isEmpty()) return;
  // The format chosen in the box decides the extension, whatever was typed.
  QString path = chosen;
  const qsizetype dot = path.lastIndexOf(u'.');
  // A dot counts only after the last slash, so a folder name containing one is left alone. With
  // PDF chosen, "chart.png" becomes "chart.pdf", and "my.chart" becomes "my.pdf".
  if (dot > path.lastIndexOf(u'/')) path.truncate(dot);
  path += u'.' + suffix;
  // The dialog asked only about the name as typed.
  if (path != chosen && QFileInfo::exists(path) &&
      !platform::askquestion(
          QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName())))
    return;
  savechart(path, suffix);
}

bool TstratchartForm::savechart(const QString& path, const QString& suffix) {
  if (suffix == QLatin1String("svg") || suffix == QLatin1String("pdf"))
    return exportvector(path, suffix == QLatin1String("pdf"));
  // The bitmap at its own size, whatever the zoom.
  QByteArray bytes;
  QString error;
  // The picture is encoded in memory first, so a failure there comes before anything is written to
  // the path.
  if (!encodebitmap(bitmap, suffix, bytes, error)) {
    platform::showerror(error);
    return false;
  }
  if (const QString error = platform::savefile(path, bytes); !error.isEmpty()) {
    platform::showerror(error);
    return false;
  }
  return true;
}

bool TstratchartForm::exportvector(const QString& path, bool pdf) {
  // Written whole or not at all: the chart writes to the file as it draws, and a failure on the way
  // leaves an earlier file of the name as it was.
  platform::Tsavefile save(path, pdf ? pdffile : svgfile);
  if (!save.open()) {
    platform::showerror(save.error());
    return false;
  }
  writeerror_.clear();
  pdfpos = 0;
  // While the flag is up, redrawchart also writes to the open file. It redraws without a reset, so
  // the exported ranges are the ones in the boxes.
  bool& flag = pdf ? pdfwrite : svgwrite;
  flag = true;
  redrawchart(false);
  // Lowered before a message can appear, since a message lets other events through and a redraw
  // among them would write into the file again.
  flag = false;
  if (!writeerror_.isEmpty()) {
    platform::showerror(
        QStringLiteral("Could not save \"%1\": %2").arg(QDir::toNativeSeparators(path), writeerror_));
    return false;
  }
  if (!save.commit()) {
    platform::showerror(save.error());
    return false;
  }
  return true;
}

void TstratchartForm::closeButtonClick() { close(); }

void TstratchartForm::PaintBox1Paint(QPainter& canvas) {
  canvas.scale(chartscale, chartscale);
  canvas.drawImage(0, 0, bitmap);
}

void TstratchartForm::deleteButtonClick(QObject* control) {
  Tspanel* panel = panelof(control);
  if (!panel) return;
  chartwidth -= panel->graphwidth;
  // Relies on index being the place in graphs. Once erased, the panel is unknown to panelof, so
  // signals from its controls are ignored until it is destroyed.
  graphs.erase(graphs.begin() + panel->index);
  // The panel's own button is still busy with this click.
  panel->hide();
  panel->deleteLater();
  // The panels to the right moved down by one, and placepanels needs the new numbers.
  for (int k = 0; k < static_cast<int>(graphs.size()); ++k)
    graphs[k]->index = k;
  placepanels();
  resizechart();
  // Without panels there are no levels to bracket, and the boxes keep the last range.
  if (!graphs.empty()) {
    bracketintoboxes();
  }
  redrawchart(false);
}

void TstratchartForm::leftButtonClick(QObject* control) {
  Tspanel* panel = panelof(control);
  if (!panel) return;
  if (panel->index > 0) swappanels(panel->index, panel->index - 1);
  redrawchart(false);
}

void TstratchartForm::rightButtonClick(QObject* control) {
  Tspanel* panel = panelof(control);
  if (!panel) return;
  if (panel->index < static_cast<int>(graphs.size()) - 1) swappanels(panel->index, panel->index + 1);
  redrawchart(false);
}

void TstratchartForm::widthEditChange(QObject* control) {
  Tspanel* panel = panelof(control);
  if (!panel) return;
  const int width = static_cast<int>(panel->widthEdit->value());
  // Adds the difference against the old width, so it must come before graphwidth changes: from 100
  // to 150 the chart grows by 50.
  chartwidth += width - panel->graphwidth;
  panel->graphwidth = width;
  resizechart();
  redrawchart(false);
}

// The level range follows the new column, and the value range is reset too, because the rows that
// count are those with a level in this column.
void TstratchartForm::depthComboChange(QObject* control) {
  if (!panelof(control)) return;
  bracketintoboxes();
  redrawchart(true);
}

void TstratchartForm::dataComboChange(QObject* control) {
  Tspanel* panel = panelof(control);
  if (!panel) return;
  {
    // Blocked because data2combo has a redraw of its own, and this change already ends in one.
    // Setting the end to the start gives a single column; a later end can be chosen afterwards.
    QSignalBlocker detached(panel->data2combo);
    panel->data2combo->setCurrentIndex(panel->dataCombo->currentIndex());
  }
  redrawchart(true);
}

// Serves both ends of the range. A text that is no number is left in the box and starts no redraw.
// A number beyond the limit is written back at the limit, so 20000000 becomes 9999999, before
// redrawgraph reads the box.
void TstratchartForm::xstartEditChange(QObject* control) {
  auto* box = qobject_cast<QLineEdit*>(control);
  if (!box || !panelof(control)) return;
  double v;
  if (!boxnumber(box, v)) return;
  if (std::fabs(v) > rangelimit)
    box->setText(QString::fromStdString(formatg(std::clamp(v, -rangelimit, rangelimit))));
  redrawchart(false);
}

TstratchartForm* stratchartForm() { return thechart; }

}  // namespace lumo
