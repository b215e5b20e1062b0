/*
 * Bins the distances of a point pattern and sets the counts against those of 999 random patterns
 * with as many points in the same rectangle. Taking a selection fixes the largest binned distance
 * and computes; the button computes again with the bin count typed in. The data's counts and mean
 * are found at once on the calling thread, while the random patterns run as a task whose
 * completion callback fills the envelope, p, the plot and the table. Data and patterns go through
 * one counting function, so their bins match.
 */
#include "analyses/spatial/distancepatternUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analyses/common/columnpairs.h"
#include "analyses/common/seriesparts.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "numlib/pairdistancecounts.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

constexpr std::int32_t simulations = 999;

QString g4(double x) { return formatnumber(x, 4); }

// Each distance in bin Trunc(bins s / D + 1); those from D on fall past the last bin.
void countdistance(double s, double D, std::int32_t bins, TarrayD& counts) {
  // With D = 10 and 100 bins, s = 0.25 gives 3.5 and so bin 3, s = 0 gives bin 1, and s = 10 gives
  // 101, which is not counted.
  const double bin = std::trunc(bins * s / D + 1);
  // Compared as a double before the cast, so a distance far beyond D cannot overflow the integer
  // index.
  if (bin <= bins) counts[static_cast<std::int32_t>(bin)] += 1;
}

// Clears the counts too, since countdistance only adds to them.
void bincentres(double D, std::int32_t bins, TarrayD& counts, TarrayD& dist) {
  for (std::int32_t k = 1; k <= bins; ++k) {
    dist.at(k) = (k - 0.5) * D / bins;
    counts.at(k) = 0;
  }
}

}  // namespace

// A tree on n points has n - 1 edges; the max keeps n = 0 from wrapping round to a huge unsigned
// size.
void Tspantreebuffers::size(std::int32_t n) { edges.reserve(static_cast<std::size_t>(std::max(n, 1)) - 1); }

Tdistancepatternform::Tdistancepatternform(QWidget* owner, const Tdistancekind& k, const QString& name,
                                           const QString& caption, const QString& helppage)
    : QWidget(owner, Qt::Window), kind(k) {
  const Tpointframe f = buildpointwindow(this, name, caption, helppage);

  computeButton = addoptionbutton(f, "Compute", "computeButton");
  binsEdit = addoptionedit(f, "Bins:", "binsEdit");
  confCheck = namedcheckbox("confCheck", "95% confidence", true);
  meanCheck = namedcheckbox("meanCheck", "Expected mean");
  residCheck = namedcheckbox("residCheck", "Residual");
  for (QCheckBox* c : {confCheck, meanCheck, residCheck})
    f.options->addWidget(c);
  auto* values = new QGridLayout;
  distLabel = addcaptionedvalue(values, "Mean dist:", "distLabel");
  expLabel = addcaptionedvalue(values, "Exp. dist:", "expLabel");
  pLabel = addcaptionedvalue(values, "p(random):", "pLabel");
  for (QLabel* l : {distLabel, expLabel, pLabel})
    l->setText(QStringLiteral("-"));
  f.options->addLayout(values);
  finishpointframe(f);
  TMSFMXGrid1->setsize(5, 1);
  TMSFMXGrid1->setfixedrows(1);

  grcontextP grc = PaintBox1->graph();
  grc->xlabeltext = QStringLiteral("Distance");
  // The spanning tree's plot too: its counts are f(d) on the axis, m(d) in the table.
  grc->ylabeltext = QStringLiteral("f(d)");
  grc->plotcallback = [this] { columnsplot(); };

  connect(computeButton, &QPushButton::clicked, this, &Tdistancepatternform::computeButtonClick);
  if (kind.confonclick)
    connect(confCheck, &QCheckBox::clicked, this, &Tdistancepatternform::columnsplot);
  else
    connect(confCheck, &QCheckBox::toggled, this, &Tdistancepatternform::columnsplot);
  connect(meanCheck, &QCheckBox::toggled, this, &Tdistancepatternform::columnsplot);
  connect(residCheck, &QCheckBox::toggled, this, &Tdistancepatternform::columnsplot);
}

// The task is inherited, so it would outlive this class's arrays; it is dropped first because its
// completion callback writes to them.
Tdistancepatternform::~Tdistancepatternform() { task_.reset(); }

