/*
 * Compares one column of values with a typed number through a t test, a signed-rank test, a
 * single-case test and a binomial test. Each test is a free function that takes the values, their
 * count and the typed text and returns an HTML report, or a short message when it cannot compute.
 * execute() puts the column's known values into vec[1..N]. Each tab's button then hands its view,
 * test and edit to the shared compute(), which does nothing while N is below 2.
 */
#include "analyses/univariate/onesampleUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "graph/grfquantile.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/numtext.h"
#include "numlib/signedrank.h"
#include "platform/dialogs.h"
#include "platform/named.h"

namespace lumo {

namespace {

QString num(double x, int digits = 5) { return QString::fromStdString(formatg(x, digits, 2)); }

// An empty result marks text that is no number, so that the callers can tell it from a typed 0.
std::optional<double> number(const QString& text) {
  double x = 0;
  if (!strictstrtofloat(text.toStdString(), decimalseparator(), x)) return std::nullopt;
  return x;
}

// Mean and standard deviation (divisor N - 1) of vec[1..N].
std::pair<double, double> meansd(const TarrayD& vec, int N) {
  // rangesumofsquares() gives the mean through m along with the sum of squares about it. N must be
  // at least 2, or the divisor is 0.
  double m = 0;
  const double ss = rangesumofsquares(vec, 1, N, m);
  return {m, std::sqrt(ss / (N - 1))};
}

// Two-tailed p of Student's t from the incomplete beta function. At t = 0 the argument is 1 and so
// is p; as t grows in either direction p falls towards 0. With df = 1 and t = 1 the argument is
// 0.5 and p is 0.5.
double tp(double t, double df) { return incompletebeta(df / 2, 0.5, df / (df + t * t)); }

// The largest sample whose sign patterns are all visited.
constexpr int exactlimit = 12;

}  // namespace

// Student's t test with N - 1 degrees of freedom. The half-width h serves both intervals, that of
// the sample mean and that of the difference.
QString onesamplettest(const TarrayD& vec, int N, const QString& given) {
  const auto mu0 = number(given);
  if (!mu0) return QStringLiteral("Invalid value for mean<br>");
  const auto [m, s] = meansd(vec, N);
  // Equal values give s = 0, and t would divide by it.
  if (s == 0) return QStringLiteral("Zero variance in data, can not compute<br>");
  const int df = N - 1;
  double tc = 0;
  // The 0.975 quantile leaves 2.5 % in each tail, which makes a 95 % interval; with 9 degrees of
  // freedom it is about 2.262.
  tquantile(0.975, df, tc);
  const double h = tc * s / std::sqrt(double(N));
  // For N = 25, a mean of 10.4, s = 1 and a given mean of 10, the standard error is 0.2, so t is
  // 2, h about 0.41 and p about 0.057.
  const double t = (m - *mu0) / (s / std::sqrt(double(N)));
  const double p = tp(t, df);
  // The difference loses its sign here while t keeps it. Its interval includes 0 just when t is no
  // larger in size than tc, which agrees with the 5 % verdict below.
  const double d = std::fabs(m - *mu0);
  QString r = QStringLiteral("<b>Given mean:</b><ind x=\"130\">") + given + QStringLiteral("<br>");
  r += QStringLiteral("<b>Sample mean:</b><ind x=\"130\">") + num(m) + QStringLiteral("<br>");
  r += QStringLiteral("<b>95% conf. interval:</b><ind x=\"130\">(") + num(m - h) + u' ' + num(m + h) +
       QStringLiteral(")<br>");
  r += QStringLiteral("<b>Difference:</b><ind x=\"130\">") + num(d) + QStringLiteral("<br>");
  r += QStringLiteral("<b>95% conf. interval:</b><ind x=\"130\">(") + num(d - h) + u' ' + num(d + h) +
       QStringLiteral(")<br><br>");
  r += QStringLiteral("<b><i>t</i> :</b><ind x=\"130\">") + num(t) + QStringLiteral("<br>");
  r += QStringLiteral("<b><i>p</i> (same mean)</b>:<ind x=\"130\">") + num(p) + QStringLiteral("<br><br>");
  r += p < 0.05 ? QStringLiteral("Means are significantly different<br>")
                : QStringLiteral("Means are not significantly different</br>");
  return r;
}

// Wilcoxon signed-rank test. Two p values may be reported: the normal one is computed first, and
// for small samples the exact one replaces it in p, so the verdict at the end follows the exact
// test where there is one.
QString onesamplewilcoxon(const TarrayD& vec, int N, const QString& given) {
  const auto m0 = number(given);
  if (!m0) return QStringLiteral("Invalid value for median<br>");
  TarrayD d(N + 1), ranks;
  int n = 0;
  // Values equal to the given median carry no sign and are dropped, so n can be smaller than N: 3,
  // 5, 5, 8 against 5 leave the differences -2 and 3, and n = 2. The limits below are therefore
  // checked on n.
  for (int i = 1; i <= N; ++i)
    if (vec[i] != *m0) d[++n] = vec[i] - *m0;
  const Tsignedrank w = signedrank(n, d, ranks);
  QString r;
  if (n < 6) r += QStringLiteral("Normal approximation inaccurate (N&lt;6)</br><br>");
  r += QStringLiteral("<b>Given median:</b><ind x=\"120\">") + given + QStringLiteral("<br>");
  // The median is that of the whole sample, including the values dropped from the ranking.
  r += QStringLiteral("<b>Sample median:</b><ind x=\"120\">") + num(median(vec)) + QStringLiteral("<br>");
  r += QStringLiteral("<b><i>W</i> :</b><ind x=\"120\">") + num(w.W) + QStringLiteral("<br>");
  // With no value off the median there is no spread to standardise by.
  double p = 1;
  // Two-tailed p of a standard normal z: 1.96 gives about 0.05.
  if (n > 0) p = erfc(std::fabs(w.z) / std::sqrt(2.0));
  r += QStringLiteral("<b>Normal appr. <i>z :</i></b><ind x=\"120\">") +
       (n > 0 ? num(w.z) : QStringLiteral("N/A")) + QStringLiteral("<br>");
  r += QStringLiteral("<b><i>p</i> (same median)</b>:<ind x=\"120\">") +
       (n > 0 ? num(p) : QStringLiteral("N/A")) + QStringLiteral("<br>");
  // Here p keeps its normal value for the verdict.
  if (n > exactlimit) {
    r += QStringLiteral("Exact test not executed (N>12)<br><br>");
  } else {
    // Under the hypothesis the 2^n patterns of signs are equally likely, so p is the counted share
    // of them: a count of 3 with n = 6 gives 3/64, about 0.047. At the limit of 12 there are 4096
    // patterns, and with n = 0 the divisor is 1.
    p = double(signedrankexactcount(n, ranks, w.W)) / double(std::int64_t{1} << n);
    r += QStringLiteral("<b><i>p</i> (exact)</b>:<ind x=\"120\">") + num(p) + QStringLiteral("<br><br>");
  }
  r += p < 0.05 ? QStringLiteral("Medians are significantly different<br>")
                : QStringLiteral("Medians are not significantly different</br>");
  return r;
}

// Asks whether the typed value could be one more member of the sample. Z takes the sample's mean
// and deviation as if they were exactly known; t allows for their being estimated, and the verdict
// uses t.
QString singlecasetest(const TarrayD& vec, int N, const QString& given) {
  const auto x0 = number(given);
  if (!x0) return QStringLiteral("Invalid value for mean<br>");
  const auto [m, s] = meansd(vec, N);
  if (s == 0) return QStringLiteral("Zero variance in data, can not compute<br>");
  const double Z = (*x0 - m) / s;
  const double pZ = erfc(std::fabs(Z) / std::sqrt(2.0));
  // The extra factor adds the uncertainty of the mean to that of a single value. For N = 9 it is
  // about 1.054, so a Z of 2 becomes a t of about 1.90, which is not significant with 8 degrees of
  // freedom although Z alone would be.
  const double t = (*x0 - m) / (s * std::sqrt((N + 1.0) / N));
  const double pt = tp(t, N - 1);
  QString r = QStringLiteral("<b>Sample mean:</b><ind x=\"120\">") + num(m) + QStringLiteral("<br><br>");
  r += QStringLiteral("<b>Z:</b><ind x=\"120\">") + num(Z) + QStringLiteral("<br>");
  r += QStringLiteral("<b>p(two tailed):</b><ind x=\"120\">") + num(pZ) + QStringLiteral("<br><br>");
  r += QStringLiteral("<b>t:</b><ind x=\"120\">") + num(t) + QStringLiteral("<br>");
  r += QStringLiteral("<b>p(two tailed):</b><ind x=\"120\">") + num(pt) + QStringLiteral("<br><br>");
  r += pt < 0.05 ? QStringLiteral("Single case is significantly different from sample")
                 : QStringLiteral("Single case is not significantly different from sample");
  return r;
}

// Tests the share of non-zero values in the sample against the typed proportion, which must lie in
// 0 to 1.
QString binomialtest(const TarrayD& vec, int N, const QString& given) {
  const auto p0 = number(given);
  if (!p0 || *p0 < 0 || *p0 > 1) return QStringLiteral("Invalid value for proportion<br>");
  int k = 0;
  for (int i = 1; i <= N; ++i)
    k += vec[i] != 0;
  const double q = double(k) / N;
  // Half-width of the normal interval, from the sample proportion: q = 0.5 and N = 100 give 0.098.
  const double h = 1.96 * std::sqrt(q * (1 - q) / N);
  double lower = 0, upper = 1;
  // Clopper-Pearson bounds through F quantiles. With k = 0 the lower formula, and with k = N the
  // upper one, would ask for zero degrees of freedom, so the starting values 0 and 1 stand. For k
  // = 0 and N = 10 the interval is 0 to about 0.31.
  if (k > 0) lower = 1 / ((N - k + 1) / (k * fcritical(2 * k, 2 * (N - k + 1), 0.975)) + 1);
  if (k < N) upper = 1 / ((N - k) / ((k + 1) * fcritical(2 * k + 2, 2 * (N - k), 0.025)) + 1);
  QString r = QStringLiteral("<b>Sample proportion:</b><ind x=\"160\">") + num(q) + QStringLiteral("<br>");
  r += QStringLiteral("<b><i>N</i> </b>:<ind x=\"160\">") + QString::number(N) + QStringLiteral("<br>");
  r += QStringLiteral("<b>95% conf. (exact):</b><ind x=\"160\">(") + num(lower, 4) + u' ' + num(upper, 4) +
       QStringLiteral(")<br>");
  r += QStringLiteral("<b>95% conf. (normal):</b><ind x=\"160\">(") + num(q - h, 4) + u' ' + num(q + h, 4) +
       QStringLiteral(")<br><br>");
  r += QStringLiteral("<b>Hypothetical proportion:</b><ind x=\"160\">") + num(*p0) +
       QStringLiteral("<br><br>");
  // A proportion of 0 or 1 has no spread under the hypothesis: no Z.
  const bool defined = *p0 > 0 && *p0 < 1;
  // The spread is that of the hypothesis, not of the sample as in h: q = 0.6 against 0.5 with N =
  // 100 gives 0.1 / 0.05, so Z is 2 and p about 0.046.
  const double Z = defined ? (q - *p0) / std::sqrt(*p0 * (1 - *p0) / N) : 0;
  r += QStringLiteral("<b><i>Z</i> </b>:<ind x=\"160\">") + (defined ? num(Z) : QStringLiteral("N/A")) +
       QStringLiteral("<br>");
  r += QStringLiteral("<b><i>p</i> (same)</b>:<ind x=\"160\">") +
       (defined ? num(erfc(std::fabs(Z) / std::sqrt(2.0))) : QStringLiteral("N/A")) +
       QStringLiteral("<br><br>");
  return r;
}

TonesampleForm::TonesampleForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("onesampleForm"));
  setWindowTitle(QStringLiteral("One-sample tests"));
  // Qt deletes the window when it is closed, so a pointer to it must not be used after that. The
  // next attribute keeps its open state from deciding when the application quits.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(520, 420);

  Layout1 = named(new QWidget(this), "Layout1");
  TabControl1 = named(new QTabWidget(Layout1), "TabControl1");
  auto* content = new QVBoxLayout(Layout1);
  content->setContentsMargins(0, 0, 0, 0);
  content->addWidget(TabControl1);

  // A tab: its edit and "Compute" above its report.
  auto addtab = [this](const char* caption, const char* label, const char* editname, const char* text,
                       const char* buttonname, const char* reportname, QLineEdit*& edit, QPushButton*& button,
                       Treportview*& report) {
    // Made without a parent, as addTab() below takes it over.
    auto* page = new QWidget;
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QLatin1String(label), page));
    // The edit, button and report go out through the reference parameters into the members, so the
    // tabs must be added before the buttons are connected.
    edit = named(new QLineEdit(QLatin1String(text), page), editname);
    edit->setFixedWidth(100);
    row->addWidget(edit);
    button = named(new QPushButton(QStringLiteral("Compute"), page), buttonname);
    button->setAutoDefault(false);
    row->addWidget(button);
    row->addStretch(1);
    report = named(new Treportview(page), reportname);
    auto* pagelayout = new QVBoxLayout(page);
    pagelayout->addLayout(row);
    pagelayout->addWidget(report, 1);
    TabControl1->addTab(page, QLatin1String(caption));
  };
  addtab("t test", "Given mean:", "meanEdit", "0", "tcomputeButton", "t_HTMLText", meanEdit, tcomputeButton,
         t_HTMLText);
  addtab("Wilcoxon test", "Given median:", "medianEdit", "0", "wilcox_computeButton", "wilcox_HTMLText",
         medianEdit, wilcox_computeButton, wilcox_HTMLText);
  addtab("Single-case", "Single case:", "singleEdit", "0", "single_computeButton", "single_HTMLText",
         singleEdit, single_computeButton, single_HTMLText);
  addtab("Binomial prop.", "Proportion:", "binomEdit", "", "binom_computeButton", "binom_HTMLText", binomEdit,
         binom_computeButton, binom_HTMLText);
  TabControl1->setCurrentIndex(0);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("onesample.html"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Layout1, 1);
  layout->addWidget(bottomPanel);

  connect(tcomputeButton, &QPushButton::clicked, this, &TonesampleForm::tcomputeButtonClick);
  connect(wilcox_computeButton, &QPushButton::clicked, this, &TonesampleForm::wilcox_computeButtonClick);
  connect(single_computeButton, &QPushButton::clicked, this, &TonesampleForm::single_computeButtonClick);
  connect(binom_computeButton, &QPushButton::clicked, this, &TonesampleForm::binom_computeButtonClick);
}

void TonesampleForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP fresh;
  // Taken into a local first, so a failed selection leaves the previous column and its reports
  // usable.
  if (!m->getcolumns(fresh)) return;
  m->freecolumns(columns);
  columns = std::move(fresh);
  // col1 points into columns and would dangle once those are replaced.
  col1 = nullptr;
  // Empties the whole state; with N = 0 the Compute buttons then do nothing.
  auto fail = [&](const QString& message) {
    platform::showerror(message);
    m->freecolumns(columns);
    col1 = nullptr;
    vec = TarrayD();
    N = 0;
  };
  if (columns->columnlist.size() != 1) return fail(QStringLiteral("One column must be selected"));
  col1 = columns->columnlist[0].get();
  if (col1->n < 2) return fail(QStringLiteral("More than one value must be given"));
  N = col1->n;
  vec = TarrayD(N + 1);
  // Packs the known values together: the cells 4, missing, 7 give vec[1] = 4 and vec[2] = 7 with N
  // = 2. The second bound keeps the read inside the column's array should nall exceed it.
  for (int i = 1, k = 0; i <= col1->nall && i < col1->vec.length(); ++i)
    if (col1->vec[i] != missingvalue) vec[++k] = col1->vec[i];

  show();
  bringtofront(this);
  // The binomial report too belongs to the previous column.
  for (Treportview* r : {t_HTMLText, wilcox_HTMLText, single_HTMLText, binom_HTMLText})
    r->settext(QString());
  // The proportion goes back to 0.5 for a new column, while the other three edits keep what was
  // typed.
  binomEdit->setText(QString::fromStdString(formatg(0.5)));
  TabControl1->update();
}

void TonesampleForm::compute(Treportview* view, QString (*test)(const TarrayD&, int, const QString&),
                             const QLineEdit* edit) {
  // The tests divide by N - 1, so they must not run without at least two values.
  if (N < 2) return;
  // The p of an extreme statistic may pass through values outside the double range.
  runguarded([&] { view->settext(test(vec, N, edit->text())); }, {}, fpcheck::off);
  TabControl1->update();
}

// Each handler must pass the view, test and edit of the same tab.
void TonesampleForm::tcomputeButtonClick() { compute(t_HTMLText, onesamplettest, meanEdit); }
void TonesampleForm::wilcox_computeButtonClick() { compute(wilcox_HTMLText, onesamplewilcoxon, medianEdit); }
void TonesampleForm::single_computeButtonClick() { compute(single_HTMLText, singlecasetest, singleEdit); }
void TonesampleForm::binom_computeButtonClick() { compute(binom_HTMLText, binomialtest, binomEdit); }

}  // namespace lumo
