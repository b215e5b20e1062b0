/*
 * Lets the user click points on an image and lists them, optionally with the angle and length of a
 * line drawn from each. The viewer passes painting, mouse and scroll events to the form, which
 * holds the image, scale, scroll position and points. Points are kept in image pixels with y
 * counted up from the bottom edge, so zooming and scrolling leave them unchanged; bitmap_coords
 * and canvas_coords convert between the view and the bitmap, where y runs down. A click fills the
 * selected table row, and with Lines ticked a second click completes the line.
 */
#include "analyses/spatial/measureUnit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/grscale.h"
#include "numlib/colornames.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// One decimal, in the shortest general form.
QString onedecimal(double v) { return QString::fromStdString(formatg(std::round(v * 10) / 10)); }

}  // namespace

// The scroll bars stay on so that the viewport keeps its size when the image starts or stops
// fitting; layoutimage derives the ranges from that size. Mouse tracking delivers moves with no
// button down, which the line needs to follow the mouse between its two clicks.
Timageviewer::Timageviewer(TmeasureForm* form, QWidget* parent) : QScrollArea(parent), form_(form) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setMouseTracking(true);
}

// Must run after a change of image, scale or view size. An image 1000 wide at scale 2 in a view of
// 800 scrolls over 0..1200; one that fits, or no image, gets the range 0..0. The position is then
// read back explicitly, because a new range may have moved the bars.
void Timageviewer::layoutimage() {
  const QSize view = viewport()->size();
  const double w = form_->hasimage ? form_->scale * form_->imbitmap.width() : 0;
  const double h = form_->hasimage ? form_->scale * form_->imbitmap.height() : 0;
  horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(w)) - view.width()));
  verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(h)) - view.height()));
  horizontalScrollBar()->setPageStep(view.width());
  verticalScrollBar()->setPageStep(view.height());
  form_->ImageViewer1ViewportPositionChange();
  viewport()->update();
}

void Timageviewer::paintEvent(QPaintEvent*) {
  // In a scroll area the paint events are those of the viewport, so the painter must be opened on
  // it and not on the viewer itself.
  QPainter canvas(viewport());
  form_->ImageViewer1Paint(canvas);
}

void Timageviewer::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    form_->ImageViewer1MouseDown(event->position().x(), event->position().y());
}

void Timageviewer::mouseMoveEvent(QMouseEvent* event) {
  form_->ImageViewer1MouseMove(event->position().x(), event->position().y());
}

void Timageviewer::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  layoutimage();
}

// Replaces the scroll area's own moving of a child widget: there is none, the form draws
// everything, so the new position is stored and the whole view repainted.
void Timageviewer::scrollContentsBy(int, int) {
  form_->ImageViewer1ViewportPositionChange();
  viewport()->update();
}

TmeasureForm::TmeasureForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("measureForm"), QStringLiteral("Measure on image"), 900, 600);
  TMSFMXToolBar1 = withname(new QToolBar(this), "TMSFMXToolBar1");
  auto tool = [this](const char* caption, const char* name, void (TmeasureForm::*handler)()) {
    QAction* a = TMSFMXToolBar1->addAction(QLatin1String(caption));
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, handler);
  };
  tool("Open", "openAction", &TmeasureForm::TMSFMXToolBarOpenClick);
  tool("Zoom in", "zoominAction", &TmeasureForm::TMSFMXToolBarZoominClick);
  tool("Zoom out", "zoomoutAction", &TmeasureForm::TMSFMXToolBarZoomoutClick);
  colorCombo = withname(new QComboBox(TMSFMXToolBar1), "colorCombo");
  for (const std::string& n : namedcolorlist())
    colorCombo->addItem(QString::fromStdString(n));
  // findText gives -1 when the name is not in the list; the first colour is then taken.
  colorCombo->setCurrentIndex(std::max(0, colorCombo->findText(QStringLiteral("Red"), Qt::MatchFixedString)));
  TMSFMXToolBar1->addWidget(colorCombo);
  tool("Help", "helpAction", &TmeasureForm::TMSFMXToolBarHelpClick);
  // Connected only after the list is filled and the colour chosen: both change the index, and the
  // handler uses ImageViewer1, which is created below.
  connect(colorCombo, &QComboBox::currentIndexChanged, this, [this] { ImageViewer1->viewport()->update(); });

  ImageViewer1 = withname(new Timageviewer(this, this), "ImageViewer1");

  TMSFMXGrid1 = withname(new Tresultgrid(this), "TMSFMXGrid1");
  TMSFMXGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  TMSFMXGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  TMSFMXGrid1->setdefaultcolwidth(60);
  auto* side = new QVBoxLayout;
  side->addWidget(TMSFMXGrid1, 1);
  auto button = [this, side](const char* caption, const char* name) {
    auto* b = withname(new QPushButton(QLatin1String(caption), this), name);
    b->setAutoDefault(false);
    side->addWidget(b);
    return b;
  };
  copyButton = button("Copy all", "copyButton");
  clearButton = button("Clear all", "clearButton");
  clearpointButton = button("Delete point", "clearpointButton");
  insertpointButton = button("Insert", "insertpointButton");
  linesCheck = namedcheckbox("linesCheck", "Lines", true);
  side->addWidget(linesCheck);
  closeButton = button("Close", "closeButton");

  auto* body = new QHBoxLayout;
  body->addWidget(ImageViewer1, 1);
  body->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(TMSFMXToolBar1);
  layout->addLayout(body, 1);

  connect(copyButton, &QPushButton::clicked, this, &TmeasureForm::copyButtonClick);
  connect(clearButton, &QPushButton::clicked, this, &TmeasureForm::clearButtonClick);
  connect(clearpointButton, &QPushButton::clicked, this, &TmeasureForm::clearpointButtonClick);
  connect(insertpointButton, &QPushButton::clicked, this, &TmeasureForm::insertpointButtonClick);
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
  updategrid();
}

