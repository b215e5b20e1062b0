/*
 * Turns a copied selection of two group columns and one data column into a two-way analysis of
 * variance, with a report, a Tukey table and a graph of the cell means. The free function twoanova
 * does the arithmetic and hands back either an error message or a finished result, from which
 * posthoctable builds its table. The window's own twoanova runs both on local values and only then
 * updates its members and widgets, so columnsplot has to come after it. The copy stays in arr
 * after a run, so a change in either combo recomputes from it without a new selection.
 */
#include "analyses/univariate/twowayANOVAUnit.h"

#include <QComboBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "analyses/univariate/anovalines.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "numlib/distributions.h"
#include "numlib/linearsystems.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

using Tsparse = std::vector<std::pair<int, double>>;

// The effect code of level i of k levels in the columns first .. first + k - 2: 1 in its own
// column, the last level -1 in all of them.
Tsparse effectcode(int i, int k, int first) {
  // With k = 3 and first = 2, level 1 gives {(2, 1)}, level 2 {(3, 1)} and level 3 {(2, -1), (3,
  // -1)}. The codes of each column add up to 0 over the levels.
  Tsparse x;
  if (i < k)
    x.emplace_back(first + i - 1, 1.0);
  else
    for (int l = 1; l < k; ++l)
      x.emplace_back(first + l - 1, -1.0);
  return x;
}

// The sum of squares about the grand mean of the values fitted by the effect-coded model of the
// two factors, with the interaction columns when full. Rows of one cell share their design row,
// so the normal equations are summed cell by cell. False when X'X cannot be inverted.
bool regressionss(const TarrayDD& counts, const TarrayDD& sums, int r, int c, bool full, double grand,
                  double& ssr) {
  // The additive model has 1 + (r - 1) + (c - 1) columns and the interaction adds (r - 1)(c - 1),
  // which makes r * c in all: 4 and 6 for a 2 x 3 design.
  const int p = full ? r * c : r + c - 1;
  std::vector<Tsparse> design(static_cast<std::size_t>(r * c));
  for (int i = 1; i <= r; ++i)
    for (int j = 1; j <= c; ++j) {
      Tsparse x{{1, 1.0}};
      // Column 1 is the constant, A takes columns 2 to r and B takes r + 1 to r + c - 1.
      const Tsparse a = effectcode(i, r, 2), b = effectcode(j, c, r + 1);
      x.insert(x.end(), a.begin(), a.end());
      x.insert(x.end(), b.begin(), b.end());
      // Interaction columns follow the additive ones, one for each product of an A and a B column.
      // With r = 2 and c = 3, ka = 2 with kb = 3 goes to 4 + 0 + 1 = 5, and with kb = 4 to 6, the
      // last column.
      if (full)
        for (const auto& [ka, va] : a)
          for (const auto& [kb, vb] : b)
            x.emplace_back(r + c - 1 + (ka - 2) * (c - 1) + (kb - r), va * vb);
      design[static_cast<std::size_t>((i - 1) * c + j - 1)] = std::move(x);
    }
  TarrayDD xtx(p + 1, p + 1, 0.0), zeros(p + 1, 2, 0.0);
  TarrayD xty(p + 1, 0.0);
  for (int i = 1; i <= r; ++i)
    for (int j = 1; j <= c; ++j) {
      const double n = counts.at(i, j);
      if (n == 0) continue;
      const Tsparse& x = design[static_cast<std::size_t>((i - 1) * c + j - 1)];
      for (const auto& [k, vk] : x) {
        // The rows of a cell share their codes, so the cell total stands in for its separate
        // values in X'y, and n does the same in X'X.
        xty.at(k) += vk * sums.at(i, j);
        for (const auto& [l, vl] : x)
          xtx.at(k, l) += n * vk * vl;
      }
    }
  std::int32_t err = 0;
  // Only the inverse left in xtx is wanted. The zero column fills the right-hand side, and the
  // coefficients come from the product with xty below.
  Gauss(xtx, p, zeros, 1, err, true);
  if (err) return false;
  TarrayD b(p + 1, 0.0);
  for (int k = 1; k <= p; ++k) {
    double s = 0;
    for (int l = 1; l <= p; ++l)
      s += xtx[k][l] * xty[l];
    b[k] = s;
  }
  ssr = 0;
  for (int i = 1; i <= r; ++i)
    for (int j = 1; j <= c; ++j) {
      double fit = 0;
      for (const auto& [k, vk] : design[static_cast<std::size_t>((i - 1) * c + j - 1)])
        fit += vk * b[k];
      // Weighted by the cell count, since each observation of the cell has the same fitted value.
      ssr += counts.at(i, j) * (fit - grand) * (fit - grand);
    }
  return true;
}

}  // namespace

