#include "analyses/curvefit/sinusoidalUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "analyses/common/plotframe.h"
#include "analyses/common/valuepairs.h"
#include "app/bottompanel.h"
#include "app/busyguard.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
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

TsinusoidalForm::TsinusoidalForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("sinusoidalForm"), QStringLiteral("Sum-of-sinusoids fit"), 720, 520);
  auto* Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  auto* options = new QWidget;
  auto* ol = new QVBoxLayout(options);
  ol->setContentsMargins(0, 0, 0, 0);
  ol->addWidget(boldlabel(QStringLiteral("Plot style")));
  plotCombo = withname(new QComboBox, "plotCombo");
  plotCombo->addItems({QStringLiteral("Graph"), QStringLiteral("Points"), QStringLiteral("Spectrum")});
  ol->addWidget(plotCombo);
  ol->addWidget(boldlabel(QStringLiteral("Phase")));
  phaseCombo = withname(new QComboBox, "phaseCombo");
  phaseCombo->addItems({QStringLiteral("Free"), QStringLiteral("Cosines"), QStringLiteral("Sines")});
  ol->addWidget(phaseCombo);
  periodCheck = namedcheckbox("periodCheck", "Fit periods");
  ol->addWidget(periodCheck);
  ol->addWidget(boldlabel(QStringLiteral("Partials")));
  nCombo = withname(new QComboBox, "nCombo");
  for (int k = 1; k <= maxpartials; ++k)
    nCombo->addItem(QString::number(k));
  ol->addWidget(nCombo);
  Button1 = withname(new QPushButton(QStringLiteral("Compute")), "Button1");
  ol->addWidget(Button1);

  auto* rows = new QGridLayout;
  rows->addWidget(boldlabel(QStringLiteral("Amplitude")), 0, 1);
  rows->addWidget(boldlabel(QStringLiteral("Phase")), 0, 2);
  rows->addWidget(boldlabel(QStringLiteral("Period")), 0, 3);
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
  AniIndicator1->setRange(0, 0);  // no measure of how far a computation has come
  bottomPanel->copyhandler = [this, Layout1] { copyshownresult(Layout1, {PaintBox1}); };
  placecontent(this, Layout1, bottomPanel);

  grcontextP grc = PaintBox1->graph();
  grc->bitmap = QImage(436, 436, QImage::Format_ARGB32_Premultiplied);
  grc->bitmap.fill(Qt::white);
  grc->axes = true;
  grc->plotcallback = [this] { columnsplot(false); };

  for (int k = 1; k <= maxpartials; ++k)
    pers[k] = 0;
  enablepartials();
  connect(plotCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot(true); });
  connect(nCombo, &QComboBox::currentIndexChanged, this, &TsinusoidalForm::enablepartials);
  connect(Button1, &QPushButton::clicked, this, &TsinusoidalForm::compute);
}

TsinusoidalForm::~TsinusoidalForm() {
  PaintBox1->graph()->plotcallback = nullptr;
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

Tsinusoidphase TsinusoidalForm::phase() const {
  switch (phaseCombo->currentIndex()) {
  case 1:
    return Tsinusoidphase::cosines;
  case 2:
    return Tsinusoidphase::sines;
  default:
    return Tsinusoidphase::free;
  }
}

void TsinusoidalForm::execute() {
  if (processing) return;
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
  if (stdev(xs) == 0) return refuse("All x values are identical");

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
    pers[k] = (maxx - minx) / k;
    Edit[k]->setText(g(pers[k], 4));
  }
  compute();
  if (err == 0) {
    show();
    bringtofront(this);
  }
}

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

void TsinusoidalForm::letevents() { QCoreApplication::processEvents(); }

void TsinusoidalForm::mapabscissa() {
  if (mapped_) return;
  mapped_ = true;
  keptx_ = vec1;
  for (int i = 1; i <= n; ++i)
    vec1[i] = sinusoidabscissa(keptx_[i], minx, maxx);
}

void TsinusoidalForm::restoreabscissa() {
  if (!mapped_) return;
  mapped_ = false;
  vec1 = std::move(keptx_);
  keptx_ = TarrayD();
}

void TsinusoidalForm::svdfailed() {
  err = 1;
  // A search makes two thousand fits; one message tells the user as much as all of them would.
  if (!svdreported_) {
    svdreported_ = true;
    platform::showerror(QStringLiteral("SVD did not converge"));
  }
}

