/*
 * Builds the rows of an ANOVA table as marked-up strings in which each value follows a tab stop at
 * a fixed x. Header and rows line up only while they use the same stops, 100, 200, 250, 350 and
 * 450. Effect and error lines share one helper up to the mean square, and the effect line then
 * adds F and p.
 */
#include "analyses/univariate/anovalines.h"

#include "numlib/distributions.h"
#include "numlib/numtext.h"

namespace lumo {

QString anovanum(double x, int digits) { return QString::fromStdString(formatg(x, digits, 2)); }

QString anovatab(int x) { return QStringLiteral("<ind x=\"%1\">").arg(x); }

QString anovaheader() {
  return QStringLiteral("<b>") + anovatab(100) + QStringLiteral("Sum of sqrs") + anovatab(200) +
         QStringLiteral("df") + anovatab(250) + QStringLiteral("Mean square") + anovatab(350) +
         QStringLiteral("<i>F</i>") + anovatab(450) + QStringLiteral("<i>p</i> (same)</b><br>");
}

namespace {

QString start(const QString& name, double ss, int df, double ms) {
  return QStringLiteral("<b>") + name + QStringLiteral(":</b>") + anovatab(100) + anovanum(ss, 6) +
         anovatab(200) + QString::number(df) + anovatab(250) + anovanum(ms, 6);
}

}  // namespace

QString anovaeffectline(const QString& name, double ss, int df, double ms, double F, double p) {
  return start(name, ss, df, ms) + anovatab(350) + anovanum(F, 4) + anovatab(450) + anovanum(p, 4) +
         QStringLiteral("<br>");
}

QString anovaerrorline(const QString& name, double ss, int df, double ms) {
  return start(name, ss, df, ms) + QStringLiteral("<br>");
}

QString onelevelmessage(const QString& column) {
  return QStringLiteral("Column \"%1\" has one level: each factor needs at least two").arg(column);
}

// With F = 5, d1 = 2 and d2 = 10 the arguments are 5, 1 and 10 / (10 + 10) = 0.5. F = 0 makes the
// last one 1, and a growing F takes it towards 0.
double fuppertail(double F, int d1, int d2) { return incompletebeta(d2 / 2.0, d1 / 2.0, d2 / (d2 + d1 * F)); }

}  // namespace lumo
