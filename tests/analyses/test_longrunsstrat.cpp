// Long computations of the stratigraphy windows and of REDFIT and the evolutive Fourier transform
// as background tasks. On inputs of some seconds' work the event loop keeps turning, the bar
// advances, Stop ends the run at once with the earlier outputs kept and the sheet untouched, closing
// the window stops it, and a run to its end shows what the computation gives in the foreground
// from the same seed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>
#include <functional>
#include <vector>

#include "analyses/stratigraphy/conopUnit.h"
#include "analyses/stratigraphy/rankingUnit.h"
#include "analyses/stratigraphy/unitaryUnit.h"
#include "analyses/timeseries/redfitUnit.h"
#include "analyses/timeseries/stftUnit.h"
#include "app/numberbox.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "longrunstesting.h"
#include "numlib/conop.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_longrunsstrat {

const char* const redfitpath = "Timeseries/Spectral analysis/REDFIT";
const char* const stftpath = "Timeseries/Spectral analysis/Evolutive Fourier";
const char* const conoppath = "Stratigraphy/Constrained optimization";
const char* const rankingpath = "Stratigraphy/Ranking-Scaling";
const char* const unitarypath = "Stratigraphy/Unitary Associations";

// sections by taxa, a first and a last appearance level for each taxon, ranges overlapping.
QString sectionsheet(int sections, int taxa) {
  std::vector<std::pair<QString, QStringList>> block;
  for (int t = 1; t <= taxa; ++t) {
    QStringList first, last;
    for (int s = 1; s <= sections; ++s) {
      const int f = 1 + (t * 37 + s * 11 + t * s * 7) % 60;
      first << QString::number(f);
      last << QString::number(f + 1 + (t * 13 + s * 5) % 25);
    }
    block.emplace_back(QStringLiteral("T%1").arg(t), first);
    block.emplace_back(QStringLiteral("T%1 LAD").arg(t), last);
  }
  return columnsheet(block);
}

// wells by events, each event at its own depth give or take a few places; the first ten events are
// seen in every well, of the others about one in eight is missing (level 0).
QString wellsheet(int wells, int events) {
  std::vector<std::pair<QString, QStringList>> block;
  for (int e = 1; e <= events; ++e) {
    QStringList levels;
    for (int w = 1; w <= wells; ++w) {
      const int h = (e * 7919 + w * 104729 + e * w * 31) % 1009;
      levels << (e > 10 && h % 8 == 0 ? QStringLiteral("0") : QString::number(e + 10 + h % 7));
    }
    block.emplace_back(QStringLiteral("E%1").arg(e), levels);
  }
  return columnsheet(block);
}

// Samples of taxa in sections of the rows given, the section in the last column: taxon t lives
// around row 2t/3 of each section, shifted by a row or two in some sections, and is seen where a
// fixed hash says so.
QString samplesheet(int sections, int rows, int taxa) {
  QStringList types;
  for (int t = 1; t <= taxa; ++t)
    types << QStringLiteral("-");
  types << QStringLiteral("Group");
  return typedsheet(types, sections * rows, [=](int r, int c) {
    const int section = r / rows, row = r % rows;
    if (c == taxa) return QStringLiteral("S%1").arg(section + 1);
    const int t = c + 1;
    const bool inrange = std::abs(row - (2 * t / 3 + section % 3) % rows) < 12;
    return inrange && (r * 7919 + t * 104729) % 13 < 9 ? QStringLiteral("1") : QStringLiteral("0");
  });
}

// Ranks and scales the events seen in at least the wells given.
std::function<void(workbench&)> rank(const char* wells) {
  return [wells](workbench& b) {
    EXPECT_TRUE(b.set("wellthreshNumber", wells));
    EXPECT_TRUE(b.click("goButton"));
  };
}

// Runs the annealing with the cooling steps given.
std::function<void(workbench&)> anneal(const char* steps) {
  return [steps](workbench& b) {
    EXPECT_TRUE(b.set("coolstepsNumber", steps));
    EXPECT_TRUE(b.set("trialsNumber", "20"));
    EXPECT_TRUE(b.click("goButton"));
  };
}

// n values of a red-noise-like series with a cycle, the same on every machine.
QStringList series(int n) {
  QStringList cells;
  double red = 0;
  for (int i = 1; i <= n; ++i) {
    red = 0.7 * red + ((i * 7919) % 101 - 50) / 50.0;
    cells << QString::number(std::sin(i / 9.0) + red, 'g', 17);
  }
  return cells;
}

