/*
 * Fits an offset plus a chosen number of sinusoids to the pairs of two columns, with given or
 * searched periods, and shows the coefficients, statistics, a plot or spectrum and the residuals.
 * execute() checks and stores the selection and sets starting periods. compute() copies data and
 * options into a Tsinusoidrun, fitrun() works on it in a pool task, and handover() stores the
 * outcome and updates the window. The plot and the table read shown_, the last successful fit, so
 * a failed or stopped run leaves them alone. Pairs, partials and coefficients are counted from 1.
 */
#include "analyses/curvefit/sinusoidalUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "analyses/common/plotframe.h"
#include "analyses/common/valuepairs.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

QString g(double x, int digits) { return QString::fromStdString(formatg(x, digits, 2)); }

// m 2^twopower in the general format, also where a double cannot hold it (the residual sum of
// squares of y near 1e-200 or 1e200): then in scientific notation from its decimal logarithm.
QString gscaled(double m, int twopower, int digits) {
  const double v = std::ldexp(m, twopower);
  // Below the smallest normal double a value has already lost digits, so it takes the logarithm
  // path together with results that became 0 or infinite.
  if (m == 0 || (std::isfinite(v) && std::fabs(v) >= std::numeric_limits<double>::min())) return g(v, digits);
  // For m = 0.5 and twopower = -1400, L is about -421.743. Its floor -422 becomes the exponent and
  // 10^0.257, about 1.807, the mantissa.
  const double L = std::log10(std::fabs(m)) + twopower * std::log10(2.0);
  double e = std::floor(L);
  QString mantissa = g(std::pow(10.0, L - e), digits);
  if (mantissa.startsWith(QLatin1String("10"))) {  // rounded up to the next power of ten
    e += 1;
    mantissa = g(1, digits);
  }
  return (m < 0 ? QStringLiteral("-") : QString()) + mantissa + QStringLiteral("E%1").arg(qint64(e));
}

QLabel* boldlabel(const QString& text) {
  auto* l = new QLabel(text);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

QLabel* namedlabel(const QString& name, const QString& text = {}) {
  auto* l = new QLabel(text);
  l->setObjectName(name);
  return l;
}

}  // namespace