// Starts from the selection when it has at least two columns: x, y and, if present, angle and
// length. With fewer columns, or no array, the points already there stay. The array is handed back
// in either case, and the blank row below the last point is selected so that the next click
// appends.
void TmeasureForm::execute() {
  TmainForm* m = mainForm();
  TmyarrayP arr;
  if (m && m->getarray(arr, false)) {
    if (arr->numcolumns >= 2) {
      points.clear();
      points.reserve(static_cast<std::size_t>(arr->numrows));
      for (int r = 1; r <= arr->numrows; ++r) {
        Tmeasurepoint p;
        p.x = arr->arr[r][1];
        p.y = arr->arr[r][2];
        if (arr->numcolumns >= 3) p.angle = arr->arr[r][3];
        if (arr->numcolumns >= 4) p.length = arr->arr[r][4];
        points.push_back(p);
      }
    }
    m->freearray(arr);
  }
  updategrid();
  selectrow(static_cast<int>(points.size()) + 1);
  show();
  bringtofront(this);
}

// Rows are numbered like the points, from 1, while the selection model counts from 0; 0 here means
// that nothing is selected. selectrow makes the opposite shift.
int TmeasureForm::selectedrow() const {
  const QModelIndexList rows = TMSFMXGrid1->selectionModel()->selectedRows();
  return rows.isEmpty() ? 0 : rows.front().row() + 1;
}

void TmeasureForm::selectrow(int r) { TMSFMXGrid1->selectRow(r - 1); }

void TmeasureForm::TMSFMXToolBarOpenClick() {
  const QString file = platform::getopenfilename(QStringLiteral("Open"), QString());
  if (file.isEmpty()) return;
  // Loaded into a local image first, so a file that cannot be read leaves the current image and
  // scale in place.
  QImage image;
  if (!image.load(file)) {
    platform::showerror(QStringLiteral("Could not open file"));
    return;
  }
  imbitmap = image;
  hasimage = true;
  scale = 1;
  ImageViewer1->layoutimage();
}

void TmeasureForm::TMSFMXToolBarZoominClick() {
  scale *= 2;
  ImageViewer1->layoutimage();
}

void TmeasureForm::TMSFMXToolBarZoomoutClick() {
  scale /= 2;
  ImageViewer1->layoutimage();
}

void TmeasureForm::TMSFMXToolBarHelpClick() { openhelp(this, QStringLiteral("measureimage.html")); }

void TmeasureForm::ImageViewer1ViewportPositionChange() {
  vpx = ImageViewer1->horizontalScrollBar()->value();
  vpy = ImageViewer1->verticalScrollBar()->value();
}

// The scaled image's place in the view; whole pixels, so that the image is drawn on the pixel grid
// and a click maps to the pixel drawn under it.
void TmeasureForm::margins() {
  const double CW = ImageViewer1->viewport()->width(), CH = ImageViewer1->viewport()->height();
  BMP_blowup_x = scale * imbitmap.width();
  BMP_blowup_y = scale * imbitmap.height();
  // An image smaller than the view is centred: 301 wide in a view of 800 gives 249.5, floored to
  // 249. A larger one starts at 0 here, and the scroll position places it instead.
  ULx = BMP_blowup_x < CW ? std::floor((CW - BMP_blowup_x) / 2) : 0;
  ULy = BMP_blowup_y < CH ? std::floor((CH - BMP_blowup_y) / 2) : 0;
  LRx = ULx + BMP_blowup_x;
  LRy = ULy + BMP_blowup_y;
}

