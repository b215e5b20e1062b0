/*
 * Carries out a running script's output calls on three tabs: text goes to a memo, drawing calls
 * add objects to one graph context, and table calls fill a grid. Lines wait in pendingtext until
 * flushtext moves them to the memo; showgraph and the copy button force this early. The drawing
 * methods share grc: axis limits are stored there first, setscale follows, then drawgraph renders
 * and the paint box repaints. Vectors arrive as script values and become arrays whose values start
 * at index 1.
 */
#include "scripting/scriptoutputUnit.h"

#include <QTimer>

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <cmath>

#include "app/bottompanel.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "fileio/filetext.h"
#include "graph/graphbox.h"
#include "graph/grareas.h"
#include "graph/grboxplot.h"
#include "graph/grbuilders.h"
#include "graph/grellipse.h"
#include "graph/grexport.h"
#include "graph/grhistogram.h"
#include "graph/grlines.h"
#include "graph/groverlays.h"
#include "graph/grraster.h"
#include "graph/grrender.h"
#include "graph/grrose.h"
#include "graph/grscale.h"
#include "graph/grtext.h"
#include "platform/dialogs.h"
#include "platform/residentwindow.h"
#include "scripting/scriptarrays.h"

namespace lumo {

namespace {

// The layers of the output graph: rasters and hulls below the grid, texts above the drawing.
constexpr std::int32_t rasterlayer = 0, drawinglayer = 1, textlayer = 2;

// The box fill of drawboxplot, which takes no colour from the script.
constexpr Talphacolor tanfill = 0xFFD2B48C;

// The points of drawpoints and drawsymbols: the vectors, or one point when x is no array.
template <class F>
void eachpoint(const script::value& xv, const script::value& yv, F&& add) {
  // x alone decides: when it is a single number, y is read as a single number too.
  if (!xv.isarray()) {
    add(script::tofloat(xv), script::tofloat(yv));
    return;
  }
  // Element 0 is unused, so length() is one more than the number of values: three points give
  // length 4, y must reach index 3, and the loop runs from 1 to 3.
  const TarrayD x = scriptvector(xv);
  const TarrayD y = scriptvector(yv, x.length() - 1);
  for (std::ptrdiff_t i = 1; i < x.length(); ++i)
    add(x[i], y[i]);
}

}  // namespace

// The tabs are added in the order Text, Graphic, Table. The widget(1) and widget(2) lookups here
// and the tab indexes in copyButtonClick depend on that order.
TscriptoutputForm::TscriptoutputForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  platform::makeresidentwindow(this, QStringLiteral("Script output"), QStringLiteral("scriptoutputForm"));
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  TabControl1 = addtabcontrol(content);

  TabItem1 = new QWidget;
  Memo1 = new QPlainTextEdit(TabItem1);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  (new QVBoxLayout(TabItem1))->addWidget(Memo1);
  TabControl1->addTab(TabItem1, QStringLiteral("Text"));

  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Graphic"), {},
                          graphsetButton);
  TabItem2 = TabControl1->widget(1);
  Panel2 = graphsetButton->parentWidget();
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFixedWidth(160);

  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Table"));
  TabItem3 = TabControl1->widget(2);
  // Without fixed rows or columns the cell at 0, 0 is an ordinary one, so tableout can count from
  // 0.
  TMSFMXGrid1->setfixedrows(0);
  TMSFMXGrid1->setfixedcols(0);
  TMSFMXGrid1->setdefaultrowheight(20);
  TMSFMXGrid1->setdefaultcolwidth(80);
  // Columns come first: 5 columns and 10 rows.
  TMSFMXGrid1->setsize(5, 10);
  TabItem1->setObjectName(QStringLiteral("TabItem1"));
  TabItem2->setObjectName(QStringLiteral("TabItem2"));
  TabItem3->setObjectName(QStringLiteral("TabItem3"));
  TabControl1->setCurrentIndex(0);

  Panel1 = new Tbottompanel(this, content, QString(),
                            Tbottompanel::closebutton | Tbottompanel::copybutton | Tbottompanel::printbutton);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(40);
  Panel1->copyhandler = [this] { copyButtonClick(); };
  placecontent(this, content, Panel1);
  resize(568, 418);

  // The graph starts on a bitmap of the design size; the paint box gives it its own size once shown.
  grc = PaintBox1->graph();
  QImage bitmap(408, 354, QImage::Format_ARGB32_Premultiplied);
  // QImage leaves the pixels of a new image uninitialised, so they are filled before use.
  bitmap.fill(Qt::white);
  grc->bitmap = bitmap;
  setscale(grc);
  // The preferences that the objects take when they are made (filled regions) show at once.
  grc->plotcallback = [box = PaintBox1] { box->replot(); };
}

