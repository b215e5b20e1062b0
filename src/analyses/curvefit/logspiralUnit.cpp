/*
 * Fits a spiral about an unknown centre to two selected columns and shows it as a plot and a
 * report. execute() checks a selection and parks it in nextarr and nextpoints; compute() then fits
 * the parked points on a background task, or the shown ones when none wait. The parked selection
 * moves into arr, shownpoints and the vectors only in the completion handler, along with the
 * fitted parameters, so that plot and report read one matching set. Changing the spiral type fits
 * again, while the check boxes only redraw.
 */
#include "analyses/curvefit/logspiralUnit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grscale.h"
#include "graph/grsymbols.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "numlib/spiralfit.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

QString g5(double x) { return QString::fromStdString(formatg(x, 5, 2)); }

// One report line: the label in bold, with its letter in italics when it has one, a tab stop at
// 130 px and the value.
QString reportline(const char* label, const char* letter, double value) {
  // letter must point at a string, since its first character is read. An empty one leaves out the
  // italics, as in the MSE line.
  QString s = QStringLiteral("<b>") + QLatin1String(label);
  if (*letter) s += QStringLiteral(" <i>") + QLatin1String(letter) + QStringLiteral("</i>");
  return s + QStringLiteral(":</b><ind x=\"130\">") + g5(value) + QStringLiteral("<br>");
}

}  // namespace

TlogspiralForm::TlogspiralForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("logspiralForm"), QStringLiteral("Logarithmic spiral fit"), 560,
                     420);
  auto* Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  GroupBox1 = withname(new QGroupBox(QStringLiteral("Spiral type")), "GroupBox1");
  auto* gl = new QVBoxLayout(GroupBox1);
  logRadioButton = withname(new QRadioButton(QStringLiteral("Logarithmic")), "logRadioButton");
  archimedesRadioButton = withname(new QRadioButton(QStringLiteral("Archimedes")), "archimedesRadioButton");
  logRadioButton->setChecked(true);
  gl->addWidget(logRadioButton);
  gl->addWidget(archimedesRadioButton);
  labelsCheck = namedcheckbox("labelsCheck", "Labels");
  extraCheck = namedcheckbox("extraCheck", "Extrapolate inwards");
  auto* w = new QWidget;
  auto* wl = new QHBoxLayout(w);
  wl->setContentsMargins(0, 0, 0, 0);
  wl->addWidget(new QLabel(QStringLiteral("W:")));
  wLabel = withname(new QLabel, "wLabel");
  wl->addWidget(wLabel, 1);

  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"),
                          {GroupBox1, labelsCheck, extraCheck, w}, graphsetButton);
  PaintBox1->setMinimumSize(381, 346);
  stat_HTMLText = addreporttab(TabControl1, QStringLiteral("stat_HTMLText"), QStringLiteral("Numbers"));
  TabControl1->setCurrentIndex(0);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("logspiral.html"));
  bottomPanel->copyhandler = [this, Layout1] { copyshownresult(Layout1, {PaintBox1}); };
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();
  placecontent(this, Layout1, bottomPanel);

  grcontextP grc = PaintBox1->graph();
  grc->bitmap = QImage(381, 346, QImage::Format_ARGB32_Premultiplied);
  grc->bitmap.fill(Qt::white);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("x");
  grc->ylabeltext = QStringLiteral("y");
  // The graph holds a callback that captures this window, so the destructor has to clear it.
  grc->plotcallback = [this] { columnsplot(); };

  // Connected after the initial setChecked, so that building the window runs no handler.
  connect(logRadioButton, &QRadioButton::toggled, this, &TlogspiralForm::logRadioButtonChange);
  connect(archimedesRadioButton, &QRadioButton::toggled, this, &TlogspiralForm::archimedesRadioButtonChange);
  connect(labelsCheck, &QCheckBox::toggled, this, &TlogspiralForm::labelsCheckChange);
  connect(extraCheck, &QCheckBox::toggled, this, &TlogspiralForm::extraCheckChange);
}

TlogspiralForm::~TlogspiralForm() {
  // The task goes first because its completion handler writes to members and widgets. PaintBox1 is
  // still valid here: child widgets are deleted later, by the QWidget base.
  task_.reset();
  PaintBox1->graph()->plotcallback = nullptr;
  if (mainForm()) {
    if (arr) mainForm()->freearray(arr);
    if (nextarr) mainForm()->freearray(nextarr);
  }
}