// Each axis chooses for itself between the centring margin and the scroll position. At scale 2,
// with a 500 wide image in a view of 800 and vpx 100, a click at 50 gives (50 + 100) / 2 = 75. The
// resulting y counts down from the top of the image.
void TmeasureForm::bitmap_coords(double xcan, double ycan, double& xorg, double& yorg) {
  margins();
  const double CW = ImageViewer1->viewport()->width(), CH = ImageViewer1->viewport()->height();
  xorg = BMP_blowup_x < CW ? (xcan - ULx) / scale : (xcan + vpx) / scale;
  yorg = BMP_blowup_y < CH ? (ycan - ULy) / scale : (ycan + vpy) / scale;
}

// The inverse of bitmap_coords and bound to the same choice per axis; if one changes, the other
// must too, or marks no longer land where the click was. In the example there, 75 * 2 - 100 = 50.
void TmeasureForm::canvas_coords(double xorg, double yorg, double& xcan, double& ycan) {
  margins();
  const double CW = ImageViewer1->viewport()->width(), CH = ImageViewer1->viewport()->height();
  xcan = BMP_blowup_x < CW ? xorg * scale + ULx : xorg * scale - vpx;
  ycan = BMP_blowup_y < CH ? yorg * scale + ULy : yorg * scale - vpy;
}

void TmeasureForm::ImageViewer1MouseDown(double xcan, double ycan) {
  if (!hasimage) return;
  // The second click of a line: it sets the angle and length of the point placed by the first and
  // adds no point.
  if (moving) {
    moving = false;
    double x = 0, y = 0;
    bitmap_coords(xcan, ycan, x, y);
    // The points can have been replaced by execute since the first click, so the row is checked
    // before use.
    if (moverow >= 1 && moverow <= static_cast<int>(points.size())) {
      Tmeasurepoint& p = points[static_cast<std::size_t>(moverow - 1)];
      // The y difference is negated because bitmap y runs down while angles count anticlockwise.
      // From (100, 100) to (100, 60) this is atan2(40, 0), 90 degrees, with length 40. Negative
      // results gain 360: -90 becomes 270. The length is in image pixels whatever the zoom.
      double angle = std::atan2(-(y - downy), x - downx) * 180 / std::numbers::pi;
      if (angle < 0) angle += 360;
      if (angle == 0) angle = 0;  // no "-0" from a click straight on the point
      p.angle = angle;
      p.length = std::hypot(x - downx, y - downy);
    }
    // updategrid loses the selection, so the row is read before it and restored after.
    const int keep = selectedrow();
    updategrid();
    if (keep > 0) selectrow(keep);
    ImageViewer1->viewport()->update();
    return;
  }
  double x = 0, y = 0;
  bitmap_coords(xcan, ycan, x, y);
  const double W = imbitmap.width(), H = imbitmap.height();
  // Clicks on the margin around a small image are ignored; its edges still count as inside.
  if (x < 0 || x > W || y < 0 || y > H) return;
  downx = movex = x;
  downy = movey = y;
  // A fresh point, so overwriting a row also drops the angle and length it had. In an image 600
  // high, a click 150 below the top is stored as y = 450.
  Tmeasurepoint p;
  p.x = x;
  p.y = H - y;
  const int n = static_cast<int>(points.size());
  int r = selectedrow();
  // With no selection or the blank last row selected, the point is appended; otherwise it replaces
  // the selected one. Both ways the selection moves one row down, so successive clicks walk
  // through the table and then extend it.
  if (r < 1 || r > n) {
    points.push_back(p);
    r = n + 1;
    updategrid();
    selectrow(r + 1);
  } else {
    points[static_cast<std::size_t>(r - 1)] = p;
    updategrid();
    selectrow(r + 1);
  }
  // The selection has already moved on, so the row awaiting its line is remembered separately.
  moverow = r;
  if (linesCheck->isChecked()) moving = true;
  ImageViewer1->viewport()->update();
}

void TmeasureForm::ImageViewer1MouseMove(double xcan, double ycan) {
  if (!moving) return;
  const QSize view = ImageViewer1->viewport()->size();
  // While a button is held, moves arrive from outside the view as well; the line then keeps its
  // last end inside.
  if (xcan < 0 || ycan < 0 || xcan > view.width() || ycan > view.height()) return;
  bitmap_coords(xcan, ycan, movex, movey);
  ImageViewer1->viewport()->update();
}