// The first line of a batch finds the list empty and starts a zero-length timer; later lines just
// join the list. Three calls in a row therefore cost one timer and one insertion into the memo.
void TscriptoutputForm::appendtext(const QString& text) {
  // Whenever events are handled next (a dialog the script opens, the run's idle turns), the lines
  // gathered so far appear.
  if (pendingtext.isEmpty()) QTimer::singleShot(0, this, [this] { flushtext(); });
  pendingtext << text;
}

void TscriptoutputForm::flushtext() {
  // The timer may fire after showgraph or the copy button has emptied the list; going on would
  // then append a blank line.
  if (pendingtext.isEmpty()) return;
  Memo1->appendPlainText(pendingtext.join(QLatin1Char('\n')));
  pendingtext.clear();
}

// The waiting lines are dropped as well, or text written before the clearing would turn up after
// it.
void TscriptoutputForm::cleartext() {
  pendingtext.clear();
  Memo1->clear();
}

// Flushes the text first, so that lines written before the picture are visible with it. update()
// just queues a repaint, which the event handling at the end carries out; that also lets other
// handlers run in the middle of a script.
void TscriptoutputForm::showgraph() {
  flushtext();
  drawgraph(grc);
  PaintBox1->update();
  // The picture appears while the script is still running.
  QCoreApplication::processEvents();
}

void TscriptoutputForm::cleargraphic() { cleargraph(grc); }

// Limits set earlier by setaxes are replaced, so a script that wants its own calls setaxes after
// this.
void TscriptoutputForm::redrawgraphic() {
  autoscale(grc, true, true);
  showgraph();
}

// The limits are stored before setscale, which works from them, and setscale runs before the
// rendering.
void TscriptoutputForm::setaxes(double x1, double x2, double y1, double y2) {
  grc->xscalestart = x1;
  grc->xscaleend = x2;
  grc->yscalestart = y1;
  grc->yscaleend = y2;
  setscale(grc);
  showgraph();
}

void TscriptoutputForm::drawline(double x1, double y1, double x2, double y2, Talphacolor color) {
  addline(grc, x1, y1, x2, y2, drawinglayer, color, Tstrokedash::solid, -1);
}

void TscriptoutputForm::drawpoints(const script::value& xv, const script::value& yv, Talphacolor color) {
  eachpoint(xv, yv, [&](double x, double y) { adddot(grc, x, y, drawinglayer, color); });
}

void TscriptoutputForm::drawsymbols(const script::value& xv, const script::value& yv, Talphacolor color,
                                    const QString& sym) {
  eachpoint(xv, yv, [&](double x, double y) { addsymbol(grc, x, y, drawinglayer, sym, QString(), color); });
}

// All points are put in group 1 of 1, which gives a single hull. The group and colour arrays are
// as long as x, unused element 0 included: four points need length 5.
void TscriptoutputForm::drawconvexhull(const script::value& xv, const script::value& yv, Talphacolor color) {
  const TarrayD x = scriptvector(xv);
  const TarrayD y = scriptvector(yv, x.length() - 1);
  const TarrayI groups(x.length(), 1);
  const TarrayCol colors(x.length(), color);
  addgrouphulls(grc, x, y, groups, 1, colors, false);
}

void TscriptoutputForm::drawtext(double x1, double y1, const QString& text, Talphacolor color) {
  addtext(grc, x1, y1, textlayer, color, text, true);
}

void TscriptoutputForm::drawrectangle(double x1, double y1, double x2, double y2, Talphacolor color) {
  addrect(grc, x1, y1, x2, y2, drawinglayer, color, false, false);
}

void TscriptoutputForm::drawellipse(double cx, double cy, double major, double minor, double angle,
                                    Talphacolor color) {
  addellipse(grc, cx, cy, major, minor, angle, drawinglayer, color, Tstrokedash::solid, 0, true, false);
}

void TscriptoutputForm::drawhistogram(const script::value& x, int nbins, Talphacolor color, bool kde) {
  const TarrayD values = scriptvector(x);
  // A script chooses the number of bins but no limits, so both are passed as missing.
  double start = missingvalue, end = missingvalue;
  addhistogram(grc, values, 0, 1, color, nbins, start, end, false, kde, false, false, false);
}

void TscriptoutputForm::drawbars(const script::value& x, Talphacolor color) {
  const TarrayD values = scriptvector(x);
  addbarseries(grc, values, 1.0, 1, 1, TarrayCol(values.length(), color), false);
}

