#include "analyses/stratigraphy/stratchartUnit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analyses/stratigraphy/stratchartlayout.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "graph/grrender.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"
#include "platform/named.h"
#include "platform/residentwindow.h"

namespace lumo {

namespace {

TstratchartForm* thechart = nullptr;

// Panels stand 301 pixels apart in the strip, each 300 wide.
constexpr int panelpitch = 301;
constexpr int panelwidth = 300, panelheight = 158;
// X boxes hold any value within this range; the level boxes share it, so that ages in years are kept.
constexpr double rangelimit = 9999999;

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

QComboBox* columnchoice(const Tcolumns* columns, const char* name, QWidget* parent, int x, int y) {
  auto* combo = named(new QComboBox(parent), name);
  if (columns)
    for (const TcolumnP& col : columns->columnlist)
      combo->addItem(col->name);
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

QString pointtext(double x, int precision = 15) {
  return QString::fromStdString(formatgeneral(x, precision, 0, '.'));
}

}  // namespace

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
  typecombo->addItems({QStringLiteral("Line"), QStringLiteral("Dots"), QStringLiteral("Line+dots"),
                       QStringLiteral("Silhouette"), QStringLiteral("Bars"), QStringLiteral("Stacked"),
                       QStringLiteral("Spindle"), QStringLiteral("Zones"), QStringLiteral("Lithology")});
  typecombo->setCurrentIndex(0);
  typecombo->setGeometry(220, 55, 70, 18);
  dataCombo = columnchoice(columns, "dataCombo", this, 70, 80);
  xstartEdit = named(new QLineEdit(QStringLiteral("100"), this), "xstartEdit");
  xstartEdit->setGeometry(220, 80, 70, 18);
  data2combo = columnchoice(columns, "data2combo", this, 70, 105);
  xendEdit = named(new QLineEdit(QStringLiteral("100"), this), "xendEdit");
  xendEdit->setGeometry(220, 105, 70, 18);
  levelsCheck = named(new QCheckBox(QStringLiteral("Levels left"), this), "levelsCheck");
  levelsCheck->move(4, 132);
  levelsrCheck = named(new QCheckBox(QStringLiteral("Levels right"), this), "levelsrCheck");
  levelsrCheck->move(160, 132);
  graphwidth = static_cast<int>(widthEdit->value());
}

Tchartbox::Tchartbox(TstratchartForm& chart) : chart_(chart) {}

void Tchartbox::paintEvent(QPaintEvent*) {
  QPainter canvas(this);
  chart_.PaintBox1Paint(canvas);
}

TstratchartForm::TstratchartForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  platform::makeresidentwindow(this, QStringLiteral("Stratigraphic chart"), QStringLiteral("stratchartForm"));
  thechart = this;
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
  // The chart cannot write its files yet.
  expImageButton->setEnabled(false);
  ComboBox1->setEnabled(false);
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
  for (QPushButton* b : {copyButton, closeButton, expImageButton})
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 20);
  auto row = [bar](std::initializer_list<QWidget*> widgets) {
    auto* line = new QHBoxLayout;
    for (QWidget* w : widgets)
      line->addWidget(w);
    line->addStretch(1);
    bar->addLayout(line);
  };
  row({addgraphButton, label("Chart height:"), heightNumber, label("Bottom level:"), bottomlevelNumber,
       label("Top level:"), toplevelNumber, depthCheck});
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

  connect(addgraphButton, &QPushButton::clicked, this, &TstratchartForm::addgraphButtonClick);
  connect(heightNumber, &Tnumberbox::changed, this, &TstratchartForm::heightNumberChange);
  connect(bottomlevelNumber, &Tnumberbox::changed, this, &TstratchartForm::bottomlevelNumberChange);
  connect(toplevelNumber, &Tnumberbox::changed, this, &TstratchartForm::toplevelNumberChange);
  connect(depthCheck, &QCheckBox::toggled, this, &TstratchartForm::depthCheckChange);
  auto redraw = [this] { redrawchart(false); };
  connect(leveltickSpinBox, &QSpinBox::valueChanged, this, redraw);
  connect(FontNamePicker1, &QComboBox::currentTextChanged, this, redraw);
  connect(FontSizePicker1, &QComboBox::currentTextChanged, this, redraw);
  connect(zoominButton, &QPushButton::clicked, this, &TstratchartForm::zoominButtonClick);
  connect(zoomoutButton, &QPushButton::clicked, this, &TstratchartForm::zoomoutButtonClick);
  connect(copyButton, &QPushButton::clicked, this, &TstratchartForm::copyButtonClick);
  connect(closeButton, &QPushButton::clicked, this, &TstratchartForm::closeButtonClick);
}

