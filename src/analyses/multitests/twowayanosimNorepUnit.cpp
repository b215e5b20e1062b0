#include "analyses/multitests/twowayanosimNorepUnit.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "analyses/multitests/permpairs.h"
#include "app/pooltask.h"
#include "numlib/permtests.h"

namespace lumo {

namespace {

// Counting rows is not enough: with one combination twice and another missing, a level's matrix
// would lose a row and hold another twice.
const char* everycombinationonce(const Tmyarray& a) {
  std::vector<int> seen(
      static_cast<std::size_t>(a.numgroups1 + 1) * static_cast<std::size_t>(a.numgroups2 + 1), 0);
  for (int i = 1; i <= a.numrows; ++i)
    ++seen[static_cast<std::size_t>(a.group1nums[i]) * static_cast<std::size_t>(a.numgroups2 + 1) +
           static_cast<std::size_t>(a.group2nums[i])];
  for (int x = 1; x <= a.numgroups1; ++x)
    for (int y = 1; y <= a.numgroups2; ++y)
      if (seen[static_cast<std::size_t>(x) * static_cast<std::size_t>(a.numgroups2 + 1) +
               static_cast<std::size_t>(y)] != 1)
        return "There must be one row for each group combination";
  return nullptr;
}

}  // namespace

TtwowayanosimNorepForm::TtwowayanosimNorepForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setuptwowaywindow(this, *this, QStringLiteral("twowayanosimNorepForm"),
                    QStringLiteral("Two-way ANOSIM without replication"),
                    QStringLiteral("two-way-anosim-without-replication.html"), [this] { compute(); });
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  showstopped(task_->addstopbutton(), TMSFMXHTMLText1);
}

TtwowayanosimNorepForm::~TtwowayanosimNorepForm() { releasetwowaycopy(*this); }

void TtwowayanosimNorepForm::execute() {
  // A new copy replaces a run under way; a refused one closes the window, which ends its run.
  if (!taketwowaycopy(this, *this, 3, "At least 3 levels required for each factor", everycombinationonce)) {
    if (!isVisible()) task_->stop();
    return;
  }
  show();
  compute();
}

namespace {

// The test of the factor whose nlabels levels are labels, one matrix for each of the nlevels levels
// of levels. False when a distance failed. share gets how far it has come.
bool norepfactortest(Ttwowayrun& run, const TarrayI& levels, int nlevels, const TarrayI& labels, int nlabels,
                     const std::function<void(double)>& share, double& R, double& p) {
  const std::int64_t P = run.P;
  // rowof[b][a]: the selection row of level a of the tested factor in level b of the other.
  TarrayII rowof(nlevels + 1, nlabels + 1, 0);
  for (int i = 1; i <= run.M; ++i)
    rowof[levels[i]][labels[i]] = i;
  const int K = nlabels * (nlabels - 1) / 2;
  TarrayDD V(K + 1, nlevels + 1, 0.0);
  TarrayI pi(nlabels + 1, 0);
  for (int a = 1; a <= nlabels; ++a)
    pi[a] = a;
  std::vector<int> rows(static_cast<std::size_t>(nlabels));
  // Column b of V: the ranked distances of level b with the row of level a at position pi[a].
  auto rankcolumn = [&](int b) {
    for (int a = 1; a <= nlabels; ++a)
      rows[static_cast<std::size_t>(pi[a] - 1)] = rowof[b][a];
    TarrayDD c;
    if (!rankdist(run, rows, nullptr, c)) return false;
    lowerranks(c, nlabels, V, b);
    return true;
  };
  // Every permutation takes the distances of all levels again: the observed ones are one step of
  // P + 1, each level a share of its step.
  const double steps = static_cast<double>(P) + 1;
  auto at = [&](std::int64_t j, int b) { share((static_cast<double>(j) + (b - 1.0) / nlevels) / steps); };
  for (int b = 1; b <= nlevels; ++b) {
    at(0, b);
    if (!rankcolumn(b)) return false;
  }
  R = meanspearman(V, K, nlevels);
  std::int64_t count = 0;
  for (std::int64_t j = 1; j <= P; ++j) {
    // The order goes on from one level to the next and from one permutation to the next.
    for (int b = 1; b <= nlevels; ++b) {
      at(j, b);
      randomtranspositions(pi, nlabels, nlabels);
      if (!rankcolumn(b)) return false;
    }
    if (meanspearman(V, K, nlevels) >= R) ++count;
  }
  p = permutationp(count, P);
  return true;
}

}  // namespace

void TtwowayanosimNorepForm::compute() {
  computetwowayanosim(
      this, *this, *task_, QStringLiteral("<b>Two-way ANOSIM without replicates</b>"), QStringLiteral("<br>"),
      [](Ttwowayrun& run, bool factorA, const std::function<void(double)>& share, double& R, double& p) {
        const Tmyarray& d = run.data;
        if (factorA)
          return norepfactortest(run, d.group2nums, run.nfacB, d.group1nums, run.nfacA, share, R, p);
        return norepfactortest(run, d.group1nums, run.nfacA, d.group2nums, run.nfacB, share, R, p);
      });
}

}  // namespace lumo