// Signals are connected last, so filling the combo boxes calls no slot. The phase box and the
// period check are not connected: a change there waits for the next Compute.
TsinusoidalForm::TsinusoidalForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("sinusoidalForm"), QStringLiteral("Sum-of-sinusoids fit"), 720, 520);
  auto* Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  auto* options = new QWidget;
  auto* ol = new QVBoxLayout(options);
  ol->setContentsMargins(0, 0, 0, 0);
  ol->addWidget(boldlabel(QStringLiteral("Plot style")));
  plotCombo = withname(new QComboBox, "plotCombo");
  // The order is read by index in columnsplot(), where 0 joins the data by lines, 1 draws points
  // and 2 is the spectrum.
  plotCombo->addItems({QStringLiteral("Graph"), QStringLiteral("Points"), QStringLiteral("Spectrum")});
  ol->addWidget(plotCombo);
  ol->addWidget(boldlabel(QStringLiteral("Phase")));
  phaseCombo = withname(new QComboBox, "phaseCombo");
  // phase() translates these by index, so the two must change together.
  phaseCombo->addItems({QStringLiteral("Free"), QStringLiteral("Cosines"), QStringLiteral("Sines")});
  ol->addWidget(phaseCombo);
  periodCheck = namedcheckbox("periodCheck", "Fit periods");
  ol->addWidget(periodCheck);
  ol->addWidget(boldlabel(QStringLiteral("Partials")));
  nCombo = withname(new QComboBox, "nCombo");
  // Item k - 1 stands for k partials, hence the currentIndex() + 1 wherever the count is read.
  for (int k = 1; k <= maxpartials; ++k)
    nCombo->addItem(QString::number(k));
  ol->addWidget(nCombo);
  Button1 = withname(new QPushButton(QStringLiteral("Compute")), "Button1");
  ol->addWidget(Button1);

  auto* rows = new QGridLayout;
  rows->addWidget(boldlabel(QStringLiteral("Amplitude")), 0, 1);
  rows->addWidget(boldlabel(QStringLiteral("Phase")), 0, 2);
  rows->addWidget(boldlabel(QStringLiteral("Period")), 0, 3);
  // Entry 0 is unused and grid row 0 holds the headings, so partial k has index k in the arrays
  // and row k in the grid.
  numberLabel[0] = ampLabel[0] = phaseLabel[0] = nullptr;
  Edit[0] = nullptr;
  for (int k = 1; k <= maxpartials; ++k) {
    numberLabel[k] = namedlabel(QStringLiteral("number%1Label").arg(k), QString::number(k));
    ampLabel[k] = namedlabel(QStringLiteral("a%1Label").arg(k));
    phaseLabel[k] = namedlabel(QStringLiteral("p%1Label").arg(k));
    Edit[k] = new QLineEdit;
    Edit[k]->setObjectName(QStringLiteral("Edit%1").arg(k));
    Edit[k]->setMaximumWidth(70);
    rows->addWidget(numberLabel[k], k, 0);
    rows->addWidget(ampLabel[k], k, 1);
    rows->addWidget(phaseLabel[k], k, 2);
    rows->addWidget(Edit[k], k, 3);
  }
  ol->addLayout(rows);

  auto* stats = new QGridLayout;
  // Addresses of the member pointers, so that one loop can create each label and store it in its
  // member.
  QLabel** values[] = {&constLabel, &chi2Label, &akaikeLabel, &r2Label, &pLabel};
  const char* captions[] = {"Offset:", "Chi-sq:", "Akaike IC:", "R^2:", "p:"};
  const char* names[] = {"constLabel", "chi2Label", "akaikeLabel", "r2Label", "pLabel"};
  for (int i = 0; i < 5; ++i) {
    stats->addWidget(new QLabel(QLatin1String(captions[i])), i, 0);
    *values[i] = namedlabel(QLatin1String(names[i]));
    stats->addWidget(*values[i], i, 1);
  }
  stats->setColumnStretch(1, 1);
  ol->addLayout(stats);

  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"), {options},
                          graphsetButton);
  PaintBox1->setMinimumSize(436, 436);
  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Residuals"));
  TMSFMXGrid1->setsize(4, 1);
  TMSFMXGrid1->setfixedrows(1);
  TabControl1->setCurrentIndex(0);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("sinusoidal.html"));
  AniIndicator1 = bottomPanel->progressbar(QStringLiteral("AniIndicator1"));
  task_ = std::make_unique<Tpooltask>(this, processing, AniIndicator1);
  task_->addstopbutton();
  bottomPanel->copyhandler = [this, Layout1] { copyshownresult(Layout1, {PaintBox1}); };
  placecontent(this, Layout1, bottomPanel);

  grcontextP grc = PaintBox1->graph();
  grc->bitmap = QImage(436, 436, QImage::Format_ARGB32_Premultiplied);
  grc->bitmap.fill(Qt::white);
  grc->axes = true;
  // A replot asked for by the graph passes false and keeps the axes as they are; a new fit or
  // another plot style passes true and rescales.
  grc->plotcallback = [this] { columnsplot(false); };

  for (int k = 1; k <= maxpartials; ++k)
    pers[k] = 0;
  // Called by hand because the combo box was filled before its signal was connected.
  enablepartials();
  connect(plotCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot(true); });
  connect(nCombo, &QComboBox::currentIndexChanged, this, &TsinusoidalForm::enablepartials);
  connect(Button1, &QPushButton::clicked, this, [this] { compute(); });
}

