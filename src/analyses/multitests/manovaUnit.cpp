/*
 * Tests whether the mean vectors of several groups of rows are equal, overall and pair by pair.
 * execute() takes the selection, refuses unusable data, and reduces the rows to group means,
 * eigenvalues of between-groups against within-groups variation, and an inverted pooled covariance
 * matrix. compute_p() turns those stored members into the report and the pair arrays, so a changed
 * constraint count needs no new pass over the rows. fillstringgrid() only redraws the pair arrays
 * under the chosen combo entry. Hence the order is execute(), compute_p(), fillstringgrid(), each
 * step relying on what the one before left in the members. The arrays are used from index 1.
 */
#include "analyses/multitests/manovaUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "analyses/multitests/permpairs.h"
#include "analyses/multitests/selectionrefusal.h"
#include "analyses/common/pairwisegrids.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "numlib/distributions.h"
#include "numlib/eigen.h"
#include "numlib/linearsystems.h"
#include "numlib/matrixhelpers.h"
#include "numlib/numtext.h"
#include "numlib/severalsampletests.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

namespace manovaunit {
QString num(double x) { return QString::fromStdString(formatg(x, 4)); }
}  // namespace manovaunit

QString reportline(const QString& l1, const QString& v1, const QString& l2, const QString& v2) {
  return l1 + QStringLiteral("<ind x=\"100\">") + v1 + QStringLiteral("<ind x=\"200\">") + l2 +
         QStringLiteral("<ind x=\"300\">") + v2 + QStringLiteral("<br>");
}

// The upper tail of F as the incomplete beta gives it; rounding can carry it just past 1.
double ftail(double df1, double df2, double F) {
  // The beta argument falls from 1 towards 0 as F grows: F = 0 gives df2/df2 = 1 and so p = 1. A
  // result that rounding has carried above 1 is reflected about 1, so 1 + 1e-15 becomes 1 - 1e-15.
  const double p = incompletebeta(df2 / 2, df1 / 2, df2 / (df2 + df1 * F));
  return p > 1 ? 2 - p : p;
}

}  // namespace

TmanovaForm::TmanovaForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("manovaForm"), QStringLiteral("MANOVA"), 560, 400);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  auto* summarytab = new QWidget;
  TMSFMXHTMLText1 = withname(new Treportview(summarytab), "TMSFMXHTMLText1");
  auto* side = new QWidget(summarytab);
  auto* sidelayout = new QVBoxLayout(side);
  sidelayout->addWidget(new QLabel(QStringLiteral("Constraints:"), side));
  constraintSpin = withname(new QSpinBox(side), "constraintSpin");
  constraintSpin->setMinimum(0);
  constraintSpin->setValue(0);
  sidelayout->addWidget(constraintSpin);
  sidelayout->addStretch();
  auto* sl = new QHBoxLayout(summarytab);
  sl->addWidget(TMSFMXHTMLText1, 1);
  sl->addWidget(side);
  TabControl1->addTab(summarytab, QStringLiteral("Summary"));

  pairwiseCombo = addpermutationpairscombo(QStringLiteral("pairwiseCombo"),
                                           QStringLiteral("Squared Mahalanobis distances"));
  // fillstringgrid() recognises this entry by the index 4, so it has to stay directly behind the
  // four entries the helper is expected to supply.
  pairwiseCombo->addItem(QStringLiteral("Hotelling's t^2"));
  pairGrid =
      addgridpage(TabControl1, QStringLiteral("pairGrid"), QStringLiteral("Pairwise"), {pairwiseCombo});
  TabControl1->setCurrentIndex(1);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("manova.html"));
  placecontent(this, Layout1, bottomPanel);

  connect(constraintSpin, &QSpinBox::valueChanged, this, [this] {
    // The spin box can change before a selection has been taken, when there are no eigenvalues to
    // work from; the test on arr covers that.
    if (arr) runguarded([this] { compute_p(); }, {}, fpcheck::off);
  });
  connect(pairwiseCombo, &QComboBox::currentIndexChanged, this, &TmanovaForm::fillstringgrid);
}

