#include "analyses/multitests/twowayanosimUnit.h"

#include <cmath>
#include <vector>

#include "analyses/multitests/permpairs.h"
#include "app/busyguard.h"
#include "numlib/permtests.h"
#include "platform/dialogs.h"

namespace lumo {

TtwowayanosimForm::TtwowayanosimForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setuptwowaywindow(this, *this, QStringLiteral("twowayanosimForm"), QStringLiteral("Two-way ANOSIM"),
                    QStringLiteral("two-way-anosim.html"), [this] { compute(); });
}

TtwowayanosimForm::~TtwowayanosimForm() { releasetwowaycopy(*this); }

void TtwowayanosimForm::execute() {
  if (processing) return;
  if (!taketwowaycopy(this, *this, 2, "At least 2 levels required for each factor")) return;
  show();
  compute();
}

bool TtwowayanosimForm::factortest(const TarrayI& levels, int nlevels, const TarrayI& labels,
                                   const char* onerow, int index, std::int64_t P, Tbusyguard& busy, double& R,
                                   double& p) {
  std::vector<double> Rsum(static_cast<std::size_t>(P), 0.0);
  R = 0;
  for (int b = 1; b <= nlevels; ++b) {
    const std::vector<int> rows = pairrows(levels, M, b, b);
    const int n = static_cast<int>(rows.size());
    if (n == 1) {
      platform::showerror(QLatin1String(onerow));
      return false;
    }
    TarrayDD c;
    if (!rankdist(*arr, rows, index, this, c)) return false;
    TarrayI h(n + 1, 0);
    for (int r = 0; r < n; ++r)
      h[r + 1] = labels[rows[static_cast<std::size_t>(r)]];
    double Rb = 0;
    // The level's labels are permuted by as many transpositions as the whole selection has rows.
    if (!anosimlevel(c, h, n, M, P, Rsum, Rb, [&](std::int64_t j) {
          busy.progress(static_cast<int>(std::trunc(
              ((b - 1.0) / nlevels + static_cast<double>(j) / (static_cast<double>(P) * nlevels)) * 100)));
        })) {
      platform::showerror(QStringLiteral("Insufficient group level combinations"));
      return false;
    }
    R += Rb;
  }
  p = averagedanosimp(R, Rsum, nlevels);
  return true;
}

void TtwowayanosimForm::compute() {
  computetwowayanosim(
      this, *this, QStringLiteral("<b>Two-way ANOSIM</b>"), QString(),
      [this](bool factorA, int index, std::int64_t P, Tbusyguard& busy, double& R, double& p) {
        if (factorA)
          return factortest(arr->group2nums, nfacB, arr->group1nums,
                            "Factor B contains level(s) with only one row", index, P, busy, R, p);
        return factortest(arr->group1nums, nfacA, arr->group2nums,
                          "Factor A contains level(s) with only one row", index, P, busy, R, p);
      });
}

}  // namespace lumo
