/*
 * Fits several dependent columns at once on the remaining ones and writes Wilks' tests, F tests
 * and coefficients into five labels and one table. A run goes straight through: the selection is
 * fetched, the user gives the number of dependents, missing values are replaced by column means,
 * and one least squares fit feeds every test. The first columns of the selection are the
 * dependents and the rest the independents, so column order decides the model. The data are held
 * only while a run lasts; the window then keeps just the text of its labels and cells.
 */
#include "analyses/linear/linmultimultiUnit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "numlib/multifits.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/descriptivestats.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

QString g4(double x) { return formatnumber(x, 4); }
namespace linmultimultiunit {
QString g5(double x) { return formatnumber(x, 5); }
}  // namespace linmultimultiunit
// Stands in a label or cell whose test has no value, so that a failed test leaves the other
// results readable.
const QString failed = QStringLiteral("error");
// The coefficient block is the widest: dependent, variable and five statistics. The two blocks
// above it leave the last column empty.
constexpr int tablecolumns = 7;

// T = E + H.
TarrayDD total(const TarrayDD& E, const TarrayDD& H, int q) {
  // Matrices here are used from index 1, hence the extra row and column.
  TarrayDD T(q + 1, q + 1);
  for (int i = 1; i <= q; ++i)
    for (int l = 1; l <= q; ++l)
      T[i][l] = E[i][l] + H[i][l];
  return T;
}

}  // namespace

TlinmultimultiForm::TlinmultimultiForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("linmultimultiForm"),
                     QStringLiteral("Multivariate multiple linear regression"), 600, 450);
  Layout1 = withname(new QWidget(this), "Layout1");
  auto* content = new QVBoxLayout(Layout1);
  content->setContentsMargins(0, 0, 0, 0);
  Panel1 = withname(new QGroupBox(QStringLiteral("Overall MANOVA"), Layout1), "Panel1");
  auto* labels = new QGridLayout(Panel1);
  const std::pair<const char*, const char*> captions[] = {{"Label1", "Wilks' lambda:"},
                                                          {"Label2", "F:"},
                                                          {"Label3", "df1:"},
                                                          {"Label4", "df2:"},
                                                          {"Label5", "p(regression)"}};
  // Pointers to the members let the loop below set them; all three lists must keep the same order,
  // because entry k of each describes the same statistic.
  QLabel** captionlabels[] = {&Label1, &Label2, &Label3, &Label4, &Label5};
  QLabel** valuelabels[] = {&lambdaLabel, &FLabel, &df1Label, &df2Label, &pregLabel};
  const char* valuenames[] = {"lambdaLabel", "FLabel", "df1Label", "df2Label", "pregLabel"};
  for (int k = 0; k < 5; ++k) {
    *captionlabels[k] = withname(new QLabel(QLatin1String(captions[k].second), Panel1), captions[k].first);
    *valuelabels[k] = withname(new QLabel(Panel1), valuenames[k]);
    labels->addWidget(*captionlabels[k], 0, 2 * k);
    labels->addWidget(*valuelabels[k], 0, 2 * k + 1);
  }
  content->addWidget(Panel1);
  TMSFMXGrid1 = withname(new Tresultgrid(Layout1), "TMSFMXGrid1");
  TMSFMXGrid1->setSelectionMode(QAbstractItemView::NoSelection);
  TMSFMXGrid1->setdefaultcolwidth(79);
  content->addWidget(TMSFMXGrid1, 1);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("linearmod-multimulti.html"));
  placecontent(this, Layout1, bottomPanel);
}

TlinmultimultiForm::~TlinmultimultiForm() { release(); }

// May be called repeatedly: after the first call arr is null and nothing is left to hand back. The
// main window can be absent, and then only the pointer is dropped.
void TlinmultimultiForm::release() {
  if (arr && mainForm()) mainForm()->freearray(arr);
  arr.reset();
}