TmanovaForm::~TmanovaForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TmanovaForm::execute() {
  if (!takeselection(arr)) return;
  auto refuse = [this](const char* message) { refuseselection(this, arr, message); };
  // Rows are dropped before the sizes are read, so m, the group counts and every later check refer
  // to the rows that remain.
  leaveoutincompleterows(*arr);
  m = arr->numrows;
  n = arr->numcolumns;
  const int g = arr->numgroups1;
  if (m < 4 || n < 2) return refuse("Must have at least 4 rows and 2 columns");
  if (n >= m) return refuse("Need more cases than variables");
  if (g < 2) return refuse("Must have at least two groups");
  // This has to come before the counting below, which uses the group number as an index into
  // groupsize.
  for (int i = 1; i <= m; ++i)
    if (arr->group1nums[i] == missinggroup) return refuse("Group column can not contain unknown values");
  groupsize = TarrayI(g + 1, 0);
  for (int i = 1; i <= m; ++i)
    ++groupsize[arr->group1nums[i]];
  // A group whose rows were all left out above has size 0 and is refused here too, so the
  // divisions by groupsize[k] further down never meet a zero.
  for (int k = 1; k <= g; ++k)
    if (groupsize[k] < 2) return refuse("Each group must have more than one row");

  // A return inside the guarded lambda leaves only the lambda, so the reason for refusing is
  // carried out in this string and dealt with after the call.
  QString refusal;
  const bool done = runguarded(
      [&] {
        // Lowering the maximum can change the value, and the signal would run compute_p() on
        // eigenvalues that do not yet belong to this selection. The limit n - 1 keeps p = n - C in
        // compute_p() at 1 or more.
        constraintSpin->blockSignals(true);
        constraintSpin->setMaximum(n - 1);
        constraintSpin->blockSignals(false);
        const TarrayDD& x = arr->arr;
        const TarrayI& group = arr->group1nums;
        // Means summed about each group's first row, so that a variable constant within a group
        // has exactly no spread there.
        Gmeans = TarrayDD(g + 1, n + 1, 0.0);
        TarrayD grand(n + 1, 0.0);
        TarrayI firstrow(g + 1, 0);
        // Running from the last row to the first leaves the smallest row number of each group in
        // place.
        for (int i = m; i >= 1; --i)
          firstrow[group[i]] = i;
        for (int i = 1; i <= m; ++i)
          for (int j = 1; j <= n; ++j) {
            // Only differences are summed here; the reference row is added back after the
            // division. Three values of 0.1 in a group give a sum of exactly 0 and a mean of
            // exactly 0.1, so their deviations in W are exactly 0 as well.
            Gmeans[group[i]][j] += x[i][j] - x[firstrow[group[i]]][j];
            grand[j] += x[i][j] - x[1][j];
          }
        for (int k = 1; k <= g; ++k)
          for (int j = 1; j <= n; ++j)
            Gmeans[k][j] = x[firstrow[k]][j] + Gmeans[k][j] / groupsize[k];
        for (int j = 1; j <= n; ++j)
          grand[j] = x[1][j] + grand[j] / m;
        // Within-groups and total cross-products in one pass over the rows: p x p, never m x m.
        TarrayDD W(n + 1, n + 1, 0.0), T(n + 1, n + 1, 0.0);
        TarrayD dw(n + 1), dt(n + 1);
        for (int i = 1; i <= m; ++i) {
          const double* mean = Gmeans[group[i]];
          for (int j = 1; j <= n; ++j) {
            dw[j] = x[i][j] - mean[j];
            dt[j] = x[i][j] - grand[j];
          }
          for (int a = 1; a <= n; ++a) {
            double* wa = W[a];
            double* ta = T[a];
            // Both matrices are symmetric, so only the upper triangle is summed; the loop after
            // the rows mirrors it into the lower one.
            for (int b = a; b <= n; ++b) {
              wa[b] += dw[a] * dw[b];
              ta[b] += dt[a] * dt[b];
            }
          }
        }
        for (int a = 1; a <= n; ++a)
          for (int b = 1; b < a; ++b) {
            W[a][b] = W[b][a];
            T[a][b] = T[b][a];
          }
        // A singular within-groups matrix has no inverse square root: the statistics would be
        // rounding noise (a Pillai trace above its bound, an F of "Big").
        if (const std::int32_t bad = singularcovariance(W, n)) {
          refusal = singularmessage(QStringLiteral("The pooled within-group covariance matrix"), bad,
                                    arr->colnames);
          return;
        }
        // Total cross-products split into within and between parts, so the between-groups matrix
        // is the difference and needs no pass of its own.
        TarrayDD B(n + 1, n + 1, 0.0);
        for (int a = 1; a <= n; ++a)
          for (int b = 1; b <= n; ++b)
            B[a][b] = T[a][b] - W[a][b];

        // R = W^(-1/2), so that R B R has the eigenvalues of W^(-1) B and is symmetric.
        TarrayDD Wcopy = W, V(n + 1, n + 1, 0.0);
        TarrayD e(n + 1, 0.0);
        std::int32_t nrot = 0;
        jacobieigen(Wcopy, n, e, V, nrot, false);
        sorteigen(e, V, n);
        // From here e holds the inverse square roots of the eigenvalues, which the sum V e V'
        // below assembles into R. The test keeps a zero or negative eigenvalue out of the root and
        // the division.
        for (int k = 1; k <= n; ++k)
          e[k] = e[k] > 0 ? 1 / std::sqrt(e[k]) : 1e20;
        TarrayDD R(n + 1, n + 1, 0.0);
        for (int a = 1; a <= n; ++a)
          for (int b = 1; b <= n; ++b) {
            double s = 0;
            for (int k = 1; k <= n; ++k)
              s += V[a][k] * e[k] * V[b][k];
            R[a][b] = s;
          }
        TarrayDD RB(n + 1, n + 1, 0.0), A(n + 1, n + 1, 0.0);
        for (int a = 1; a <= n; ++a)
          for (int k = 1; k <= n; ++k) {
            const double r = R[a][k];
            for (int b = 1; b <= n; ++b)
              RB[a][b] += r * B[k][b];
          }
        for (int a = 1; a <= n; ++a)
          for (int k = 1; k <= n; ++k) {
            const double rb = RB[a][k];
            for (int b = 1; b <= n; ++b)
              A[a][b] += rb * R[k][b];
          }
        // Rounding in the two products leaves mirrored elements slightly different, while the
        // Jacobi method needs a symmetric matrix, so both take their average.
        for (int a = 1; a <= n; ++a)
          for (int b = 1; b < a; ++b)
            A[a][b] = A[b][a] = (A[a][b] + A[b][a]) / 2;
        eval = TarrayD(n + 1, 0.0);
        evec = TarrayDD(n + 1, n + 1, 0.0);
        jacobieigen(A, n, eval, evec, nrot, false);
        sorteigen(eval, evec, n);
        double sum = 0;
        for (int k = 1; k <= n; ++k) {
          // B has rank at most g - 1, so with more variables than that some eigenvalues are zero
          // in theory and may come out slightly negative. Clamping them keeps each factor 1 / (1 +
          // eval) in compute_p() at 1 or below.
          if (eval[k] < 0) eval[k] = 0;
          sum += eval[k];
        }
        if (sum == 0) platform::showerror(QStringLiteral("MANOVA failed"));

        covWbak = TarrayDD(n + 1, n + 1, 0.0);
        for (int a = 1; a <= n; ++a)
          for (int b = 1; b <= n; ++b)
            covWbak[a][b] = W[a][b] / (m - g);
        TarrayDD none;
        std::int32_t err = 0;
        // covWbak goes in as the pooled covariance matrix, with m - g degrees of freedom, and is
        // used as its inverse from here on: compute_p() hands it to hotelling() as invCov,
        // provided covinverted is set.
        Gauss(covWbak, n, none, 0, err, true);
        covinverted = err == 0;

        setpairwiseheaders(*pairGrid, arr->group1names.mid(0, g));
        compute_p();
      },
      {}, fpcheck::off);
  // The refusal is tested before done, since a refused selection also leaves the guarded block by
  // an ordinary return.
  if (!refusal.isEmpty()) return refuseselection(this, arr, refusal);
  if (done) show();
}

