/*
 * Converts the selected block of coordinates from one format to another and lists the result in a
 * grid of its own window. execute takes a copy of the selection, goButtonClick checks the chosen
 * formats against its column count, and convert fills the grid. Each row goes through latitude and
 * longitude in decimal degrees, so a format needs one reader and one writer, not a routine for
 * every pair. The copy and its size stay in the window between conversions, so other formats can
 * be tried on the same data.
 */
#include "analyses/spatial/coordtransUnit.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <cmath>

#include "analyses/spatial/Geomap32Unit.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// The values double as row numbers in both list boxes and as indexes into the two arrays below, so
// all three must keep the same order. numformats stays last because it sizes the arrays.
enum format { decimaldeg, degmin, degminsec, utmed50, utmwgs84, utmnad27, utmnad83, rt90, numformats };

constexpr std::array<const char*, numformats> formatnames = {
    "Decimal degrees (WGS84)", "Deg/decimal mins (WGS84)", "Deg/min/sec (WGS84)", "UTM-ED50 (Intl 1924)",
    "UTM-WGS84 (WGS84)",       "UTM-NAD27 (Clarke 1866)",  "UTM-NAD83 (GRS80)",   "Sweden (RT90)"};
// Columns per format, used both to check the input and to set the width of the output. The row
// buffer in convert holds six values, the largest count here.
constexpr std::array<int, numformats> formatcolumns = {2, 4, 6, 3, 3, 3, 3, 2};

// Each list must have as many labels as formatcolumns gives for the format, since convert indexes
// it up to that width.
QStringList headers(int target) {
  switch (target) {
  case decimaldeg:
    return {"Lat deg", "Lon deg"};
  case degmin:
    return {"Lat deg", "Lat min", "Lon deg", "Lon min"};
  case degminsec:
    return {"Lat deg", "Lat min", "Lat sec", "Lon deg", "Lon min", "Lon sec"};
  case rt90:
    return {"Easting (m)", "Northing (m)"};
  default:
    return {"Easting (m)", "Northing (m)", "Zone"};
  }
}

QString general(double x, int digits) { return QString::fromStdString(formatg(x, digits)); }
QString fixed2(double x) { return QString::fromStdString(formatfixed(x, 2, decimalseparator())); }
QString whole(double x) { return QString::number(static_cast<long long>(x)); }

// Latitude and longitude of one row's values c[0..] in the source format.
void readposition(int source, const double* c, double& lat, double& lon) {
  switch (source) {
  case decimaldeg:
    lat = c[0];
    lon = c[1];
    return;
  case degmin:
    // The parts are added with their own signs: 33 degrees 30 minutes south is read from -33 and
    // -30, while -33 and 30 would give -32.5.
    lat = c[0] + c[1] / 60;
    lon = c[2] + c[3] / 60;
    return;
  case degminsec:
    lat = c[0] + c[1] / 60 + c[2] / 3600;
    lon = c[3] + c[4] / 60 + c[5] / 3600;
    return;
  case rt90:
    // The two variables carry easting and northing into the call and come back as latitude and
    // longitude; the UTM branch uses them the same way.
    lat = c[0];
    lon = c[1];
    rt90inverse(lat, lon);
    return;
  default: {
    // A negative zone marks the southern hemisphere.
    const int signedzone = static_cast<int>(std::trunc(c[2]));
    // A zone cell of -33 means zone 33 south. The inverse routines take the number and the
    // hemisphere separately.
    const int zone = std::abs(signedzone);
    const bool south = signedzone < 0;
    lat = c[0];
    lon = c[1];
    switch (source) {
    case utmed50:
      utminverse_ed50(lat, lon, zone, south);
      break;
    case utmwgs84:
      utminverse(lat, lon, zone, south);
      break;
    case utmnad27:
      utminverse_nad27(lat, lon, zone, south);
      break;
    default:
      utminverse_nad83(lat, lon, zone, south);
    }
  }
  }
}

