/*
 * Draws rows of the selection on a web map, with column 1 as latitude and column 2 as longitude.
 * Replotting clears the map and hands over to the drawing style of the checked radio button;
 * symbols, pies, labels and the legend are built as SVG text, packed into data URLs and placed as
 * markers. Rows without a complete position are left out. A request for the map's bounds is
 * answered separately, so the pie legend stands at the corner last reported, and moving it takes a
 * second replot once the answer is in.
 */
#include "analyses/spatial/fncmapsUnit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <map>
#include <numbers>

#include "analyses/common/combotrack.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/grpalette.h"
#include "graph/grrender.h"
#include "graph/grtext.h"
#include "numlib/numtext.h"

namespace lumo {

namespace {

struct symbolpath {
  const char* name;
  const char* d;
  double width;  // 0: filled with the colour, else the outline's stroke width
};

// Filled and open forms share a path and differ in width, as Square (2.5) and Fill square (0) do.
constexpr symbolpath symbolpaths[] = {
    {"Dot", "M -5 0 A 5 5 0 0 1 5 0 A 5 5 0 0 1 -5 0 Z", 0},
    {"Square", "M -4 -4 H 4 V 4 H -4 Z", 2.5},
    {"Fill square", "M -4 -4 H 4 V 4 H -4 Z", 0},
    {"Plus", "M -5 0 H 5 M 0 -5 V 5", 2.5},
    {"Diamond", "M -5 0 L 0 5 L 5 0 L 0 -5 Z", 2},
    {"X", "M -5 5 L 5 -5 M 5 5 L -5 -5", 2.5},
    {"O", "M -5 0 A 5 5 0 0 1 5 0 A 5 5 0 0 1 -5 0 Z", 2.5},
    {"Star", "M -5 0 H 5 M 0 -5 V 5 M -4 4 L 4 -4 M 4 4 L -4 -4", 2},
    {"Triangle", "M -5 5 H 5 L 0 -5 Z", 2.5},
    {"Dash", "M -5 -2 H 5 V 2 H -5 Z", 0},
    {"Bar", "M -2 -5 H 2 V 5 H -2 Z", 0},
    {"Oval", "M -2 0 A 2 5 0 0 1 2 0 A 2 5 0 0 1 -2 0 Z", 2.5},
    {"Fill triang", "M -5 5 H 5 L 0 -5 Z", 0},
    {"Inv. triang", "M -5 -5 H 5 L 0 5 Z", 2.5},
    {"Fill inv. tri", "M -5 -5 H 5 L 0 5 Z", 0},
    {"Fill diamond", "M -5 0 L 0 5 L 5 0 L 0 -5 Z", 0},
};

// Returns null for an unknown name; drawpoints then leaves out the symbol but can still write the
// label.
const symbolpath* findsymbol(const QString& name) {
  for (const symbolpath& p : symbolpaths)
    if (name == QLatin1String(p.name)) return &p;
  return nullptr;
}

// Starts with a space, so calls can be strung together after a tag name.
QString attr(const char* name, const QString& value) {
  return QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + value + QLatin1Char('"');
}

// The opening svg element; its size in pixels and its viewBox.
QString svgopen(double width, double height, const QString& viewbox) {
  return QStringLiteral("<svg") + attr("width", ftostr(width) + QStringLiteral("px")) +
         attr("height", ftostr(height) + QStringLiteral("px")) + attr("viewBox", viewbox) +
         attr("version", "1.1") + attr("xmlns", QStringLiteral("http://www.w3.org/2000/svg")) +
         QLatin1Char('>');
}

const QString svgclose = QStringLiteral("</svg>");

// x and y give the start of the text's baseline. Row and column names come from the user's data
// and are escaped here, as a bare ampersand would make the picture invalid.
QString textelement(const QString& x, const QString& y, const QString& fill, const QString& text) {
  return QStringLiteral("<text") + attr("x", x) + attr("y", y) + attr("font-family", "sans-serif") +
         attr("font-size", "12") + attr("fill", fill) + QLatin1Char('>') + xmlescape(text) +
         QStringLiteral("</text>");
}

// The anchor is counted in pixels from the picture's top left corner and marks the point that sits
// on the map position.
Tmapicon icon(const QString& svg, double width, double height, double anchorx, double anchory) {
  return Tmapicon{svgdataurl(svg), width, height, anchorx, anchory};
}

}  // namespace

// A decimal comma must become a point: in SVG a comma separates numbers, so 0,5 would be read as 0
// and 5.
QString ftostr(double x) {
  QString s = QString::fromStdString(formatg(x, 6));
  s.replace(QLatin1Char(','), QLatin1Char('.'));
  return s;
}

// Percent encoding is needed because a bare # would start the URL's fragment and cut off the
// picture. The encoded text is plain ASCII, so fromLatin1 loses nothing.
QString svgdataurl(const QString& svg) {
  return QStringLiteral("data:image/svg+xml;utf8,") + QString::fromLatin1(QUrl::toPercentEncoding(svg));
}

TfncmapsForm::TfncmapsForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("fncmapsForm"), QStringLiteral("Open Street Map"), 900, 600);
  auto* Layout1 = withname(new QWidget(this), "Layout1");
  TMSFNCMaps1 = makemapcontrol(Layout1);
  connect(TMSFNCMaps1, &Tmapcontrol::bounds, this, &TfncmapsForm::TMSFNCMaps1GetBounds);

  auto* options = withname(new QWidget(Layout1), "optionPanel");
  auto* ol = new QVBoxLayout(options);
  auto* columns = withname(new QGroupBox(QStringLiteral("Data columns"), options), "datacolumnsGroup");
  auto* cl = new QVBoxLayout(columns);
  auto* radios = new QButtonGroup(this);
  auto radio = [&](const char* name, const char* caption) {
    auto* r = withname(new QRadioButton(QLatin1String(caption), columns), name);
    radios->addButton(r);
    cl->addWidget(r);
    // Choosing one button switches another off, and both send toggled; acting only on the one
    // switched on gives a single replot.
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) replot();
    });
    return r;
  };
  pointsRadio = radio("pointsRadio", "Points/symbols");
  polygonRadio = radio("polygonRadio", "Polygons");
  lineRadio = radio("lineRadio", "Lines");
  pieRadio = radio("pieRadio", "Pies");
  bubbleRadio = radio("bubbleRadio", "Bubbles");
  {
    // Without the blocker the default choice would call replot() now, before the size bar it reads
    // has been made.
    const QSignalBlocker quiet(pointsRadio);
    pointsRadio->setChecked(true);
  }
  ol->addWidget(columns);

  ol->addWidget(new QLabel(QStringLiteral("Zoom level"), options));
  auto* zoomrow = new QHBoxLayout;
  minusButton = withname(new QPushButton(QStringLiteral("-"), options), "minusButton");
  TMSFMXTrackBar1 = withname(new QSlider(Qt::Horizontal, options), "TMSFMXTrackBar1");
  TMSFMXTrackBar1->setRange(1, 18);
  TMSFMXTrackBar1->setSingleStep(1);
  TMSFMXTrackBar1->setValue(2);
  plusButton = withname(new QPushButton(QStringLiteral("+"), options), "plusButton");
  for (QPushButton* b : {minusButton, plusButton}) {
    b->setAutoDefault(false);
    b->setFixedWidth(28);
  }
  zoomrow->addWidget(minusButton);
  zoomrow->addWidget(TMSFMXTrackBar1, 1);
  zoomrow->addWidget(plusButton);
  ol->addLayout(zoomrow);

  labelsCheck = namedcheckbox("labelsCheck", "Labels");
  ol->addWidget(labelsCheck);
  auto* legend = withname(new QGroupBox(QStringLiteral("Legend"), options), "legendGroup");
  auto* ll = new QVBoxLayout(legend);
  schemeCombo = withname(new QComboBox(legend), "schemeCombo");
  schemeCombo->addItems({"Blue-yellow", "Pastels", "Primaries", "Grays"});
  ll->addWidget(schemeCombo);
  updateButton = withname(new QPushButton(QStringLiteral("Move to low left"), legend), "updateButton");
  updateButton->setAutoDefault(false);
  ll->addWidget(updateButton);
  ol->addWidget(legend);
  ol->addWidget(new QLabel(QStringLiteral("Size"), options));
  bubbleComboTrackBar = withname(new Tcombotrack(0, 60, 50, 0, options), "bubbleComboTrackBar");
  ol->addWidget(bubbleComboTrackBar);
  ol->addStretch(1);
  options->setFixedWidth(180);

  auto* hl = new QHBoxLayout(Layout1);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->addWidget(TMSFNCMaps1->widget(), 1);
  hl->addWidget(options);

  // Copy and Help are there but do nothing here.
  bottomPanel =
      new Tbottompanel(this, Layout1, QStringLiteral("maps.html"),
                       Tbottompanel::closebutton | Tbottompanel::copybutton | Tbottompanel::helpbutton);
  bottomPanel->copyhandler = [] {};
  bottomPanel->helpButton->disconnect();
  placecontent(this, Layout1, bottomPanel);

  connect(TMSFMXTrackBar1, &QSlider::valueChanged, this, &TfncmapsForm::TMSFMXTrackBar1ValueChanged);
  connect(minusButton, &QPushButton::clicked, this, &TfncmapsForm::minusButtonClick);
  connect(plusButton, &QPushButton::clicked, this, &TfncmapsForm::plusButtonClick);
  connect(updateButton, &QPushButton::clicked, this, &TfncmapsForm::updateButtonClick);
  connect(labelsCheck, &QCheckBox::toggled, this, &TfncmapsForm::replot);
  connect(bubbleComboTrackBar, &Tcombotrack::changed, this, &TfncmapsForm::replot);
  // The colour schemes are used by the pies only, so other styles need no redraw.
  connect(schemeCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (pieRadio->isChecked()) replot();
  });
}