// Works from eval, Gmeans, groupsize and covWbak as execute() left them and changes none of them,
// so it can run again for each new constraint count. The count C enters through p = n - C.
void TmanovaForm::compute_p() {
  if (!arr) return;
  const int g = arr->numgroups1;
  const int C = constraintSpin->value();
  const double p = n - C, q = g - 1;

  double lambda = 1, V = 0;
  // Both statistics come from the same eigenvalues: with 1 and 0, lambda = 1/2 * 1 = 0.5 and V =
  // 1/2 + 0 = 0.5.
  for (int k = 1; k <= n; ++k) {
    lambda *= 1 / (1 + eval[k]);
    V += eval[k] / (1 + eval[k]);
  }
  // Rao's F approximation to Wilks' lambda
  const double s = p * p + q * q - 5 > 0 ? std::sqrt((p * p * q * q - 4) / (p * p + q * q - 5)) : 1;
  // With m = 30, g = 3 and p = q = 2: s = sqrt(12 / 3) = 2, w = 27 - 0.5 = 26.5 and u = 1, giving
  // df1 = 4 and df2 = 52. With p = 2 and q = 1 the sum of squares less 5 is 0, so s is set to 1
  // instead of dividing by it.
  const double w = m - g - (p - g + 2) / 2, u = (p * q - 2) / 2;
  const double df1 = p * q, df2 = w * s - u;
  double F = 0, wilksp = 0;
  if (df1 == 0) {
    platform::showerror(QStringLiteral("Numerical error - MANOVA failed"));
    F = 99;
  } else {
    const double root = std::pow(lambda, 1 / s);
    F = (1 - root) / root * df2 / df1;
  }
  if (df2 < 1) platform::showerror(QStringLiteral("Too many variables compared with cases"));
  // Without a positive F no tail is computed and the report shows "error" for F and p. Equal group
  // means are such a case: lambda = 1 makes the root 1 and F = 0.
  if (F > 0) wilksp = ftail(df1, df2, F);

  const double ps = std::min(p, q);
  const double pdf1 = p * q, pdf2 = ps * (m - g - p + ps);
  QString pillaiF = QStringLiteral("Big"), pillaip = manovaunit::num(0);
  // At V = ps the denominator 1 - V / ps vanishes, so "Big" and p = 0 stand in for the quotient.
  // For m = 30, g = 3, p = q = 2 and V = 0.5: pdf2 = 2 * 27 = 54 and F = (0.25 / 4) / (0.75 / 54)
  // = 4.5.
  if (V / ps < 1) {
    const double pf = (V / ps) / pdf1 / ((1 - V / ps) / pdf2);
    pillaiF = manovaunit::num(pf);
    pillaip = manovaunit::num(ftail(pdf1, pdf2, pf));
  }

  const QString error = QStringLiteral("error");
  QString report;
  report += reportline(QStringLiteral("<b>Wilks\u00B4 lambda:</b>"), manovaunit::num(lambda),
                       QStringLiteral("<b>Pillai trace:</b>"), manovaunit::num(V));
  report += reportline(QStringLiteral("<b>df1:</b>"), manovaunit::num(df1), QStringLiteral("<b>df1:</b>"),
                       manovaunit::num(pdf1));
  report += reportline(QStringLiteral("<b>df2:</b>"), manovaunit::num(df2), QStringLiteral("<b>df2:</b>"),
                       manovaunit::num(pdf2));
  report += reportline(QStringLiteral("<b><i>F</i>:</b>"), F > 0 ? manovaunit::num(F) : error,
                       QStringLiteral("<b><i>F</i>:</b>"), pillaiF);
  report += reportline(QStringLiteral("<b><i>p</i> (same):</b>"), F > 0 ? manovaunit::num(wilksp) : error,
                       QStringLiteral("<b><i>p</i> (same):</b>"), pillaip);
  TMSFMXHTMLText1->settext(report);

  hotparr = TarrayDD(g + 1, g + 1, -1.0);
  d2arr = TarrayDD(g + 1, g + 1, -1.0);
  t2arr = TarrayDD(g + 1, g + 1, -1.0);
  // A pooled covariance matrix that Gauss could not invert gives no distances at all: every pair
  // is marked untested rather than shown with numbers from a half-inverted matrix.
  TarrayDD forholm(g + 1, g + 1, std::numeric_limits<double>::quiet_NaN());
  for (int a = 2; a <= g; ++a)
    for (int b = 1; b < a; ++b) {
      const int na = groupsize[a], nb = groupsize[b];
      // The pair needs na + nb > n + 1, which keeps b in hotelling_p() positive. With 4 variables,
      // groups of 2 and 3 rows are skipped (5 <= 5), and the pair keeps -1 in the arrays and NaN
      // in forholm.
      if (!covinverted || na + nb <= n + 1) continue;
      double d2 = 0, t2 = 0;
      hotelling(a, b, covWbak, na, nb, n, d2, t2);
      const double hp = hotelling_p(na, nb, n, d2);
      hotparr[a][b] = hotparr[b][a] = hp;
      d2arr[a][b] = d2arr[b][a] = d2;
      t2arr[a][b] = t2arr[b][a] = t2;
      forholm[a][b] = forholm[b][a] = hp;
    }
  seqbonfsig = holmmarks(forholm, g, false);
  fillstringgrid();
}

