/*
 * Builds the tabbed frame that the point pattern windows have in common and runs their tests
 * against random patterns. Points come in through takepoints, which has takestudypoints read the
 * selection and studyrectangle bound it. simulatepatterns then fills that rectangle with random
 * patterns and hands each to the caller's evaluate, and simulationenvelope reduces the values
 * gathered per pattern to limits at each distance. Points, patterns and distances are numbered
 * from 1, so an array for N of them has length N + 1.
 */
#include "analyses/spatial/pointsimulation.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "analyses/common/columnpairs.h"
#include "analyses/common/plotframe.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "numlib/parallelfor.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"

namespace lumo {

Tpointframe makepointframe(QWidget* window, const QString& name, const QString& caption,
                           const QString& helppage) {
  Tplotframe f = maketabbedplotframe(window, name, caption, 540, 470, QStringLiteral("Plot"), helppage);
  Tpointframe p;
  p.Layout1 = window->findChild<QWidget*>(QStringLiteral("Layout1"));
  p.TabControl1 = f.tabs;
  p.optionPanel = f.optionPanel;
  p.options = f.options;
  p.graphsetButton = f.graphsetButton;
  p.graphsetButton->setObjectName(QStringLiteral("graphsetButton"));
  p.PaintBox1 = f.PaintBox1;
  p.bottomPanel = f.bottomPanel;
  p.TMSFMXGrid1 = addgridtab(p.TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Numbers"));
  // The plot tab has index 0 and the grid tab, added just above, index 1; the names depend on that
  // order.
  p.TabItemPlot = withname(p.TabControl1->widget(0), "TabItemPlot");
  p.TabItemNumbers = withname(p.TabControl1->widget(1), "TabItemNumbers");
  p.TabControl1->setCurrentIndex(0);
  p.TMSFMXProgressBar1 = p.bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  QImage bitmap(360, 380, QImage::Format_ARGB32_Premultiplied);
  // A QImage made from a size alone has undefined pixels, so it is filled before anything shows
  // it.
  bitmap.fill(Qt::white);
  p.PaintBox1->graph()->bitmap = bitmap;
  return p;
}

// The stretch takes the spare height and keeps the controls together at the top. A control added
// after this call would land below the gap.
void finishpointframe(const Tpointframe& frame) { frame.options->addStretch(1); }

void addoptioncaption(const Tpointframe& frame, const char* text) {
  frame.options->addWidget(
      new QLabel(QStringLiteral("<b>") + QLatin1String(text) + QStringLiteral("</b>"), frame.optionPanel));
}

QComboBox* addoptioncombo(const Tpointframe& frame, const char* caption, const char* name,
                          const QStringList& items, int selected) {
  addoptioncaption(frame, caption);
  auto* box = withname(new QComboBox(frame.optionPanel), name);
  box->addItems(items);
  box->setCurrentIndex(selected);
  frame.options->addWidget(box);
  return box;
}

QLineEdit* addoptionedit(const Tpointframe& frame, const char* caption, const char* name) {
  frame.options->addWidget(new QLabel(QLatin1String(caption), frame.optionPanel));
  auto* e = withname(new QLineEdit(frame.optionPanel), name);
  frame.options->addWidget(e);
  return e;
}

QPushButton* addoptionbutton(const Tpointframe& frame, const char* caption, const char* name) {
  auto* b = withname(new QPushButton(QLatin1String(caption), frame.optionPanel), name);
  b->setAutoDefault(false);
  frame.options->addWidget(b);
  return b;
}

// Blanks around the text are ignored. Use value only when the result is true.
bool readoptionnumber(const QLineEdit* edit, double& value) {
  return strictstrtofloat(edit->text().trimmed().toStdString(), decimalseparator(), value);
}

bool takestudypoints(TcolumnsP& columns, TarrayD& x, TarrayD& y, std::int32_t& n, Tstudyrect& rect,
                     QWidget* window) {
  if (!takepointcolumns(columns, x, y, window)) return false;
  // Element 0 holds no point: a length of 11 means 10 points.
  n = static_cast<std::int32_t>(x.length() - 1);
  rect = studyrectangle(x, y, n);
  // A is width times height, so points that all share one x or one y give 0 and are refused here.
  if (rect.A > 0) return true;
  platform::showerror(QStringLiteral("Zero area"));
  mainForm()->freecolumns(columns);
  window->hide();
  return false;
}

Tstudyrect studyrectangle(const TarrayD& x, const TarrayD& y, std::int32_t N) {
  // The search starts from point 1, so N must be at least 1.
  double x0 = x.at(1), x1 = x.at(1), y0 = y.at(1), y1 = y.at(1);
  for (std::int32_t i = 2; i <= N; ++i) {
    x0 = std::min(x0, x[i]);
    x1 = std::max(x1, x[i]);
    y0 = std::min(y0, y[i]);
    y1 = std::max(y1, y[i]);
  }
  Tstudyrect r;
  r.rangex = x1 - x0;
  r.rangey = y1 - y0;
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // For x from 0 to 10 the half width is 5 * 1.001 = 5.005, giving edges at -0.005 and 10.005
  // about the centre 5. A is taken from these widened edges, not from rangex and rangey.
  const double hw = r.rangex / 2 * 1.001, hh = r.rangey / 2 * 1.001;
  r.minx = cx - hw;
  r.maxx = cx + hw;
  r.miny = cy - hh;
  r.maxy = cy + hh;
  r.A = (r.maxx - r.minx) * (r.maxy - r.miny);
  return r;
}

void randompoints(const Tstudyrect& rect, std::int32_t N, TarrayD& x, TarrayD& y) {
  // One hold of the generator for the whole pattern gives the same draws as one call per value.
  std::vector<double> u(2 * static_cast<std::size_t>(N));
  uniformrandoms(u.data(), static_cast<std::int64_t>(u.size()));
  for (std::int32_t i = 1; i <= N; ++i) {
    // Point i uses the pair u[2(i - 1)], u[2(i - 1) + 1], so point 3 reads u[4] and u[5]. A draw
    // of 0.25 between edges -0.005 and 10.005 becomes 0.25 * 10.01 - 0.005 = 2.4975.
    x.at(i) = u[2 * (i - 1)] * (rect.maxx - rect.minx) + rect.minx;
    y.at(i) = u[2 * (i - 1) + 1] * (rect.maxy - rect.miny) + rect.miny;
  }
}

void simulatepatterns(std::int32_t nsim, const Tstudyrect& rect, std::int32_t N,
                      const std::function<void(std::int32_t s, const TarrayD& x, const TarrayD& y)>& evaluate,
                      const std::function<void(std::int32_t done)>& progress) {
  if (nsim <= 0) return;
  // Each worker takes the next pattern's number and draws its points under one lock, so that the
  // patterns are drawn in order as one loop draws them, and evaluates it while the others draw and
  // evaluate theirs. The workers live for the whole run: threads made afresh for every few patterns
  // start where the system puts them, and on a machine of two cores one of them sits idle.
  std::mutex drawing;
  std::int32_t next = 1;  // under drawing
  std::atomic<std::int32_t> done{0};
  std::atomic<bool> ended{false};
  // There are never more workers than patterns: 3 patterns on 8 cores start 3.
  parallelfor(std::min<std::int64_t>(nsim, parallelworkers()), [&](std::int64_t) {
    // Each worker reuses its two arrays for all its patterns, so evaluate must not keep references
    // to them after it returns.
    TarrayD x(N + 1), y(N + 1);
    try {
      for (;;) {
        // Called outside the lock and before a number is taken, so a slow progress does not hold
        // up the drawing and a throw leaves no pattern half taken.
        progress(done.load());
        std::int32_t s = 0;
        {
          std::lock_guard hold(drawing);
          // Both conditions are tested under the lock that also guards next, so no number is given
          // out twice or beyond nsim.
          if (ended.load() || next > nsim) return;
          s = next++;
          randompoints(rect, N, x, y);
        }
        // The lock is already released here, so evaluate runs for several patterns at once and
        // needs its own protection for anything they share.
        evaluate(s, x, y);
        ++done;
      }
    } catch (...) {
      // The other workers end after their pattern, not at the end of the run.
      ended = true;
      throw;
    }
  });
  // Calls from the workers can arrive out of order, so this last one settles the count at nsim.
  progress(nsim);
}

// lo and hi are ranks counted from 1 and must lie within 1..nsim. The values of a distance are
// copied into column and sorted there, so each row of sims still belongs to its pattern.
void simulationenvelope(TarrayDD& sims, std::int32_t nsim, std::int32_t bins, std::int32_t lo,
                        std::int32_t hi, TarrayD& low, TarrayD& high, TarrayD* mean) {
  TarrayD column(nsim + 1);
  for (std::int32_t k = 1; k <= bins; ++k) {
    double sum = 0;
    for (std::int32_t s = 1; s <= nsim; ++s) {
      column[s] = sims.at(s, k);
      sum += column[s];
    }
    sortvector(nsim, column);
    low.at(k) = column.at(lo);
    high.at(k) = column.at(hi);
    if (mean) mean->at(k) = sum / nsim;
  }
}

// The task goes first, while the points, the processing flag and the progress bar it works with
// still exist. The main form may already be gone at exit, hence the test before the columns are
// handed back.
Tpointwindow::~Tpointwindow() {
  task_.reset();
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

// Must run before takepoints: the widget pointers have no initial value and task_ is created here,
// after the progress bar it needs.
Tpointframe Tpointwindow::buildpointwindow(QWidget* window, const QString& name, const QString& caption,
                                           const QString& helppage) {
  const Tpointframe f = makepointframe(window, name, caption, helppage);
  Layout1 = f.Layout1;
  TabControl1 = f.TabControl1;
  TabItemPlot = f.TabItemPlot;
  TabItemNumbers = f.TabItemNumbers;
  graphsetButton = f.graphsetButton;
  PaintBox1 = f.PaintBox1;
  TMSFMXGrid1 = f.TMSFMXGrid1;
  TMSFMXProgressBar1 = f.TMSFMXProgressBar1;
  bottomPanel = f.bottomPanel;
  task_ = std::make_unique<Tpooltask>(window, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
  return f;
}

bool Tpointwindow::takepoints(QWidget* window) {
  // A run on the points taken before shows nothing once new ones are taken.
  task_->stop();
  // Read into locals and moved over only on success, so a refused selection leaves vec1, vec2, N
  // and rect as they were. columns is passed directly and does change.
  TarrayD x, y;
  std::int32_t n = 0;
  Tstudyrect r;
  if (!takestudypoints(columns, x, y, n, r, window)) return false;
  vec1 = std::move(x);
  vec2 = std::move(y);
  N = n;
  rect = r;
  return true;
}

}  // namespace lumo