TfncmapsForm::~TfncmapsForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TfncmapsForm::execute() {
  show();
  bringtofront(this);
  {
    // With its signal let through, the slider could redraw the previous selection before the new
    // one is read.
    const QSignalBlocker quiet(TMSFMXTrackBar1);
    TMSFMXTrackBar1->setValue(2);
  }
  havedata = false;
  TmainForm* m = mainForm();
  // One column gives no position, so havedata stays false and replot() just clears the map; the
  // same happens when no array could be taken.
  if (m && m->replacearray(arr, false)) havedata = arr->numcolumns > 1;
  replot();
  TMSFNCMaps1->setzoom(2);
}

bool TfncmapsForm::located(int row) const {
  return !ismissing(arr->arr[row][1]) && !ismissing(arr->arr[row][2]);
}

// Latitude first, then longitude, the order of the columns and of Tmapcoord.
Tmapcoord TfncmapsForm::position(int row) const { return {arr->arr[row][1], arr->arr[row][2]}; }

void TfncmapsForm::replot() {
  // A logarithmic scale: 50 gives a factor of 1 and 0 gives 0.1.
  const double s = std::pow(10.0, (bubbleComboTrackBar->value() - 50) / 50);
  TMSFNCMaps1->requestbounds();
  TMSFNCMaps1->beginupdate();
  // Runs without data as well, so an unusable selection leaves an empty map and not the old one.
  TMSFNCMaps1->clearall();
  if (havedata) {
    if (pointsRadio->isChecked())
      drawpoints(s);
    else if (polygonRadio->isChecked())
      drawgroups(true);
    else if (lineRadio->isChecked())
      drawgroups(false);
    else if (pieRadio->isChecked())
      drawpies(s);
    else if (bubbleRadio->isChecked())
      drawbubbles(s);
  }
  TMSFNCMaps1->endupdate();
}

