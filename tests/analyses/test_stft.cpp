#include <gtest/gtest.h>

#include <QComboBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cmath>

#include "analyses/timeseries/stftUnit.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_stft {

const QString stft = "Timeseries/Spectral analysis/Evolutive Fourier";

struct stftbench : taskbench<TstftForm> {
  stftbench() : taskbench(stft) {}
};

// One data column named A with the values from data row 1 down; an empty text is a missing cell.
QString onecolumn(const std::vector<QString>& values) {
  QString s = "\t-\n\tA";
  for (const QString& v : values)
    s += "\n\t" + v;
  return s;
}

std::vector<QString> cosine(int n, double period) {
  std::vector<QString> v;
  for (int i = 1; i <= n; ++i)
    v.push_back(QString::number(std::cos(2 * M_PI * i / period), 'g', 17));
  return v;
}

QString range(int n) { return QString("A1:A%1").arg(n); }

// The powers at one position of cos(2 pi i / 16), i = 1..256, window 32, for each taper.
// numpy: v = detrended series (polyfit degree 1 on 1..256); s = v[i - 16 .. i + 15] with zeros
// outside; abs(numpy.fft.fft(s * g, 128)[b])**2 / 256**2, g = ones, 1 - ((j - 16)/16)**2 (j = 0..31),
// scipy.signal.windows.hann / hamming / blackmanharris(32, sym=True). The multitaper value is
// numpy's adaptive weighting with dpss(32, 3, 3).
TEST(stft, powersofacosineforeachtaper) {
  stftbench bench;
  bench.sheet(onecolumn(cosine(256, 16)));
  TstftForm* w = bench.run(range(256));
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Short-time Fourier transform");
  EXPECT_TRUE(bench.messages().messages.empty());
  Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 257);
  ASSERT_EQ(g.colcount(), 65);
  EXPECT_EQ(g.cell(0, 0), "Frequency");
  EXPECT_EQ(g.cell(1, 0), "1");
  EXPECT_EQ(g.cell(64, 0), "64");
  EXPECT_EQ(g.cell(0, 1), "1");
  EXPECT_EQ(g.cell(0, 256), "256");

  struct row {
    const char* taper;
    int position;
    const char* bin8;  // column 9
    double bin0;       // column 1, 0 where not checked
  };
  const row cases[] = {
      {"Rectangle", 100, "0.0039027", 1.0268e-7}, {"Rectangle", 1, "0.0012004", 1.8796e-5},
      {"Welch", 100, "0.0017826", 7.0988e-6},     {"Welch", 256, "0.00042755", 2.114e-6},
      {"Hanning", 100, "0.00091301", 3.1501e-10}, {"Hamming", 100, "0.0010756", 1.761e-9},
      {"Hamming", 256, "0.00030662", 5.6991e-6},  {"Blackman-Harris", 100, "0.00047184", 3.0502e-6},
      {"Multitaper 3", 100, "0.068791", 0},
  };
  for (const row& k : cases) {
    SCOPED_TRACE(std::string(k.taper) + " " + std::to_string(k.position));
    bench.setoption("winCombo", k.taper);
    ASSERT_TRUE(bench.click("computeButton"));
    EXPECT_EQ(g.cell(9, k.position), k.bin8);
    if (k.bin0 > 0) {
      EXPECT_NEAR(g.cell(1, k.position).toDouble() / k.bin0, 1, 1e-4);
    }
    if (k.position == 100) {
      // The cosine's frequency 1/16 is bin 8 of 128: the row's largest.
      const double peak = g.cell(9, 100).toDouble();
      for (int c = 1; c <= 64; ++c)
        EXPECT_LE(g.cell(c, 100).toDouble(), peak) << c;
    }
  }
}

TEST(stft, multitaperchoicesandthehighestbin) {
  stftbench bench;
  bench.sheet(onecolumn(cosine(64, 8)));
  TstftForm* w = bench.run(range(64));
  ASSERT_TRUE(w);
  Tresultgrid& g = *w->TMSFMXGrid1;
  QString previous;
  for (const char* taper : {"Multitaper 3", "Multitaper 4", "Multitaper 5"}) {
    SCOPED_TRACE(taper);
    bench.setoption("winCombo", taper);
    ASSERT_TRUE(bench.click("computeButton"));
    ASSERT_EQ(g.colcount(), 65);
    for (int r = 1; r <= 64; ++r)
      EXPECT_EQ(g.cell(64, r), "0") << r;
    // Four and five tapers give other spectra than three.
    EXPECT_NE(g.cell(9, 32), previous);
    EXPECT_GT(g.cell(17, 32).toDouble(), 0);
    previous = g.cell(9, 32);
    // The zero-power bin is drawn at the floor 8 octaves below the largest power.
    EXPECT_DOUBLE_EQ(w->PaintBox1->graph()->colorscalemin, -8);
    EXPECT_DOUBLE_EQ(w->PaintBox1->graph()->colorscalemax, 0);
  }
  EXPECT_TRUE(bench.messages().messages.empty());
}

