/*
 * Computes a two-way analysis of variance of a cases-by-raters block and derives six intraclass
 * correlations with their intervals from its mean squares. The window's execute takes a copy of
 * the selection, refuses blocks that are too small or have gaps, and runs intraclassreport under
 * the guard. The report text is all that outlives the call: the copy is released on success and on
 * refusal alike. An empty report is the sign of failure, with the reason in error.
 */
#include "analyses/univariate/intraclassUnit.h"

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/grfquantile.h"
#include "numlib/matrixhelpers.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

QString g6(double x) { return formatnumber(x, 6); }
QString g4(double x) { return formatnumber(x, 4); }
QString df(int d) { return QString::number(d); }

// Leaves the line open, so that the caller can add an F ratio before the break.
QString anovaline(const char* name, double ss, int d, double ms) {
  return QStringLiteral("<b>") + QLatin1String(name) + QStringLiteral(":</b><ind x=\"100\">") + g6(ss) +
         QStringLiteral("<ind x=\"200\">") + df(d) + QStringLiteral("<ind x=\"250\">") + g6(ms);
}

// The coefficient and its interval after the line's opening tags; close ends the line.
QString iccline(const QString& open, double icc, double lo, double hi, const char* close) {
  return open + QStringLiteral("<ind x=\"250\">") + g4(icc) + QStringLiteral("<ind x=\"330\">[") + g4(lo) +
         QStringLiteral(", ") + g4(hi) + QLatin1String(close);
}

}  // namespace

// Needs n and k of at least 2, or a degree of freedom below becomes 0 and is divided by. The
// scores (1, 2) and (3, 5), two cases by two raters, serve as the example in the comments that
// follow.
QString intraclassreport(const TarrayDD& data, int n, int k, QString& error) {
  TarrayDD x = data;
  subtractcellmean(x, n, k);
  const double Nt = double(n) * k;
  double T = 0, sumsq = 0, rows = 0, cols = 0;
  for (int i = 1; i <= n; ++i) {
    double r = 0;
    for (int j = 1; j <= k; ++j) {
      T += x[i][j];
      sumsq += x[i][j] * x[i][j];
      r += x[i][j];
    }
    rows += r * r;
  }
  for (int j = 1; j <= k; ++j) {
    double c = 0;
    for (int i = 1; i <= n; ++i)
      c += x[i][j];
    cols += c * c;
  }
  // CF removes the part of the raw sums that is due to the grand mean, whatever total is left in
  // x. The example has sums of squares of 6.25 for cases, 2.25 for raters and 0.25 for error, 8.75
  // in total.
  const double CF = T * T / Nt;
  const double SStotal = sumsq - CF, SScases = rows / k - CF, SSraters = cols / n - CF;
  const double SSerror = SStotal - SScases - SSraters;
  // Raters who differ by a constant, as in (1, 2) and (3, 4), leave no residual, and MSE is a
  // divisor further down. The test also catches a residual that rounding has pushed just below 0.
  if (SSerror <= 0) {
    error = QStringLiteral("Zero error sum-of-squares, can not continue");
    return {};
  }
  // Within cases is raters and residual taken together (2.25 + 0.25 = 2.5, with 1 + 1 = 2 degrees
  // of freedom), so these rows of the table overlap and do not add up to the total.
  const double SSwithin = SStotal - SScases;
  const int dfr = k - 1, dfc = n - 1, dfw = n * k - n, dfe = (n - 1) * (k - 1), dft = n * k - 1;
  const double MSC = SSraters / dfr, MSR = SScases / dfc, MSW = SSwithin / dfw, MSE = SSerror / dfe;

  // With MSR = 6.25, MSW = 1.25, MSE = 0.25 and MSC = 2.25 the single-rater coefficients are
  // 0.667, 0.706 and 0.923, and those for the mean of k raters 0.8, 0.828 and 0.96. Model 2 alone
  // has MSC in the divisor, so a constant difference between raters lowers it but not model 3.
  const double icc11 = (MSR - MSW) / (MSR + (k - 1) * MSW), icc1k = (MSR - MSW) / MSR;
  const double icc21 = (MSR - MSE) / (MSR + (k - 1) * MSE + k * (MSC - MSE) / n);
  const double icc2k = (MSR - MSE) / (MSR + (MSC - MSE) / n);
  const double icc31 = (MSR - MSE) / (MSR + (k - 1) * MSE), icc3k = (MSR - MSE) / MSR;

  // 0.025 in each tail makes the 95% interval.
  auto Fc = [](double d1, double d2) { return fcritical(d1, d2, 0.025); };
  const double F1 = MSR / MSW;
  // The limits are found for F and turned into coefficients by single and average below. The upper
  // limit multiplies by the critical value with the degrees of freedom swapped, which stands for
  // division by the lower-tail one.
  const double FL1 = F1 / Fc(n - 1, double(n) * (k - 1)), FU1 = F1 * Fc(double(n) * (k - 1), n - 1);
  // Model 2 mixes MSC and MSE in its error term, so no exact F applies; v is the approximate
  // degrees of freedom of that mixture. The example gives A = 1.41, B = 12.71, C = 3.41 and v =
  // 1.31, which must stay a fraction.
  const double rho = icc21, A = k * rho, B = A * MSC / MSE, C = n * ((k - 1) * rho + 1);
  const double v =
      double(k - 1) * (n - 1) * (B + C - A) * (B + C - A) / ((n - 1) * B * B + (C - A) * (C - A));
  const double Fs = Fc(n - 1, v), Fss = Fc(v, n - 1);
  const double J = k * MSC + (double(k) * n - k - n) * MSE;
  const double L2 = n * (MSR - Fs * MSE) / (Fs * J + n * MSR);
  const double U2 = n * (Fss * MSR - MSE) / (J + n * Fss * MSR);
  const double F3 = MSR / MSE;
  const double FL3 = F3 / Fc(n - 1, dfe), FU3 = F3 * Fc(dfe, n - 1);
  // The same formulas as icc11 and icc1k, written in F: F1 = 5 and k = 2 give 4/6 = 0.667 from
  // single and 0.8 from average.
  auto single = [k](double F) { return (F - 1) / (F + k - 1); };
  auto average = [](double F) { return 1 - 1 / F; };
  // Steps a single-rater value up to the mean of k raters (the Spearman-Brown formula): 0.706
  // becomes 0.828 for k = 2, in agreement with icc2k.
  auto fromsingle = [k](double r) { return k * r / ((k - 1) * r + 1); };

  QString s = QStringLiteral(
      "<b>ANOVA table</b><br><b><ind x=\"100\">Sum of sqrs<ind x=\"200\">df<ind x=\"250\">Mean square"
      "<ind x=\"350\"><i>F</i><br>");
  s += anovaline("Between raters", SSraters, dfr, MSC) + QStringLiteral("<ind x=\"350\">") + g4(MSC / MSE) +
       QStringLiteral("<br>");
  s += anovaline("Between cases", SScases, dfc, MSR) + QStringLiteral("<ind x=\"350\">") + g4(MSR / MSE) +
       QStringLiteral("<br>");
  s += anovaline("Within cases", SSwithin, dfw, MSW) + QStringLiteral("<br>");
  s += anovaline("Residual", SSerror, dfe, MSE) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Total:</b><ind x=\"100\">") + g6(SStotal) + QStringLiteral("<ind x=\"200\">") +
       df(dft) + QStringLiteral("<br><br>");
  s += QStringLiteral("<ind x=\"330\"><b>95% confidence</b><br>");
  const QString mean = QStringLiteral("<b><ind x=\"80\">Mean<ind x=\"160\">");
  s += iccline(QStringLiteral("<b>Model 1<ind x=\"80\">Individual<ind x=\"160\">ICC(1,1)</b>"), icc11,
               single(FL1), single(FU1), "]<br>");
  s += iccline(mean + QStringLiteral("ICC(1,k)</b>"), icc1k, average(FL1), average(FU1), "]<br>");
  // The coefficient most often reported stands out.
  s += iccline(QStringLiteral(
                   "<font color=\"claBrown\"><b>Model 2<ind x=\"80\">Individual<ind x=\"160\">ICC(2,1)</b>"),
               icc21, L2, U2, "]</font><br>");
  s += iccline(mean + QStringLiteral("ICC(2,k)</b>"), icc2k, fromsingle(L2), fromsingle(U2), "]<br>");
  s += iccline(QStringLiteral("<b>Model 3<ind x=\"80\">Individual<ind x=\"160\">ICC(3,1)</b>"), icc31,
               single(FL3), single(FU3), "]<br>");
  s += iccline(mean + QStringLiteral("ICC(3,k)</b>"), icc3k, average(FL3), average(FU3), "]<br>");
  return s;
}

