#include "analyses/multitests/boxmUnit.h"

#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "analyses/multitests/selectionrefusal.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reportview.h"
#include "app/windowparts.h"
#include "numlib/distributions.h"
#include "numlib/linearsystems.h"
#include "numlib/matrixhelpers.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

constexpr int replicates = 1999;

namespace boxmunit {
QString num(double x) { return QString::fromStdString(formatg(x, 5)); }
QString line(const QString& label, const QString& value) {
  return label + QStringLiteral("<ind x=\"150\">") + value + QStringLiteral("<br>");
}
}  // namespace boxmunit

}  // namespace

TboxmForm::TboxmForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("boxmForm"), QStringLiteral("Box's M test for equal var-covar"),
                     400, 300);
  Layout1 = withname(new QWidget(this), "Layout1");
  TMSFMXHTMLText1 = addreportcontent(Layout1, QStringLiteral("TMSFMXHTMLText1"));
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("boxm.html"));
  AniIndicator1 = bottomPanel->progressbar(QStringLiteral("AniIndicator1"));
  placecontent(this, Layout1, bottomPanel);
  task_ = std::make_unique<Tpooltask>(this, processing, AniIndicator1);
  task_->addstopbutton();
}

TboxmForm::~TboxmForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TboxmForm::execute() {
  if (!takeselection(arr)) return;
  auto refuse = [this](const char* message) { refuseselection(this, arr, message); };
  leaveoutincompleterows(*arr);
  n = arr->numrows;
  r = arr->numcolumns;
  g = arr->numgroups1;
  if (n < 4 || r < 2) return refuse("At least 4 rows and 2 columns required");
  if (g < 2) return refuse("At least two groups required");
  // A row without a group would count in n but in no group's matrix.
  for (int i = 1; i <= n; ++i)
    if (arr->group1nums[i] == missinggroup) return refuse("Group column can not contain unknown values");
  // Said until a first run ends: one that fails leaves the report empty, one stopped says so. An
  // earlier report stays until the new one replaces it, and after Stop.
  if (TMSFMXHTMLText1->text().isEmpty()) TMSFMXHTMLText1->settext(QStringLiteral("Computing ..."));
  show();
  compute();
}

void TboxmForm::det(TarrayDD& a, int nn, bool& err, double& logabs, double& sign) {
  TarrayI indx(nn + 1, 0);
  double d = 1;
  if (!ludecompose(a, nn, indx, d)) {
    err = true;
    logabs = -std::numeric_limits<double>::infinity();
    sign = 0;
    return;
  }
  ludeterminant(a, nn, d, sign, logabs);
}

double TboxmForm::cumf(double f, double dfn, double dfd) {
  // At or below 0 no evidence against equal matrices: the upper tail at 0.
  if (f <= 0) return 1;
  double x = dfd / (dfd + dfn * f);
  if (x > 0.5) x = 1 - dfn * f / (dfd + dfn * f);
  return incompletebeta(dfd / 2, dfn / 2, x);
}

namespace {

// What one run reads and makes, held by the task so that nothing of the window is touched from it.
struct boxmrun {
  TarrayDD x;
  TarrayI group;  // shuffled by the replicates
  QStringList groupnames, colnames;
  QStringList faults;  // shown in order when the run has ended
  QString report;      // empty when the observed statistic failed
};

}  // namespace