// Stops at the first problem with error set and the report still empty, so a caller must test
// error before reading anything else. The order matters: levels are settled first, then cell
// totals and means, then sums of squares, then the tests.
Ttwowayanova twoanova(const Tmyarray& arr, int model) {
  Ttwowayanova a;
  a.model = model;
  const bool nested = model >= 2;
  const int N = arr.numrows;
  auto known = [&arr](int i) { return !ismissing(arr.arr.at(i, 1)); };
  // The B level used in the sums: the copy's own number when crossed, renumbered within A when
  // nested.
  TarrayI blevel(N + 1, 0);
  for (int i = 1; i <= N; ++i) {
    if (!known(i)) continue;
    ++a.M;
    a.r = std::max(a.r, arr.group1nums.at(i));
    a.c = std::max(a.c, arr.group2nums.at(i));
    blevel[i] = arr.group2nums.at(i);
  }
  if (nested) {
    // B is numbered within each A level as it is within A level 1, whose labels come first.
    a.c = 0;
    // The count grows whenever a number above it turns up, so 1, 1, 2, 2 gives 2. This relies on
    // the B numbers within A level 1 rising from 1 in row order.
    for (int i = 1; i <= N; ++i)
      if (known(i) && arr.group1nums.at(i) == 1 && blevel[i] > a.c) ++a.c;
    if (a.c == 0) {
      // A level 1 has no known value, so it has no B levels to number the others by.
      a.error = QStringLiteral("One or more groups are empty (not all group combinations are given)");
      return a;
    }
    // Wraps the running numbers back to 1..c: with c = 2, the labels numbered 3 and 4 under the
    // second A level become 1 and 2.
    for (int i = 1; i <= N; ++i)
      if (known(i)) blevel[i] = (blevel[i] - 1) % a.c + 1;
  }
  // A factor of one level has no degrees of freedom to test, and its mean square would be 0 / 0.
  for (const auto& [levels, name] : {std::pair{a.r, &arr.group1name}, std::pair{a.c, &arr.group2name}})
    if (levels < 2) {
      a.error = onelevelmessage(*name);
      return a;
    }
  const int r = a.r, c = a.c;
  a.counts = TarrayDD(r + 1, c + 1, 0.0);
  a.meang = TarrayDD(r + 1, c + 1, 0.0);
  TarrayDD sums(r + 1, c + 1, 0.0);
  a.nA = TarrayD(r + 1, 0.0);
  a.nB = TarrayD(c + 1, 0.0);
  // meanA, meanB and grand hold totals during the pass over the rows and are divided only once
  // every cell is known to be filled.
  a.meanA = TarrayD(r + 1, 0.0);
  a.meanB = TarrayD(c + 1, 0.0);
  double grand = 0;
  for (int i = 1; i <= N; ++i) {
    if (!known(i)) continue;
    const int ai = arr.group1nums.at(i), bj = blevel[i];
    const double x = arr.arr.at(i, 1);
    a.counts.at(ai, bj) += 1;
    a.nA.at(ai) += 1;
    a.nB.at(bj) += 1;
    sums.at(ai, bj) += x;
    a.meanA.at(ai) += x;
    a.meanB.at(bj) += x;
    grand += x;
  }
  for (int i = 1; i <= r; ++i)
    for (int j = 1; j <= c; ++j) {
      // An empty cell would make its mean 0 / 0. A nested A level with fewer B levels than A level
      // 1 also ends here, because one of its c cells gets no row.
      if (a.counts.at(i, j) == 0) {
        a.error = QStringLiteral("One or more groups are empty (not all group combinations are given)");
        return a;
      }
      a.meang.at(i, j) = sums.at(i, j) / a.counts.at(i, j);
      // Every cell is compared with cell (1, 1), so a single unequal count marks the design as
      // unbalanced.
      if (a.counts.at(i, j) != a.counts.at(1, 1)) a.balanced = false;
    }
  for (int i = 1; i <= r; ++i)
    a.meanA[i] /= a.nA[i];
  for (int j = 1; j <= c; ++j)
    a.meanB[j] /= a.nB[j];
  grand /= a.M;

  // A second pass is needed because the deviations are taken from the finished cell means and
  // grand mean.
  for (int i = 1; i <= N; ++i) {
    if (!known(i)) continue;
    const double x = arr.arr.at(i, 1);
    const double dw = x - a.meang.at(arr.group1nums.at(i), blevel[i]), dt = x - grand;
    a.ssW += dw * dw;
    a.ssT += dt * dt;
  }
  const double sscells = a.ssT - a.ssW;
  for (int i = 1; i <= r; ++i)
    a.ssA += a.nA[i] * (a.meanA[i] - grand) * (a.meanA[i] - grand);
  if (nested) {
    // Nested B is the spread of the cell means about the mean of their own A level, not about the
    // grand mean.
    for (int i = 1; i <= r; ++i)
      for (int j = 1; j <= c; ++j)
        a.ssB += a.counts.at(i, j) * (a.meang.at(i, j) - a.meanA[i]) * (a.meang.at(i, j) - a.meanA[i]);
  } else {
    for (int j = 1; j <= c; ++j)
      a.ssB += a.nB[j] * (a.meanB[j] - grand) * (a.meanB[j] - grand);
  }
  // What the cells explain beyond A and B. In a nested design the two already account for all of
  // it, so only rounding is left, and it is not reported.
  a.ssAB = sscells - a.ssA - a.ssB;
  // With unequal cells the marginal sums of squares of A and B overlap, so each factor is credited
  // only with what it adds to a model that already holds the other. If the additive model explains
  // 50, A alone 30 and B alone 25, then A gets 25 and B gets 20.
  if (!nested && !a.balanced) {
    double ssadd = 0, ssfull = 0;
    if (!regressionss(a.counts, sums, r, c, false, grand, ssadd) ||
        !regressionss(a.counts, sums, r, c, true, grand, ssfull)) {
      a.error = QStringLiteral("Matrix not invertible - multiple regression failed");
      return a;
    }
    // The marginal value is kept because the next line overwrites ssA and ssB still needs it.
    const double ssA = a.ssA;
    a.ssA = ssadd - a.ssB;
    a.ssB = ssadd - ssA;
    a.ssAB = ssfull - ssadd;
  }

  a.dfT = a.M - 1;
  a.dfW = a.M - r * c;
  a.dfA = r - 1;
  // Each A level contributes c - 1 of its own when nested. For r = 3 and c = 2, A and B have 2 + 3
  // = 5, the number of cells less 1; crossed, the split is 2 + 1 + 2.
  a.dfB = nested ? r * (c - 1) : c - 1;
  a.dfAB = (r - 1) * (c - 1);
  // No cell is empty by now, so M is at least r * c, and 0 means exactly one value in each cell.
  if (a.dfW == 0) {
    a.error = QStringLiteral(
        "Need more than one value for each level combination (use 2-way ANOVA without replication)");
    return a;
  }
  a.msA = a.ssA / a.dfA;
  a.msB = a.ssB / a.dfB;
  if (!nested) a.msAB = a.ssAB / a.dfAB;
  a.msW = a.ssW / a.dfW;
  if (a.msW == 0) {
    a.error = QStringLiteral("Zero variance - ANOVA failed");
    return a;
  }
  double FA = a.msA / a.msW, FB = a.msB / a.msW, FAB = 0;
  int denA = a.dfW, denB = a.dfW;
  // The fixed models test every effect against the within-cell mean square. With random effects A
  // and B are tested against the interaction, and with nested random effects A is tested against B
  // within A. The denominator's degrees of freedom have to change along with it.
  if (model == 1) {
    FA = a.msA / a.msAB;
    FB = a.msB / a.msAB;
    denA = denB = a.dfAB;
  } else if (model == 3) {
    FA = a.msA / a.msB;
    denA = a.dfB;
  }
  if (!nested) FAB = a.msAB / a.msW;
  // A factor of one level divides by zero degrees of freedom: the floating-point check reports it,
  // and nothing past the fault runs, as under a trap.
  if (!std::isfinite(FA) || !std::isfinite(FB) || !std::isfinite(FAB)) {
    // A random-effects design whose interaction mean square is 0 also ends here, as FA and FB are
    // divided by it.
    a.error = QStringLiteral("Invalid floating point operation");
    return a;
  }
  const double pA = fuppertail(FA, a.dfA, denA), pB = fuppertail(FB, a.dfB, denB);
  const double pAB = nested ? 0 : fuppertail(FAB, a.dfAB, a.dfW);

  // Indexed by model, so the order has to match the entries of anovaCombo.
  static const char* titles[] = {"<b>FIXED-EFFECTS TWO-WAY ANOVA", "<b>RANDOM-EFFECTS TWO-WAY ANOVA",
                                 "<b>FIXED-EFFECTS NESTED ANOVA", "<b>RANDOM-EFFECTS NESTED ANOVA"};
  QString s = QLatin1String(titles[model]);
  if (!a.balanced) s += QStringLiteral(" (unbalanced, Model II)");
  s += QStringLiteral("</b><br><br>");
  s += anovaheader();
  s += anovaeffectline(arr.group1name, a.ssA, a.dfA, a.msA, FA, pA);
  const QString bname =
      nested ? arr.group2name + QStringLiteral("(") + arr.group1name + QStringLiteral(")") : arr.group2name;
  s += anovaeffectline(bname, a.ssB, a.dfB, a.msB, FB, pB);
  if (!nested) s += anovaeffectline(QStringLiteral("Interaction"), a.ssAB, a.dfAB, a.msAB, FAB, pAB);
  s += anovaerrorline(QStringLiteral("Within"), a.ssW, a.dfW, a.msW);
  s += QStringLiteral("<b>Total:</b>") + anovatab(100) + anovanum(a.ssT, 6) + anovatab(200) +
       QString::number(a.dfT) + QStringLiteral("<br>");
  if (model == 1) {
    if (a.balanced) {
      const double n = a.counts.at(1, 1);
      // Solves the expected mean squares for the variances. With n = 2, c = 3, msW = 4, msAB = 10
      // and msA = 40, varAB is 3 and varA is (40 - 4 - 6) / 6 = 5. An estimate can come out
      // negative and is printed as it is.
      const double varAB = (a.msAB - a.msW) / n;
      const double varA = (a.msA - a.msW - n * varAB) / (c * n);
      const double varB = (a.msB - a.msW - n * varAB) / (r * n);
      auto component = [](const QString& name, double v) {
        return QStringLiteral("<b>Var(") + name + QStringLiteral("):</b>") + anovatab(150) + anovanum(v, 6) +
               QStringLiteral("<br>");
      };
      s += QStringLiteral("<br><b>Components of variance:</b><br>");
      s += component(arr.group1name, varA);
      s += component(arr.group2name, varB);
      s += component(arr.group1name + QStringLiteral(" x ") + arr.group2name, varAB);
      s += component(QStringLiteral("error"), a.msW);
    } else {
      s += QStringLiteral("<br>Unbalanced design (unequal N), components of variance not available<br>");
    }
  }
  a.report = s;
  return a;
}