// d2 is the quadratic form d' invCov d of the difference between the two group means, and t2
// scales it by the group sizes: d2 = 2 with 5 rows in each group gives 2 * 25 / 10 = 5.
void TmanovaForm::hotelling(int g1, int g2, const TarrayDD& invCov, int ma, int mb, int nvars, double& d2,
                            double& t2) const {
  TarrayD d(nvars + 1, 0.0);
  for (int j = 1; j <= nvars; ++j)
    d[j] = Gmeans[g1][j] - Gmeans[g2][j];
  d2 = 0;
  for (int a = 1; a <= nvars; ++a) {
    double s = 0;
    for (int b = 1; b <= nvars; ++b)
      s += invCov[a][b] * d[b];
    d2 += d[a] * s;
  }
  t2 = d2 * ma * mb / (ma + mb);
}

// Converts d2 to an F with p and b degrees of freedom and takes its upper tail. With two groups of
// 5, p = 2 and d2 = 2: b = 7, F = 25 * 7 * 2 / (10 * 8 * 2) = 2.19, and the beta argument is 7 /
// 11.375 = 0.615.
double TmanovaForm::hotelling_p(int ma, int mb, int nn, double d2) const {
  const double p = nn - constraintSpin->value();
  const double b = ma + mb - p - 1;
  const double F = static_cast<double>(ma) * mb * b * d2 / ((ma + mb) * (ma + mb - 2.0) * p);
  return incompletebeta(b / 2, p / 2, b / (b + p * F));
}

