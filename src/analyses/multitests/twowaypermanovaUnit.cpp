#include "analyses/multitests/twowaypermanovaUnit.h"

#include "analyses/multitests/permpairs.h"

#include <QComboBox>
#include <QPushButton>
#include <memory>

#include "analyses/common/distancebyindex.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/pooltask.h"
#include "app/reportview.h"
#include "numlib/distanceprogress.h"
#include "numlib/distances.h"
#include "numlib/numtext.h"
#include "numlib/permtests.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

QString num(double x, int digits) { return QString::fromStdString(formatg(x, digits)); }

// One row of the table: the source in bold, then its cells at the tab stops 100, 180, 220, 320, 400.
QString tablerow(const QString& source, const QStringList& cells) {
  static const int stops[] = {100, 180, 220, 320, 400};
  QString s = QStringLiteral("<b>") + source + QStringLiteral("</b>");
  for (qsizetype k = 0; k < cells.size(); ++k)
    s += QStringLiteral("<ind x=\"%1\">").arg(stops[k]) + cells[k];
  return s + QStringLiteral("<br>");
}

// Without a cell of two rows there is no residual to test against.
const char* replicated(const Tmyarray& a) {
  return a.numgroups1 * a.numgroups2 >= a.numrows ? "No replication, not supported" : nullptr;
}

}  // namespace

TtwowaypermanovaForm::TtwowaypermanovaForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setuptwowaywindow(this, *this, QStringLiteral("twowaypermanovaForm"), QStringLiteral("Two-way PERMANOVA"),
                    QStringLiteral("permanova-twoway.html"), [this] { compute(); });
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  showstopped(task_->addstopbutton(), TMSFMXHTMLText1);
}

TtwowaypermanovaForm::~TtwowaypermanovaForm() { releasetwowaycopy(*this); }

void TtwowaypermanovaForm::execute() {
  if (processing) return;
  if (!taketwowaycopy(this, *this, 2, "At least two levels required for each factor", replicated)) return;
  show();
  compute();
}

namespace {

// What one run reads and makes, held by the task so that nothing of the window is touched from it.
struct twowaypermanovarun {
  TarrayDD X, D;
  QStringList types;
  TarrayI A, B;
  bool asked = false;  // the distances were taken on the window's thread
  bool failed = false;
  twowaypermanovaresult r;
};

}  // namespace

void TtwowaypermanovaForm::compute() {
  if (!arr) return;
  std::int64_t P = 0;
  if (!readpermutationcount(NEdit, P)) return;
  const int index = corrCombo->currentIndex();
  errflag = 0;
  auto run = std::make_shared<twowaypermanovarun>();
  run->X = arr->arr;
  run->types = arr->datatypes;
  run->A = arr->group1nums;
  run->B = arr->group2nums;
  run->D = TarrayDD(M + 1, M + 1, 0.0);
  const int m = M, n = N, fa = nfacA, fb = nfacB;
  runguarded(
      [&] {
        // "Mixed" asks its user for its indices, so its distances are taken here; every other
        // index is computed by the task. The index's own message says what failed; the earlier
        // table stays.
        if (distancelabels().at(static_cast<std::size_t>(index)) == "Mixed") {
          if (!distancebyindex(index, run->X, M, N, run->types, this, run->D)) {
            errflag = 1;
            return;
          }
          run->asked = true;
        }
        task_->start(
            {},
            [run, index, P, m, n, fa, fb](Ttaskcontrol& control) {
              // One bar: the distances to 10 %, the permutations the rest.
              {
                const Tdistanceprogress scope(
                    [&control](double done, double total) { control.step(0.1 * done, total); });
                if (!run->asked && !distancebyindex(index, run->X, m, n, run->types, nullptr, run->D)) {
                  run->failed = true;
                  return;
                }
              }
              TarrayDD& D = run->D;
              for (int i = 1; i <= m; ++i)
                for (int j = 1; j <= m; ++j)
                  D[i][j] *= D[i][j];
              run->r = twowaypermanovatest(D, run->A, run->B, m, fa, fb, P, [&](std::int64_t k) {
                control.step(0.1 + 0.9 * static_cast<double>(k) / static_cast<double>(P), 1);
              });
            },
            [this, run, P](bool completed) {
              if (!completed || run->failed) {
                errflag = 1;
                return;
              }
              const twowaypermanovaresult& r = run->r;
              if (r.zeroerror) {
                errflag = 1;
                platform::showerror(QStringLiteral("Zero within-group sum of squares"));
                return;
              }
              const twowaysums& s = r.ss;
              QString report = QStringLiteral("<b>Two-way PERMANOVA</b><br><br>");
              report += QStringLiteral("<b>Permutation <i>N</i>:</b><ind x=\"100\">") + QString::number(P) +
                        QStringLiteral("<br><br>");
              report += QStringLiteral(
                  "<b>Source<ind x=\"100\">Sum of sqrs<ind x=\"180\">df<ind x=\"220\">Mean square<ind "
                  "x=\"320\"><i>F</i>"
                  "<ind x=\"400\"><i>p</i></b><br>");
              report += tablerow(arr->group1name, {num(s.ssa, 6), QString::number(r.dfA),
                                                   num(s.ssa / r.dfA, 5), num(r.FA, 5), num(r.pA, 5)});
              report += tablerow(arr->group2name, {num(s.ssb, 6), QString::number(r.dfB),
                                                   num(s.ssb / r.dfB, 5), num(r.FB, 5), num(r.pB, 6)});
              // An interaction without degrees of freedom (a 2 x 2 design with an empty cell) has no
              // test.
              report +=
                  tablerow(QStringLiteral("Interaction"),
                           r.dfAB > 0 ? QStringList{num(s.ssab, 6), QString::number(r.dfAB),
                                                    num(s.ssab / r.dfAB, 5), num(r.FAB, 5), num(r.pAB, 5)}
                                      : QStringList{num(s.ssab, 6), QString::number(r.dfAB)});
              report += tablerow(QStringLiteral("Residual"),
                                 {num(s.ssr, 6), QString::number(r.dfR), num(s.ssr / r.dfR, 5)});
              report += tablerow(QStringLiteral("Total"), {num(s.sst, 5), QString::number(M - 1)});
              TMSFMXHTMLText1->settext(report);
            });
      },
      {}, fpcheck::off);
}

}  // namespace lumo
