/*
 * Tests whether the signs of a series change too seldom or too often for a random order, and
 * reports it as HTML. execute takes one column from the main form into vec, compute derives the
 * series to test from the checked option and hands it to a task, and the task calls runsreport on
 * that series. Choosing another option runs compute again on the same vec, without a new
 * selection.
 */
#include "analyses/timeseries/runsUnit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

#include "analyses/common/seriesparts.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/reporttask.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

namespace runsunit {
constexpr int replicates = 9999;
}  // namespace runsunit

QString line(const QString& label, const QString& value) {
  return label + QStringLiteral("<ind x=\"100\">") + value + QStringLiteral("<br>");
}

}  // namespace

// A run ends wherever two neighbours differ in state, so R starts at 1 and grows by one at each
// change. Both probabilities are two-sided: they go by the distance of R from E, whichever side it
// lies on.
QString runsreport(const TarrayD& x, const Tstepfunction& step) {
  const auto n = static_cast<std::int32_t>(x.length() - 1);
  std::int64_t N1 = 0;
  for (std::int32_t i = 1; i <= n; ++i)
    if (x[i] <= 0) ++N1;
  const std::int64_t N2 = n - N1;
  std::int64_t R = 1;
  for (std::int32_t i = 2; i <= n; ++i)
    if ((x[i] > 0) != (x[i - 1] > 0)) ++R;
  // With N1 = 4 and N2 = 6, M is 48, E is 58 / 10 = 5.8 and V is 48 * 38 / (100 * 9) = 2.03. A
  // single value would make the divisor of V zero.
  const double nn = n, M = 2.0 * N1 * N2;
  const double E = (nn + M) / nn;
  const double V = M * (M - nn) / (nn * nn * (nn - 1));

  // Two-state sequences with the observed share of the lower state, drawn in blocks.
  const double p0 = static_cast<double>(N1) / n;
  // Each replicate draws its own number of lower states, yet its runs are measured from the E of
  // the data, so that both distances have the same centre.
  const double observed = std::fabs(R - E);
  std::vector<double> u(static_cast<std::size_t>(n));
  int count = 0;
  for (int k = 0; k < runsunit::replicates; ++k) {
    if (step) step(k, runsunit::replicates);
    uniformrandoms(u.data(), n);
    std::int64_t Rs = 1;
    for (std::int32_t i = 1; i < n; ++i)
      if ((u[static_cast<std::size_t>(i)] > p0) != (u[static_cast<std::size_t>(i - 1)] > p0)) ++Rs;
    if (std::fabs(Rs - E) >= observed) ++count;
  }
  // The observed sequence counts as one replicate more, 9999 + 1 = 10000, so the probability is at
  // least 0.0001. The divisor has to follow a change of replicates.
  const double mcp = (count + 1) / 10000.0;

  QString s;
  s += line(QStringLiteral("<b><i>N</i><sub>1</sub>:</b>"), QString::number(N1));
  s += line(QStringLiteral("<b><i>N</i><sub>2</sub>:</b>"), QString::number(N2));
  s += line(QStringLiteral("<b>Runs:</b>"), QString::number(R));
  s += line(QStringLiteral("<b>Expected runs:</b>"), formatnumber(E, 5));
  // V is 0 when all values share one state (M = 0), and Z would then divide by zero.
  if (V > 0) {
    const double Z = (R - E) / std::sqrt(V);
    s += line(QStringLiteral("<b><i>Z</i></b>"), formatnumber(Z, 5));
    s += line(QStringLiteral("<b><i>p</i>(random):</b>"),
              formatnumber(erfc(std::fabs(Z) / std::sqrt(2.0)), 5));
  } else {
    s += line(QStringLiteral("<b><i>Z</i></b>"), QStringLiteral("Undefined"));
    s += line(QStringLiteral("<b><i>p</i>(random):</b>"), QStringLiteral("Undefined"));
  }
  s += line(QStringLiteral("<b>Monte Carlo <i>p</i>:</b>"), formatnumber(mcp, 5));
  return s;
}

TrunsForm::TrunsForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("runsForm"), QStringLiteral("Runs test"), 420, 300);
  Layout1 = withname(new QWidget(this), "Layout1");
  auto* layout = new QHBoxLayout(Layout1);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* group = new QGroupBox(QStringLiteral("Preprocessing"), Layout1);
  auto* gl = new QVBoxLayout(group);
  noneRadio = withname(new QRadioButton(QStringLiteral("None (binary data)")), "noneRadio");
  meanRadio = withname(new QRadioButton(QStringLiteral("Runs about the mean")), "meanRadio");
  diffRadio = withname(new QRadioButton(QStringLiteral("Runs up and down (on differences)")), "diffRadio");
  // Checked before the signals are connected, so that building the window starts no test.
  noneRadio->setChecked(true);
  for (QRadioButton* b : {noneRadio, meanRadio, diffRadio})
    gl->addWidget(b);
  gl->addStretch();
  layout->addWidget(group);
  runs_HTMLText = withname(new Treportview(Layout1), "runs_HTMLText");
  layout->addWidget(runs_HTMLText, 1);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("runstest.html"));
  task_ = std::make_unique<Treporttask>(this, processing, bottomPanel);
  placecontent(this, Layout1, bottomPanel);
  connect(noneRadio, &QRadioButton::toggled, this, &TrunsForm::noneRadioChange);
  connect(meanRadio, &QRadioButton::toggled, this, &TrunsForm::meanRadioChange);
  connect(diffRadio, &QRadioButton::toggled, this, &TrunsForm::diffRadioChange);
}

TrunsForm::~TrunsForm() {
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TrunsForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  // A refused selection leaves a shown window with the data it reports on.
  TcolumnsP fresh;
  if (!m->getcolumns(fresh)) return;
  auto fail = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(fresh);
  };
  if (fresh->numcolumns != 1) return fail("One column must be selected");
  std::int32_t n = 0;
  TarrayD values = presentvalues(*fresh->columnlist[0], n);
  if (n < 10) return fail("At least 10 values required");
  // The old columns are given up only after the new selection has passed each check.
  if (columns) m->freecolumns(columns);
  columns = std::move(fresh);
  vec = std::move(values);
  N = n;
  compute();
  show();
  bringtofront(this);
}

// N stays 0 until execute has accepted a column.
void TrunsForm::compute() {
  if (N < 10) return;
  TarrayD x;
  if (diffRadio->isChecked()) {
    // runsreport takes its n from the array length: N elements hold the N - 1 differences at 1..N
    // - 1. A difference of 0 counts as the lower state.
    x = TarrayD(N);
    for (std::int32_t i = 1; i < N; ++i)
      x[i] = vec[i + 1] - vec[i];
  } else {
    x = vec;
    if (meanRadio->isChecked()) {
      const double m = mean(vec);
      for (std::int32_t i = 1; i <= N; ++i)
        x[i] = vec[i] - m;
    }
  }
  // The series moves into the closure, since the task may still need it after this function has
  // returned.
  task_->start(runs_HTMLText, [x = std::move(x)](const Tstepfunction& step) { return runsreport(x, step); });
}

// A change of option toggles two buttons, one off and one on; reacting only to the one switched on
// runs the test once.
void TrunsForm::noneRadioChange(bool checked) {
  if (checked) compute();
}
void TrunsForm::meanRadioChange(bool checked) {
  if (checked) compute();
}
void TrunsForm::diffRadioChange(bool checked) {
  if (checked) compute();
}

}  // namespace lumo
