/*
 * Estimates how many taxa an area holds from the quadrats each taxon was found in, and writes the
 * estimates as report markup. The window's execute stores the selected table with its size and
 * calls compute, which runs quadratreport as a task and has the text shown in the report view. The
 * report reduces the table to presences once; both the estimates of the original data and the
 * bootstrap replicates start from that reduction.
 */
#include "analyses/diversity/quadratUnit.h"

#include <cmath>
#include <vector>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/reporttask.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/descriptivestats.h"
#include "numlib/rarefaction.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

namespace quadratunit {
constexpr int replicates = 1000;
}  // namespace quadratunit

// An estimate or deviation that comes out infinite or NaN is shown as NA.
QString g6(double x) { return std::isfinite(x) ? formatnumber(x, 6) : QStringLiteral("NA"); }

QString line(const QString& label, const QString& value, const QString& sd = {}) {
  QString s = QStringLiteral("<b>") + label + QStringLiteral("</b><ind x=\"100\">") + value;
  if (!sd.isEmpty()) s += QStringLiteral("<ind x=\"200\">") + sd;
  return s + QStringLiteral("<br>");
}

QString header(const QString& label) {
  return QStringLiteral("<b>") + label + QStringLiteral("</b><ind x=\"200\"><b>Standard devs:</b><br><br>");
}

}  // namespace

QString quadratreport(const TarrayDD& a, int n, int m, const Tstepfunction& step) {
  // Per taxon the quadrats it is present in (a known value above 0), and the uniques of each quadrat.
  std::vector<std::vector<std::int32_t>> present(n);
  TarrayI k(n + 1), uniques(m + 1);
  for (int i = 1; i <= n; ++i) {
    for (int q = 1; q <= m; ++q) {
      const double v = a.at(i, q);
      // A missing cell counts as an absence. A taxon with 3, 0, missing, 1 in quadrats 1..4 gets
      // the list {1, 4} and k = 2; one found in quadrat 2 alone gets k = 1 and adds 1 to
      // uniques[2].
      if (!ismissing(v) && v > 0) present[i - 1].push_back(q);
    }
    k[i] = static_cast<std::int32_t>(present[i - 1].size());
    if (k[i] == 1) uniques[present[i - 1][0]] += 1;
  }
  const Tquadratestimates e = quadratestimates(k, m);
  QString s = header(QStringLiteral("Original data set:"));
  s += line(QStringLiteral("Observed S:"), QString::number(static_cast<qint64>(e.Sobs)));
  s += line(QStringLiteral("Chao 2:"), g6(e.chao2), g6(chao2sd(e, k, m)));
  s += line(QStringLiteral("Jackknife 1:"), g6(e.jack1), g6(jack1sd(k, uniques, m)));
  // No analytic deviation is computed for this estimate or the next, hence the fixed NA; the
  // replicates below supply one for both.
  s += line(QStringLiteral("Jackknife 2:"), g6(e.jack2), QStringLiteral("NA"));
  s += line(QStringLiteral("Bootstrap:"), g6(e.boot), QStringLiteral("NA")) + QStringLiteral("<br>");

  // The replicates come back 0-based, one record of estimates each; the loop spreads them over one
  // 1-based array per estimate, so that each can be given to mean and stdev.
  const std::vector<Tquadratestimates> boot = quadratbootstrap(present, m, quadratunit::replicates, step);
  TarrayD chao2(quadratunit::replicates + 1), jack1(quadratunit::replicates + 1),
      jack2(quadratunit::replicates + 1), bootstrap(quadratunit::replicates + 1);
  for (int r = 1; r <= quadratunit::replicates; ++r) {
    chao2[r] = boot[r - 1].chao2;
    jack1[r] = boot[r - 1].jack1;
    jack2[r] = boot[r - 1].jack2;
    bootstrap[r] = boot[r - 1].boot;
  }
  s += header(QStringLiteral("Bootstrap replicates, means:"));
  s += line(QStringLiteral("Chao 2:"), g6(mean(chao2)), g6(stdev(chao2)));
  s += line(QStringLiteral("Jackknife 1:"), g6(mean(jack1)), g6(stdev(jack1)));
  s += line(QStringLiteral("Jackknife 2:"), g6(mean(jack2)), g6(stdev(jack2)));
  s += line(QStringLiteral("Bootstrap:"), g6(mean(bootstrap)), g6(stdev(bootstrap)));
  return s;
}

TquadratForm::TquadratForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("quadratForm"), QStringLiteral("Quadrat richness"), 420, 360);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  TMSFMXHTMLText1 = addreportcontent(content, QStringLiteral("TMSFMXHTMLText1"));
  bottomPanel = new Tbottompanel(this, content, QStringLiteral("quadratrichness.html"));
  task_ = std::make_unique<Treporttask>(this, processing, bottomPanel);
  placecontent(this, content, bottomPanel);
}

// Ends the task while the window it works for is still whole. The destructor stands here because
// unique_ptr needs the complete type Treporttask to delete it.
TquadratForm::~TquadratForm() { task_.reset(); }

void TquadratForm::execute() {
  TmainForm* mf = mainForm();
  if (!mf) return;
  TmyarrayP copy;
  if (!mf->getarray(copy, false)) return;
  if (copy->numcolumns < 2) {
    platform::showerror(QStringLiteral("At least two columns (samples) required"));
    // With no table compute returns at once, so the refused selection does not leave the earlier
    // table to be reported again.
    arr.reset();
    hide();
    return;
  }
  arr = std::move(copy);
  // Both sizes must be set from the new table before compute, which copies them into the task so
  // that the report does not read members of the window while it runs.
  n = arr->numrows;
  m = arr->numcolumns;
  compute();
  show();
  bringtofront(this);
}

void TquadratForm::compute() {
  if (!arr) return;
  // The task holds the table it reads: a new selection replaces the window's meanwhile.
  task_->start(TMSFMXHTMLText1, [table = arr, n = n, m = m](const Tstepfunction& step) {
    return quadratreport(table->arr, n, m, step);
  });
}

}  // namespace lumo