void TscriptoutputForm::drawboxplot(const script::value& x, double xpos, bool outliers) {
  TarrayD values = scriptvector(x);
  // Needed by the call; what it leaves there is not used afterwards.
  TarrayBool flags(values.length() + 1);
  addboxplot(grc, values, xpos, 1.0, 1, false, outliers, false, tanfill, flags);
}

void TscriptoutputForm::drawrose(const script::value& x, int nbins, bool equalarea, bool kde) {
  const TarrayD angles = scriptvector(x);
  std::int32_t largest = 0;
  addrose(grc, angles, 0, nbins, equalarea, false, true, true, kde, false, largest);
}

void TscriptoutputForm::drawmatrix(const TarrayDD& a, int m, int n, bool interpol) {
  // The colour scale spans the values present; with none it runs from 999999 down to -999999.
  double lo = 999999, hi = -999999;
  knownrange(a, lo, hi);
  // The raster covers x from 0 to n and y from -m to 0, one unit per cell. With m = 3 and n = 4
  // that is 0 to 4 by -3 to 0, and row 1 lies between -1 and 0. The axis limits below are the same
  // rectangle.
  addmatrix(grc, a, 0, -m, n, 0, rasterlayer, rasternoclip, interpol);
  grc->colorscale = true;
  grc->colorscalemin = lo;
  grc->colorscalemax = hi;
  grc->xscalestart = 0;
  grc->xscaleend = n;
  grc->yscalestart = -m;
  grc->yscaleend = 0;
  grc->negativey = true;
  setscale(grc);
  // Unlike showgraph, this handles no events and flushes no text: the repaint waits until events
  // are next handled.
  drawgraph(grc);
  PaintBox1->update();
}

// The grid takes the column before the row, the reverse of the script's order; tableout swaps its
// arguments likewise.
void TscriptoutputForm::tablesize(int rows, int cols) { TMSFMXGrid1->setsize(cols, rows); }

void TscriptoutputForm::tableout(int row, int col, const QString& s) { TMSFMXGrid1->setcell(col, row, s); }

// The two branches report failure differently: a vector file that fails shows a message and the
// script continues, while a bitmap that fails throws a scriptfault.
void TscriptoutputForm::savegraphic(const QString& name) {
  const QString suffix = QFileInfo(name).suffix();
  // The comparison is case-sensitive, so "plot.SVG" goes to the bitmap branch.
  if (suffix == QLatin1String("svg") || suffix == QLatin1String("pdf")) {
    // Rendered aside and then written whole, so that a file that cannot be written leaves nothing
    // behind; the script goes on after the message.
    QString error;
    QTemporaryFile rendered;
    // A render that would draw nothing writes nothing either: no empty file under the name.
    if (!graphexportable(grc)) {
      error = QStringLiteral("Nothing to save: the graph is too small or its axis range is empty");
    } else if (!rendered.open()) {
      error = rendered.errorString();
    } else {
      // Closing keeps the file and its name, so the renderer can open it by name; it is deleted
      // when rendered goes out of scope.
      rendered.close();
      if (rendervectorfile(grc, rendered.fileName(), suffix == QLatin1String("pdf"), error)) {
        QFile file(rendered.fileName());
        // savefilebytes returns an error text, empty on success, so error ends up empty exactly
        // when the copy was written.
        error = file.open(QIODevice::ReadOnly) ? savefilebytes(name, file.readAll()) : file.errorString();
      }
    }
    PaintBox1->update();
    if (!error.isEmpty()) platform::showinformation(error);
    return;
  }
  QByteArray bytes;
  QString error;
  // Has to precede the encoding, which reads grc->bitmap.
  PaintBox1->rendernow();
  if (!encodebitmap(grc->bitmap, suffix, bytes, error))
    throw script::scriptfault(
        (suffix.isEmpty() ? QStringLiteral("Cannot save the graph as \"%1\": the name has no extension")
                                .arg(QFileInfo(name).fileName())
                          : QStringLiteral("Cannot save the graph as a \".%1\" file: %2").arg(suffix, error))
            .toStdString());
  error = savefilebytes(name, bytes);
  if (!error.isEmpty()) throw script::scriptfault(error.toStdString());
}

void TscriptoutputForm::copyButtonClick() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  switch (TabControl1->currentIndex()) {
  case 0:
    // Lines still waiting would otherwise be absent from the copied text.
    flushtext();
    clipboard->setText(Memo1->toPlainText());
    break;
  case 1:
    PaintBox1->copybitmap();
    break;
  case 2:
    clipboard->setText(gridtotext(*TMSFMXGrid1));
    break;
  }
}

}  // namespace lumo