// The task goes first, because its hand-over writes to the labels and the graph of this form. The
// callback captured the form too and is cleared while PaintBox1 still exists.
TsinusoidalForm::~TsinusoidalForm() {
  task_.reset();
  PaintBox1->graph()->plotcallback = nullptr;
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

Tsinusoidphase TsinusoidalForm::phase() const {
  switch (phaseCombo->currentIndex()) {
  case 1:
    return Tsinusoidphase::cosines;
  case 2:
    return Tsinusoidphase::sines;
  // Takes index 0 and also -1, a box without a current item.
  default:
    return Tsinusoidphase::free;
  }
}

void TsinusoidalForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP copy;
  if (!m->getcolumns(copy)) return;
  // A refused selection leaves what the window shows, and the copy it shows it from, as they were.
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(copy);
  };
  if (copy->columnlist.size() != 2) return refuse("Two columns not selected");
  Tcolumn *x = copy->columnlist[0].get(), *y = copy->columnlist[1].get();
  if (x->nall != y->nall) return refuse("Column counts must be equal");
  TarrayD xs, ys;
  const int count = completepairs(*x, *y, xs, ys);
  if (count < 4) return refuse("At least 4 value pairs must be given");
  // No spread is x values all equal: the square of a spread near 1e-200 is 0 to a double, while the
  // fit maps x onto its range and does not need it.
  bool spread = false;
  for (int i = 2; i <= count && !spread; ++i)
    spread = xs[i] != xs[1];
  if (!spread) return refuse("All x values are identical");

  // A computation on the pairs of before ends with them.
  if (task_->running()) task_->stop();
  m->freecolumns(columns);
  columns = std::move(copy);
  col1 = x;
  col2 = y;
  n = count;
  vec1 = std::move(xs);
  vec2 = std::move(ys);
  minx = 2147483647.0;
  maxx = -2147483647.0;
  for (int i = 1; i <= n; ++i) {
    minx = std::min(minx, vec1[i]);
    maxx = std::max(maxx, vec1[i]);
  }
  // Whatever was shown belongs to the pairs of before.
  shown_.valid = false;
  err = 0;
  enablepartials();
  for (int k = 1; k <= maxpartials; ++k) {
    // Partial k starts with k full cycles over the x range: a range of 12 gives periods 12, 6, 4
    // and so on.
    pers[k] = (maxx - minx) / k;
    Edit[k]->setText(g(pers[k], 4));
  }
  // Read before show(), so that the end of the task can tell a window opened by this command from
  // one that was open already.
  wasvisible_ = isVisible();
  opening_ = true;
  // The window opens as the fit starts, so that Stop is at hand; a first fit that fails closes it
  // again.
  if (!compute()) return;
  show();
  bringtofront(this);
}

// Starts at 2 because the first partial is part of every model. Hidden rows keep their texts, so a
// period typed earlier is back when the count is raised again.
void TsinusoidalForm::enablepartials() {
  const int K = nCombo->currentIndex() + 1;
  for (int k = 2; k <= maxpartials; ++k) {
    const bool on = K >= k;
    numberLabel[k]->setVisible(on);
    ampLabel[k]->setVisible(on);
    phaseLabel[k]->setVisible(on);
    Edit[k]->setVisible(on);
  }
}