// Whole degrees and the rest in minutes, both with the value's sign, so that adding the parts as the
// reader does gives the value back also south of the equator and west of Greenwich.
void degminutes(double v, QStringList& out) {
  // -33.51 gives -33 and -30.6. For -0.5 the degrees show as 0 and only the minutes, -30, carry
  // the sign.
  const double deg = std::trunc(v);
  out << whole(deg) << general((v - deg) * 60, 6);
}

void degminutesseconds(double v, QStringList& out) {
  const double deg = std::trunc(v);
  // Works on the size of the remainder, so that floor cuts towards zero, and puts the sign back on
  // both parts: -33.51 leaves 30.6 minutes and is written as -33, -30, -36.
  const double minutes = std::abs(v - deg) * 60;
  const double wholemin = std::floor(minutes);
  const double sign = v < 0 ? -1 : 1;
  out << whole(deg) << whole(sign * wholemin) << general(sign * (minutes - wholemin) * 60, 4);
}

// The target format's cells for a latitude and longitude; empty when the result is no number.
QStringList writeposition(int target, double lat, double lon) {
  QStringList out;
  if (!std::isfinite(lat) || !std::isfinite(lon)) return out;
  switch (target) {
  case decimaldeg:
    return {general(lat, 9), general(lon, 9)};
  case degmin:
    degminutes(lat, out);
    degminutes(lon, out);
    return out;
  case degminsec:
    degminutesseconds(lat, out);
    degminutesseconds(lon, out);
    return out;
  case rt90: {
    // Outside its latitude and longitude box rt90forward returns 0 and 0, which are finite, so
    // such a row shows zeros and not empty cells.
    double y = lat, x = lon;
    rt90forward(y, x);
    if (!std::isfinite(y) || !std::isfinite(x)) return out;
    return {fixed2(y), fixed2(x)};
  }
  default: {
    // The forward routines overwrite their arguments, so they get copies; the sign of lat is
    // needed again for the hemisphere letter.
    double e = lat, n = lon;
    int zone = 0;
    switch (target) {
    case utmed50:
      utmforward_ed50(e, n, zone);
      break;
    case utmwgs84:
      utmforward(e, n, zone);
      break;
    case utmnad27:
      utmforward_nad27(e, n, zone);
      break;
    default:
      utmforward_nad83(e, n, zone);
    }
    if (!std::isfinite(e) || !std::isfinite(n)) return out;
    // The zone is written as text with a letter, such as 33S, whereas readposition expects -33 for
    // the same zone.
    return {fixed2(e), fixed2(n),
            QString::number(zone) + (lat >= 0 ? QStringLiteral("N") : QStringLiteral("S"))};
  }
  }
}

// Adds the names in enum order, which is what lets goButtonClick use the current row as the
// format.
QListWidget* formatlist(QWidget* parent, const char* name) {
  auto* list = withname(new QListWidget(parent), name);
  for (const char* f : formatnames)
    list->addItem(QLatin1String(f));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  return list;
}

}  // namespace

TcoordtransForm::TcoordtransForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("coordtransForm"), QStringLiteral("Map coordinate transformation"),
                     640, 460);
  Layout1 = withname(new QWidget(this), "Layout1");
  outGrid = withname(new Tresultgrid(Layout1), "outGrid");
  outGrid->setSelectionMode(QAbstractItemView::NoSelection);
  outGrid->setdefaultcolwidth(90);
  outGrid->setdefaultrowheight(20);

  auto* Panel2 = withname(new QWidget(Layout1), "Panel2");
  auto* pl = new QHBoxLayout(Panel2);
  auto* from = new QVBoxLayout;
  from->addWidget(new QLabel(QStringLiteral("Convert from"), Panel2));
  fromListBox = formatlist(Panel2, "fromListBox");
  from->addWidget(fromListBox);
  pl->addLayout(from);
  pl->addWidget(new QLabel(QStringLiteral("--->"), Panel2));
  auto* to = new QVBoxLayout;
  to->addWidget(new QLabel(QStringLiteral("Convert to"), Panel2));
  toListBox = formatlist(Panel2, "toListBox");
  to->addWidget(toListBox);
  pl->addLayout(to);
  goButton = withname(new QPushButton(QStringLiteral("Convert"), Panel2), "goButton");
  goButton->setAutoDefault(false);
  pl->addWidget(goButton, 0, Qt::AlignBottom);

  auto* cl = new QVBoxLayout(Layout1);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->addWidget(Panel2);
  // The stretch factor gives the grid the height that the format lists do not need.
  cl->addWidget(outGrid, 1);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("coordtrans.html"));
  placecontent(this, Layout1, bottomPanel);
  connect(goButton, &QPushButton::clicked, this, &TcoordtransForm::goButtonClick);
}

