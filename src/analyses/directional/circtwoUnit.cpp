/*
 * Compares two samples of angles in degrees. execute reads two selected columns into vec1 and
 * vec2, and compute turns them into a report of means, resultant lengths and two tests. The check
 * box runs compute again on the kept samples, so no new selection is needed. Axial data take the
 * same path: the angles are doubled before their sines and cosines are summed, and the mean
 * directions are halved again for the report.
 */
#include "analyses/directional/circtwoUnit.h"

#include <QCheckBox>
#include <cmath>
#include <numbers>

#include "analyses/directional/circularparts.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/circularstats.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/mathfunctions.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// The known values of a column in column order; a text column has none.
TarrayD knownangles(const Tcolumn& c, int& n) {
  TarrayD v(c.n + 1);
  n = 0;
  for (int k = 1; k <= c.nall && k < c.vec.length(); ++k)
    if (!ismissing(c.vec[k])) v.at(++n) = c.vec[k];
  v.setlength(n + 1);
  return v;
}

struct Tsums {
  double S = 0, C = 0;
};

// The factor f takes degrees to radians and, with axial data, doubles them too: 10 and 190 degrees
// become 20 and 380, the same direction, so the two ends of an axis add up instead of cancelling.
Tsums sums(const TarrayD& v, int n, double f) {
  Tsums t;
  for (int i = 1; i <= n; ++i) {
    t.S += std::sin(v.at(i) * f);
    t.C += std::cos(v.at(i) * f);
  }
  return t;
}

}  // namespace

TcirctwoForm::TcirctwoForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("circtwoForm"), QStringLiteral("Circular analysis, two samples"),
                     480, 360);
  Layout1 = new QWidget(this);
  Layout1->setObjectName(QStringLiteral("Layout1"));
  circtwo_HTMLText = new Treportview(Layout1);
  circtwo_HTMLText->setObjectName(QStringLiteral("circtwo_HTMLText"));
  orientationsCheck = addreportoption(Layout1, circtwo_HTMLText);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("circ-twosample.html"));
  placecontent(this, Layout1, bottomPanel);
  connect(orientationsCheck, &QCheckBox::toggled, this, &TcirctwoForm::orientationsCheckChange);
}

TcirctwoForm::~TcirctwoForm() {
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TcirctwoForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacecolumns(columns)) return;
  auto fail = [this, m](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(columns);
  };
  if (columns->columnlist.size() != 2) return fail("Two columns must be selected");
  int a = 0, b = 0;
  // Both samples are read into locals first, so vec1, vec2, n1 and n2 change together, and only
  // when each column has at least two known values.
  TarrayD x = knownangles(*columns->columnlist[0], a), y = knownangles(*columns->columnlist[1], b);
  if (a < 2 || b < 2) return fail("More than one value must be given");
  vec1 = std::move(x);
  vec2 = std::move(y);
  n1 = a;
  n2 = b;
  compute();
  show();
  bringtofront(this);
}

void TcirctwoForm::orientationsCheckChange() { compute(); }