// Reads the stored pair arrays only, so switching the combo repeats no test. Before the first
// compute_p() hotparr is empty and nothing is drawn.
void TmanovaForm::fillstringgrid() {
  if (!arr || hotparr.length() == 0) return;
  const int g = arr->numgroups1, item = pairwiseCombo->currentIndex();
  Tpairwise r;
  r.setsize(g);
  // Number of distinct pairs, the Bonferroni factor: 4 groups give 6, so p = 0.01 becomes 0.06.
  const double pairs = g * (g - 1) / 2.0;
  for (int a = 1; a <= g; ++a)
    for (int b = 1; b <= g; ++b) {
      // The diagonal and the untested pairs stay undefined in r; a real p is never -1, so the
      // marker cannot be mistaken for one.
      if (a == b || hotparr[a][b] == -1) continue;
      r.defined[a][b] = true;
      r.p[a][b] = hotparr[a][b];
      r.bonfP[a][b] = hotparr[a][b] * pairs;
      r.seqsig[a][b] = seqbonfsig[a][b];
      r.stat[a][b] = item == 4 ? t2arr[a][b] : d2arr[a][b];
    }
  // Entries 3 and 4 both show a statistic and differ only in which array filled r.stat, so 4 is
  // passed on as 3.
  fillpairwisegrid(*pairGrid, g, std::min(item, 3), r, 5, QStringLiteral("fail"), 5);
}

}  // namespace lumo