// From getarray on, each way out passes through release. An answer that is empty or not an integer
// ends the run without a message from here.
void TlinmultimultiForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  release();
  if (!m->getarray(arr, false)) return;
  QString text;
  if (!platform::inputquery(QStringLiteral("Linear regression"), QStringLiteral("Number of dependent vars:"),
                            text) ||
      text.isEmpty())
    return release();
  int count = 0;
  if (!platform::readinteger(text, count)) return release();
  const int columns = arr->numcolumns;
  // At least one dependent and one independent variable, or the fit has nothing to work on.
  if (count < 1 || count > columns - 1) {
    platform::showerror(QStringLiteral("Invalid number of dependent variables"));
    return release();
  }
  if (arr->numrows <= columns - count) {
    platform::showerror(QStringLiteral("Need more rows than independent variables"));
    return release();
  }
  // compute takes its dimensions from these fields, so they are set before it runs. With 5 columns
  // and 2 dependents, p is 3.
  depn = count;
  n = arr->numrows;
  p = columns - count;
  meansubstitute(arr->arr);
  err = 0;
  const bool ran = runguarded([this] { compute(); }, {}, fpcheck::off);
  // Covers a compute that ended before its own release; after a normal run this does nothing.
  release();
  if (!ran || err != 0) return;
  show();
  bringtofront(this);
}