void TsinusoidalForm::search(int harm) {
  err = 0;
  mapabscissa();
  Tsinusoidfitter fitter(vec1, vec2, n, minx, maxx, fitphase_);
  bool failed = false;
  const double found =
      sinusoidsearch(fitter, pers, numharms, harm, n, minx, maxx, [this] { letevents(); }, failed);
  if (failed) svdfailed();
  pers[harm] = found;
  Edit[harm]->setText(g(found, 4));
  restoreabscissa();
}

bool TsinusoidalForm::svdfit() {
  Tsinusoidfitter fitter(vec1, vec2, n, minx, maxx, fitphase_);
  fitter.setmodel(pers, numharms, 0);
  if (fitter.fit(0, a, stats_)) return true;
  svdfailed();
  return false;
}

void TsinusoidalForm::compute() {
  if (processing || n == 0) return;
  runguarded(
      [this] {
        const int K = nCombo->currentIndex() + 1;
        // The options as they are now: the event loop runs during the computation.
        const Tsinusoidphase ph = phase();
        const bool searching = periodCheck->isChecked();
        const int m = sinusoidterms(ph, K);
        err = 0;
        if (n < m) {
          err = 1;
          platform::showerror(QStringLiteral("Need at least %1 data points").arg(m));
          return;
        }
        numharms = K;
        fitphase_ = ph;
        svdreported_ = false;
        Tbusyguard busy(this, processing, {Button1, bottomPanel->closeButton}, AniIndicator1);
        letevents();
        if (searching) {
          for (int h = 1; h <= K; ++h) {
            numharms = h;
            search(h);
          }
        } else {
          for (int k = 1; k <= maxpartials; ++k) {
            double v;
            if (strictstrtofloat(Edit[k]->text().toStdString(), decimalseparator(), v)) pers[k] = v;
          }
        }
        mapabscissa();
        a = TarrayD(m + 1);
        letevents();
        const bool fitted = svdfit();
        const Tsinusoidstats* s = &stats_;
        letevents();
        if (err == 0 && fitted) {
          chi2Label->setText(g(s->chisq, 5));
          const int k = ph == Tsinusoidphase::free ? 2 * K : K;
          akaikeLabel->setText(n - k - 1 > 0 ? g(s->chisq + 2 * k + 2.0 * k * (k + 1) / (n - k - 1), 5)
                                             : QStringLiteral("NA"));
          r2Label->setText(g(s->r2, 5));
          pLabel->setText(n - m > 0 ? g(sinusoidfprob(s->F, m - 1, n - m), 5) : QStringLiteral("NA"));
          constLabel->setText(g(a[1], 4));
          for (int h = 1; h <= maxpartials; ++h) {
            if (h > K) {
              ampLabel[h]->clear();
              phaseLabel[h]->clear();
            } else if (ph == Tsinusoidphase::free) {
              const double c = a[2 * h], sn = a[2 * h + 1];
              ampLabel[h]->setText(g(std::sqrt(c * c + sn * sn), 4));
              phaseLabel[h]->setText(g(std::atan2(sn, c), 4));
            } else {
              ampLabel[h]->setText(g(a[h + 1], 4));
              phaseLabel[h]->clear();
            }
          }
          shown_.valid = true;
          shown_.phase = ph;
          shown_.K = K;
          shown_.pers = pers;
          shown_.a = a;
          columnsplot(true);
        }
        letevents();
        restoreabscissa();
        if (err == 0) fillgrid();
      },
      {}, fpcheck::off);
  // A fault inside leaves the pairs mapped; the next computation must start from x.
  restoreabscissa();
}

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
            addline(grc, 1 / mdl.pers[k], 0, 1 / mdl.pers[k], amp, 1, red, Tstrokedash::solid, -1);
          }
        } else {
          const int P = std::max(4 * n, 200);
          TarrayD cx(P + 1), cy(P + 1);
          for (int i = 1; i <= P; ++i) {
            cx[i] = minx + double(i - 1) / (P - 1) * (maxx - minx);
            cy[i] = sinusoidvalue(mdl.phase, cx[i], minx, maxx, mdl.pers, mdl.K, mdl.a);
          }
          if (style == 0) {
            addpolyline(grc, col1->vec, col2->vec, 2, blue, Tstrokedash::solid, false, -1);
          } else {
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