// Computes with or without the Monte Carlo simulations.
std::function<void(workbench&)> montecarlo(bool on) {
  return [on](workbench& b) {
    EXPECT_TRUE(b.set("monteCheck", on ? "true" : "false"));
    EXPECT_TRUE(b.click("computeButton"));
  };
}

// Reruns the command on the block given, with the window size given when there is one (the size is
// fixed while a run goes on).
std::function<void(workbench&)> spectrogram(const char* range, const char* size) {
  return [range, size](workbench& b) {
    if (size) EXPECT_TRUE(b.set("winsizeCombo", size));
    EXPECT_TRUE(b.select(range));
    EXPECT_EQ(b.command(stftpath).status, workbench::outcome::ran);
  };
}

using longcase = longrunwindow;

const std::vector<longcase>& cases() {
  static const std::vector<longcase> table = {
      {"REDFIT",
       redfitpath,
       [] {
         return columnsheet({{"x", series(2000)}});
       },
       "TMSFMXProgressBar1",
       {"tauLabel", "bwLabel", "alLabel"},
       montecarlo(false),
       montecarlo(true)},
      {"evolutive Fourier",
       stftpath,
       [] {
         return columnsheet({{"x", series(60000)}});
       },
       "TMSFMXProgressBar1",
       {},
       spectrogram("A1:A100", nullptr),
       spectrogram("all", "1024")},
      {"CONOP",
       conoppath,
       [] { return sectionsheet(10, 40); },
       "TMSFMXProgressBar1",
       {},
       anneal("10"),
       anneal("20000")},
      {"ranking-scaling",
       rankingpath,
       [] { return wellsheet(300, 1500); },
       "progressBar",
       {"Label8", "Label10", "Label6"},
       rank("300"),
       rank("1")},
      {"unitary associations",
       unitarypath,
       [] { return samplesheet(20, 100, 700); },
       "progressBar",
       {"reshorLabel", "maxcliqLabel", "uaLabel", "contraLabel", "cyclesLabel", "virtuaLabel", "z4Label"},
       [](workbench& b) {
         // Yes to the question of a long list of Z4 cycles, which the run's end asks.
         b.messages().queue(true);
         EXPECT_TRUE(b.click("goButton"));
       },
       [](workbench& b) { EXPECT_TRUE(b.click("goButton")); }},
  };
  return table;
}

TEST(longrunsstrat, responsivestoppableandclosable) { expecttablestoppableandclosable(cases()); }

// REDFIT's curves in the window, run to the end with the Monte Carlo levels, are the routine's in
// the foreground on the same series from the same seed.
TEST(longrunsstrat, redfittotheendasintheforeground) {
  taskbench<TredfitForm> bench(redfitpath);
  bench.sheet(columnsheet({{"x", series(300)}}));
  TredfitForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("monteCheck", "true");
  bench.setoption("ofacSpinBox", "3");
  Tredfit ref;
  ref.t = w->redfit.t;
  ref.x = w->redfit.x;
  ref.np = w->redfit.np;
  secondrandomseed(17);
  EXPECT_TRUE(bench.click("computeButton"));
  secondrandomseed(17);
  Tredfitoptions o;
  o.ofac = 3;
  o.mctest = true;
  ASSERT_TRUE(ref.compute(o));
  const Tredfitresult r = ref.result();
  ASSERT_EQ(w->shown.nout, r.nout);
  for (int k = 1; k <= r.nout; ++k) {
    EXPECT_EQ(w->shown.gxx[k], r.gxx[k]) << k;
    EXPECT_EQ(w->shown.gxxc[k], r.gxxc[k]) << k;
    EXPECT_EQ(w->shown.ci95[k], r.ci95[k]) << k;
    EXPECT_EQ(w->shown.ci99[k], r.ci99[k]) << k;
  }
  EXPECT_EQ(w->redfit.tau, ref.tau);
  EXPECT_EQ(w->redfit.runs, ref.runs);
}