// A ramp with gaps: they are filled on the line and the line removed, so no power is left (a
// missing code taken as a value would swamp every cell). A constant series shows every cell at
// the floor, without a division by zero.
TEST(stft, gapsfilledandtrendremoved) {
  std::vector<QString> ramp;
  for (int i = 1; i <= 40; ++i)
    ramp.push_back(i == 7 || i == 8 || i == 30 ? QString() : QString::number(3 + 0.5 * i));
  stftbench bench;
  bench.sheet(onecolumn(ramp));
  TstftForm* w = bench.run(range(40));
  ASSERT_TRUE(w);
  Tresultgrid& g = *w->TMSFMXGrid1;
  ASSERT_EQ(g.rowcount(), 41);
  for (int r = 1; r <= 40; ++r)
    for (int c = 1; c <= 64; ++c)
      EXPECT_LT(std::abs(g.cell(c, r).toDouble()), 1e-20) << r << " " << c;

  std::vector<QString> flat(32, "5");
  flat[9] = QString();
  stftbench constant;
  constant.sheet(onecolumn(flat));
  TstftForm* f = constant.run(range(32));
  ASSERT_TRUE(f);
  EXPECT_TRUE(constant.messages().messages.empty());
  EXPECT_EQ(f->TMSFMXGrid1->rowcount(), 33);
  EXPECT_EQ(f->TMSFMXGrid1->cell(9, 16), "0");
  grcontextP grc = f->PaintBox1->graph();
  EXPECT_TRUE(grc->colorscale);
  EXPECT_DOUBLE_EQ(grc->colorscalemin, -8);
  EXPECT_DOUBLE_EQ(grc->colorscalemax, -8);
}

TEST(stft, refusalsandthewindowsize) {
  {
    stftbench bench;
    bench.sheet(onecolumn(cosine(31, 8)));
    TstftForm* w = bench.run(range(31));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: At least 32 values must be given"});
  }
  {
    stftbench bench;
    bench.sheet("\t-\t-\n\tA\tB\n\t1\t2\n\t3\t4");
    TstftForm* w = bench.run("A1:B2");
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: One column must be selected"});
  }
  stftbench bench;
  bench.sheet(onecolumn(cosine(500, 16)));
  TstftForm* w = bench.run(range(500));
  ASSERT_TRUE(w);
  bench.setoption("winsizeCombo", "64");
  // Until "Recompute" the table keeps the size it was computed with.
  EXPECT_EQ(w->TMSFMXGrid1->colcount(), 65);
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(w->TMSFMXGrid1->colcount(), 129);
  bench.setoption("winsizeCombo", "1024");
  ASSERT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Window size must be <= N"});
  EXPECT_EQ(w->winsize, 64);
  EXPECT_EQ(w->TMSFMXGrid1->colcount(), 129);
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 501);
}

// The spectrogram is computed in the background: while it runs the options are disabled and Stop is
// shown, and the menu command on another block replaces the run, so that only the second one's
// powers are shown.
TEST(stft, backgroundwhileitruns) {
  stftbench bench;
  bench.mainform().show();
  std::vector<QString> values = cosine(20000, 50);
  bench.sheet(onecolumn(values) + "\n\t1");
  QPointer<TstftForm> w = bench.run(range(20000));
  ASSERT_TRUE(w);
  auto* stop = w->findChild<QPushButton*>("stopButton");
  ASSERT_TRUE(stop);
  w->computeButton->click();
  EXPECT_TRUE(w->processing);
  for (QWidget* c : std::initializer_list<QWidget*>{w->computeButton, w->winCombo, w->winsizeCombo})
    EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
  EXPECT_TRUE(w->TMSFMXProgressBar1->isVisible());
  EXPECT_TRUE(stop->isVisible());
  EXPECT_TRUE(bench.select(range(10000)));
  EXPECT_EQ(bench.command(stft).status, workbench::outcome::ran);
  ASSERT_TRUE(bench.waitidle(60000));
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->processing);
  for (QWidget* c : std::initializer_list<QWidget*>{w->bottomPanel->closeButton, w->computeButton,
                                                    w->winCombo, w->winsizeCombo})
    EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
  EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
  EXPECT_FALSE(stop->isVisible());
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 10001);
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_TRUE(w->close());
}

}  // namespace test_stft
