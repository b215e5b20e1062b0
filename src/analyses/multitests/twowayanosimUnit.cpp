#include "analyses/multitests/twowayanosimUnit.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "analyses/multitests/permpairs.h"
#include "app/pooltask.h"
#include "numlib/distanceprogress.h"
#include "numlib/permtests.h"
#include "platform/dialogs.h"

namespace lumo {

TtwowayanosimForm::TtwowayanosimForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setuptwowaywindow(this, *this, QStringLiteral("twowayanosimForm"), QStringLiteral("Two-way ANOSIM"),
                    QStringLiteral("two-way-anosim.html"), [this] { compute(); });
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  showstopped(task_->addstopbutton(), TMSFMXHTMLText1);
}

TtwowayanosimForm::~TtwowayanosimForm() { releasetwowaycopy(*this); }

void TtwowayanosimForm::execute() {
  // A new copy replaces a run under way; a refused one closes the window, which ends its run.
  if (!taketwowaycopy(this, *this, 2, "At least 2 levels required for each factor")) {
    if (!isVisible()) task_->stop();
    return;
  }
  show();
  compute();
}

namespace {

// A factor's test: ANOSIM within each of the nlevels levels of levels on the labels, the levels' R
// summed permutation by permutation. share gets how far it has come.
bool factortest(Ttwowayrun& run, const TarrayI& levels, int nlevels, const TarrayI& labels,
                const std::function<void(double)>& share, double& R, double& p) {
  const std::int64_t P = run.P;
  std::vector<double> Rsum(static_cast<std::size_t>(P), 0.0);
  R = 0;
  for (int b = 1; b <= nlevels; ++b) {
    const std::vector<int> rows = pairrows(levels, run.M, b, b);
    const int n = static_cast<int>(rows.size());
    // Each level's distances are a tenth of its part of the bar, its permutations the rest.
    const double from = (b - 1.0) / nlevels, part = 1.0 / nlevels;
    TarrayDD c;
    {
      const Tdistanceprogress scope(
          [&](double done, double total) { share(from + (total > 0 ? 0.1 * part * done / total : 0)); });
      if (!rankdist(run, rows, nullptr, c)) return false;
    }
    TarrayI h(n + 1, 0);
    for (int r = 0; r < n; ++r)
      h[r + 1] = labels[rows[static_cast<std::size_t>(r)]];
    double Rb = 0;
    // The level's labels are permuted by as many transpositions as the whole selection has rows.
    if (!anosimlevel(c, h, n, run.M, P, Rsum, Rb, [&](std::int64_t j) {
          share(from + part * (0.1 + 0.9 * static_cast<double>(j) / static_cast<double>(P)));
        })) {
      run.failure = QStringLiteral("Insufficient group level combinations");
      return false;
    }
    R += Rb;
  }
  p = averagedanosimp(R, Rsum, nlevels);
  return true;
}

// A level of one row has no pairs within it.
const char* onerowlevel(const Ttwowayrun& run) {
  auto single = [&](const TarrayI& levels, int nlevels) {
    for (int b = 1; b <= nlevels; ++b)
      if (pairrows(levels, run.M, b, b).size() == 1) return true;
    return false;
  };
  if (single(run.data.group2nums, run.nfacB)) return "Factor B contains level(s) with only one row";
  if (single(run.data.group1nums, run.nfacA)) return "Factor A contains level(s) with only one row";
  return nullptr;
}

}  // namespace

void TtwowayanosimForm::compute() {
  computetwowayanosim(
      this, *this, *task_, QStringLiteral("<b>Two-way ANOSIM</b>"), QString(),
      [](Ttwowayrun& run, bool factorA, const std::function<void(double)>& share, double& R, double& p) {
        const Tmyarray& d = run.data;
        if (factorA) return factortest(run, d.group2nums, run.nfacB, d.group1nums, share, R, p);
        return factortest(run, d.group1nums, run.nfacA, d.group2nums, share, R, p);
      },
      onerowlevel);
}

}  // namespace lumo