void Tdistancepatternform::execute() {
  if (!takepoints(this)) return;
  // A 30 by 40 rectangle has a diagonal of 50; a share of 0.5 makes D 25, so 100 bins are 0.25
  // wide.
  D = std::sqrt(rect.rangex * rect.rangex + rect.rangey * rect.rangey) * kind.diagonalshare;
  BINS = kind.defaultbins;
  fdlo = fdhi = fdmean = TarrayD();  // no envelope of another selection
  // Written before compute(), which reads the bin count back from this box.
  binsEdit->setText(QString::number(BINS));
  show();
  bringtofront(this);
  compute();
}

void Tdistancepatternform::computeButtonClick() { compute(); }

void Tdistancepatternform::distancecounts(const Tdistancekind& kind, const TarrayD& x, const TarrayD& y,
                                          std::int32_t N, double D, std::int32_t bins, TarrayD& counts,
                                          TarrayD& dist, double& mean, Tspantreebuffers& buffers) {
  if (kind.spanningtree)
    computemst(x, y, N, D, bins, counts, dist, mean, buffers);
  else
    computecorr(x, y, N, D, bins, counts, dist, mean);
}

void Tdistancepatternform::compute() {
  if (!columns || N < 2) return;
  // Only a whole number of at least one bin is a bin count; any other text keeps the last one.
  bool ok = false;
  const int bins = binsEdit->text().trimmed().toInt(&ok);
  if (ok && bins >= 1) BINS = bins;
  dist = TarrayD(BINS + 1);
  fd = TarrayD(BINS + 1);
  if (fdlo.length() != BINS + 1) {
    // The previous envelope goes with the previous bins only.
    fdlo = TarrayD(BINS + 1);
    fdhi = TarrayD(BINS + 1);
    fdmean = TarrayD(BINS + 1);
  }
  Tspantreebuffers buffers;
  distancecounts(kind, vec1, vec2, N, D, BINS, fd, dist, sbar, buffers);
  distLabel->setText(g4(sbar));

  struct Trun {
    TarrayDD counts;
    TarrayD means;
    double csr = 0;
  };
  // Carries the results from the task to the completion callback; both hold a share of it, and the
  // task leaves the window's own arrays alone.
  auto run = std::make_shared<Trun>();
  // The work captures its inputs by value and not the window, so it reads no member while the user
  // goes on working.
  task_->start(
      {},
      [run, kind = kind, x = vec1, y = vec2, N = N, D = D, bins = BINS, rect = rect,
       hook = taskhook](Ttaskcontrol& control) {
        if (hook) hook();
        TarrayDD counts(simulations + 1, bins + 1);
        TarrayD means(simulations + 1);
        simulatedistances(kind, simulations, N, D, bins, rect, counts, means,
                          [&control](std::int32_t done) { control.step(done, simulations); });
        // Added in the order of the patterns, so the sum is that of one loop over them.
        double csr = 0;
        for (std::int32_t s = 1; s <= simulations; ++s)
          csr += means[s];
        run->counts = std::move(counts);
        run->means = std::move(means);
        run->csr = csr / simulations;
      },
      [this, run](bool completed) {
        // A failed run keeps what the last good one showed; the scheme shows its fault.
        if (!completed) return;
        fdlo = TarrayD(BINS + 1);
        fdhi = TarrayD(BINS + 1);
        fdmean = TarrayD(BINS + 1);
        // Out of 999 counts per bin, 25 and 974 are the 2.5% and 97.5% of the table's headers.
        simulationenvelope(run->counts, simulations, BINS, 25, 974, fdlo, fdhi, &fdmean);
        csr_sbar = run->csr;
        std::int32_t count = 0;
        // Two-sided: counts the random means at least as far from the simulated mean as the
        // data's, on either side of it.
        for (std::int32_t s = 1; s <= simulations; ++s)
          if (std::fabs(run->means[s] - csr_sbar) >= std::fabs(sbar - csr_sbar)) ++count;
        // The 1 stands for the data's own pattern, so p lies between 0.001 and 1; 49 random means
        // as extreme give 0.05.
        p = (count + 1) / 1000.0;
        columnsplot();
        filltable();
        expLabel->setText(g4(csr_sbar));
        pLabel->setText(g4(p));
      });
}

