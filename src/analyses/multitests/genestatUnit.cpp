/*
 * Summarises an alignment of coded sequences, one per row, and lists the results in a two-column
 * grid. Counts over the cells give the average composition, a scan down the columns the
 * polymorphic sites, and a comparison of all pairs of rows the distances. The command borrows the
 * selection only while these numbers are made, then shows them, with a word in place of an average
 * that the pairs do not support.
 */
#include "analyses/multitests/genestatUnit.h"

#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/numtext.h"
#include "sheet/selectioncopy.h"

namespace lumo {

namespace {

// Whole numbers as such, other values to 4 significant digits.
QString value(double v) {
  if (v == std::trunc(v) && std::fabs(v) < 1e15) return QString::fromStdString(formatg(v));
  return QString::fromStdString(formatg(v, 4, 2));
}

// Purine with purine (1 and 4) or pyrimidine with pyrimidine (2 and 3), in either order. The
// caller counts every other difference as a transversion.
bool transition(double a, double b) {
  return (a == 1 && b == 4) || (a == 4 && b == 1) || (a == 2 && b == 3) || (a == 3 && b == 2);
}

}  // namespace

genestatresult genestats(const TarrayDD& x, int M, int N) {
  genestatresult r;
  r.length = N;
  double counts[5] = {0, 0, 0, 0, 0};  // missing, then codes 1..4
  for (int i = 1; i <= M; ++i)
    for (int l = 1; l <= N; ++l) {
      const double v = x[i][l];
      if (v == missingvalue)
        counts[0] += 1;
      else if (v == 1 || v == 2 || v == 3 || v == 4)
        counts[static_cast<int>(v)] += 1;
    }
  if (M > 0) {
    r.gap = counts[0] / M;
    r.A = counts[1] / M;
    r.T = counts[2] / M;
    r.C = counts[3] / M;
    r.G = counts[4] / M;
  }
  // Each row is compared with the first, and the break counts a column once. The missing value
  // takes part like a code, so a gap opposite a base makes the site polymorphic.
  for (int l = 1; l <= N; ++l)
    for (int i = 2; i <= M; ++i)
      if (x[i][l] != x[1][l]) {
        ++r.polymorphic;
        break;
      }
  // The number of pairs of rows, 6 for 4 rows. With a single row it is 0 and both flags stay
  // false.
  const double K = M * (M - 1) / 2.0;
  r.pairsdefined = K > 0;
  r.jcdefined = K > 0;
  double sp = 0, sjc = 0, sP = 0, sQ = 0;
  for (int i = 2; i <= M; ++i)
    for (int j = 1; j < i; ++j) {
      int c = 0, m = 0, ts = 0;
      for (int l = 1; l <= N; ++l) {
        const double a = x[i][l], b = x[j][l];
        if (a == missingvalue || b == missingvalue) continue;
        ++c;
        if (a != b) {
          ++m;
          if (transition(a, b)) ++ts;
        }
      }
      // The averages divide by all K pairs, so one pair without a common site leaves every
      // pairwise average undefined.
      if (c == 0) {
        r.pairsdefined = r.jcdefined = false;
        continue;
      }
      const double p = static_cast<double>(m) / c;
      sp += p;
      sP += static_cast<double>(ts) / c;
      sQ += static_cast<double>(m - ts) / c;
      // The logarithm needs 1 - 4p/3 above 0, which ends at p = 0.75. For p = 0.3 it is ln 0.6 =
      // -0.511, so d = 0.383.
      if (p < 0.75) {
        const double d = -0.75 * std::log(1 - 4 * p / 3);
        sjc += d;
        r.maxjc = std::max(r.maxjc, d);
      } else {
        r.jcdefined = false;
      }
    }
  r.jcdefined = r.jcdefined && r.pairsdefined;
  if (K > 0) {
    r.p = sp / K;
    r.jc = sjc / K;
    r.P = sP / K;
    r.Q = sQ / K;
  }
  return r;
}

TgenestatForm::TgenestatForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("genestatForm"), QStringLiteral("Genetic sequence statistics"), 320,
                     380);
  Layout1 = withname(new QWidget(this), "Layout1");
  statGrid = withname(new Tresultgrid(Layout1), "statGrid");
  statGrid->setSelectionMode(QAbstractItemView::NoSelection);
  statGrid->setdefaultcolwidth(130);
  statGrid->setsize(2, 13);
  auto* l = new QVBoxLayout(Layout1);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(statGrid);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("genestat.html"));
  placecontent(this, Layout1, bottomPanel);
}

void TgenestatForm::execute() {
  TmainForm* m = mainForm();
  TmyarrayP arr;
  if (!m || !m->getarray(arr, false)) return;
  const genestatresult r = genestats(arr->arr, arr->numrows, arr->numcolumns);
  // The result holds plain numbers, so the copy can go back before the grid is filled.
  m->freearray(arr);
  const QString undefined = QStringLiteral("Undefined");
  // The 13 rows here must agree with the grid's size set in the constructor and with the loop
  // below.
  const std::pair<const char*, QString> rows[] = {
      {"Total length", value(r.length)},
      {"Polymorphic sites", value(r.polymorphic)},
      {"Average gap", value(r.gap)},
      {"Average A", value(r.A)},
      {"Average T or U", value(r.T)},
      {"Average C", value(r.C)},
      {"Average G", value(r.G)},
      {"Average p dist", r.pairsdefined ? value(r.p) : undefined},
      {"Av. Jukes-Cantor d", r.jcdefined ? value(r.jc) : undefined},
      {"Max Jukes-Cantor d", r.jcdefined ? value(r.maxjc) : undefined},
      {"Av. transitions (P)", r.pairsdefined ? value(r.P) : undefined},
      {"Av. transversions (Q)", r.pairsdefined ? value(r.Q) : undefined},
      {"R=P/Q", r.pairsdefined && r.Q != 0 ? value(r.P / r.Q) : undefined},
  };
  Tresultupdate bracket(*statGrid);
  for (int i = 0; i < 13; ++i) {
    statGrid->Cells(0, i) = QLatin1String(rows[i].first);
    statGrid->Cells(1, i) = rows[i].second;
  }
  show();
  bringtofront(this);
}

}  // namespace lumo