void TmeasureForm::ImageViewer1Paint(QPainter& canvas) {
  if (!hasimage) return;
  margins();
  const double CW = ImageViewer1->viewport()->width(), CH = ImageViewer1->viewport()->height();
  // The same choice per axis as in canvas_coords, so that the image and the marks share one
  // origin.
  const double left = BMP_blowup_x < CW ? ULx : -vpx, top = BMP_blowup_y < CH ? ULy : -vpy;
  canvas.drawImage(QRectF(left, top, BMP_blowup_x, BMP_blowup_y), imbitmap);
  const QColor colour =
      QColor::fromRgba(colorfromtext(colorCombo->currentText().toStdString()).value_or(0xFFFF0000));
  canvas.setPen(QPen(colour, 1, Qt::SolidLine));
  canvas.setBrush(colour);
  canvas.setRenderHint(QPainter::Antialiasing);
  const double H = imbitmap.height();
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Tmeasurepoint& p = points[i];
    double xc = 0, yc = 0;
    canvas_coords(p.x, H - p.y, xc, yc);
    // Only the dot and number depend on the point being in view; its line is handled below, as it
    // may cross the view from a point outside.
    if (xc >= 0 && xc <= CW && yc >= 0 && yc <= CH) {
      canvas.drawEllipse(QPointF(xc, yc), 2, 2);
      const QString number = QString::number(i + 1);
      const QRectF box(xc - 50, yc - 10 - 20, 100, 20);
      canvas.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, number);
    }
    if (!ismissing(p.length) && !ismissing(p.angle) && p.length != 0) {
      const double a = p.angle * std::numbers::pi / 180;
      double xe = 0, ye = 0;
      // The end is worked out with y up and then flipped by H. In an image 600 high, point (100,
      // 500) with angle 90 and length 40 ends at y = 540, which is 60 from the top.
      canvas_coords(p.x + p.length * std::cos(a), H - (p.y + p.length * std::sin(a)), xe, ye);
      double x1 = xc, y1 = yc;
      if (clipline(x1, y1, xe, ye, 2, CW, 2, CH)) canvas.drawLine(QPointF(x1, y1), QPointF(xe, ye));
    }
  }
  // The unfinished line is held in bitmap coordinates and converted at each paint, so it stays on
  // the image when the view is zoomed or scrolled between the clicks.
  if (moving) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    canvas_coords(downx, downy, x1, y1);
    canvas_coords(movex, movey, x2, y2);
    canvas.drawLine(QPointF(x1, y1), QPointF(x2, y2));
  }
}

void TmeasureForm::updategrid() {
  const int n = static_cast<int>(points.size());
  {
    const Tresultupdate update(*TMSFMXGrid1);
    // One heading row, n points and a blank row for the next point: 3 points make 5 rows.
    TMSFMXGrid1->setsize(5, n + 2);
    TMSFMXGrid1->clearcells();
    TMSFMXGrid1->setfixedrows(1);
    const char* head[] = {"#", "x", "y", "angle", "length"};
    for (int c = 0; c < 5; ++c)
      TMSFMXGrid1->setcell(c, 0, QLatin1String(head[c]));
    for (int i = 1; i <= n; ++i) {
      const Tmeasurepoint& p = points[static_cast<std::size_t>(i - 1)];
      TMSFMXGrid1->setcell(0, i, QString::number(i));
      TMSFMXGrid1->setcell(1, i, onedecimal(p.x));
      TMSFMXGrid1->setcell(2, i, onedecimal(p.y));
      // The length is listed only along with an angle; without one both cells stay blank.
      if (!ismissing(p.angle)) {
        TMSFMXGrid1->setcell(3, i, onedecimal(p.angle));
        TMSFMXGrid1->setcell(4, i, ismissing(p.length) ? QString() : onedecimal(p.length));
      }
    }
  }
  // After the update: the grid's new rows replace the selection.
  if (n == 0) selectrow(1);
}

void TmeasureForm::insertpointButtonClick() {
  const int r = selectedrow();
  if (r < 1 || r > static_cast<int>(points.size())) return;
  // The new row stays selected, so the next click on the image fills it instead of the point that
  // moved down.
  points.insert(points.begin() + (r - 1), Tmeasurepoint{});
  updategrid();
  selectrow(r);
  ImageViewer1->viewport()->update();
}

void TmeasureForm::clearpointButtonClick() {
  const int r = selectedrow();
  if (r < 1 || r > static_cast<int>(points.size())) return;
  points.erase(points.begin() + (r - 1));
  // The unfinished line is given up, since moverow may now stand for another point or none.
  moving = false;
  updategrid();
  // The same number now selects the point that followed, or the blank row if the last one went.
  selectrow(r);
  ImageViewer1->viewport()->update();
}

void TmeasureForm::clearButtonClick() {
  points.clear();
  moving = false;
  updategrid();
  ImageViewer1->viewport()->update();
}

// Takes the text of the table, so numbers are copied with one decimal, not at the precision kept
// in points.
void TmeasureForm::copyButtonClick() { QApplication::clipboard()->setText(gridtotext(*TMSFMXGrid1)); }

// The Close button arrives here as well. Up to three points close without a question; above that,
// answering no ignores the event and the window stays open.
void TmeasureForm::closeEvent(QCloseEvent* event) {
  if (points.size() > 3 &&
      !platform::askquestion(QStringLiteral("Do you really want to close and delete all points?"))) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace lumo