// True means that the task was started, not that the fit succeeded; the outcome is in err after
// the hand-over.
bool TsinusoidalForm::compute() {
  // Read and cleared in one step, before any return, so the mark holds for the call from execute()
  // alone and a later failing Compute does not hide the window.
  const bool opening = std::exchange(opening_, false);
  if (n == 0) return false;
  const int K = nCombo->currentIndex() + 1;
  const Tsinusoidphase ph = phase();
  // The number of coefficients of the linear fit, which also sizes the array a. With fewer points
  // than coefficients the fit is refused before a task starts.
  const int m = sinusoidterms(ph, K);
  err = 0;
  if (n < m) {
    err = 1;
    platform::showerror(QStringLiteral("Need at least %1 data points").arg(m));
    return false;
  }
  // The pairs and options are read here, the search and fit run on a pool thread, and what they
  // give is shown at the hand-over.
  auto run = std::make_shared<Tsinusoidrun>();
  run->x = vec1;
  run->y = vec2;
  run->n = n;
  run->minx = minx;
  run->maxx = maxx;
  run->phase = ph;
  run->K = K;
  run->searching = periodCheck->isChecked();
  run->pers = pers;
  if (!run->searching) {
    // An entry that is not a number leaves the period already in pers. The box holds rounded text,
    // so a starting period of 100/3 enters the fit as it is displayed.
    for (int k = 1; k <= maxpartials; ++k) {
      double v;
      if (strictstrtofloat(Edit[k]->text().toStdString(), decimalseparator(), v)) run->pers[k] = v;
    }
  }
  task_->start(
      {Button1},
      [run, hook = taskhook](Ttaskcontrol& control) {
        if (hook) hook();
        fitrun(*run, [&control](double done, double total) { control.step(done, total); });
      },
      [this, run, opening](bool completed) {
        if (completed)
          runguarded([&] { handover(*run); }, {}, fpcheck::off);
        else
          err = 1;
        // Comes after handover(), which sets err. A stopped run counts as failed too, through the
        // err = 1 above.
        if (opening && err != 0 && !wasvisible_) hide();
      });
  return true;
}

// Works on run alone and uses no member of the form, which is what allows it off the window's
// thread. After the optional period search one last fit with the periods held fixed gives the
// coefficients and statistics.
void TsinusoidalForm::fitrun(Tsinusoidrun& run, const Tstepfunction& step) {
  const int n = run.n, K = run.K;
  TarrayD t(n + 1);
  for (int i = 1; i <= n; ++i)
    t[i] = sinusoidabscissa(run.x[i], run.minx, run.maxx);
  // The fit is linear in y, so y scaled by a power of two gives the same fit exactly scaled; the
  // squares of y near 1e-200 vanish (near 1e200 overflow) unscaled, and every residual sum of
  // squares of the search with them.
  double ymax = 0;
  for (int i = 1; i <= n; ++i)
    ymax = std::max(ymax, std::fabs(run.y[i]));
  run.yexponent = 0;
  // A largest |y| of 12 is 0.75 * 2^4, so the exponent is 4 and y is divided by 16, which brings
  // the largest value into 0.5 to 1. If y is all zero or its largest value is infinite, the
  // exponent stays 0 and y is used unscaled.
  if (ymax > 0 && std::isfinite(ymax)) std::frexp(ymax, &run.yexponent);
  TarrayD y(n + 1);
  for (int i = 1; i <= n; ++i)
    y[i] = std::ldexp(run.y[i], -run.yexponent);
  // The two marks have different readers: err decides whether the result is shown, svdfailed
  // whether the message appears.
  auto failed = [&run] {
    run.err = 1;
    run.svdfailed = true;
  };
  if (run.searching) {
    // Partial h is searched with partials 1..h - 1 at the periods found for them.
    const double total = double(K) * searchfits;
    for (int h = 1; h <= K; ++h) {
      // Cleared for each partial, so a failure in an earlier search does not reject a later good
      // fit; svdfailed stays set and still brings the message.
      run.err = 0;
      Tsinusoidfitter fitter(t, y, n, run.minx, run.maxx, run.phase);
      const double before = double(h - 1) * searchfits;
      bool anyfailed = false;
      run.pers[h] = sinusoidsearch(
          fitter, run.pers, h, h, n, run.minx, run.maxx,
          [&](int fit) {
            if (step) step(before + fit, total);
          },
          anyfailed);
      if (anyfailed) failed();
    }
  }
  // One longer than the number of coefficients, because entry 0 is unused.
  run.a = TarrayD(sinusoidterms(run.phase, K) + 1);
  Tsinusoidfitter fitter(t, y, n, run.minx, run.maxx, run.phase);
  fitter.setmodel(run.pers, K, 0);
  run.fitted = fitter.fit(0, run.a, run.stats);
  if (!run.fitted) failed();
  // The coefficients grow in step with y and are scaled back here. The statistics stay as
  // computed: R² and F are ratios and need no change, and handover() scales the sum of squares as
  // it writes it.
  for (int j = 1; j < run.a.length(); ++j)
    run.a[j] = std::ldexp(run.a[j], run.yexponent);
}

