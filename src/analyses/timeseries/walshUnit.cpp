#include "analyses/timeseries/walshUnit.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "analyses/common/seriesparts.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grscale.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// The sequency index is a 16-bit word.
constexpr std::int32_t maxvalues = 65536;

// The bits of v in reverse order, over `bits` bits.
std::uint32_t reversebits(std::uint32_t v, int bits) {
  std::uint32_t r = 0;
  for (int b = 0; b < bits; ++b, v >>= 1)
    r = (r << 1) | (v & 1);
  return r;
}

}  // namespace

TwalshForm::TwalshForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("walshForm"), QStringLiteral("Walsh-Hadamard transform"), 600, 470);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  const Tspectrumtabs t =
      addspectrumtabs(TabControl1, this, QStringLiteral("Sequency"), QStringLiteral("Power"));
  PaintBox1 = t.graph;
  graphsetButton = t.settings;
  TMSFMXGrid1 = t.grid;
  fLabel = addcaptionedvalue(t.labels, "Peak sequency:", "fLabel");
  powLabel = addcaptionedvalue(t.labels, "Peak power:", "powLabel");
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("walsh.html"));
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1}); };
  placecontent(this, Layout1, bottomPanel);
}

TwalshForm::~TwalshForm() {
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TwalshForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  if (!m->replacecolumns(columns)) return;
  auto fail = [this, m](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(columns);
  };
  if (columns->numcolumns != 1) return fail("One column must be selected");
  std::int32_t count = 0;
  TarrayD series = presentvalues(*columns->columnlist[0], count);
  if (count <= 3) return fail("At least four values must be given");
  if (count > maxvalues) return fail("At most 65536 values can be given");
  vec = std::move(series);
  n = count;
  if (!compute()) {
    m->freecolumns(columns);
    return;
  }
  show();
  bringtofront(this);
}

std::uint8_t TwalshForm::walsh(std::uint16_t w, double Q) {
  int nb = 1;
  for (std::uint32_t p = 1; p < w; p *= 2)
    ++nb;
  std::uint8_t result = 1;
  // Sequency order through the Gray code of w: bit d of w against bit d - 1 picks the binary digits
  // of Q that flip the sign.
  for (int d = 1; d <= nb; ++d) {
    const bool graybit = ((w >> d) & 1) != ((w >> (d - 1)) & 1);
    const double x = Q * std::ldexp(1.0, d);
    if (graybit && x - 2 * std::trunc(x / 2) >= 1) result = 1 - result;
  }
  return result;
}

void TwalshForm::WT(const TarrayI& x, TarrayD& y, std::int32_t n) {
  // The fast transform gives the sums in Hadamard (natural) order, where row h is the sign pattern
  // (-1)^popcount(h & j); the Walsh function of sequency i is the row whose index is the Gray code
  // of i with its bits reversed.
  std::vector<std::int64_t> h(n);
  for (std::int32_t j = 0; j < n; ++j)
    h[j] = x.at(j + 1);
  for (std::int32_t len = 1; len < n; len *= 2)
    for (std::int32_t start = 0; start < n; start += 2 * len)
      for (std::int32_t j = start; j < start + len; ++j) {
        const std::int64_t u = h[j], v = h[j + len];
        h[j] = u + v;
        h[j + len] = u - v;
      }
  int bits = 0;
  while ((std::int32_t(1) << bits) < n)
    ++bits;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::uint32_t gray = static_cast<std::uint32_t>(i) ^ (static_cast<std::uint32_t>(i) >> 1);
    y.at(i + 1) = static_cast<double>(h[reversebits(gray, bits)]);
  }
}

void TwalshForm::sequencyspectrum(const TarrayD& vec, std::int32_t n, TarrayD& xaxis, TarrayD& sequency) {
  std::int32_t a = 1;
  while (a < n)
    a *= 2;
  TarrayI xi(a + 1);
  for (std::int32_t i = 1; i <= n; ++i) {
    const double t = 2 * vec.at(i) - 1;
    // A value beyond the 32-bit range would wrap; the command ends instead.
    if (!(t > -2147483649.0 && t < 2147483648.0))
      throw std::runtime_error("Values must lie between -1073741823 and 1073741824");
    xi[i] = static_cast<std::int32_t>(t);
  }
  TarrayD X(a + 1);
  WT(xi, X, a);
  for (std::int32_t j = 1; j <= a; ++j)
    X[j] /= a;
  // The pair of functions with l sign changes per half, sine- and cosine-like, makes sequency l.
  const std::int32_t m = a / 2;
  xaxis = TarrayD(m + 2);
  sequency = TarrayD(m + 2);
  sequency[1] = X[1] * X[1];
  xaxis[1] = 0;
  for (std::int32_t l = 1; l <= m - 1; ++l) {
    sequency[l + 1] = X[2 * l] * X[2 * l] + X[2 * l + 1] * X[2 * l + 1];
    xaxis[l + 1] = static_cast<double>(l) / a;
  }
  sequency[m + 1] = X[a] * X[a];
  xaxis[m + 1] = 0.5;
}

bool TwalshForm::compute() {
  TarrayD axis, powers;
  if (!runguarded([&] { sequencyspectrum(vec, n, axis, powers); }, {}, fpcheck::off)) return false;
  xaxis = std::move(axis);
  sequency = std::move(powers);
  // Sequency 0 is left out; of equal powers the lowest sequency is the peak.
  const std::int32_t last = static_cast<std::int32_t>(sequency.length()) - 1;
  std::int32_t peak = 2;
  for (std::int32_t l = 3; l <= last; ++l)
    if (sequency[l] > sequency[peak]) peak = l;
  fLabel->setText(formatnumber(xaxis[peak], 4));
  powLabel->setText(formatnumber(sequency[peak], 4));
  columnsplot();
  filltable();
  return true;
}

void TwalshForm::columnsplot() {
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  setscale(grc);
  addpolyline(grc, xaxis, sequency, 2, 0xFF0000FF, Tstrokedash::solid, false, -1);
  autoscale(grc, false, true);
  PaintBox1->replot();
}

void TwalshForm::filltable() {
  Tresultupdate update(*TMSFMXGrid1);
  const int rows = static_cast<int>(xaxis.length());
  TMSFMXGrid1->setsize(2, rows);
  TMSFMXGrid1->setcell(0, 0, QStringLiteral("Sequency"));
  TMSFMXGrid1->setcell(1, 0, QStringLiteral("Power"));
  for (int r = 1; r < rows; ++r) {
    TMSFMXGrid1->setcell(0, r, formatnumber(xaxis[r], 5));
    TMSFMXGrid1->setcell(1, r, formatnumber(sequency[r], 5));
  }
}

}  // namespace lumo