void TlogspiralForm::dropnext() {
  // The run is stopped before its points are let go. With nextpoints empty and computed false, as
  // a refusal leaves them, a change of spiral type starts nothing.
  task_->stop();
  nextpoints.reset();
  if (nextarr && mainForm()) mainForm()->freearray(nextarr);
}

void TlogspiralForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP copy;
  if (!m->getarray(copy, false)) return;
  // A refused selection leaves the earlier result on view, but its options no longer act.
  auto refuse = [&](const char* message) {
    dropnext();
    computed = false;
    platform::showerror(QLatin1String(message));
    m->freearray(copy);
  };
  if (copy->numcolumns != 2) return refuse("Two columns must be selected");
  // Only rows with both values count. Five rows with y missing in the second give count 4, and the
  // points then carry the block rows 1, 3, 4 and 5.
  int count = 0;
  for (int i = 1; i <= copy->numrows; ++i)
    if (!ismissing(copy->arr[i][1]) && !ismissing(copy->arr[i][2])) ++count;
  if (count < 3) return refuse("Need at least 3 rows");
  // Points at one position give no angles about a centre: no spiral passes through them.
  {
    // Rows count from 1, so 0 means that no complete point has been met. Each later point is
    // compared with the first one: (2,3), (2,3), (2,5) ends the loop at the third, because one
    // differing coordinate is enough.
    int first = 0;
    bool apart = false;
    for (int i = 1; i <= copy->numrows && !apart; ++i) {
      if (ismissing(copy->arr[i][1]) || ismissing(copy->arr[i][2])) continue;
      if (first == 0)
        first = i;
      else
        apart = copy->arr[i][1] != copy->arr[first][1] || copy->arr[i][2] != copy->arr[first][2];
    }
    if (!apart) return refuse("All points are at the same position: a spiral needs points that differ");
  }

  // Filled here once and shared as const from then on, so a run can go on reading these points
  // after the window has taken others. The arrays have count + 1 elements because indexes start at
  // 1.
  auto points = std::make_shared<Tspiralpoints>();
  points->N = count;
  points->x = TarrayD(count + 1);
  points->y = TarrayD(count + 1);
  points->rows = TarrayI(count + 1);
  for (int i = 1, k = 0; i <= copy->numrows; ++i)
    if (!ismissing(copy->arr[i][1]) && !ismissing(copy->arr[i][2])) {
      ++k;
      points->x[k] = copy->arr[i][1];
      points->y[k] = copy->arr[i][2];
      points->rows[k] = i;
    }
  // The fit shown stays, with its selection, until the fit of this one ends.
  if (nextarr) m->freearray(nextarr);
  nextarr = std::move(copy);
  nextpoints = std::move(points);
  // With a fit on view its numbers stay in the report. The placeholder appears only when there is
  // no valid fit.
  if (!computed) stat_HTMLText->settext(QStringLiteral("Computing ..."));
  show();
  bringtofront(this);
  compute();
}

namespace {

// One fit: the points it reads, kept alive for it, its spiral type and what it found.
struct Tspiralrun {
  std::shared_ptr<const Tspiralpoints> points;
  bool logarithmic = true;
  Tspiralfit fit;
};

}  // namespace

void TlogspiralForm::compute() {
  // A waiting selection comes first, so a type change during its fit refits the new points and not
  // the ones on view.
  std::shared_ptr<const Tspiralpoints> points = nextpoints ? nextpoints : shownpoints;
  if (!points) return;
  auto run = std::make_shared<Tspiralrun>();
  run->points = std::move(points);
  // Read before the task starts, so that the background run touches no widget.
  run->logarithmic = logRadioButton->isChecked();
  // The spiral type stays live: a change while the fit runs starts a run that replaces it.
  task_->start(
      {},
      [run](Ttaskcontrol& control) {
        // The objective meets logarithms of zero and huge first guesses; IEEE values carry them
        // through.
        const Tspiralpoints& p = *run->points;
        // Results go to run->fit alone. The window's members change only in the completion handler
        // below.
        run->fit = fitspiral(p.x, p.y, p.N, run->logarithmic,
                             [&control](double done, double total) { control.step(done, total); });
      },
      [this, run](bool completed) {
        // A run that did not complete changes nothing. A selection waiting for it stays in
        // nextpoints, where a later type change can still fit it.
        if (!completed) return;
        // The pointers are equal only when this run fitted the waiting selection. A refit of the
        // shown points skips the block, since arr and the vectors already belong to it.
        if (run->points == nextpoints) {
          if (arr && mainForm()) mainForm()->freearray(arr);
          arr = std::move(nextarr);
          shownpoints = std::move(nextpoints);
          N = shownpoints->N;
          vecx = shownpoints->x;
          vecy = shownpoints->y;
          rows = shownpoints->rows;
        }
        const Tspiralfit& fit = run->fit;
        spirtype = fit.spirtype;
        afit = fit.afit;
        bfit = fit.bfit;
        xfit = fit.xfit;
        yfit = fit.yfit;
        rms = fit.rms;
        th_min = fit.th_min;
        th_max = fit.th_max;
        // Must be set before columnsplot(), which returns at once without it.
        computed = true;
        columnsplot();
        setlabels();
      });
}