void TfncmapsForm::drawpoints(double s) {
  for (int r = 1; r <= arr->numrows; ++r) {
    if (!located(r)) continue;
    const QString colour = svgrgb(arr->rowcolors[r]);
    // The viewBox starts at -50, -11, so its origin lies 50 right and 11 down in the picture,
    // which is the anchor given below; symbols drawn around 0, 0 thus sit on the row's position.
    QString svg = svgopen(100, 20, QStringLiteral("-50 -11 100 20"));
    // rowsymbols, rownames and colnames count from 0, the rows of arr and rowcolors from 1.
    if (const symbolpath* p = findsymbol(arr->rowsymbols.value(r - 1))) {
      svg += QStringLiteral("<path") + attr("d", QLatin1String(p->d));
      if (p->width == 0)
        svg += attr("stroke", "none") + attr("fill", colour);
      else
        svg += attr("stroke", colour) + attr("fill", "none") + attr("stroke-width", ftostr(p->width));
      // Only the path is scaled, outline width included; the label keeps its size.
      svg +=
          attr("transform", QStringLiteral("scale(") + ftostr(s) + QLatin1Char(')')) + QStringLiteral("/>");
    }
    if (labelsCheck->isChecked())
      svg += textelement(QStringLiteral("8"), QStringLiteral("5"), colour, arr->rownames.value(r - 1));
    svg += svgclose;
    TMSFNCMaps1->addmarker(position(r), arr->rownames.value(r - 1), icon(svg, 100, 20, 50, 11));
  }
}

