/*
 * Computes exact and normal 95 % intervals for one typed proportion and a z test against a
 * hypothetical one. A click on the button passes the three texts to proportionreport, which parses
 * and checks them, calls clopperpearson for the exact interval and returns the finished report or
 * an error message as the text to show. The form keeps no numbers between clicks; the edit fields
 * are the only input.
 */
#include "analyses/univariate/proportionUnit.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "analyses/univariate/twobytwo.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/grfquantile.h"
#include "numlib/numtext.h"

namespace lumo {

namespace {

QString g(double x, int digits) { return QString::fromStdString(formatg(x, digits)); }

// An empty optional marks unreadable text, so a typed 0 stays distinct from a failure. The decimal
// separator is the one decimalseparator gives.
std::optional<double> number(const QString& text) {
  double x = 0;
  if (!strictstrtofloat(text.trimmed().toStdString(), decimalseparator(), x)) return std::nullopt;
  return x;
}

// Only a plain integer passes; empty text or a number with a decimal part gives no value.
std::optional<int> whole(const QString& text) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return n;
}

}  // namespace

// At x = 0 and x = n one bound is fixed at 0 or 1, because its formula would need an F quantile
// with zero degrees of freedom. Each computed bound uses a 2.5 % tail. For x = 0 and n = 10 the F
// quantile with 2 and 20 degrees of freedom is about 4.46, and the upper bound is 1 / (1 + 10 /
// 4.46) = 0.31.
void clopperpearson(int x, int n, double& lower, double& upper) {
  lower = x == 0 ? 0.0 : 1 / (1 + (n - x + 1) / (x * fcritical(2.0 * x, 2.0 * (n - x + 1), 0.975)));
  upper = x == n ? 1.0 : 1 / (1 + (n - x) / ((x + 1) * fcritical(2.0 * (x + 1), 2.0 * (n - x), 0.025)));
}

QString proportionreport(const QString& obs, const QString& n, const QString& hyp) {
  const auto p = number(obs);
  const auto p0 = number(hyp);
  const auto N = whole(n);
  const QString badp = QStringLiteral("Invalid value for observed proportion<br>");
  const QString badp0 = QStringLiteral("Invalid value for hypothetical proportion<br>");
  const QString badn = QStringLiteral("Invalid value for sample size N<br>");
  // All three texts must be readable before any range is checked, so an unreadable N is reported
  // ahead of a proportion of 2.
  if (!p) return badp;
  if (!p0) return badp0;
  if (!N) return badn;
  if (*p < 0 || *p > 1) return badp;
  // The ends 0 and 1 are excluded here, unlike for the observed proportion, because z divides by
  // the standard error under this value.
  if (*p0 <= 0 || *p0 >= 1) return badp0;
  if (*N < 2) return badn;
  // the observed count, halves to the even neighbour
  const int x = static_cast<int>(std::nearbyint(*p * *N));
  // z takes its standard error from the hypothetical proportion, the normal interval from the
  // observed one. With 0.6 against 0.5 and N = 100, z is 0.1 / 0.05 = 2 and the half width is 1.96
  // * 0.049 = 0.096.
  const double z = (*p - *p0) / std::sqrt(*p0 * (1 - *p0) / *N);
  const double half = 1.96 * std::sqrt(*p * (1 - *p) / *N);
  double lo = 0, hi = 0;
  clopperpearson(x, *N, lo, hi);
  return QStringLiteral("<b>Observed proportion:</b><ind x=\"170\">") + g(*p, 5) + QStringLiteral("<br>") +
         QStringLiteral("<b><i>N</i> </b>:<ind x=\"170\">") + QString::number(*N) + QStringLiteral("<br>") +
         QStringLiteral("<b>95% conf. interval (exact):</b><ind x=\"170\">(") + g(lo, 4) +
         QStringLiteral(" ") + g(hi, 4) + QStringLiteral(")<br>") +
         QStringLiteral("<b>95% conf. interval (normal):</b><ind x=\"170\">(") + g(*p - half, 4) +
         QStringLiteral(" ") + g(*p + half, 4) + QStringLiteral(")<br><br>") +
         QStringLiteral("<b>Hypothetical proportion:</b><ind x=\"170\">") + g(*p0, 5) +
         QStringLiteral("<br><br>") + QStringLiteral("<b><i>Z</i> </b>:<ind x=\"170\">") + g(z, 5) +
         QStringLiteral("<br>") + QStringLiteral("<b><i>p</i> (same)</b>:<ind x=\"170\">") +
         g(normaltwosided(z), 5) + QStringLiteral("<br><br>");
}

TproportionForm::TproportionForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("proportionForm"), QStringLiteral("Single proportion"), 400, 360);
  auto* content = withname(new QWidget(this), "Layout1");
  auto* form = new QFormLayout;
  obsEdit = withname(new QLineEdit(QStringLiteral("0"), content), "obsEdit");
  // The starting 0 is below the smallest accepted size of 2, so Compute gives a message until N is
  // filled in.
  nEdit = withname(new QLineEdit(QStringLiteral("0"), content), "nEdit");
  hypEdit = withname(new QLineEdit(QString::fromStdString(formatg(0.5)), content), "hypEdit");
  form->addRow(QStringLiteral("Observed proportion:"), obsEdit);
  form->addRow(QStringLiteral("Total sample size N:"), nEdit);
  form->addRow(QStringLiteral("Hypothetical proportion:"), hypEdit);
  tcomputeButton = withname(new QPushButton(QStringLiteral("Compute"), content), "tcomputeButton");
  tcomputeButton->setAutoDefault(false);
  p_HTMLText = withname(new Treportview(content), "p_HTMLText");
  auto* l = new QVBoxLayout(content);
  l->addLayout(form);
  l->addWidget(tcomputeButton, 0, Qt::AlignLeft);
  l->addWidget(p_HTMLText, 1);
  bottomPanel = new Tbottompanel(this, content, QStringLiteral("proportion.html"));
  bottomPanel->copyhandler = [this] { p_HTMLText->copytoclipboard(); };
  placecontent(this, content, bottomPanel);
  connect(tcomputeButton, &QPushButton::clicked, this, &TproportionForm::tcomputeButtonClick);
}

// Only the report is emptied; the typed numbers stay from the last use.
void TproportionForm::execute() {
  p_HTMLText->settext(QString());
  show();
  bringtofront(this);
}

void TproportionForm::tcomputeButtonClick() {
  runguarded(
      [this] { p_HTMLText->settext(proportionreport(obsEdit->text(), nEdit->text(), hypEdit->text())); });
}

}  // namespace lumo