void TcirctwoForm::compute() {
  if (!columns || n1 < 2 || n2 < 2) return;
  const bool axial = orientationsCheck->isChecked();
  const double pi = std::numbers::pi, f = (axial ? 2 : 1) * pi / 180;
  const Tsums t1 = sums(vec1, n1, f), t2 = sums(vec2, n2, f);
  double m1 = std::atan2(t1.S, t1.C), m2 = std::atan2(t2.S, t2.C);
  if (m1 < 0) m1 += 2 * pi;
  if (m2 < 0) m2 += 2 * pi;
  const double R1 = std::sqrt(t1.S * t1.S + t1.C * t1.C), R2 = std::sqrt(t2.S * t2.S + t2.C * t2.C);

  // Watson-Williams, with the concentration pooled over both samples.
  const double N = n1 + n2, half = N / 2;
  double kappa = rtbis(0.0001, 2000, 0.0001, (R1 + R2) / N, half);
  if (half <= 15 && kappa >= 2) kappa = std::pow(half - 1, 3) * kappa / (std::pow(half, 3) + 1);
  const double S = t1.S + t2.S, C = t1.C + t2.C, R = std::sqrt(S * S + C * C);
  const double rbar = R / N;
  // Each sample one repeated angle leaves no spread within the samples, and no concentration
  // bracketed leaves the correction for dispersed samples undefined: the test has no value then.
  const bool defined = N - R1 - R2 > 1e-12 * N && !(rbar < 0.45 && kappa == 0);
  QString U = dash, p = dash;
  if (defined) {
    // R is the length of the two samples' vectors added, at most R1 + R2, so F grows as the means
    // part. With ten angles in each sample and R1 = R2 = 8, equal means give R = 16 and F = 0,
    // while means 90 degrees apart give R = 11.31 and F = 18 x 4.69 / 4 = 21.1, before the factor
    // below.
    double F = (N - 2) * (R1 + R2 - R) / (N - R1 - R2);
    if (rbar < 0.45)
      F /= 1 - kappa * kappa / 8 + 2 / (2 * N * kappa * kappa);
    else if (rbar < 0.95)
      F *= 1 + 3 / (8 * kappa);
    U = g5(F);
    // The upper tail of the F distribution with 1 and N - 2 degrees of freedom; F = 0 makes the
    // last argument 1 and p = 1.
    p = g5(incompletebeta((N - 2) / 2, 0.5, (N - 2) / ((N - 2) + F)));
  }

  // Mardia-Watson-Wheeler: uniform scores of the pooled angles in sorted order.
  const int n = n1 + n2;
  TarrayD angle(n + 1), label(n + 1);
  for (int i = 1; i <= n; ++i) {
    // One turn at most: the scores depend only on the order of the angles around the circle.
    angle.at(i) = wrapangle((i <= n1 ? vec1.at(i) : vec2.at(i - n1)) * f, 2 * pi);
    label.at(i) = i <= n1 ? 0 : 1;
  }
  sortpair(n, angle, label);
  double C1 = 0, S1 = 0, C2 = 0, S2 = 0;
  for (int l = 1; l <= n; ++l) {
    const double score = 2 * pi * l / N;
    if (label.at(l) == 0) {
      C1 += std::cos(score);
      S1 += std::sin(score);
    } else {
      C2 += std::cos(score);
      S2 += std::sin(score);
    }
  }
  // W measures how far each sample bunches in the ranking. Four angles score 90, 180, 270 and 360
  // degrees: a sample holding ranks 1 and 2 has a squared length of 2, as has the other, so W = 2
  // x (2 / 2 + 2 / 2) = 4. With alternating ranks the scores cancel and W = 0.
  const double W = 2 * ((C1 * C1 + S1 * S1) / n1 + (C2 * C2 + S2 * S2) / n2);

  // Undoes the doubling of axial data, so their mean is reported between 0 and 180 degrees.
  const double todegrees = 180 / pi / (axial ? 2 : 1);
  QString s = columnheader(*columns);
  s += "<b><i>N</i>:</b><ind x=\"100\">" + countnumber(n1) +
       "<ind x=\"200\"><b><i>N</i> :</b><ind x=\"310\">" + countnumber(n2) + "<br>";
  s += "<b>Mean:</b><ind x=\"100\">" + g5(m1 * todegrees) + "<ind x=\"200\"><b>Mean:</b><ind x=\"310\">" +
       g5(m2 * todegrees) + "<br>";
  s += "<b>Res. length <i>R</i>:</b><ind x=\"100\">" + g5(R1) +
       "<ind x=\"200\"><b>Res. length <i>R</i> :</b><ind x=\"310\">" + g5(R2) + "<br><br>";
  s += "<b>Watson-Williams test for equal means</b><br>";
  s += "<b>Overall <i>kappa</i> :</b><ind x=\"100\">" + g5(kappa) + "<br>";
  s += "<b>Overall <i>R</i> :</b><ind x=\"100\">" + g5(R) + "<br>";
  s += "<b><i>U</i> :</b><ind x=\"100\">" + U + "<ind x=\"200\"><b><i>p</i> (same mean):</b><ind x=\"310\">" +
       p + "<br><br>";
  s += "<b>Mardia-Watson-Wheeler test for equal distributions</b><br>";
  // GAMMQ(1, W / 2) is the upper tail of chi-squared with 2 degrees of freedom, exp(-W / 2): W = 4
  // gives p = 0.135.
  s += "<b><i>W</i> :</b><ind x=\"100\">" + g5(W) + "<ind x=\"200\"><b><i>p</i> (same):</b><ind x=\"310\">" +
       g5(GAMMQ(1, W / 2)) + "<br>";
  circtwo_HTMLText->settext(s);
}

}  // namespace lumo