void TlogspiralForm::typechange(bool checked) {
  // One click toggles both radio buttons. Acting only on the one that became checked gives one
  // refit per change.
  if (!checked || (!computed && !nextpoints)) return;
  compute();
}

void TlogspiralForm::logRadioButtonChange(bool checked) { typechange(checked); }
void TlogspiralForm::archimedesRadioButtonChange(bool checked) { typechange(checked); }

void TlogspiralForm::labelsCheckChange() {
  if (computed) columnsplot();
}

void TlogspiralForm::extraCheckChange() {
  if (computed) columnsplot();
}

void TlogspiralForm::columnsplot() {
  if (!computed || !arr) return;
  runguarded(
      [this] {
        grcontextP grc = PaintBox1->graph();
        cleargraph(grc);
        setscale(grc);

        QStringList symbols, names;
        TarrayCol colors(N + 1);
        for (int k = 1; k <= N; ++k) {
          // Rows count from 1 and the symbol and name lists from 0, so block row 3 reads entry 2.
          // value() gives an empty text past the end of a list, and a row without a colour is
          // drawn black.
          const int r = rows[k];
          symbols << arr->rowsymbols.value(r - 1);
          names << arr->rownames.value(r - 1);
          colors[k] = r < arr->rowcolors.length() ? arr->rowcolors[r] : opaqueblack;
        }
        addpoints(grc, vecx, vecy, 2, symbols, names, colors, false);
        addlabels(grc, vecx, vecy, blue, names, labelsCheck->isChecked(), false);
        addcross(grc, xfit, yfit, 2, red);

        double start = th_min, end = th_max;
        // Inwards is the side where the radius shrinks. With bfit above 0 that is below th_min: a
        // logarithmic spiral over angles 2 to 8 starts at -4, one span further back, and an
        // Archimedean one at angle 0, where the radius is afit. Otherwise the far end is extended,
        // here to 14.
        if (extraCheck->isChecked()) {
          const double D = th_max - th_min;
          if (bfit > 0)
            start = spirtype == 1 ? th_min - D : 0;
          else
            end = th_max + D;
        }
        // 201 points make 200 equal steps with both ends included: from 0 to 10 the step is 0.05
        // and k = 201 lands on 10. Element 0 is unused.
        TarrayD cx(202), cy(202);
        for (int k = 1; k <= 201; ++k) {
          const double th = start + (k - 1) * (end - start) / 200;
          const double r = spirtype == 1 ? afit * std::exp(bfit * th) : afit + bfit * th;
          cx[k] = r * std::cos(th) + xfit;
          cy[k] = r * std::sin(th) + yfit;
        }
        addpolyline(grc, cx, cy, 1, red, Tstrokedash::solid, false, -1);
        autoscale(grc, true, true);
        PaintBox1->replot();
      },
      {}, fpcheck::off);
}

void TlogspiralForm::setlabels() {
  // The sign of b only tells whether the radius grows or shrinks with the angle, so the report
  // gives its size. W is the factor between radii one full turn apart and is therefore at least 1:
  // b = 0.1 gives exp(0.628), about 1.87.
  const double b = std::fabs(bfit);
  const double W = std::exp(2 * pi * b);
  // The angle swept from the first to the last fitted angle can exceed a full turn: a span of 4 pi
  // gives 720.
  const double angle = (th_max - th_min) * 180 / pi;
  QString s;
  if (spirtype == 1) {
    s += reportline("Scale", "a", afit);
    s += reportline("Exponent", "b", b);
    s += reportline("Expansion ratio", "W", W);
  } else {
    s += reportline("Inner radius", "a", afit);
    s += reportline("Expansion factor", "b", b);
  }
  s += reportline("Center", "x", xfit);
  s += reportline("Center", "y", yfit);
  s += reportline("MSE", "", rms * rms);
  s += reportline("Angle (degrees)", "", angle);
  stat_HTMLText->settext(s);
  wLabel->setText(g5(spirtype == 1 ? W : b));
}

}  // namespace lumo