// Takes over the periods, coefficients and err first and returns on a failed fit before the
// statistics, the labels and shown_ are touched. The previous result thus stays visible, although
// pers may already hold new periods.
void TsinusoidalForm::handover(const Tsinusoidrun& run) {
  const int K = run.K;
  const Tsinusoidphase ph = run.phase;
  pers = run.pers;
  numharms = K;
  a = run.a;
  stats_ = run.stats;
  yexponent_ = run.yexponent;
  err = run.err;
  // The periods found go into the boxes, where a later Compute without the search reads them as
  // fixed periods.
  if (run.searching)
    for (int h = 1; h <= K; ++h)
      Edit[h]->setText(g(pers[h], 4));
  // A search makes two thousand fits; one message tells the user as much as all of them would.
  if (run.svdfailed) platform::showerror(QStringLiteral("SVD did not converge"));
  if (err != 0 || !run.fitted) return;
  const Tsinusoidstats* s = &stats_;
  const int m = sinusoidterms(ph, K);
  // A sum of squares grows with the square of y: for an exponent of 4 the factor is 2^8 = 256, so
  // a scaled 0.01 is shown as 2.56.
  const int twice = 2 * yexponent_;
  chi2Label->setText(gscaled(s->chisq, twice, 5));
  // Counts the coefficients of the partials without the offset: two partials give 4 with free
  // phase and 2 otherwise.
  const int k = ph == Tsinusoidphase::free ? 2 * K : K;
  if (n - k - 1 > 0) {
    // For n = 20 and k = 4 this is 8 + 40/15 = 10.667. With n = k + 1 the divisor would be 0,
    // which the condition above keeps out.
    const double penalty = 2 * k + 2.0 * k * (k + 1) / (n - k - 1);
    const double aic = std::ldexp(s->chisq, twice) + penalty;
    // If the unscaled sum overflows, the penalty is brought down to the scaled units instead, and
    // gscaled() writes the total from its logarithm.
    akaikeLabel->setText(std::isfinite(aic) ? g(aic, 5)
                                            : gscaled(s->chisq + std::ldexp(penalty, -twice), twice, 5));
  } else {
    akaikeLabel->setText(QStringLiteral("NA"));
  }
  r2Label->setText(g(s->r2, 5));
  // The F test has m - 1 and n - m degrees of freedom. With as many coefficients as points none
  // are left for the residuals, hence NA.
  pLabel->setText(n - m > 0 ? g(sinusoidfprob(s->F, m - 1, n - m), 5) : QStringLiteral("NA"));
  constLabel->setText(g(a[1], 4));
  for (int h = 1; h <= maxpartials; ++h) {
    if (h > K) {
      ampLabel[h]->clear();
      phaseLabel[h]->clear();
    } else if (ph == Tsinusoidphase::free) {
      // With free phase partial h owns two coefficients, a[2] and a[3] for the first. The values 3
      // and 4 give amplitude 5 and phase 0.9273 in radians; atan2 keeps the quadrant, which a
      // plain quotient would lose.
      const double c = a[2 * h], sn = a[2 * h + 1];
      ampLabel[h]->setText(g(std::hypot(c, sn), 4));
      phaseLabel[h]->setText(g(std::atan2(sn, c), 4));
    } else {
      // With a fixed phase there is one coefficient per partial, shown with its sign; the spectrum
      // draws its absolute value.
      ampLabel[h]->setText(g(a[h + 1], 4));
      phaseLabel[h]->clear();
    }
  }
  // Must come before the two calls below, which do nothing while valid is false. The model is
  // copied, so a later failed run that overwrites pers and a does not alter what is drawn.
  shown_.valid = true;
  shown_.phase = ph;
  shown_.K = K;
  shown_.pers = pers;
  shown_.a = a;
  columnsplot(true);
  fillgrid();
}