// The widgets go with their Qt parent, but the copied block is handed back through the main
// window, if there still is one.
TcoordtransForm::~TcoordtransForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

// Runs each time the command is chosen, on a window that may still be open from before; without a
// new copy of the selection it stops and leaves the window as it is.
void TcoordtransForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  if (!m->replacearray(arr, false)) return;
  M = arr->numrows;
  numcols = arr->numcolumns;
  // No format has fewer than two columns. The copy is freed and an already open window hidden, so
  // that Convert cannot be pressed without data.
  if (numcols < 2) {
    platform::showerror(QStringLiteral("At least two columns required"));
    m->freearray(arr);
    hide();
    return;
  }
  fromListBox->setCurrentRow(0);
  toListBox->setCurrentRow(0);
  show();
  bringtofront(this);
}

void TcoordtransForm::goButtonClick() {
  // The selection is tested and not the current row, because a list item can be deselected and
  // still be the current one.
  if (fromListBox->selectedItems().isEmpty() || toListBox->selectedItems().isEmpty()) {
    platform::showerror(QStringLiteral("Please select source and target formats"));
    return;
  }
  const int source = fromListBox->currentRow(), target = toListBox->currentRow();
  // The count must match exactly: degrees, minutes and seconds need six columns, a UTM source
  // three with the zone last. convert relies on this check when it copies a row into its buffer.
  if (numcols != formatcolumns[source]) {
    platform::showerror(
        QStringLiteral("Incorrect number of input columns; expected %1").arg(formatcolumns[source]));
    return;
  }
  convert(source, target);
}

// The latitude and longitude pass unchanged from reader to writer, so going from one UTM ellipsoid
// to another projects the same degrees again.
void TcoordtransForm::convert(int source, int target) {
  const int width = formatcolumns[target];
  const Tresultupdate update(*outGrid);
  // One column more for the row names and one row more for the headers, so data row r lands in
  // grid row r.
  outGrid->setsize(width + 1, M + 1);
  // Rows skipped below write no values, so text from an earlier conversion has to be removed
  // first.
  outGrid->clearcells();
  outGrid->setfixedrows(1);
  outGrid->setfixedcols(1);
  const QStringList head = headers(target);
  for (int j = 0; j < width; ++j)
    outGrid->setcell(j + 1, 0, head[j]);
  // Declared outside the loop because each complete row overwrites the entries its format reads.
  std::array<double, 6> c{};
  for (int r = 1; r <= M; ++r) {
    outGrid->setcell(0, r, arr->rownames.value(r - 1));
    // A row with a missing source value keeps only its name.
    bool complete = true;
    for (int j = 0; j < numcols; ++j) {
      // The block counts rows and columns from 1, the buffer from 0.
      c[static_cast<std::size_t>(j)] = arr->arr[r][j + 1];
      if (ismissing(c[static_cast<std::size_t>(j)])) complete = false;
    }
    if (!complete) continue;
    double lat = 0, lon = 0;
    readposition(source, c.data(), lat, lon);
    const QStringList cells = writeposition(target, lat, lon);
    // Bounded by the cells returned and not by width, since a position that gives no finite result
    // returns an empty list and leaves only the row name.
    for (int j = 0; j < cells.size(); ++j)
      outGrid->setcell(j + 1, r, cells[j]);
  }
}

}  // namespace lumo