// A marker showing only the row's name, at x of a 200 x 30 picture whose top centre is the row.
void TfncmapsForm::labelmarker(int row, const QString& x) {
  const QString svg =
      svgopen(200, 30, QStringLiteral("-100 0 200 30")) +
      textelement(x, QStringLiteral("25"), svgrgb(arr->rowcolors[row]), arr->rownames.value(row - 1)) +
      svgclose;
  TMSFNCMaps1->addmarker(position(row), arr->rownames.value(row - 1), icon(svg, 200, 30, 100, 0));
}

void TfncmapsForm::drawbubbles(double s) {
  if (arr->numcolumns < 3) return;
  for (int r = 1; r <= arr->numrows; ++r) {
    if (!located(r)) continue;
    const double v = arr->arr[r][3];
    // The value is multiplied by 1000 and cut to a whole number: 1.2345 gives 1234 at factor 1. A
    // missing value still gets a circle, of radius 1 times the factor.
    const double radius = (ismissing(v) ? 1 : std::trunc(v * 1000)) * s;
    const QString colour = svgrgb(arr->rowcolors[r]);
    TMSFNCMaps1->addcircle(position(r), radius, 0.5, colour, colour, 2, arr->rownames.value(r - 1));
    if (labelsCheck->isChecked()) labelmarker(r, QStringLiteral("10"));
  }
}

void TfncmapsForm::drawgroups(bool polygons) {
  // The located rows of each group of the first group column, in row order, in one pass.
  std::map<int, std::vector<int>> groups;
  for (int r = 1; r <= arr->numrows; ++r)
    if (located(r) && arr->group1nums[r] != missinggroup) groups[arr->group1nums[r]].push_back(r);
  for (const auto& [group, rows] : groups) {
    if (rows.size() < 3) continue;
    const int first = rows.front();
    const QString colour = svgrgb(arr->rowcolors[first]);
    // A missing width would be the missing value itself: such a group gets the two-column width.
    const double third = arr->numcolumns == 2 ? missingvalue : arr->arr[first][3];
    // The first located row sets the width for the entire group; its fraction is cut, so 3.9 gives
    // 3.
    const double width = ismissing(third) ? 2 : std::trunc(third);
    std::vector<Tmapcoord> points;
    points.reserve(rows.size());
    for (int r : rows)
      points.push_back(position(r));
    if (polygons)
      TMSFNCMaps1->addpolygon(points, 0.5, colour, colour, width);
    else
      TMSFNCMaps1->addpolyline(points, colour, width);
    if (labelsCheck->isChecked())
      for (int r : rows)
        labelmarker(r, QStringLiteral("5"));
  }
}