TintraclassForm::TintraclassForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("intraclassForm"), QStringLiteral("Intraclass correlation"), 541,
                     295);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  anova_HTMLText = addreportcontent(content, QStringLiteral("anova_HTMLText"));
  bottomPanel = new Tbottompanel(this, content, QStringLiteral("intraclass.html"));
  placecontent(this, content, bottomPanel);
}

void TintraclassForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP arr;
  if (!m->getarray(arr, false)) return;
  // Shared exit once the copy has been taken: it releases the copy and hides the window, so an
  // earlier report does not stay on view. An empty message ends the command without a further
  // dialog.
  auto fail = [&](const QString& message) {
    if (!message.isEmpty()) platform::showerror(message);
    m->freearray(arr);
    hide();
  };
  const int n = arr->numrows, k = arr->numcolumns;
  if (n < 2 || k < 2) return fail(QStringLiteral("At least 2 rows and 2 columns required"));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= k; ++j)
      if (arr->arr[i][j] == missingvalue) return fail(QStringLiteral("Missing values not supported"));
  QString report, error;
  // Equal case totals leave no between-case variance to divide by: the guard ends the command.
  if (!runguarded([&] { report = intraclassreport(arr->arr, n, k, error); })) return fail({});
  if (report.isEmpty()) return fail(error);
  // Every path through fail lies above this line, so the copy is released once. The report is
  // plain text and no longer needs it.
  m->freearray(arr);
  anova_HTMLText->settext(report);
  show();
  bringtofront(this);
}

}  // namespace lumo