// The cells are computed when the grid asks for them, from a copy of pairs and model that the cell
// function owns. New data in vec1 and vec2 therefore cannot mix with the old model in the table.
void TsinusoidalForm::fillgrid() {
  if (!shown_.valid) return;
  struct Trows {
    TarrayD x, y;
    Tshownmodel model;
    double minx, maxx;
  };
  auto rows = std::make_shared<Trows>(Trows{vec1, vec2, shown_, minx, maxx});
  TMSFMXGrid1->setsize(4, n + 1);
  TMSFMXGrid1->setcellsource(4, n + 1, [rows](int c, int r) -> QString {
    // The heading takes row 0, so grid row r is pair r of the arrays.
    if (r == 0) {
      static const char* const heads[] = {"Given x", "Given y", "Fitted y", "Residual"};
      return QLatin1String(heads[c]);
    }
    const double x = rows->x[r], y = rows->y[r];
    if (c == 0) return g(x, 6);
    if (c == 1) return g(y, 6);
    const Tshownmodel& mdl = rows->model;
    const double fitted = sinusoidvalue(mdl.phase, x, rows->minx, rows->maxx, mdl.pers, mdl.K, mdl.a);
    return g(c == 2 ? fitted : y - fitted, 6);
  });
}

// Draws the shown model in the chosen style: as amplitudes over frequency, or as a fitted curve
// over the data. It reads the style from the box at each call, so a change of style needs no new
// fit.
void TsinusoidalForm::columnsplot(bool autorescale) {
  if (!shown_.valid || !columns) return;
  runguarded(
      [&] {
        grcontextP grc = PaintBox1->graph();
        cleargraph(grc);
        const int style = plotCombo->currentIndex();
        if (style == 2) {
          grc->xlabeltext = QStringLiteral("Frequency");
          grc->ylabeltext = QStringLiteral("Amplitude");
        } else {
          grc->xlabeltext = col1->name;
          grc->ylabeltext = col2->name;
        }
        setscale(grc);

        const Tshownmodel& mdl = shown_;
        if (style == 2) {
          for (int k = 1; k <= mdl.K; ++k) {
            double amp;
            if (mdl.phase == Tsinusoidphase::free)
              amp = std::hypot(mdl.a[2 * k], mdl.a[2 * k + 1]);
            else
              amp = std::fabs(mdl.a[k + 1]);
            // One upright line per partial, from 0 to its amplitude at the reciprocal of its
            // period: a period of 4 stands at 0.25.
            addline(grc, 1 / mdl.pers[k], 0, 1 / mdl.pers[k], amp, 1, red, Tstrokedash::solid, -1);
          }
        } else {
          // Four curve points per pair but at least 200: 30 pairs give 200 points and 100 pairs
          // give 400. The lower bound keeps the curve smooth for short data and P - 1 above 0.
          const int P = std::max(4 * n, 200);
          TarrayD cx(P + 1), cy(P + 1);
          for (int i = 1; i <= P; ++i) {
            // Even steps that include both ends: i = 1 gives minx and i = P gives maxx.
            cx[i] = minx + double(i - 1) / (P - 1) * (maxx - minx);
            cy[i] = sinusoidvalue(mdl.phase, cx[i], minx, maxx, mdl.pers, mdl.K, mdl.a);
          }
          if (style == 0) {
            addpolyline(grc, col1->vec, col2->vec, 2, blue, Tstrokedash::solid, false, -1);
          } else {
            // The points are drawn from the whole columns, so their symbols, names and colours are
            // looked up for the column's rows and not for the pairs.
            const Tvaluerows attrs = rowattributes(*columns, valuerows(*columns, *col1));
            addpoints(grc, col1->vec, col2->vec, 1, attrs.symbols, attrs.names, attrs.colors, false);
          }
          addpolyline(grc, cx, cy, 2, red, Tstrokedash::solid, false, -1);
        }
        if (autorescale) autoscale(grc, style == 2, style != 2);
        PaintBox1->replot();
      },
      {}, fpcheck::off);
}

}  // namespace lumo