int unconfoundedmeans(int r, int c) {
  static const int table[6][6] = {{3, 5, 6, 8, 9, 10},   {0, 7, 8, 10, 12, 13}, {0, 0, 10, 12, 14, 16},
                                  {0, 0, 0, 15, 17, 19}, {0, 0, 0, 0, 19, 22},  {0, 0, 0, 0, 0, 25}};
  // The table is filled only where the row's factor is the smaller, so the sizes are ordered
  // first: 3 x 5 and 5 x 3 both read row 1, column 3, which is 10. Outside 2 to 7 levels the count
  // of all cells is used, 16 for 2 x 8.
  const int lo = std::min(r, c), hi = std::max(r, c);
  if (lo < 2 || hi > 7) return r * c;
  return table[lo - 2][hi - 2];
}

// Expects a result without error, since it divides by the counts and uses msW and dfW.
Tposthoctable posthoctable(const Ttwowayanova& a, int item, const QStringList& anames,
                           const QStringList& bnames) {
  Tposthoctable t;
  auto set = [&t](int col, int row, const QString& text, Talphacolor colour) {
    const auto at = static_cast<std::size_t>(row * t.cols + col);
    t.text.at(at) = text;
    t.background.at(at) = colour;
  };
  // Has to run before the first set, which finds its cell through t.cols.
  auto size = [&t](int cols, int rows, int fixedcols) {
    t.cols = cols;
    t.rows = rows;
    t.fixedcols = fixedcols;
    t.text.assign(static_cast<std::size_t>(cols * rows), QString());
    t.background.assign(static_cast<std::size_t>(cols * rows), white);
  };
  if (item < 4) {
    // Items 0 and 1 are A, 2 and 3 are B; the even ones show p and the odd ones Q.
    const bool byA = item < 2, showp = item % 2 == 0;
    const int k = byA ? a.r : a.c;
    const TarrayD& means = byA ? a.meanA : a.meanB;
    const TarrayD& counts = byA ? a.nA : a.nB;
    const QStringList& names = byA ? anames : bnames;
    size(k + 1, k + 1, 1);
    for (int i = 1; i <= k; ++i) {
      set(i, 0, names.value(i - 1), white);
      set(0, i, names.value(i - 1), white);
    }
    for (int i = 1; i <= k; ++i)
      for (int j = i + 1; j <= k; ++j) {
        const double diff = std::fabs(means.at(i) - means.at(j));
        // Unequal counts enter through their geometric mean: 4 and 9 count as 6 values each. With
        // equal counts n this is the usual sqrt(msW / n).
        const double Q = diff / std::sqrt(a.msW / std::sqrt(counts.at(i) * counts.at(j)));
        const double p = 1 - studentizedrangecdf(Q, 1, k, a.dfW);
        const QString text = anovanum(showp ? p : Q, 4);
        // The colour follows p even when Q is shown, so both tables mark the same pairs. The
        // diagonal stays blank.
        const Talphacolor colour = p < 0.05 ? antiquewhite : white;
        set(j, i, text, colour);
        set(i, j, text, colour);
      }
    return t;
  }
  struct Tpair {
    int a1, b1, a2, b2;
  };
  std::vector<Tpair> pairs;
  for (int a1 = 1; a1 <= a.r; ++a1)
    for (int b1 = 1; b1 <= a.c; ++b1)
      for (int a2 = 1; a2 <= a.r; ++a2)
        for (int b2 = 1; b2 <= a.c; ++b2) {
          // Takes each unordered pair once, and the next line keeps those that share exactly one
          // factor level. A 2 x 2 design has 6 pairs of cells, of which the 2 diagonal ones are
          // dropped.
          const bool later = a2 > a1 || (a2 == a1 && b2 > b1);
          if (later && ((a1 == a2) != (b1 == b2))) pairs.push_back({a1, b1, a2, b2});
        }
  const int kk = unconfoundedmeans(a.r, a.c);
  size(4, static_cast<int>(pairs.size()) + 1, 0);
  set(2, 0, QStringLiteral("Q"), white);
  set(3, 0, QStringLiteral("p"), white);
  int row = 0;
  for (const Tpair& q : pairs) {
    ++row;
    const double diff = std::fabs(a.meang.at(q.a1, q.b1) - a.meang.at(q.a2, q.b2));
    const double Q = diff / std::sqrt(a.msW / std::sqrt(a.counts.at(q.a1, q.b1) * a.counts.at(q.a2, q.b2)));
    const double p = 1 - studentizedrangecdf(Q, 1, kk, a.dfW);
    set(0, row, anames.value(q.a1 - 1) + QStringLiteral("-") + bnames.value(q.b1 - 1), white);
    set(1, row, anames.value(q.a2 - 1) + QStringLiteral("-") + bnames.value(q.b2 - 1), white);
    set(2, row, anovanum(Q, 4), white);
    set(3, row, anovanum(p, 4), p < 0.05 ? antiquewhite : white);
  }
  return t;
}