void TboxmForm::compute() {
  if (!arr) return;
  auto run = std::make_shared<boxmrun>();
  run->x = arr->arr;
  run->group = arr->group1nums;
  run->groupnames = arr->group1names;
  run->colnames = arr->colnames;
  task_->start(
      {},
      [run, n = n, r = r, g = g](Ttaskcontrol& control) {
        const TarrayDD& x = run->x;
        TarrayI& group = run->group;
        std::vector<int> sizes(static_cast<std::size_t>(g) + 1, 0);
        for (int i = 1; i <= n; ++i)
          ++sizes[static_cast<std::size_t>(group[i])];

        // Each statistic walks the n rows once: the bar counts rows over the observed statistic and
        // the replicates, and Stop ends the run between two rows.
        const double total = double(n) * (replicates + 1);
        double done = 0;
        // M of the groups as group holds them now; false when a determinant failed.
        auto statistic = [&](double& M, bool observed) {
          std::vector<std::vector<int>> rows(static_cast<std::size_t>(g) + 1);
          for (int i = 1; i <= n; ++i)
            rows[static_cast<std::size_t>(group[i])].push_back(i);
          TarrayDD P(r + 1, r + 1, 0.0);
          TarrayD mean(r + 1);
          double L = 0;
          for (int k = 1; k <= g; ++k) {
            const std::vector<int>& own = rows[static_cast<std::size_t>(k)];
            const int nk = static_cast<int>(own.size());
            TarrayDD C(r + 1, r + 1, 0.0);
            if (nk > 1) {
              // About the group's first row, so that a variable constant in the group has exactly
              // no variance there.
              for (int j = 1; j <= r; ++j) {
                const double origin = x[own[0]][j];
                double s = 0;
                for (int i : own)
                  s += x[i][j] - origin;
                mean[j] = origin + s / nk;
              }
              for (int i : own) {
                control.step(done++, total);
                for (int a = 1; a <= r; ++a) {
                  const double da = x[i][a] - mean[a];
                  for (int b = a; b <= r; ++b)
                    C[a][b] += da * (x[i][b] - mean[b]);
                }
              }
              for (int a = 1; a <= r; ++a)
                for (int b = a; b <= r; ++b)
                  C[b][a] = C[a][b] = C[a][b] / (nk - 1);
            }
            if (g < n)
              for (int a = 1; a <= r; ++a)
                for (int b = 1; b <= r; ++b)
                  P[a][b] += (nk - 1) * C[a][b] / (n - g);
            // The observed groups' matrices must be regular: a singular one has no log determinant,
            // and rounding would make one up.
            if (observed && nk > 1)
              if (const std::int32_t bad = singularcovariance(C, r)) {
                run->faults << singularmessage(
                    QStringLiteral("The covariance matrix of group ") + run->groupnames.value(k - 1), bad,
                    run->colnames);
                return false;
              }
            bool err = false;
            double logabs = 0, sign = 0;
            det(C, r, err, logabs, sign);
            if (err) {
              run->faults << QStringLiteral("Singular covariance matrix");
              return false;
            }
            if (sign > 0) L += (nk - 1) * logabs;
          }
          if (observed)
            if (const std::int32_t bad = singularcovariance(P, r)) {
              run->faults << singularmessage(QStringLiteral("The pooled covariance matrix"), bad, run->colnames);
              return false;
            }
          bool err = false;
          double logabs = 0, sign = 0;
          det(P, r, err, logabs, sign);
          if (err) {
            run->faults << QStringLiteral("Singular covariance matrix");
            return false;
          }
          if (sign <= 0) {
            if (observed) {
              run->faults << QStringLiteral("Non-positive determinant of pooled covariance matrix");
              return false;
            }
            M = -std::numeric_limits<double>::infinity();
            return true;
          }
          M = (n - g) * logabs - L;
          return true;
        };

        double M = 0;
        if (!statistic(M, true)) return;
        done = n;
        double S1 = 0, S2 = 0;
        for (int k = 1; k <= g; ++k) {
          const double nk = sizes[static_cast<std::size_t>(k)];
          if (nk > 1) {
            S1 += 1 / (nk - 1);
            S2 += 1 / ((nk - 1) * (nk - 1));
          }
        }
        const double rr = r, ng = n - g;
        const double c1 = (2 * rr * rr + 3 * rr - 1) / (6 * (rr + 1) * (g - 1)) * (S1 - 1 / ng);
        const double c2 = (rr - 1) * (rr + 2) / (6.0 * (g - 1)) * (S2 - 1 / (ng * ng));
        const double df1 = (g - 1) * rr * (rr + 1) / 2;
        const double df2 = (df1 + 2) / std::fabs(c2 - c1 * c1);
        const double F = M * (1 - c1 - df1 / df2) / df1;
        const double p = cumf(F, df1, df2);

        // The shuffles keep every group's size, so S1 and S2 hold for every replicate.
        int count = 0;
        bool failed = false;
        for (int rep = 1; rep <= replicates; ++rep) {
          for (int i = n; i >= 2; --i) {
            const int j = static_cast<int>(std::trunc(uniformrandom() * i)) + 1;
            std::swap(group[j], group[i]);
          }
          double Mr = 0;
          if (!statistic(Mr, false)) {
            failed = true;
            break;
          }
          if (Mr >= M) ++count;
          done = double(n) * (rep + 1);
        }
        const double mcp = (count + 1.0) / (replicates + 1);

        QString report = QStringLiteral("<b>Box\u00B4s <i>M</i> test</b><br><br>");
        report += boxmunit::line(QStringLiteral("<b>Box\u00B4s <i>M</i>:</b>"), boxmunit::num(M));
        report += boxmunit::line(QStringLiteral("<b><i>F</i>:</b>"), boxmunit::num(F));
        report += boxmunit::line(QStringLiteral("<b><i>df1; df2</i>:</b>"),
                                 boxmunit::num(df1) + QStringLiteral("; ") + boxmunit::num(df2));
        report += boxmunit::line(QStringLiteral("<b><i>p</i> (equal var-covar):</b>"), boxmunit::num(p));
        report += failed ? QStringLiteral("Monte Carlo test failed")
                         : boxmunit::line(QStringLiteral("<b>Monte Carlo <i>p</i>:</b>"), boxmunit::num(mcp));
        run->report = report;
      },
      [this, run](bool completed) {
        for (const QString& fault : run->faults)
          platform::showerror(fault);
        if (completed && !run->report.isEmpty())
          TMSFMXHTMLText1->settext(run->report);
        else if (TMSFMXHTMLText1->text() == QStringLiteral("Computing ..."))
          TMSFMXHTMLText1->settext(QString());
      });
}

}  // namespace lumo
