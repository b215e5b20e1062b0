#include "analyses/spatial/quadratcountUnit.h"

#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "analyses/common/plotframe.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/reporttask.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/distributions.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

constexpr double d2 = 99999;

double morisita(double n, double X, double Q) { return n * (Q - X) / (X * X - X); }

}  // namespace

std::int32_t morisitarounds(std::int32_t n, std::int64_t total, double Id, const Tstepfunction& step) {
  const double X = static_cast<double>(total);
  const auto perround = static_cast<std::uint64_t>(std::max<std::int64_t>(total, 0));
  // The rounds read the second generator's sequence one after another, a draw per individual, so
  // round r (from 0) starts r total draws in and any core can run it from its own jumped state. The
  // generator then moves on by the draws rounded up to whole blocks of 2^16, as drawing them block by
  // block would leave it.
  constexpr std::uint64_t block = std::uint64_t(1) << 16;
  const std::uint64_t drawn = perround * static_cast<std::uint64_t>(morisitaroundcount);
  const std::uint32_t start = secondrandomtake((drawn + block - 1) / block * block);
  // Every round costs the same: a few runs of rounds a core, each with its own counts.
  const std::int64_t runs = std::min<std::int64_t>(morisitaroundcount, 4 * std::int64_t{parallelworkers()});
  std::atomic<std::int32_t> done{0}, farther{0};
  parallelfor(runs, [&](std::int64_t run) {
    const auto from = static_cast<std::int32_t>(run * morisitaroundcount / runs);
    const auto to = static_cast<std::int32_t>((run + 1) * morisitaroundcount / runs);
    std::vector<std::int64_t> counts(static_cast<std::size_t>(n));
    std::int32_t far = 0;
    // Below 2^21 quadrats the product state / 2^32 n is exact in a double, so its whole part is that
    // of the integer product.
    const bool small = n <= (1 << 21);
    const auto nq = static_cast<std::uint64_t>(n);
    for (std::int32_t r = from; r < to; ++r) {
      if (step) step(done.load(), morisitaroundcount);
      std::fill(counts.begin(), counts.end(), 0);
      std::int64_t Q = 0;
      const auto count = [&](std::uint32_t state) {
        const auto q =
            small ? static_cast<std::int64_t>((std::uint64_t{state} * nq) >> 32)
                  : std::min<std::int64_t>(static_cast<std::int64_t>(state / 4294967296.0 * n), n - 1);
        // (c + 1)^2 = c^2 + 2c + 1: the sum of squares kept exactly as the counts grow.
        Q += 2 * counts[static_cast<std::size_t>(q)]++ + 1;
      };
      // The round's draws in four stretches side by side, so that the four chains of the generator
      // overlap: the sum of squares does not depend on the order the individuals are counted in. The
      // last stretch takes the few draws past four quarters.
      const std::uint64_t quarter = perround / 4;
      std::uint32_t s0 = secondrandomjump(start, perround * static_cast<std::uint64_t>(r));
      std::uint32_t s1 = secondrandomjump(s0, quarter), s2 = secondrandomjump(s1, quarter);
      std::uint32_t s3 = secondrandomjump(s2, quarter);
      for (std::uint64_t k = 0; k < quarter; ++k) {
        s0 = secondrandomstep(s0);
        s1 = secondrandomstep(s1);
        s2 = secondrandomstep(s2);
        s3 = secondrandomstep(s3);
        count(s0);
        count(s1);
        count(s2);
        count(s3);
      }
      for (std::uint64_t k = 4 * quarter; k < perround; ++k) {
        s3 = secondrandomstep(s3);
        count(s3);
      }
      if (std::fabs(morisita(n, X, static_cast<double>(Q)) - 1) > std::fabs(Id - 1)) ++far;
      ++done;
    }
    farther += far;
  });
  return farther.load();
}

