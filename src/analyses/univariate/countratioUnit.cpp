/*
 * Turns three typed counts into a ratio with three simulated intervals. A click on the button
 * passes the edit texts to countratioreport, which checks them in order a, b, c and returns either
 * a message or the finished report text. The report fills one array twice, first with parametric
 * draws and then with bootstrap draws; each time it sorts the array and reads the interval ends at
 * fixed ranks. The bootstrap ends serve two intervals, one mirrored about the observed ratio and
 * one taken as they are.
 */
#include "analyses/univariate/countratioUnit.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"

namespace lumo {

namespace {

// One short of 100000 so that the ranks below come out whole: 100000 * 25 / 1000 = 2500 and 100000
// * 975 / 1000 = 97500. A new value should keep replicates + 1 a multiple of 40.
constexpr int replicates = 99999;
// positions of the 2.5 and 97.5 percentiles among the sorted replicates
constexpr int lowpos = (replicates + 1) * 25 / 1000, highpos = (replicates + 1) * 975 / 1000;

namespace countratiounit {
QString g5(double x) { return QString::fromStdString(formatg(x, 5)); }
}  // namespace countratiounit

// toInt fails on an empty field, on a fraction such as 2.5 and on a number too large for an int,
// so these come back as no count, just as a negative one does.
std::optional<int> count(const QString& text) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  // A negative count has no square root and no binomial draw.
  if (!ok || n < 0) return std::nullopt;
  return n;
}

}  // namespace

QString countratioreport(const QString& atext, const QString& btext, const QString& ctext) {
  const auto a = count(atext);
  if (!a) return QStringLiteral("Invalid value for a<br>");
  const auto b = count(btext);
  if (!b) return QStringLiteral("Invalid value for b<br>");
  const auto c = count(ctext);
  if (!c) return QStringLiteral("Invalid value for c<br>");
  // Past this point n is above 0 and a is below n, so the divisions by n and by 1 - pa have a
  // nonzero divisor and the redraw loop can end.
  if (*b + *c == 0) return QStringLiteral("b+c must be > 0<br>");
  const double r = static_cast<double>(*a + *c) / (*b + *c);
  const std::int64_t n = std::int64_t(*a) + *b + *c;

  TarrayD v(replicates + 1);
  // The arcsine of the square root of a proportion has a variance of about 1/(4n) whatever the
  // proportion, so one s serves both. Counts of 50, 50 and 50 give n = 150, ta = tc = 0.6155 and s
  // = 0.0408.
  const double ta = std::asin(std::sqrt(static_cast<double>(*a) / n));
  const double tc = std::asin(std::sqrt(static_cast<double>(*c) / n));
  const double s = std::sqrt(1.0 / (4.0 * n));
  for (int i = 1; i <= replicates; ++i) {
    const double ua = ta + s * normalrandom();
    const double uc = tc + s * normalrandom();
    const double qa = std::pow(std::sin(ua), 2), qc = std::pow(std::sin(uc), 2);
    // The ratio in proportions: b + c is n - a, so the divisor is 1 - qa. With qa = qc = 1/3 it is
    // (2/3)/(2/3) = 1.
    v[i] = (qa + qc) / (1 - qa);
  }
  sortvector(replicates, v);
  // Read now, because the bootstrap below overwrites v.
  const double plo = v[lowpos], phi = v[highpos];

  const double pa = static_cast<double>(*a) / n, pb = static_cast<double>(*b) / n;
  for (int i = 1; i <= replicates; ++i) {
    std::int64_t ka = 0, kb = 0, kc = 0;
    // A resample with every observation in a has no ratio and is drawn again, so all replicates
    // stay finite and the ranks stay valid.
    do {
      ka = binomialrandom(n, pa);
      // A three-way multinomial draw made of two binomials: b takes its share of what a left, and
      // c gets the rest, so the three add up to n. With 50, 50 and 50 the share is (1/3)/(2/3) =
      // 0.5.
      kb = pa < 1 ? binomialrandom(n - ka, pb / (1 - pa)) : 0;
      kc = n - ka - kb;
    } while (kb + kc == 0);
    v[i] = static_cast<double>(ka + kc) / static_cast<double>(kb + kc);
  }
  sortvector(replicates, v);
  const double blo = v[lowpos], bhi = v[highpos];

  auto interval = [](const char* label, double lo, double hi) {
    return QLatin1String(label) + QStringLiteral("<ind x=\"200\">") + countratiounit::g5(lo) +
           QStringLiteral("; ") + countratiounit::g5(hi) + QStringLiteral("<br>");
  };
  // The simple interval reflects the percentiles about r, so the upper one gives the lower end: r
  // = 1 with percentiles 0.8 and 1.3 gives 0.7 to 1.2.
  return QStringLiteral("<b><i>r</i> :</b><ind x=\"40\">") + countratiounit::g5(r) +
         QStringLiteral("<ind x=\"150\"><b><i>N</i> :</b><ind x=\"190\">") + QString::number(n) +
         QStringLiteral("<br><br>") + interval("<b>95% CI, parametric:</b>", plo, phi) +
         interval("<b>95% CI, bootstrap (simple):</b>", 2 * r - bhi, 2 * r - blo) +
         interval("<b>95% CI, bootstrap (percentile):</b>", blo, bhi);
}

TcountratioForm::TcountratioForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("countratioForm"),
                     QStringLiteral("Confidence interval on count ratio"), 420, 320);
  auto* content = withname(new QWidget(this), "Layout1");
  auto* form = new QFormLayout;
  aEdit = withname(new QLineEdit(QStringLiteral("50"), content), "aEdit");
  bEdit = withname(new QLineEdit(QStringLiteral("50"), content), "bEdit");
  cEdit = withname(new QLineEdit(QStringLiteral("50"), content), "cEdit");
  form->addRow(QStringLiteral("a:"), aEdit);
  form->addRow(QStringLiteral("b:"), bEdit);
  form->addRow(QStringLiteral("c:"), cEdit);
  computeButton = withname(new QPushButton(QStringLiteral("Compute"), content), "computeButton");
  computeButton->setAutoDefault(false);
  p_HTMLText = withname(new Treportview(content), "p_HTMLText");
  auto* l = new QVBoxLayout(content);
  l->addWidget(new QLabel(QStringLiteral("Confidence interval for ratio (a+c)/(b+c)"), content));
  l->addLayout(form);
  l->addWidget(computeButton, 0, Qt::AlignLeft);
  l->addWidget(p_HTMLText, 1);
  bottomPanel = new Tbottompanel(this, content, QStringLiteral("countratio.html"));
  bottomPanel->copyhandler = [this] { p_HTMLText->copytoclipboard(); };
  placecontent(this, content, bottomPanel);
  connect(computeButton, &QPushButton::clicked, this, &TcountratioForm::computeButtonClick);
}

void TcountratioForm::execute() {
  show();
  bringtofront(this);
}

void TcountratioForm::computeButtonClick() { compute(); }

void TcountratioForm::compute() {
  // The report is complete before settext runs, so a calculation that the guard ends leaves the
  // previous report in place.
  runguarded([this] { p_HTMLText->settext(countratioreport(aEdit->text(), bEdit->text(), cEdit->text())); });
}

}  // namespace lumo