void TfncmapsForm::drawpies(double s) {
  if (arr->numcolumns < 3) return;
  const int n = arr->numcolumns - 2;
  TarrayCol palette;
  makepalette(palette, n, schemeCombo->currentIndex());
  const QString scale = QStringLiteral("scale(") + ftostr(s) + QLatin1Char(')');
  for (int r = 1; r <= arr->numrows; ++r) {
    if (!located(r)) continue;
    double sum = 0;
    for (int j = 3; j <= arr->numcolumns; ++j)
      if (!ismissing(arr->arr[r][j])) sum += arr->arr[r][j];
    // Without a total the sectors have no angles.
    if (sum == 0) continue;
    const QString colour = svgrgb(arr->rowcolors[r]);
    QString svg = svgopen(200, 26, QStringLiteral("-100 -13 200 26"));
    double a = 0;
    for (int j = 3; j <= arr->numcolumns; ++j) {
      const double v = arr->arr[r][j];
      if (ismissing(v)) continue;
      const double a0 = a;
      // Values 1 and 3 have the sum 4: the first sector runs from 0 to a quarter turn, the second
      // from there to the full turn.
      a += v * 2 * std::numbers::pi / sum;
      // Goes from the centre to the end angle, then back along the arc to the start angle, hence
      // sweep flag 0. The large-arc flag must be 1 above half a turn, as for 3 of 4, or the short
      // way round would be drawn.
      const QString d = QStringLiteral("M 0 0 L ") + ftostr(12 * std::cos(a)) + QLatin1Char(' ') +
                        ftostr(12 * std::sin(a)) + QStringLiteral(" A 12 12 0 ") +
                        (v / sum > 0.5 ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral(" 0 ") +
                        ftostr(12 * std::cos(a0)) + QLatin1Char(' ') + ftostr(12 * std::sin(a0)) +
                        QStringLiteral(" L 0 0");
      // Coloured by column and not by sector drawn, so a skipped missing value does not shift the
      // colours against the legend.
      svg += QStringLiteral("<path") + attr("d", d) + attr("stroke", colour) +
             attr("fill", svgrgb(palette[j - 3])) + attr("stroke-width", "0.5") + attr("transform", scale) +
             QStringLiteral("/>");
    }
    if (labelsCheck->isChecked())
      svg += textelement(QStringLiteral("15"), QStringLiteral("10"), colour, arr->rownames.value(r - 1));
    svg += svgclose;
    TMSFNCMaps1->addmarker(position(r), arr->rownames.value(r - 1), icon(svg, 200, 26, 100, 13));
  }

  // 14 pixels for a legend row and 10 to spare: four columns make two rows and a height of 38.
  const int h = 14 * arr->numcolumns - 18;
  const QString hs = QString::number(h);
  QString svg = svgopen(240, h, QStringLiteral("0 0 240 ") + hs) + QStringLiteral("<path") +
                attr("d", QStringLiteral("M 0 0 H 240 V ") + hs + QStringLiteral(" H 0 Z")) +
                attr("fill", "white") + attr("stroke", "black") + QStringLiteral("/>");
  for (int i = 1; i <= n; ++i) {
    svg += QStringLiteral("<rect") + attr("x", "128") + attr("y", QString::number(14 * i - 9)) +
           attr("width", "8") + attr("height", "8") + attr("fill", svgrgb(palette[i - 1])) +
           QStringLiteral("/>");
    // Index i + 1 counts from 0 and skips the two position columns: the first legend row names
    // column 3.
    svg += textelement(QStringLiteral("142"), QString::number(14 * i), QStringLiteral("black"),
                       arr->colnames.value(i + 1));
  }
  svg += svgclose;
  // Anchored at its lower left corner, so that at the view's south-west corner it stands inside.
  TMSFNCMaps1->addmarker({botlat, leftlon}, QStringLiteral("legend"), icon(svg, 240, h, 0, h));
}

void TfncmapsForm::TMSFNCMaps1GetBounds(Tmapcoord /*northeast*/, Tmapcoord southwest) {
  leftlon = southwest.lon;
  botlat = southwest.lat;
  if (movepending_) {
    // Cleared before replot(), which asks for the bounds again; otherwise that answer would set
    // off another replot, and so on without end.
    movepending_ = false;
    replot();
  }
}

void TfncmapsForm::TMSFMXTrackBar1ValueChanged() {
  TMSFNCMaps1->setzoom(TMSFMXTrackBar1->value());
  replot();
}

void TfncmapsForm::minusButtonClick() {
  // setValue sends valueChanged, which sets the zoom and redraws, so nothing more is done here.
  if (TMSFMXTrackBar1->value() > 1) TMSFMXTrackBar1->setValue(TMSFMXTrackBar1->value() - 1);
}

void TfncmapsForm::plusButtonClick() {
  if (TMSFMXTrackBar1->value() < 18) TMSFMXTrackBar1->setValue(TMSFMXTrackBar1->value() + 1);
}

// The bounds arrive after the request; the redraw that follows them puts the legend at the corner.
void TfncmapsForm::updateButtonClick() {
  // Set before replot(), as the request made there is the one whose answer must find it.
  movepending_ = true;
  replot();
}

}  // namespace lumo
