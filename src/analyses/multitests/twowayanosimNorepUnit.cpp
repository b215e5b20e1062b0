#include "analyses/multitests/twowayanosimNorepUnit.h"

#include <cmath>
#include <vector>

#include "app/busyguard.h"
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
}

TtwowayanosimNorepForm::~TtwowayanosimNorepForm() { releasetwowaycopy(*this); }

void TtwowayanosimNorepForm::execute() {
  if (processing) return;
  if (!taketwowaycopy(this, *this, 3, "At least 3 levels required for each factor", everycombinationonce))
    return;
  show();
  compute();
}

bool TtwowayanosimNorepForm::factortest(const TarrayI& levels, int nlevels, const TarrayI& labels,
                                        int nlabels, int index, std::int64_t P, Tbusyguard& busy, double& R,
                                        double& p) {
  // rowof[b][a]: the selection row of level a of the tested factor in level b of the other.
  TarrayII rowof(nlevels + 1, nlabels + 1, 0);
  for (int i = 1; i <= M; ++i)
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
    if (!rankdist(*arr, rows, index, this, c)) return false;
    lowerranks(c, nlabels, V, b);
    return true;
  };
  for (int b = 1; b <= nlevels; ++b)
    if (!rankcolumn(b)) return false;
  R = meanspearman(V, K, nlevels);
  std::int64_t count = 0;
  for (std::int64_t j = 1; j <= P; ++j) {
    if (j % 1000 == 0)
      busy.progress(static_cast<int>(std::trunc(static_cast<double>(j) / static_cast<double>(P) * 100)));
    // The order goes on from one level to the next and from one permutation to the next.
    for (int b = 1; b <= nlevels; ++b) {
      randomtranspositions(pi, nlabels, nlabels);
      if (!rankcolumn(b)) return false;
    }
    if (meanspearman(V, K, nlevels) >= R) ++count;
  }
  p = permutationp(count, P);
  return true;
}

void TtwowayanosimNorepForm::compute() {
  computetwowayanosim(
      this, *this, QStringLiteral("<b>Two-way ANOSIM without replicates</b>"), QStringLiteral("<br>"),
      [this](bool factorA, int index, std::int64_t P, Tbusyguard& busy, double& R, double& p) {
        if (factorA) return factortest(arr->group2nums, nfacB, arr->group1nums, nfacA, index, P, busy, R, p);
        return factortest(arr->group1nums, nfacA, arr->group2nums, nfacB, index, P, busy, R, p);
      });
}

}  // namespace lumo