void TlinmultimultiForm::compute() {
  const int q = depn;
  // Both references point into arr, so they must not be used once release has been called.
  const TarrayDD& data = arr->arr;
  const QStringList& names = arr->colnames;
  Tmultifit fit;
  if (!multifit(data, n, 1, q, q + 1, p, fit)) {
    err = 1;
    platform::showerror(QStringLiteral("Matrix not invertible - multiple regression failed"));
    release();
    return;
  }
  // A constant dependent leaves nothing to explain, and its tests would divide 0 by 0.
  for (int i = 1; i <= q; ++i)
    if (fit.sst[i] == 0) {
      err = 1;
      platform::showerror(QStringLiteral("All values of the dependent variable ") + names.value(i - 1) +
                          QStringLiteral(" equal - multiple regression failed"));
      release();
      return;
    }

  Tresultgrid& g = *TMSFMXGrid1;
  Tresultupdate bracket(g);
  // Rows of the three blocks, each a title, a heading and its lines. With p = 3 and q = 2 the
  // independents fill rows 2 to 4, depstart is 5, the dependents fill rows 7 and 8, coefstart is 9
  // and the coefficients run from row 11 to 18, 19 rows in all.
  const int depstart = p + 2, coefstart = p + q + 4;
  g.setsize(tablecolumns, p + q + 6 + q * (p + 1));
  g.clearcells();
  g.Cells(0, 0) = QStringLiteral("Tests on independent variables");
  g.Cells(0, depstart) = QStringLiteral("Tests on dependent variables");
  g.Cells(0, coefstart) = QStringLiteral("Regression coefficients and statistics");
  for (int r : {0, depstart, coefstart})
    g.mergecells(0, r, tablecolumns);
  // Shared by the first two blocks; the second puts R^2 in place of Wilks' lambda and so starts at
  // the second heading.
  const char* testheads[] = {"Wilks lambda", "F", "df1", "df2", "p"};
  for (int c = 1; c <= 5; ++c)
    g.Cells(c, 1) = QLatin1String(testheads[c - 1]);
  g.Cells(1, depstart + 1) = QStringLiteral("R^2");
  for (int c = 2; c <= 5; ++c)
    g.Cells(c, depstart + 1) = QLatin1String(testheads[c - 1]);
  const char* coefheads[] = {"Coeff.", "Std.err.", "t", "p", "R^2"};
  for (int c = 2; c <= 6; ++c)
    g.Cells(c, coefstart + 1) = QLatin1String(coefheads[c - 2]);

  // Coefficients, block by dependent.
  for (int i = 1; i <= q; ++i) {
    // Each dependent takes p + 1 rows, the constant first. With p = 3 and q = 2 the blocks start
    // at rows 11 and 15.
    const int first = (i - 1) * (p + 1) + p + q + 6;
    const TarrayD y = matrixcolumn(data, i, n);
    g.Cells(0, first) = names.value(i - 1);
    for (int j = 1; j <= p + 1; ++j) {
      // Coefficient j = 1 is the constant, so coefficient j belongs to data column q + j - 1,
      // whose name, counted from 0, is at q + j - 2.
      const int r = first + j - 1;
      g.Cells(1, r) = j == 1 ? QStringLiteral("Constant") : names.value(q + j - 2);
      const Tcoefficient c = coefficientstats(fit, j, i);
      g.Cells(2, r) = linmultimultiunit::g5(c.coeff);
      g.Cells(3, r) = linmultimultiunit::g5(c.stderror);
      g.Cells(4, r) = linmultimultiunit::g5(c.t);
      g.Cells(5, r) = linmultimultiunit::g5(c.p);
      if (j > 1)
        g.Cells(6, r) = linmultimultiunit::g5(singlersquared(y, matrixcolumn(data, q + j - 1, n), n));
    }
  }

  // The whole regression, by Rao's F.
  const Traodf overall = raodf(q, p, n - p - 1);
  df1Label->setText(QString::number(q * p));
  // Rao's second degrees of freedom need not be whole, so they are formatted as a real number,
  // unlike df1.
  df2Label->setText(g4(overall.df2));
  // The determinant of the error matrix is the numerator of each lambda below, so it is computed
  // once and shared by the overall test and those of the single variables.
  const Tdeterminant detE = lufactordeterminant(fit.E, q);
  bool manova = detE.ok;
  // Clearing manova turns only the Wilks tests into errors; the F tests of the dependents and the
  // coefficients are still filled in.
  if (n < q + 2) {
    platform::showerror(QStringLiteral("Need two more cases than variables for MANOVA"));
    manova = false;
  }
  double lambda = 0;
  if (!manova || !wilkslambda(detE, total(fit.E, fit.H, q), q, lambda)) {
    for (QLabel* l : {lambdaLabel, FLabel, pregLabel})
      l->setText(failed);
  } else {
    lambdaLabel->setText(g4(lambda));
    // The comparison with 0 is also false for NaN, so an undefined F ends in the error text as
    // well.
    const double F = raoF(lambda, overall);
    if (F > 0) {
      FLabel->setText(g4(F));
      pregLabel->setText(g4(fprobability(F, overall.df1, overall.df2)));
    } else {
      FLabel->setText(failed);
      pregLabel->setText(failed);
    }
  }

  // Each independent variable against the fit without it.
  const Traodf single{1, double(q), double(n - p - q)};
  for (int j = 1; j <= p; ++j) {
    const int r = j + 1;
    g.Cells(0, r) = names.value(q + j - 1);
    g.Cells(3, r) = QString::number(q);
    g.Cells(4, r) = g4(single.df2);
    TarrayDD Hj;
    // Hj receives the variation lost by leaving variable j out. If that fails, the whole row is
    // blanked after the error text, including the degrees of freedom just written.
    if (!dropvariable(fit, j, Hj)) {
      g.Cells(1, r) = failed;
      for (int c = 2; c <= 5; ++c)
        g.Cells(c, r) = QString();
      continue;
    }
    double lj = 0;
    if (!manova || !wilkslambda(detE, total(fit.E, Hj, q), q, lj)) {
      for (int c : {1, 2, 5})
        g.Cells(c, r) = failed;
      continue;
    }
    g.Cells(1, r) = g4(lj);
    const double F = raoF(lj, single);
    if (F > 0) {
      g.Cells(2, r) = g4(F);
      g.Cells(5, r) = g4(fprobability(F, single.df1, single.df2));
    } else {
      g.Cells(2, r) = failed;
      g.Cells(5, r) = failed;
    }
  }

  // Each dependent variable on all the independent ones.
  for (int i = 1; i <= q; ++i) {
    const int r = p + 3 + i;
    const double SSR = fit.ssr[i], SSE = fit.sse[i];
    const double df2 = n - p - 1;
    g.Cells(0, r) = names.value(i - 1);
    g.Cells(1, r) = g4(SSR / (SSR + SSE));
    g.Cells(3, r) = QString::number(p);
    g.Cells(4, r) = QString::number(n - p - 1);
    // Mean square of the regression over that of the error. With SSR = 80, SSE = 20, p = 2 and n =
    // 13, R^2 is 0.8, df2 is 10 and F is 40 / 2 = 20.
    const double F = (SSR / p) / (SSE / df2);
    if (F > 0) {
      g.Cells(2, r) = g4(F);
      g.Cells(5, r) = g4(fprobability(F, p, df2));
    } else {
      g.Cells(2, r) = failed;
      g.Cells(5, r) = failed;
    }
  }
  release();
}

}  // namespace lumo
