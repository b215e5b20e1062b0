/*
 * Compares two columns of counts by their Shannon and Simpson indices and writes the outcome as
 * report markup. The window's execute takes the two selected columns, drops missing cells, refuses
 * samples that cannot be tested and hands the rest to diversityttests, which needs no window. That
 * function reduces each sample to a Tsample and runs one and the same test on the pair of H values
 * and on the pair of D values. Value arrays here are 1-based with slot 0 unused, so k values have
 * length k + 1, while the column list is 0-based.
 */
#include "analyses/diversity/divttestUnit.h"

#include <cmath>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/distributions.h"
#include "numlib/diversity.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"
#include "sheet/selectioncopy.h"

namespace lumo {

namespace {

namespace divttestunit {
QString g5(double x) { return QString::fromStdString(formatg(x, 5, 2)); }
}  // namespace divttestunit

struct Tsample {
  double N = 0;
  double H = 0, VH = 0, D = 0, VD = 0;
};

// N has to be summed first, since the index and variance functions take it as the total of the
// counts. It must be above 0, which execute has checked before the report is built.
Tsample figures(const TarrayD& x) {
  Tsample s;
  for (int i = 1; i < x.length(); ++i)
    s.N += x[i];
  s.H = shannonentropy(x, s.N);
  s.VH = shannonvariance(x, s.N);
  s.D = simpsonsum(x, s.N);
  s.VD = simpsonvariance(x, s.N);
  return s;
}

// The lines of the two values of one index and, when their variances allow, of its test.
QString indextest(const QString& symbol, double T1, double V1, double N1, double T2, double V2, double N2,
                  bool last) {
  QString r = QStringLiteral("<b><i>") + symbol + QStringLiteral(":</i></b><ind x=\"100\">") +
              divttestunit::g5(T1) + QStringLiteral("<ind x=\"200\"><b><i>") + symbol +
              QStringLiteral(":</i></b><ind x=\"300\">") + divttestunit::g5(T2) + QStringLiteral("<br>");
  r += QStringLiteral("<b>Variance:</b><ind x=\"100\">") + divttestunit::g5(V1) +
       QStringLiteral("<ind x=\"200\"><b>Variance:</b><ind x=\"300\">") + divttestunit::g5(V2) +
       QStringLiteral("<br><br>");
  // The negated comparison sends a NaN variance this way too, not only a sum of 0. A single zero
  // variance is no obstacle: with V1 = 0 the degrees of freedom below reduce to N2.
  if (!(V1 + V2 > 0)) return r + QStringLiteral("t test failed due to zero variance<br><br>");
  const double t = (T1 - T2) / std::sqrt(V1 + V2);
  // With V1 = 0.01, N1 = 50, V2 = 0.03 and N2 = 100 this is 0.0016 / (0.000002 + 0.000009), about
  // 145.5; a difference T1 - T2 of 0.4 then gives t = 0.4 / 0.2 = 2.
  const double df = (V1 + V2) * (V1 + V2) / (V1 * V1 / N1 + V2 * V2 / N2);
  // The two-sided tail of the t distribution as an incomplete beta function: t = 0 gives 1, and
  // the sign of t has no effect.
  const double p = incompletebeta(df / 2, 0.5, df / (df + t * t));
  r += QStringLiteral("<b><i>t</i>:</b><ind x=\"100\">") + divttestunit::g5(t) + QStringLiteral("<br>");
  r += QStringLiteral("<b>df:</b><ind x=\"100\">") + divttestunit::g5(df) + QStringLiteral("<br>");
  r += QStringLiteral("<b><i>p</i>(same):</b><ind x=\"100\">") + divttestunit::g5(p) +
       (last ? QStringLiteral("<br>") : QStringLiteral("<br><br>"));
  return r;
}

namespace divttestunit {
// The known values of a column in row order; a column of texts has none.
TarrayD knownvalues(const Tcolumn& c) {
  // Counted first so that the array gets its exact length, from which execute reads the number of
  // values.
  int k = 0;
  for (int i = 1; i < c.vec.length(); ++i)
    if (!ismissing(c.vec[i])) ++k;
  TarrayD x(k + 1);
  for (int i = 1, to = 1; i < c.vec.length(); ++i)
    if (!ismissing(c.vec[i])) x[to++] = c.vec[i];
  return x;
}
}  // namespace divttestunit

}  // namespace

QString diversityttests(const QString& name1, const TarrayD& x1, const QString& name2, const TarrayD& x2) {
  const Tsample a = figures(x1), b = figures(x2);
  QString r = QStringLiteral("<b>Shannon index</b><br><br>");
  r += QStringLiteral("<b>") + name1 + QStringLiteral("</b><ind x=\"200\"><b>") + name2 +
       QStringLiteral("</b><br>");
  r += indextest(QStringLiteral("H"), a.H, a.VH, a.N, b.H, b.VH, b.N, false);
  r += QStringLiteral("<b>Simpson index</b><br><br>");
  r += indextest(QStringLiteral("D"), a.D, a.VD, a.N, b.D, b.VD, b.N, true);
  return r;
}

TdivttestForm::TdivttestForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("divttestForm"), QStringLiteral("Diversity t tests"), 460, 400);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  TMSFMXHTMLText1 = addreportcontent(content, QStringLiteral("TMSFMXHTMLText1"));
  bottomPanel = new Tbottompanel(this, content, QStringLiteral("diversityttest.html"));
  placecontent(this, content, bottomPanel);
}

void TdivttestForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP copy;
  if (!m->getcolumns(copy)) return;
  // Refusals after the columns were taken go through here, so that the columns are released and a
  // window still open from an earlier run is hidden.
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(copy);
    hide();
  };
  if (copy->columnlist.size() != 2) return refuse("Two columns must be selected");
  const TarrayD x1 = divttestunit::knownvalues(*copy->columnlist[0]),
                x2 = divttestunit::knownvalues(*copy->columnlist[1]);
  if (x1.length() - 1 < 3 || x2.length() - 1 < 3) return refuse("At least three values must be given");
  // Proportions of a negative count or of a total of 0 are no proportions.
  for (const TarrayD* x : {&x1, &x2}) {
    double sum = 0;
    bool negative = false;
    for (int i = 1; i < x->length(); ++i) {
      sum += (*x)[i];
      negative = negative || (*x)[i] < 0;
    }
    if (negative || sum == 0) return refuse("A column contains all zero or negative values");
  }
  // The names are copied before the columns are released; the values already stand in x1 and x2.
  const QString name1 = copy->columnlist[0]->name, name2 = copy->columnlist[1]->name;
  m->freecolumns(copy);
  // The variances of a one-taxon sample are 0; the report says so instead of dividing by them.
  runguarded([&] { TMSFMXHTMLText1->settext(diversityttests(name1, x1, name2, x2)); }, {}, fpcheck::off);
  show();
  bringtofront(this);
}

}  // namespace lumo