TtwowayANOVAForm::TtwowayANOVAForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("twowayANOVAForm"), QStringLiteral("Two-way ANOVA"), 541, 409);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  anova_HTMLText =
      addreporttab(TabControl1, QStringLiteral("anova_HTMLText"), QStringLiteral("Two-way ANOVA"));
  means = addmeanspage(TabControl1, this, [this] { columnsplot(); });
  TMSFMXGrid2 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Tukey's post-hoc"));
  TMSFMXGrid2->setdefaultrowheight(20);
  TMSFMXGrid2->setdefaultcolwidth(100);
  posthocCombo = withname(new QComboBox, "posthocCombo");
  // The position of an entry is the item number that posthoctable takes.
  posthocCombo->addItems({QStringLiteral("Factor A, p values"), QStringLiteral("Factor A, Q values"),
                          QStringLiteral("Factor B, p values"), QStringLiteral("Factor B, Q values"),
                          QStringLiteral("Interactions")});
  // The choice sits over the top of its table.
  qobject_cast<QVBoxLayout*>(TMSFMXGrid2->parentWidget()->layout())->insertWidget(0, posthocCombo);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("twowayanova.html"));
  anovaCombo = withname(new QComboBox, "anovaCombo");
  // The position of an entry is the model number used throughout the calculation.
  anovaCombo->addItems({QStringLiteral("Fixed effects"), QStringLiteral("Random effects"),
                        QStringLiteral("Nested fixed"), QStringLiteral("Nested random")});
  bottomPanel->row()->addStretch();
  bottomPanel->row()->addWidget(anovaCombo);
  placecontent(this, Layout1, bottomPanel);
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {means.PaintBox1}); };
  TabControl1->setCurrentIndex(2);
  // Connected after the entries are added, because filling an empty combo changes its index and
  // would call the handlers during construction.
  connect(anovaCombo, &QComboBox::currentIndexChanged, this, &TtwowayANOVAForm::anovaComboChange);
  connect(posthocCombo, &QComboBox::currentIndexChanged, this, &TtwowayANOVAForm::posthocComboChange);
}