TstratchartForm::~TstratchartForm() {
  if (thechart == this) thechart = nullptr;
}

void TstratchartForm::execute() {
  TmainForm* main = mainForm();
  if (!main) return;
  main->getcolumns_silent = true;
  main->freecolumns(columns);
  bool ok = main->getcolumns(columns);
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

void TstratchartForm::addgraph() {
  auto* panel = new Tspanel(columns.get(), strip_);
  panel->index = static_cast<int>(graphs.size());
  connectpanel(panel);
  graphs.push_back(panel);
  chartwidth += panel->graphwidth;
  placepanels();
  resizechart();
  panel->show();
}

void TstratchartForm::connectpanel(Tspanel* p) {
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

void TstratchartForm::clearpanels() {
  for (Tspanel* panel : graphs) {
    chartwidth -= panel->graphwidth;
    delete panel;
  }
  graphs.clear();
  placepanels();
  resizechart();
}

Tspanel* TstratchartForm::panelof(QObject* control) const {
  for (QObject* o = control; o; o = o->parent())
    if (auto* panel = qobject_cast<Tspanel*>(o))
      return std::find(graphs.begin(), graphs.end(), panel) != graphs.end() ? panel : nullptr;
  return nullptr;
}

void TstratchartForm::placepanels() {
  for (Tspanel* panel : graphs)
    panel->move(panelpitch * panel->index, 0);
  strip_->setFixedSize(std::max(panelpitch * static_cast<int>(graphs.size()), 1), panelheight);
}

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

void TstratchartForm::resizepaintbox() {
  PaintBox1->setFixedSize(static_cast<int>(std::lround(chartwidth * chartscale)),
                          static_cast<int>(std::lround(chartheight * chartscale)));
  PaintBox1->update();
}

void TstratchartForm::swappanels(int a, int b) {
  std::swap(graphs[a], graphs[b]);
  graphs[a]->index = a;
  graphs[b]->index = b;
  placepanels();
}

void TstratchartForm::writelevels(double bottoml, double topl) {
  bottomlevel = bottoml;
  toplevel = topl;
  bottomlevelNumber->setvalue(bottoml);
  toplevelNumber->setvalue(topl);
  // The boxes hold the range the chart shows.
  bottomlevel = bottomlevelNumber->value();
  toplevel = toplevelNumber->value();
}

bool TstratchartForm::panelmatches(const Tspanel& panel) const {
  const int n = columns ? columns->numcolumns : 0;
  for (const QComboBox* combo : {panel.depthCombo, panel.dataCombo, panel.data2combo})
    if (combo->currentIndex() < 0 || combo->currentIndex() >= n) return false;
  return true;
}

void TstratchartForm::bracketintoboxes() {
  double bottoml, topl;
  bracketlevels(bottoml, topl);
  writelevels(bottoml, topl);
}

void TstratchartForm::bracketlevels(double& bottoml, double& topl) const {
  const bool depths = depthCheck->isChecked();
  bottoml = depths ? -2147483647.0 : 2147483647.0;
  topl = depths ? 2147483647.0 : -2147483647.0;
  if (!columns) return;
  for (const Tspanel* panel : graphs) {
    const int d = panel->depthCombo->currentIndex();
    if (d < 0 || d >= columns->numcolumns) continue;
    const Tcolumn& levels = *columns->columnlist[d];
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

void TstratchartForm::extendlevels() {
  double bottoml, topl;
  bracketlevels(bottoml, topl);
  if (depthCheck->isChecked())
    writelevels(std::max(bottomlevel, bottoml), std::min(toplevel, topl));
  else
    writelevels(std::min(bottomlevel, bottoml), std::max(toplevel, topl));
}

double TstratchartForm::dconvert(double d) const {
  const double h = chartheight - topmargin - botmargin;
  if (depthCheck->isChecked()) return topmargin + (d - toplevel) * h / (bottomlevel - toplevel);
  return chartheight - botmargin - (d - bottomlevel) * h / (toplevel - bottomlevel);
}

void TstratchartForm::transpoint(int g, int startx, double& d, double& x) const {
  const Tspanel& p = *graphs[g - 1];
  d = dconvert(d);
  x = startx + (x - p.xstart) * (p.graphwidth - 20) / (p.xend - p.xstart);
}

bool TstratchartForm::inside(int g, double d, double x) const {
  const Tspanel& p = *graphs[g - 1];
  return levelshown(d) && p.xstart <= x && x <= p.xend;
}

void TstratchartForm::redrawchart(bool resetscale) {
  // A handler run from within a redraw (a message shown by it lets events through) waits for it.
  if (redrawing_) return;
  QScopedValueRollback busy(redrawing_, true);
  QPainter canvas;
  if (!bitmap.isNull()) canvas.begin(&bitmap);
  double size = 0;
  QString sizetext = FontSizePicker1->currentText();
  changecommas(sizetext);
  if (!cellnumber(sizetext, size) || !(size >= 1 && size < 10000)) size = fontsize;
  fontsize = static_cast<int>(size);
  QFont font(FontNamePicker1->currentText());
  // A pixel size, as the chart's files give it.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  canvas_ = canvas.isActive() ? &canvas : nullptr;
  if (canvas_) {
    canvas.setFont(font);
    canvas.fillRect(QRect(0, 0, chartwidth, chartheight), Qt::white);
  }

  int fault = 0;
  if (depthCheck->isChecked())
    SCALE(toplevel, bottomlevel, leveltickSpinBox->value(), valmin, step, valmax, fault, maxdecimals);
  else
    SCALE(bottomlevel, toplevel, leveltickSpinBox->value(), valmin, step, valmax, fault, maxdecimals);

  int startx = leftmargin;
  for (int g = 1; g <= static_cast<int>(graphs.size()); ++g) {
    redrawgraph(g, startx, resetscale);
    startx += graphs[g - 1]->graphwidth;
  }
  canvas_ = nullptr;
  if (canvas.isActive()) canvas.end();
  PaintBox1->update();
}

void TstratchartForm::redrawgraph(int g, int startx, bool resetscale) {
  Tspanel& p = *graphs[g - 1];
  const int areawidth = p.graphwidth - 20;
  const int bottom = chartheight - botmargin;
  if (canvas_) {
    canvas_->setPen(QPen(Qt::black, 1, Qt::SolidLine));
    canvas_->setBrush(Qt::black);
  }

  // Title, level axes and level ticks.
  const QString title = p.titleEdit->text();
  charttext(QRectF(startx, 2, areawidth, textsize(title).height()), Qt::AlignCenter, title);
  const bool left = p.levelsCheck->isChecked(), right = p.levelsrCheck->isChecked();
  if (left) chartline(startx, topmargin, startx, bottom);
  if (right) chartline(startx + areawidth, topmargin, startx + areawidth, bottom);
  // A level range of no height has no place for its ticks.
  const bool levelrange = toplevel != bottomlevel;
  if ((left || right) && levelrange)
    for (double v : scaleticks(valmin, step, valmax)) {
      if (!levelshown(v)) continue;
      const double y = dconvert(v);
      const QString label = QString::fromStdString(scalelabel(v, maxdecimals));
      const QSizeF size = textsize(label);
      if (left) chartline(startx - 5, y, startx, y);
      if (right) chartline(startx + areawidth, y, startx + areawidth + 5, y);
      if (left)
        charttext(QRectF(startx - 7 - size.width(), y - size.height() / 2, size.width(), size.height()),
                  Qt::AlignCenter, label);
      if (right)
        charttext(QRectF(startx + p.graphwidth - 13, y - size.height() / 2, size.width(), size.height()),
                  Qt::AlignCenter, label);
    }

  if (!panelmatches(p)) {
    platform::showerror(mismatchmessage);
    return;
  }

  // The horizontal range of the panel's data, over the rows that have a level.
  const Tcolumn& levels = *columns->columnlist[p.depthCombo->currentIndex()];
  const int first = p.dataCombo->currentIndex(), last = p.data2combo->currentIndex();
  const int type = p.typecombo->currentIndex();
  double lo = 0, hi = 100;
  if (type < 5) {
    const int N = std::min<int>(levels.nall, static_cast<int>(levels.vec.high()));
    bool any = false;
    for (int c = first; c <= last; ++c) {
      const Tcolumn& col = *columns->columnlist[c];
      const int n = std::min({N, col.nall, static_cast<int>(col.vec.high())});
      for (int k = 1; k <= n; ++k) {
        const double v = col.vec[k];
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
      const QSizeF size = textsize(label);
      chartline(x, bottom, x, bottom + 5);
      charttext(QRectF(x - size.width() / 2, bottom + 7, size.width(), size.height()), Qt::AlignCenter,
                label);
    }
  }
  // The data themselves are drawn by the panel's type against sortlevels(levels), each column's
  // values or texts paired through pairvalues and pairtext, once the level and X ranges have a
  // height and a width.
}

bool TstratchartForm::levelshown(double d) const {
  return depthCheck->isChecked() ? toplevel <= d && d <= bottomlevel : bottomlevel <= d && d <= toplevel;
}

QSizeF TstratchartForm::textsize(const QString& text) const {
  if (!canvas_) return {};
  return textextent(*canvas_, text);
}

void TstratchartForm::chartline(double x1, double y1, double x2, double y2) {
  if (canvas_) canvas_->drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void TstratchartForm::charttext(const QRectF& box, int flags, const QString& text) {
  if (canvas_ && !text.isEmpty()) canvas_->drawText(box, flags | Qt::TextDontClip, text);
}

void TstratchartForm::addgraphButtonClick() {
  addgraph();
  if (graphs.size() == 1) {
    bracketintoboxes();
  } else {
    extendlevels();
  }
  redrawchart(false);
  PaintBox1->update();
}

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

void TstratchartForm::depthCheckChange() {
  bracketintoboxes();
  redrawchart(false);
}

void TstratchartForm::zoominButtonClick() {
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

void TstratchartForm::closeButtonClick() { close(); }

void TstratchartForm::PaintBox1Paint(QPainter& canvas) {
  canvas.scale(chartscale, chartscale);
  canvas.drawImage(0, 0, bitmap);
}

void TstratchartForm::deleteButtonClick(QObject* control) {
  Tspanel* panel = panelof(control);
  if (!panel) return;
  chartwidth -= panel->graphwidth;
  graphs.erase(graphs.begin() + panel->index);
  // The panel's own button is still busy with this click.
  panel->hide();
  panel->deleteLater();
  for (int k = 0; k < static_cast<int>(graphs.size()); ++k)
    graphs[k]->index = k;
  placepanels();
  resizechart();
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
  chartwidth += width - panel->graphwidth;
  panel->graphwidth = width;
  resizechart();
  redrawchart(false);
}

void TstratchartForm::depthComboChange(QObject* control) {
  if (!panelof(control)) return;
  bracketintoboxes();
  redrawchart(true);
}

void TstratchartForm::dataComboChange(QObject* control) {
  Tspanel* panel = panelof(control);
  if (!panel) return;
  {
    QSignalBlocker detached(panel->data2combo);
    panel->data2combo->setCurrentIndex(panel->dataCombo->currentIndex());
  }
  redrawchart(true);
}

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