// Stop is heard inside a transform, not only between spectra: with one segment of 1,201 frequencies
// the data's spectrum and the simulated one each tell the step their way through at least every 16
// frequencies, the done values rising within the share of the spectrum under way (the data's, which
// makes the tables too, 20 of the 22 steps; the simulation's one).
TEST(longrunsstrat, redfitstepswithineachtransform) {
  const QStringList cells = series(600);
  Tredfit r;
  r.np = 600;
  r.t = TarrayD(601);
  r.x = TarrayD(601);
  double mean = 0;
  for (int i = 1; i <= 600; ++i) {
    r.t[i] = i;
    r.x[i] = cells[i - 1].toDouble();
    mean += r.x[i] / 600;
  }
  for (int i = 1; i <= 600; ++i)
    r.x[i] -= mean;
  std::vector<double> done;
  r.step = [&](double d, double total) {
    EXPECT_EQ(total, 22.0);
    done.push_back(d);
  };
  Tredfitoptions o;
  o.n50 = 1;
  o.ofac = 4;
  ASSERT_TRUE(r.start(o));
  ASSERT_EQ(r.nout, 1201);
  auto expectsteps = [&](double from, double to) {
    // Tables and transform of the data's spectrum, or the transform of a simulated one.
    EXPECT_GE(done.size(), (from == 0 ? 2u : 1u) * 1201 / 16);
    for (std::size_t k = 0; k < done.size(); ++k) {
      EXPECT_GE(done[k], from) << k;
      EXPECT_LT(done[k], to) << k;
      if (k > 0) {
        EXPECT_GT(done[k], done[k - 1]) << k;
      }
    }
  };
  expectsteps(0, 20);
  done.clear();
  r.simulate();
  expectsteps(20, 21);
}

// The spectrogram in the window is the routine's in the foreground, for a classical taper and for
// a multitaper one.
TEST(longrunsstrat, stfttotheendasintheforeground) {
  taskbench<TstftForm> bench(stftpath);
  bench.sheet(columnsheet({{"x", series(700)}}));
  TstftForm* w = bench.run();
  ASSERT_TRUE(w);
  for (const char* taper : {"Hanning", "Multitaper 4"}) {
    SCOPED_TRACE(taper);
    bench.setoption("winCombo", taper);
    bench.setoption("winsizeCombo", "64");
    EXPECT_TRUE(bench.click("computeButton"));
    TarrayDD ref;
    TstftForm::spectrogram(w->vec, w->npoints, 64, w->winCombo->currentIndex(), ref, [](double, double) {});
    ASSERT_EQ(w->powmatrix.length(), ref.length());
    for (int i = 1; i <= w->npoints; ++i)
      for (int b = 0; b < 128; ++b)
        ASSERT_EQ(w->powmatrix[i][b], ref[i][b]) << i << " " << b;
  }
}

// CONOP's best sequence, its penalty and the penalty history in the window are the annealing's in
// the foreground from the same seed.
TEST(longrunsstrat, conoptotheendasintheforeground) {
  taskbench<TconopForm> bench(conoppath);
  bench.sheet(sectionsheet(5, 12));
  TconopForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("coolstepsNumber", "200");
  bench.setoption("trialsNumber", "20");
  secondrandomseed(4);
  EXPECT_TRUE(bench.click("goButton"));
  ASSERT_TRUE(w->computed);
  const Tconopoptions o = checkconopoptions(w->coolstepsNumber->value(), w->trialsNumber->value(),
                                            w->tempNumber->value(), w->coolNumber->value());
  Tconop ref;
  ref.allocate(w->arrM, w->arrN / 2);
  ref.build(w->arr->arr);
  secondrandomseed(4);
  TarrayI start, best;
  ref.START(1, start);
  TarrayD Th, Ph;
  double penalty = 0, T = o.temperature;
  ref.ANNEAL(start, o.coolsteps, o.trials, penalty, best, o.ratio, T, Th, Ph, Tannealhooks{});
  EXPECT_EQ(w->BSTPEN, penalty);
  ASSERT_EQ(w->BSTPRM.length(), best.length());
  for (int i = 0; i < best.length(); ++i)
    EXPECT_EQ(w->BSTPRM[i], best[i]) << i;
  ASSERT_EQ(w->Phistory.length(), Ph.length());
  for (int k = 1; k < Ph.length(); ++k)
    EXPECT_EQ(w->Phistory[k], Ph[k]) << k;
}

