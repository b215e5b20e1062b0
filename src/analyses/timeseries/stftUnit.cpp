/*
 * Computes and shows how the spectrum of one series changes along its length. execute takes the
 * selected column, fills its gaps, removes its trend and calls compute, which starts a task with
 * copies of the series and the settings. The task runs spectrogram and then lograster into storage
 * of its own, and its completion step moves the results into the window. The table reads powmatrix
 * and nbins, which belong together and change together when a run completes.
 */
#include "analyses/timeseries/stftUnit.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <cmath>

#include "analyses/timeseries/transformparts.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "graph/grraster.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/fft.h"
#include "numlib/mathfunctions.h"
#include "numlib/multitaper.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"
#include "platform/named.h"

namespace lumo {

namespace {

constexpr int multitaperfirst = 5;  // winCombo items from here on are "Multitaper 3" .. "Multitaper 5"

}  // namespace

TstftForm::TstftForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("stftForm"), QStringLiteral("Short-time Fourier transform"), 640,
                     480);

  Layout1 = named(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  const Tplotpage plot = makeplotpage(this, 150);
  PaintBox1 = plot.PaintBox1;
  QWidget* options = plot.options;
  QVBoxLayout* ol = plot.column;
  auto bold = [options](const char* text) {
    auto* l = new QLabel(QLatin1String(text), options);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
  };
  ol->addWidget(bold("Window"));
  winCombo = named(new QComboBox(options), "winCombo");
  winCombo->addItems({QStringLiteral("Rectangle"), QStringLiteral("Welch"), QStringLiteral("Hanning"),
                      QStringLiteral("Hamming"), QStringLiteral("Blackman-Harris"),
                      QStringLiteral("Multitaper 3"), QStringLiteral("Multitaper 4"),
                      QStringLiteral("Multitaper 5")});
  winCombo->setCurrentIndex(0);
  ol->addWidget(winCombo);
  ol->addWidget(bold("Window size"));
  winsizeCombo = named(new QComboBox(options), "winsizeCombo");
  winsizeCombo->addItems({QStringLiteral("32"), QStringLiteral("64"), QStringLiteral("128"),
                          QStringLiteral("256"), QStringLiteral("512"), QStringLiteral("1024")});
  winsizeCombo->setCurrentIndex(0);
  ol->addWidget(winsizeCombo);
  graphsetButton = named(PaintBox1->makesettingsbutton(options), "graphsetButton");
  ol->addWidget(graphsetButton);
  computeButton = named(new QPushButton(QStringLiteral("Recompute"), options), "computeButton");
  computeButton->setAutoDefault(false);
  ol->addWidget(computeButton);
  addplotpage(TabControl1, plot);
  TMSFMXGrid1 = addnumberspage(TabControl1);
  TabControl1->setCurrentIndex(0);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("stft.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  placecontent(this, Layout1, bottomPanel);

  grcontextP grc = PaintBox1->graph();
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("i");
  grc->ylabeltext = QStringLiteral("Frequency");
  // The combos only choose what the next "Recompute" uses.
  connect(computeButton, &QPushButton::clicked, this, &TstftForm::computeButtonClick);
  // The task takes the progress bar, so it is made after the bottom panel that supplies it.
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
}

TstftForm::~TstftForm() {
  // The task goes first, because its completion step writes to the powers, the plot and the table
  // of this window.
  task_.reset();
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

void TstftForm::execute() {
  // A new selection replaces the run under way, which belonged to the series before it.
  task_->stop();
  if (!takeselectedcolumns(columns)) return;
  TmainForm* m = mainForm();
  auto fail = [this, m](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freecolumns(columns);
  };
  if (columns->numcolumns != 1) return fail("One column must be selected");
  const Tcolumn& c = *columns->columnlist[0];
  npoints = c.nall;
  // 32 is the smallest window size on offer, so a shorter series could not fill even that one.
  if (npoints <= 31) return fail("At least 32 values must be given");
  vec = TarrayD(npoints + 1);
  for (int i = 1; i <= npoints; ++i)
    vec[i] = i < c.vec.length() ? c.vec[i] : missingvalue;
  // Gaps are filled before the trend is fitted, since the fit and the transforms would take the
  // missing value for a number.
  interpolatemissing(vec);
  TarrayD x(npoints + 1);
  for (int i = 1; i <= npoints; ++i)
    x[i] = i;
  // The trend is taken out against the sample number; left in, it would put power into the lowest
  // bins at every position.
  removelineartrend(x, vec, npoints);
  show();
  bringtofront(this);
  compute();
}

TarrayD TstftForm::classicaltaper(int item, int w) {
  TarrayD g(w + 1);
  const int h = w / 2;
  for (int j = 1; j <= w; ++j) {
    // x runs from 0 at j = 1 to 2 pi at j = w, so the cosine tapers below have equal values at
    // both ends.
    const double x = (j - 1) * twopi / (w - 1);
    switch (item) {
    case 1: {
      // Centred on sample h + 1, so for even w the taper is not symmetric: g[1] = 0 and g[w] > 0.
      const double u = static_cast<double>(j - 1 - h) / h;
      // For w = 32, h is 16: g[1] = 0, g[17] = 1 and g[32] = 1 - (15/16)^2, about 0.12.
      g[j] = 1 - u * u;
      break;
    }
    case 2:
      g[j] = 0.5 - 0.5 * std::cos(x);
      break;
    case 3:
      g[j] = 0.54 - 0.46 * std::cos(x);
      break;
    case 4:
      g[j] = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
      break;
    default:
      g[j] = 1;
    }
  }
  return g;
}

void TstftForm::spectrogram(const TarrayD& vec, int N, int w, int item, TarrayDD& powmatrix,
                            const std::function<void(double, double)>& step) {
  // Padding to 4w makes the bins finer without using more samples. For w = 32 the transform has
  // 128 points and 64 bins are kept, 0 to 63/128 cycles per sample; the bin at exactly 0.5 is left
  // out.
  const int h = w / 2, nfft = 4 * w, nbins = 2 * w;
  powmatrix = TarrayDD(N + 1, nbins + 1);
  TarrayD s(w + 1);
  // Copies the window around position i into s, with sample i at j = h and zeros beyond the ends
  // of the series. For w = 32 and i = 1, j = 1..15 fall before the series and j = 16 takes vec[1].
  auto segment = [&](int i) {
    for (int j = 1; j <= w; ++j) {
      const int k = i + j - h;
      s[j] = k >= 1 && k <= N ? vec[k] : 0;
    }
  };
  if (item < multitaperfirst) {
    const TarrayD g = classicaltaper(item, w);
    // The buffer holds nfft complex numbers as pairs, the real part at 2k and the imaginary part
    // at 2k + 1.
    TarrayD buffer(2 * nfft);
    for (int i = 1; i <= N; ++i) {
      step(i - 1, N);
      segment(i);
      // The transform overwrites the buffer, so it is cleared for each position; otherwise old
      // output would stand in the padding and in the imaginary parts.
      zerofill(buffer, 0, 2 * nfft);
      for (int j = 1; j <= w; ++j)
        buffer[2 * (j - 1)] = s[j] * g[j];
      fft(buffer, nfft, true);
      for (int b = 0; b < nbins; ++b)
        powmatrix[i][b] = buffer[2 * b] * buffer[2 * b] + buffer[2 * b + 1] * buffer[2 * b + 1];
    }
  } else {
    // Item 5 gives 3 tapers, item 7 gives 5.
    const int K = item - multitaperfirst + 3;
    TarrayD lambda, tapers, sums, spectrum(nfft / 2 + 2), dof(nfft / 2 + 2), F(nfft / 2 + 2);
    // The tapers depend on w and K alone, so they are made once and used again at every position.
    dpsstapers(w, K, lambda, 3.0, tapers, sums);
    TarrayD x(w);
    bool sqrtproblem = false;
    for (int i = 1; i <= N; ++i) {
      step(i - 1, N);
      segment(i);
      for (int j = 1; j <= w; ++j)
        x[j - 1] = s[j];
      multitaperspectrum(x, w, 2, K, 3.0, 1, 1.0, spectrum, dof, F, lambda, tapers, sums, nfft, 0,
                         &sqrtproblem);
      // spectrum counts from 1, so bin 0 is spectrum[1]. The top bin is not taken from it but set
      // to 0, which lograster shows at its floor.
      for (int b = 0; b <= nbins - 2; ++b)
        powmatrix[i][b] = spectrum[b + 1];
      powmatrix[i][nbins - 1] = 0;
    }
  }
}

void TstftForm::compute() {
  // A run under way is replaced by this one.
  if (npoints < 1) return;
  // A size larger than the series is refused with a message, and the run goes on with the winsize
  // already in force.
  const int requested = winsizeCombo->currentText().toInt();
  if (requested > npoints)
    platform::showerror(QStringLiteral("Window size must be <= N"));
  else
    winsize = requested;
  const int w = winsize, N = npoints;
  const int item = winCombo->currentIndex();
  // The powers of the last run stay in place, with the table made from them, until the new run is
  // complete: the table may be redrawn and the run stopped meanwhile.
  // The raster's values are found with the powers: only the drawing is left to the hand-over.
  struct Trun {
    TarrayDD powers, raster;
    double amin = 0, amax = 0;
  };
  // Both steps of the task share this storage, so the results live until the completion step has
  // taken them, or until both steps are gone if the run is stopped.
  auto run = std::make_shared<Trun>();
  task_->start(
      {computeButton, winCombo, winsizeCombo},
      [run, w, N, item, source = vec](Ttaskcontrol& control) {
        control.guarded([&] {
          spectrogram(source, N, w, item, run->powers,
                      [&control](double done, double total) { control.step(done, total); });
          // spectrogram last reports N - 1 positions done, so the full count is reported here.
          control.step(N, N);
          lograster(run->powers, N, 2 * w, run->raster, run->amin, run->amax,
                    [&control, N] { control.step(N, N); });
        });
      },
      [this, run, w](bool completed) {
        // A stopped run leaves the earlier powers, plot and table as they were.
        if (!completed) return;
        // The powers and nbins are replaced together, before fillgrid: its cells index powmatrix
        // by column up to nbins.
        powmatrix = std::move(run->powers);
        nbins = 2 * w;
        if (npoints >= 1) drawraster(std::move(run->raster), run->amin, run->amax);
        fillgrid();
      });
}

void TstftForm::lograster(const TarrayDD& powmatrix, int N, int nbins, TarrayDD& A, double& amin,
                          double& amax, const std::function<void()>& tick) {
  // The largest power of the whole matrix is needed before any cell can be scaled, hence two
  // passes over the positions.
  double pmax = -2147483647.0;
  for (int i = 1; i <= N; ++i) {
    if (tick) tick();
    for (int b = 0; b < nbins; ++b)
      pmax = std::max(pmax, powmatrix[i][b]);
  }
  // The raster has a row for each bin and a column for each position, the transpose of powmatrix.
  A = TarrayDD(nbins + 1, N + 1);
  amin = 0;
  amax = -8;
  bool first = true;
  for (int i = 1; i <= N; ++i) {
    if (tick) tick();
    for (int b = 0; b < nbins; ++b) {
      // A series without power (constant after the trend is gone) sits at the floor everywhere.
      double q = pmax > 0 ? powmatrix[i][b] / pmax : 0;
      if (!(q > 0)) q = 1e-10;
      const double v = std::max(-8.0, std::log2(q));
      // Bin 0 goes to the bottom row nbins and the highest bin to row 1.
      A[nbins - b][i] = v;
      // The first value replaces both starting limits, so the range comes from the data alone.
      if (first || v < amin) amin = v;
      if (first || v > amax) amax = v;
      first = false;
    }
  }
}

void TstftForm::columnsplot() {
  const int N = npoints;
  // Nothing is drawn before a run has completed, or while the stored powers cover fewer positions
  // than the present series.
  if (powmatrix.length() < N + 1 || N < 1) return;
  TarrayDD A;
  double amin = 0, amax = 0;
  lograster(powmatrix, N, nbins, A, amin, amax);
  drawraster(std::move(A), amin, amax);
}

void TstftForm::drawraster(TarrayDD A, double amin, double amax) {
  const int N = npoints;
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  grc->colorscale = true;
  grc->colorscalemin = amin;
  grc->colorscalemax = amax;
  // The raster spans 0 to N across and frequency 0.5 down to 0, in line with its reversed rows and
  // with the axis ranges set below.
  addmatrix(grc, std::move(A), 0, 0, N, 0.5, 0, rasternoclip, true);
  grc->xscalestart = 0;
  grc->xscaleend = N;
  grc->yscalestart = 0;
  grc->yscaleend = 0.5;
  PaintBox1->replot();
}

void TstftForm::fillgrid() {
  // Positions x bins reach tens of millions of cells: each text is made only when it is read or
  // comes into view.
  const int N = static_cast<int>(powmatrix.length()) - 1;
  // Before the first completed run the matrix is empty and N is -1.
  if (N < 0) return;
  // The cell source reads the powmatrix member at each call, not a copy. Row 0 and column 0 are
  // headings, so column c shows bin c - 1.
  TMSFMXGrid1->setcellsource(nbins + 1, N + 1, [this](int c, int r) {
    if (r == 0) return c == 0 ? QStringLiteral("Frequency") : QString::number(c);
    if (c == 0) return QString::number(r);
    return QString::fromStdString(formatg(powmatrix[r][c - 1], 5));
  });
}

void TstftForm::copyButtonClick() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  // The plot tab copies the picture, the other tab the table as text.
  if (TabControl1->currentIndex() == 0)
    clipboard->setImage(PaintBox1->graph()->bitmap);
  else
    clipboard->setText(gridtotext(*TMSFMXGrid1));
}

}  // namespace lumo