void Tdistancepatternform::simulatedistances(const Tdistancekind& kind, std::int32_t nsim, std::int32_t N,
                                             double D, std::int32_t bins, const Tstudyrect& rect,
                                             TarrayDD& counts, TarrayD& means,
                                             const std::function<void(std::int32_t)>& progress) {
  // The arrays and buffers are local to a pattern and the results go only to its own row s and
  // means[s], so patterns handled at the same time share nothing they write.
  simulatepatterns(
      nsim, rect, N,
      [&](std::int32_t s, const TarrayD& x, const TarrayD& y) {
        TarrayD c(bins + 1), d(bins + 1);
        Tspantreebuffers buffers;
        distancecounts(kind, x, y, N, D, bins, c, d, means[s], buffers);
        for (std::int32_t k = 1; k <= bins; ++k)
          counts[s][k] = c[k];
      },
      progress);
}

void Tdistancepatternform::computecorr(const TarrayD& x, const TarrayD& y, std::int32_t N, double D,
                                       std::int32_t bins, TarrayD& kd, TarrayD& dist, double& sbar) {
  bincentres(D, bins, kd, dist);
  double sum = 0;
  pairdistancecounts(x, y, N, D, bins, kd, sum);
  // Multiplied as doubles: 100000 points make 4999950000 pairs, too many for 32 bits.
  sbar = sum / (static_cast<double>(N) * (N - 1) / 2);
}

void Tdistancepatternform::computemst(const TarrayD& x, const TarrayD& y, std::int32_t N, double D,
                                      std::int32_t bins, TarrayD& md, TarrayD& dist, double& mbar,
                                      Tspantreebuffers& buffers) {
  bincentres(D, bins, md, dist);
  // Every spanning tree of least length has the same edge lengths, so the counts and the mean are
  // those of any such tree; it is found from the coordinates, without the all-pairs matrix.
  buffers.size(N);
  euclideanspanningtree(x, y, N, buffers.edges);
  double sum = 0;
  for (const Tspanedge& e : buffers.edges) {
    sum += e.length;
    countdistance(e.length, D, bins, md);
  }
  mbar = sum / (N - 1);
}

void Tdistancepatternform::columnsplot() {
  // A check box can be clicked before there are counts; then there is nothing to draw.
  if (!columns || fd.length() < BINS + 1) return;
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  setscale(grc);
  const bool resid = residCheck->isChecked();
  auto curve = [&](const TarrayD& v, Talphacolor colour) {
    TarrayD c(BINS + 1);
    // Residuals take off the simulated mean bin by bin: a count of 12 where 9.5 is expected plots
    // as 2.5. The envelope is shifted in the same way.
    for (std::int32_t k = 1; k <= BINS; ++k)
      c[k] = resid ? v[k] - fdmean[k] : v[k];
    addpolyline(grc, dist, c, 1, colour, Tstrokedash::solid, false, -1);
  };
  curve(fd, 0xFF000000);
  if (confCheck->isChecked()) {
    curve(fdlo, 0xFFFF0000);
    curve(fdhi, 0xFFFF0000);
  }
  if (meanCheck->isChecked()) {
    // The mean less itself is zero throughout, so a straight line between the outer bin centres is
    // enough.
    if (resid)
      addline(grc, dist[1], 0, dist[BINS], 0, 1, 0xFF0000FF, Tstrokedash::solid, -1);
    else
      addpolyline(grc, dist, fdmean, 1, 0xFF0000FF, Tstrokedash::solid, false, -1);
  }
  autoscale(grc, false, true);
  // Set after autoscale so that it holds whatever start was chosen there; the first bin centre
  // lies half a bin above 0.
  grc->xscalestart = 0;
  PaintBox1->replot();
}

void Tdistancepatternform::filltable() {
  // Copies for the cell callback: compute() replaces dist and fd at once, but the table is
  // refilled only when the run has completed.
  const TarrayD d = dist, f = fd, lo = fdlo, hi = fdhi, mean = fdmean;
  const QString counts = QLatin1String(kind.counts);
  const QStringList headers = {QStringLiteral("d"), counts, counts + QStringLiteral(" 2.5%"),
                               counts + QStringLiteral(" 97.5%"), counts + QStringLiteral(" mean")};
  TMSFMXGrid1->setcellsource(5, BINS + 1, [d, f, lo, hi, mean, headers](int c, int r) {
    if (r == 0) return headers[c];
    const TarrayD* columns[] = {&d, &f, &lo, &hi, &mean};
    return formatnumber((*columns[c])[r], 5);
  });
}

}  // namespace lumo