TtwowayANOVAForm::~TtwowayANOVAForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TtwowayANOVAForm::execute() {
  if (!takegroupedcopy(
          this, arr, 2,
          QStringLiteral("Must have at least 4 rows and exactly 3 columns (two group columns, one data)"),
          false))
    return;
  if (!twoanova()) {
    hide();
    return;
  }
  // Reads meang, r and c, which a successful twoanova has just set.
  columnsplot();
  TabControl1->update();
  show();
  bringtofront(this);
}

bool TtwowayANOVAForm::twoanova() {
  if (!arr) return false;
  Ttwowayanova a;
  Tposthoctable table;
  const int model = anovaCombo->currentIndex();
  bool ok = false;
  // The first function writes only to locals and the second passes them on to the members and
  // widgets, so a failed computation leaves the earlier results in place.
  runguarded(
      [&] {
        // The qualifier is needed because the member of the same name hides the free function
        // here.
        a = lumo::twoanova(*arr, model);
        if (a.error.isEmpty() && model < 2)
          table = posthoctable(a, posthocCombo->currentIndex(), arr->group1names, arr->group2names);
      },
      [&] {
        if (!a.error.isEmpty()) {
          platform::showerror(a.error);
          return;
        }
        ok = true;
        M = a.M;
        r = a.r;
        c = a.c;
        meang = a.meang;
        anova_HTMLText->settext(a.report);
        const bool crossed = model < 2;
        // Nested designs get no post hoc table, so the grid and its choice are hidden and the old
        // cells stay unread.
        TMSFMXGrid2->setVisible(crossed);
        posthocCombo->setVisible(crossed);
        if (!crossed) return;
        // Lives to the end of the function, so it spans the resizing and every cell written.
        Tresultupdate bracket(*TMSFMXGrid2);
        TMSFMXGrid2->setsize(table.cols, table.rows);
        TMSFMXGrid2->clearcells();
        TMSFMXGrid2->setfixedrows(1);
        TMSFMXGrid2->setfixedcols(table.fixedcols);
        for (int row = 0; row < table.rows; ++row)
          for (int col = 0; col < table.cols; ++col) {
            const auto at = static_cast<std::size_t>(row * table.cols + col);
            TMSFMXGrid2->setcell(col, row, table.text[at]);
            TMSFMXGrid2->setbackground(col, row, table.background[at]);
          }
      });
  return ok;
}

void TtwowayANOVAForm::columnsplot() {
  plotcopymeans(means, arr.get(), meang, r, c, [this] { columnsplot(); });
}

void TtwowayANOVAForm::anovaComboChange() {
  if (!arr) return;
  twoanova();
  TabControl1->update();
}

void TtwowayANOVAForm::posthocComboChange() {
  // The analysis itself is not kept, so a new choice computes it again along with the table.
  if (arr) twoanova();
}

}  // namespace lumo