QString quadratcountreport(const TarrayD& x, const Tstepfunction& step) {
  const auto n = static_cast<std::int32_t>(x.length() - 1);
  double X = 0, Q = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    X += x[i];
    Q += x[i] * x[i];
  }
  const QString dash = QStringLiteral("-");
  QString Idtext = dash, Ftext = dash, ptext = dash, permtext = dash, Mutext = dash, Mctext = dash,
          Iptext = dash;
  // No individuals, or a single one, have no dispersion: every index divides by X^2 - X or X - 1.
  if (X * X - X != 0 && X - 1 != 0) {
    const double Id = morisita(n, X, Q);
    const double F = (Id * (X - 1) + n - X) / (n - 1);
    const double d1 = n - 1;
    // Both upper tails of F with (n - 1, 99999) degrees of freedom; F = 0 (all counts equal) is the
    // formula's limit 0, reached without dividing by F.
    double p = 0;
    if (F > 0) {
      double m = incompletebeta(d2 / 2, d1 / 2, d2 / (d2 + d1 * F));
      m += 1 - incompletebeta(d1 / 2, d2 / 2, d1 / (d1 + d2 / F));
      p = m > 1 ? 2 - m : m;
    }
    std::int32_t err = 0;
    const double c1 = GETCHI2(d1, 0.975, err), c2 = GETCHI2(d1, 0.025, err);
    const double Mu = (c1 - n + X) / (X - 1), Mc = (c2 - n + X) / (X - 1);
    double Ip = 0;
    if (Id > Mc && Mc > 1)
      Ip = 0.5 + 0.5 * (Id - Mc) / (n - Mc);
    else if (Id < Mc && Id >= 1)
      Ip = 0.5 * (Id - 1) / (Mc - 1);
    else if (Id < 1 && Id > Mu)
      Ip = -0.5 * (Id - 1) / (Mu - 1);
    else if (Mu < 1 && Id < Mu)
      Ip = -0.5 + 0.5 * (Id - Mu) / Mu;
    const std::int64_t total = std::max<std::int64_t>(static_cast<std::int64_t>(std::trunc(X)), 0);
    const double ppermut = (morisitarounds(n, total, Id, step) + 1) / 10000.0;
    Idtext = formatnumber(Id, 6);
    Ftext = formatnumber(F, 6);
    ptext = formatnumber(p, 6);
    permtext = formatnumber(ppermut, 6);
    Mutext = formatnumber(Mu, 6);
    Mctext = formatnumber(Mc, 6);
    Iptext = formatnumber(Ip, 6);
  }
  const QString tab = QStringLiteral("<ind x=\"150\">");
  QString s;
  s += "<b>Morisita index:</b>" + tab + Idtext + "<br>";
  s += "<b><i>F</i>:</b>" + tab + Ftext + "<br>";
  s += "<b><i>p</i> (random):</b>" + tab + ptext + "<br>";
  s += "<b><i>p</i> (permut):</b>" + tab + permtext + "<br><br>";
  s += "<b>Uniform index:</b>" + tab + Mutext + "<br>";
  s += "<b>Clumped index:</b>" + tab + Mctext + "<br>";
  s += "<b>Standardized Morisita:</b>" + tab + Iptext + "<br>";
  return s;
}

TquadratcountForm::TquadratcountForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("quadratcountForm"), QStringLiteral("Quadrat counts"), 380, 290);
  Layout1 = new QWidget(this);
  Layout1->setObjectName(QStringLiteral("Layout1"));
  quadcount_HTMLText = addreportcontent(Layout1, QStringLiteral("quadcount_HTMLText"));
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("quadracount.html"));
  task_ = std::make_unique<Treporttask>(this, processing, bottomPanel);
  placecontent(this, Layout1, bottomPanel);
}

TquadratcountForm::~TquadratcountForm() = default;

void TquadratcountForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP copy;
  if (!m->getcolumns(copy)) return;
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(copy);
    hide();
  };
  if (copy->columnlist.size() != 1) return refuse("One column must be selected");
  const TarrayD x = knownvalues(*copy->columnlist[0]);
  if (x.length() - 1 < 3) return refuse("At least 3 values required");
  task_->start(quadcount_HTMLText, [x](const Tstepfunction& step) { return quadratcountreport(x, step); });
  m->freecolumns(copy);
  show();
  bringtofront(this);
}

}  // namespace lumo