// The ranking, its ranges and the scaling in the window are the routines' in the foreground on the
// events the window took, with thresholds and a tolerance that make the exchanges and the scaling
// passes differ from the defaults.
TEST(longrunsstrat, rankingtotheendasintheforeground) {
  taskbench<TrankingForm> bench(rankingpath);
  bench.sheet(wellsheet(30, 60));
  TrankingForm* w = bench.run();
  ASSERT_TRUE(w);
  for (const auto& [name, value] : {std::pair{"wellthreshNumber", "20"}, {"pairthreshNumber", "3"},
                                    {"scalethreshNumber", "5"}, {"tolNumber", "0.5"}})
    bench.setoption(name, value);
  EXPECT_TRUE(bench.click("goButton"));
  ASSERT_TRUE(w->computed);
  ASSERT_GT(w->N, 10);
  TarrayDD s, s2;
  TarrayD Ai, rank;
  compute_s(w->events, w->N, 3, s);
  presort(s, w->N, Ai, rank, s2);
  Thaystate hay;
  ASSERT_EQ(haymethod(s2, rank, w->N, 0.5, hay), Thayend::normal);
  TarrayII irange(w->N + 1, 3);
  computeranges(s2, w->N, irange);
  compute_s_again(w->events, w->N, 5, rank, s);
  Tscaling scaling;
  const int passes = scalesequence(s, w->N, rank, scaling);
  EXPECT_EQ(w->Label8->text(), QString::number(hay.exchanges));
  EXPECT_EQ(w->Label6->text(), QString::number(passes));
  for (int p = 1; p <= w->N; ++p) {
    EXPECT_EQ(w->rank[p], rank[p]) << p;
    EXPECT_EQ(w->Ai[p], Ai[p]) << p;
    EXPECT_EQ(w->irange[p][1], irange[p][1]) << p;
    EXPECT_EQ(w->irange[p][2], irange[p][2]) << p;
    EXPECT_EQ(w->scaling.qdar[p], scaling.qdar[p]) << p;
    EXPECT_EQ(w->scaling.ircode[p], scaling.ircode[p]) << p;
    EXPECT_EQ(w->scaling.st[p], scaling.st[p]) << p;
    for (int q = 1; q <= w->N; ++q) {
      ASSERT_EQ(w->s2[p][q], s2[p][q]) << p << " " << q;
      ASSERT_EQ(w->scaling.z[p][q], scaling.z[p][q]) << p << " " << q;
    }
  }
}

// The unitary associations in the window, with their superpositions, cliques, path and Z4 count,
// are those of the stages run in the foreground on the run the window starts.
TEST(longrunsstrat, unitarytotheendasintheforeground) {
  taskbench<TunitaryForm> bench(unitarypath);
  bench.sheet(samplesheet(6, 40, 40));
  TunitaryForm* w = bench.run();
  ASSERT_TRUE(w);
  const std::shared_ptr<Tuastate> ref = w->newrun();
  ref->runstages();
  EXPECT_TRUE(bench.click("goButton"));
  ASSERT_TRUE(ref->computed);
  ASSERT_TRUE(w->computed);
  const int N = w->numspecies;
  ASSERT_EQ(N, 40);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j)
      ASSERT_EQ(w->BGD[i][j], ref->BGD[i][j]) << i << " " << j;
  ASSERT_EQ(w->BGE->size(), ref->BGE->size());
  for (std::size_t c = 0; c < w->BGE->size(); ++c)
    EXPECT_TRUE(equalset((*w->BGE)[c]->taxa, (*ref->BGE)[c]->taxa)) << c;
  EXPECT_EQ(*w->pathmax, *ref->pathmax);
  ASSERT_EQ(w->BGI->size(), ref->BGI->size());
  for (std::size_t u = 0; u < w->BGI->size(); ++u)
    EXPECT_TRUE(equalset((*w->BGI)[u]->taxa, (*ref->BGI)[u]->taxa)) << u;
  for (std::size_t l = 0; l < w->BGA->size(); ++l) {
    EXPECT_EQ((*w->BGA)[l]->ua1, (*ref->BGA)[l]->ua1) << l;
    EXPECT_EQ((*w->BGA)[l]->ua2, (*ref->BGA)[l]->ua2) << l;
  }
  EXPECT_EQ(w->z4count, ref->z4count);
  EXPECT_EQ(w->z4Label->text(), QString::number(ref->z4count));
  EXPECT_EQ(w->uaLabel->text(), QString::number(ref->BGI->size()));
}

// Stop shows "Stopped" where the stage of the run was shown, and a stage the stopped run had queued
// does not overwrite it.
TEST(longrunsstrat, unitarystoppedsaysso) {
  commandbench<TunitaryForm> bench(unitarypath);
  bench.sheet(samplesheet(20, 100, 700));
  TunitaryForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.click("goButton"));
  EXPECT_TRUE(eventsuntil([&] { return w->progressBar->value() > 0; }, 30000));
  EXPECT_TRUE(bench.click("stopButton"));
  EXPECT_TRUE(bench.waitidle());
  bench.processevents();
  EXPECT_EQ(w->statusLabel->text(), "Stopped");
  EXPECT_FALSE(w->computed);
}

}  // namespace test_longrunsstrat
