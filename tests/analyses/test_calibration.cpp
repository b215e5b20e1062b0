#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "analyses/calibration/waPLSUnit.h"
#include "analyses/calibration/waUnit.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "graph/graphbox.h"
#include "graph/graphprefUnit.h"
#include "graph/grcontext.h"
#include "numlib/descriptivestats.h"
#include "numlib/linearsystems.h"
#include "numlib/numtext.h"
#include "ordinationtesting.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_calibration {

const char* const wapath = "Multivariate/Calibration/Weighted average (WA)";
const char* const plspath = "Multivariate/Calibration/WA-PLS";

// The fixture: the row names in grid column 3, Temp in 4, T1..T6 in 5..10; m_i on grid row 2 + i,
// d_j on row 22 + j.
constexpr int tempcol = 4;
int taxoncol(int k) { return tempcol + k; }
int modernrow(int i) { return 2 + i; }
int downcorerow(int j) { return 22 + j; }

// The fits run as a background task: each step waits for their hand-over.
template <class Form>
struct calibbench : taskbench<Form> {
  explicit calibbench(const char* path) : taskbench<Form>(path) {
    this->sheet(datafixture("calibration.txt"));
  }
  Form* open(const QString& range = "all") { return this->run(range); }
  QString label(const char* name) { return qobject_cast<QLabel*>(this->control(name))->text(); }
  Tresultgrid* grid(const char* name) { return qobject_cast<Tresultgrid*>(this->control(name)); }
  // The texts of the sheet's fixture block, to see that no command changed it.
  QStringList sheettexts() {
    QStringList s;
    Tgridmodel& g = this->mainform().grid();
    for (int r = 1; r <= downcorerow(3); ++r)
      for (int c = 3; c <= taxoncol(6); ++c)
        s << g.cell(c, r);
    return s;
  }
};

double value(const Tresultgrid* g, int c, int r) { return cellvalue(g->cell(c, r)); }

void expectfinite(const Tresultgrid* g, int fromcol) {
  for (int r = 1; r < g->rowcount(); ++r)
    for (int c = fromcol; c < g->colcount(); ++c)
      EXPECT_TRUE(std::isfinite(value(g, c, r))) << g->objectName().toStdString() << " " << c << "," << r;
}

int count(const QString& s, const QString& what) { return static_cast<int>(s.count(what)); }

// The expected numbers of the fixture come from a small base-R transcription of the two methods;
// its optima agree with vegan::wascores(Temp, taxa).
TEST(calibration, weightedaveragingfixture) {
  calibbench<TwaForm> bench(wapath);
  TwaForm* w = bench.open();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_EQ(w->windowTitle(), "Weighted average (WA)");
  EXPECT_TRUE(w->tolwCheck->isChecked());
  EXPECT_EQ(w->input.sizes.nmod, 20);
  EXPECT_EQ(w->input.sizes.npal, 3);
  EXPECT_EQ(w->input.sizes.ntax, 6);
  QStringList tabs;
  for (int i = 0; i < w->view.TabControl1->count(); ++i)
    tabs << w->view.TabControl1->tabText(i);
  EXPECT_EQ(tabs, QStringList({"Plot", "Optima", "Reconstructions", "Cross validation"}));

  const Tresultgrid* optima = bench.grid("TMSFMXGridOptima");
  ASSERT_EQ(optima->rowcount(), 7);
  EXPECT_EQ(optima->cell(0, 0), "Species");
  EXPECT_EQ(optima->cell(1, 0), "Optimum");
  EXPECT_EQ(optima->cell(2, 0), "Tolerance");
  EXPECT_EQ(QStringList({optima->cell(0, 1), optima->cell(1, 1), optima->cell(2, 1)}),
            QStringList({"T1", "9.515", "3.654"}));
  EXPECT_EQ(QStringList({optima->cell(0, 4), optima->cell(1, 4), optima->cell(2, 4)}),
            QStringList({"T4", "16.84", "3.66"}));
  EXPECT_EQ(bench.label("rmseLabel"), "0.82512");
  EXPECT_EQ(bench.label("rmsepLabel"), "0.98591");
  EXPECT_EQ(bench.label("r2Label"), "0.9793");
  const Tresultgrid* recon = bench.grid("TMSFMXGrid1");
  ASSERT_EQ(recon->rowcount(), 4);
  EXPECT_EQ(recon->cell(0, 0), "Sample");
  EXPECT_EQ(recon->cell(1, 0), "Temp");
  EXPECT_EQ(QStringList({recon->cell(0, 1), recon->cell(1, 1), recon->cell(1, 2), recon->cell(1, 3)}),
            QStringList({"d1", "9.564", "14.87", "22.38"}));
  const Tresultgrid* cross = bench.grid("TMSFMXGrid2");
  ASSERT_EQ(cross->rowcount(), 21);
  EXPECT_EQ(QStringList({cross->cell(0, 1), cross->cell(1, 1), cross->cell(2, 1), cross->cell(3, 1)}),
            QStringList({"m1", "6.75", "8.0432", "1.2932"}));

  // Deshrinking gives the training estimates the mean and the sample sd of Temp.
  EXPECT_NEAR(mean(w->fit.xhat), 15.875, 1e-6);
  EXPECT_NEAR(stdev(w->fit.xhat), 5.867226, 1e-6);

  bench.setoption("tolwCheck", "false");
  EXPECT_EQ(bench.label("rmseLabel"), "0.75145");
  EXPECT_EQ(bench.label("rmsepLabel"), "0.88147");
  EXPECT_EQ(bench.label("r2Label"), "0.9828");
  EXPECT_EQ(QStringList({recon->cell(1, 1), recon->cell(1, 2), recon->cell(1, 3)}),
            QStringList({"9.503", "15.26", "22.28"}));
  EXPECT_EQ(optima->cell(1, 1), "9.515");  // the optima do not depend on the weighting
  EXPECT_TRUE(bench.messages().messages.empty());
}

// R: fitted(lm(Temp ~ z, weights = rowSums(taxa))) with z the unweighted WA estimates
// (rowSums(taxa * optima) / rowSums(taxa), optima = colSums(taxa * Temp) / colSums(taxa)).
TEST(calibration, waplsfixture) {
  calibbench<TwaPLSForm> bench(plspath);
  TwaPLSForm* w = bench.open();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "WA-PLS");
  EXPECT_EQ(w->ncompSpin->value(), 1);
  EXPECT_EQ(w->ncompSpin->minimum(), 1);
  EXPECT_EQ(w->ncompSpin->maximum(), 20);
  const Tresultgrid* optima = bench.grid("TMSFMXGridOptima");
  const Tresultgrid* recon = bench.grid("TMSFMXGrid1");
  EXPECT_EQ(QStringList({optima->cell(0, 0), optima->cell(1, 0)}), QStringList({"Species", "u hat"}));
  EXPECT_EQ(optima->cell(1, 1), "5.329");
  EXPECT_EQ(bench.label("rmseLabel"), "0.77211");
  EXPECT_EQ(bench.label("rmsepLabel"), "0.92106");
  EXPECT_EQ(bench.label("r2Label"), "0.9828");
  EXPECT_EQ(QStringList({recon->cell(1, 1), recon->cell(1, 2), recon->cell(1, 3)}),
            QStringList({"9.666", "15.2", "21.96"}));
  const std::vector<double> lmfitted = {7.743429655038,  8.130121352126,  8.246973710700,  8.435879451961,
                                        10.471664859700, 11.305499168287, 12.325757641855, 12.813418206386,
                                        14.201193930731, 15.014151834578, 15.966932156826, 17.222208982426,
                                        19.605687264521, 20.448613239508, 20.919873369852, 21.726087945319,
                                        22.776862506231, 22.717052901221, 23.033736950670, 22.832686987986};
  ASSERT_EQ(w->fit.xhat.length(), 21);
  for (int i = 1; i <= 20; ++i)
    EXPECT_NEAR(w->fit.xhat[i], lmfitted[i - 1], 1e-10) << i;

  // Two and three components: the sample scores are decorrelated, the taxon scores are not (so the
  // taxon coefficients no longer reproduce the fitted values). The figures come from a base-R
  // transcription of the method (taxon scores colSums(Y * r) / C, sample scores Y %*% u / R, each
  // earlier component's weighted projection taken off r, lm(e ~ X - 1, weights = R)), whose one
  // component agrees with the figures above; the earlier figures here (RMSEP 0.44592 for two
  // components) came from taxon scores that took the decorrelation step too.
  bench.setoption("ncompSpin", "2");
  EXPECT_EQ(bench.label("rmseLabel"), "0.33068");
  EXPECT_EQ(bench.label("r2Label"), "0.9967");
  EXPECT_EQ(bench.label("rmsepLabel"), "0.80756");
  EXPECT_EQ(QStringList({recon->cell(1, 1), recon->cell(1, 2), recon->cell(1, 3)}),
            QStringList({"10.63", "15.55", "20.61"}));
  EXPECT_EQ(optima->cell(1, 1), "5.599");
  bench.setoption("ncompSpin", "3");
  EXPECT_EQ(bench.label("rmseLabel"), "0.32195");
  EXPECT_EQ(bench.label("rmsepLabel"), "0.86083");
  EXPECT_EQ(QStringList({recon->cell(1, 1), recon->cell(1, 2), recon->cell(1, 3)}),
            QStringList({"10.64", "15.49", "20.6"}));
  EXPECT_EQ(optima->cell(1, 1), "5.948");
  EXPECT_TRUE(bench.messages().messages.empty());
}

// The regression of a component that the training samples cannot carry has no solution: the fit
// keeps the components before it, and a leave-one-out fit that needs it gives no estimate.
TEST(calibration, waplscomponentsbeyondthesamples) {
  // Two samples are fitted exactly by one component; a second one has nothing left to fit.
  TarrayDD a(4, 4);
  const double rows[3][3] = {{1, 3, 1}, {2, 1, 3}, {0, 2, 2}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      a[i][j] = rows[i - 1][j - 1];
  Twaplsfit one, two;
  computepls(a, 2, 1, 2, 0, 1, one);
  computepls(a, 2, 1, 2, 0, 2, two);
  EXPECT_EQ(one.components, 1);
  EXPECT_EQ(two.components, 1);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_NEAR(two.xhat[i], a[i][1], 1e-12);
    EXPECT_EQ(two.xhat[i], one.xhat[i]);
  }
  EXPECT_EQ(two.xpal[1], one.xpal[1]);
  EXPECT_NEAR(two.xpal[1], 1.5, 1e-12);  // equal shares of both taxa: midway
  // One sample left to train on carries no component.
  EXPECT_TRUE(ismissing(computepls(a, 2, 1, 2, 2, 1, one)));

  // A single taxon gives every sample the same score: not even the first component is fitted.
  TarrayDD b(3, 3);
  b[1][1] = 4;
  b[1][2] = 2;
  b[2][1] = 6;
  b[2][2] = 5;
  Twaplsfit none;
  computepls(b, 2, 0, 1, 0, 1, none);
  EXPECT_EQ(none.components, 0);
  EXPECT_TRUE(ismissing(none.xhat[1]) && ismissing(none.xhat[2]) && ismissing(none.uhat[1]));
}

TEST(calibration, waplsleaveoneoutwithoutasolution) {
  calibbench<TwaPLSForm> bench(plspath);
  // Three modern samples carry two components; the leave-one-out fits on two samples do not.
  TwaPLSForm* w = bench.open("A1:G3");
  ASSERT_TRUE(w);
  bench.messages().clear();
  for (int r = 1; r <= 3; ++r)
    EXPECT_FALSE(ismissing(w->crossval[r])) << r;  // one component is carried by two samples
  bench.setoption("ncompSpin", "2");
  const Tresultgrid* cross = bench.grid("TMSFMXGrid2");
  ASSERT_EQ(cross->rowcount(), 4);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(cross->cell(2, r), QString::fromStdString(formatg(missingvalue, 5)));
    EXPECT_TRUE(ismissing(w->crossval[r]));
  }
  EXPECT_EQ(bench.label("rmsepLabel"), "0");  // no estimate is left to measure
  // An intercept and two components fit three samples exactly.
  EXPECT_NEAR(cellvalue(bench.label("rmseLabel")), 0, 1e-9);
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Every check of the selection, in both windows; none changes the spreadsheet.
TEST(calibration, inputchecks) {
  struct inputcase {
    const char* what;
    std::function<void(workbench&)> change;
    QString range;
    std::vector<QString> messages;
    bool shown;
  };
  const std::vector<inputcase> cases = {
      {"first Temp empty",
       [](workbench& b) { b.setcells(tempcol, modernrow(1), {""}); },
       "all",
       {"Error: No modern samples specified"},
       false},
      {"Temp of d2 given",
       [](workbench& b) { b.setcells(tempcol, downcorerow(2), {"12"}); },
       "all",
       {"Error: Modern and downcore samples must be in contiguous rows"},
       false},
      {"m3 without taxa",
       [](workbench& b) {
         for (int k = 1; k <= 6; ++k)
           b.setcells(taxoncol(k), modernrow(3), {"0"});
       },
       "all",
       {"Error: Row m3 has zero total"},
       false},
      {"T6 absent from the modern samples",
       [](workbench& b) {
         for (int i = 1; i <= 20; ++i)
           b.setcells(taxoncol(6), modernrow(i), {"0"});
       },
       "all",
       {"Error: Column T6 has zero total"},
       false},
      {"a taxon cell empty",
       [](workbench& b) { b.setcells(taxoncol(2), downcorerow(1), {""}); },
       "all",
       {"Error: Missing values not supported"},
       false},
      {"modern samples only", [](workbench&) {}, "A1:G20", {"Warning: No downcore samples specified"}, true},
      {"nothing selected", [](workbench&) {}, "H1", {"Error: No data selected"}, false},
  };
  for (const char* path : {wapath, plspath})
    for (const inputcase& c : cases) {
      SCOPED_TRACE(std::string(path) + ": " + c.what);
      calibbench<QWidget> bench(path);
      c.change(bench);
      const QStringList before = bench.sheettexts();
      QWidget* w = bench.open(c.range);
      EXPECT_EQ(bench.messages().texts(), c.messages);
      EXPECT_EQ(bench.sheettexts(), before);
      if (c.shown) {
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        const Tresultgrid* recon = bench.grid("TMSFMXGrid1");
        ASSERT_EQ(recon->rowcount(), 1);
        EXPECT_EQ(recon->colcount(), 2);
        EXPECT_EQ(QStringList({recon->cell(0, 0), recon->cell(1, 0)}), QStringList({"Sample", "Temp"}));
        for (const char* name : {"rmseLabel", "rmsepLabel", "r2Label"})
          EXPECT_FALSE(bench.label(name).isEmpty()) << name;
        EXPECT_EQ(bench.grid("TMSFMXGridOptima")->rowcount(), 7);
        EXPECT_EQ(bench.grid("TMSFMXGrid2")->rowcount(), 21);
      } else if (c.messages.front() == "Error: No data selected") {
        // Only a failed copy keeps the window, hidden, for the next request.
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->isVisible());
        bench.messages().clear();
        EXPECT_EQ(bench.open(), w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(bench.messages().messages.empty());
      } else {
        EXPECT_FALSE(bench.commandwindow());  // closed and destroyed with its copy
      }
    }
}

TEST(calibration, wadegeneratecases) {
  {
    // Every modern Temp 10: no plot, the rest still filled.
    calibbench<TwaForm> bench(wapath);
    for (int i = 1; i <= 20; ++i)
      bench.setcells(tempcol, modernrow(i), {"10"});
    TwaForm* w = bench.open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Zero variance on X"});
    grcontextP grc = w->view.plot.box->graph();
    EXPECT_TRUE(grc->grobjects.empty());
    const QImage before = grc->bitmap;
    bench.setoption("labelsCheck", "true");  // a redraw meets the same refusal
    EXPECT_EQ(grc->bitmap, before);
    for (const char* name : {"rmseLabel", "rmsepLabel"})
      EXPECT_TRUE(std::isfinite(cellvalue(bench.label(name)))) << name;
    expectfinite(bench.grid("TMSFMXGridOptima"), 1);
    expectfinite(bench.grid("TMSFMXGrid1"), 1);
    expectfinite(bench.grid("TMSFMXGrid2"), 1);
  }
  {
    // T1 only in m7: tolerance 0, which must not make any estimate infinite; d2 without taxa.
    calibbench<TwaForm> bench(wapath);
    for (int i = 1; i <= 20; ++i)
      if (i != 7) bench.setcells(taxoncol(1), modernrow(i), {"0"});
    for (int k = 1; k <= 6; ++k)
      bench.setcells(taxoncol(k), downcorerow(2), {"0"});
    TwaForm* w = bench.open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(bench.messages().messages.empty());
    const Tresultgrid* optima = bench.grid("TMSFMXGridOptima");
    EXPECT_EQ(optima->cell(1, 1), "12.25");
    EXPECT_EQ(optima->cell(2, 1), "0");
    for (int i = 1; i <= 20; ++i) {
      EXPECT_TRUE(std::isfinite(w->fit.xhat[i])) << i;
      EXPECT_TRUE(std::isfinite(w->crossval[i]) && !ismissing(w->crossval[i])) << i;
    }
    const Tresultgrid* recon = bench.grid("TMSFMXGrid1");
    EXPECT_EQ(recon->cell(1, 2), "?");
    EXPECT_TRUE(std::isfinite(value(recon, 1, 1)) && std::isfinite(value(recon, 1, 3)));
  }
}

// Tolerance 0 weighs as the narrowest measured tolerance, in the weights only; a taxon met only in
// the sample left out takes no part in that fit.
TEST(calibration, waweightsbyhand) {
  // Rows e | A B C: taxon A only at e = 1 (optimum 1, tolerance 0), B at e = 1 and 5 (3, 2), C at
  // e = 5 and 11 (8, 3); a downcore sample with A and C.
  TarrayDD a(5, 5);
  const double rows[4][4] = {{1, 1, 1, 0}, {5, 0, 1, 1}, {11, 0, 0, 1}, {missingvalue, 1, 0, 1}};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j)
      a[i][j] = rows[i - 1][j - 1];
  Twafit fit;
  computewa(a, 3, 1, 3, 0, true, fit);
  EXPECT_EQ(elements(fit.uhat), std::vector<double>({1, 3, 8}));
  EXPECT_EQ(elements(fit.that), std::vector<double>({0, 2, 3}));
  // Weights 1/4 (A, as B), 1/4, 1/9: z = 2, (3/4 + 8/9) / (1/4 + 1/9) = 59/13 and 8; the downcore
  // sample (1/4 + 8/9) / (1/4 + 1/9) = 41/13. Deshrunk with b1 = sd(z) / sd(e), b0 = mean(z) -
  // b1 mean(e).
  const std::vector<double> z = {2, 59.0 / 13, 8}, e = {1, 5, 11};
  auto sd = [](const std::vector<double>& v) {
    const double m = (v[0] + v[1] + v[2]) / 3;
    return std::sqrt(((v[0] - m) * (v[0] - m) + (v[1] - m) * (v[1] - m) + (v[2] - m) * (v[2] - m)) / 2);
  };
  const double b1 = sd(z) / sd(e), b0 = (z[0] + z[1] + z[2]) / 3 - b1 * 17.0 / 3;
  for (int j = 1; j <= 3; ++j)
    EXPECT_NEAR(fit.xhat[j], (z[j - 1] - b0) / b1, 1e-12) << j;
  EXPECT_NEAR(fit.xpal[1], (41.0 / 13 - b0) / b1, 1e-12);

  // Without sample 1, A has no optimum and sample 1 is estimated from B alone: B (5, tolerance 0)
  // and C (8, 3) both weigh 1/9, z = 6.5 and 8 against e = 5 and 11, so b1 = 1/4, b0 = 5.25, and
  // sample 1 comes at (5 - 5.25) / (1/4) = -1.
  EXPECT_NEAR(computewa(a, 3, 1, 3, 1, true, fit), -1, 1e-12);
  EXPECT_NEAR(computewa(a, 3, 1, 3, 1, false, fit), -1, 1e-12);
  EXPECT_EQ(elements(fit.uhat), std::vector<double>({1, 3, 8}));  // a leave-one-out fit keeps the full fit
}

// The Optima table says which taxa weigh by a stand-in tolerance. The fixture of waweightsbyhand by
// hand: A only at e = 1 (optimum 1, tolerance 0) weighs as B, the narrowest measured, whose e = 1 and
// 5 give optimum 3 and tolerance sqrt((4 + 4) / 2) = 2; C at e = 5 and 11 has 8 and 3. Unticked,
// nothing is weighted by tolerance and no column is added.
TEST(calibration, waoptimanamethestandintolerance) {
  struct Tcase {
    const char* tolweighted;
    std::vector<QStringList> rows;  // the Optima table, headings first
  };
  const Tcase cases[] = {
      {"true",
       {{"Species", "Optimum", "Tolerance", "Weighted as"},
        {"A", "1", "0", "2"},
        {"B", "3", "2", ""},
        {"C", "8", "3", ""}}},
      {"false", {{"Species", "Optimum", "Tolerance"}, {"A", "1", "0"}, {"B", "3", "2"}, {"C", "8", "3"}}},
  };
  taskbench<TwaForm> bench(wapath);
  bench.sheet(columnsheet(
      {{"e", {"1", "5", "11", ""}}, {"A", {"1", "0", "0", "1"}}, {"B", {"1", "1", "0", "0"}}, {"C", {"0", "1", "1", "1"}}}));
  ASSERT_TRUE(bench.run("all"));
  for (const Tcase& c : cases) {
    SCOPED_TRACE(c.tolweighted);
    bench.setoption("tolwCheck", c.tolweighted);
    const auto* optima = qobject_cast<Tresultgrid*>(bench.control("TMSFMXGridOptima"));
    ASSERT_TRUE(optima);
    std::vector<QStringList> rows;
    for (int r = 0; r < optima->rowcount(); ++r) {
      QStringList row;
      for (int col = 0; col < optima->colcount(); ++col)
        row << optima->cell(col, r);
      rows.push_back(row);
    }
    EXPECT_EQ(rows, c.rows);
  }
  EXPECT_TRUE(bench.messages().messages.empty());
}

// The leave-one-out fits as they were made before the sums were downdated: a training copy made
// for each sample left out, every sum taken anew from it. Kept as the reference of the new path.
namespace refitted {

double waestimate(const double* y, const TarrayD& u, const TarrayD& w, int ntax) {
  double s = 0, sw = 0;
  for (int k = 1; k <= ntax; ++k)
    if (w[k] > 0) {
      s += y[k] * w[k] * u[k];
      sw += y[k] * w[k];
    }
  return sw != 0 ? s / sw : missingvalue;
}

double wa(const TarrayDD& a, int nmod, int ntax, int crossval, bool tolweighted) {
  Tcalibtraining t;
  calibtraining(a, nmod, ntax, crossval, t);
  const int n = t.n;
  for (int j = 1; j <= n; ++j)
    if (t.R[j] == 0) return missingvalue;
  TarrayD u(ntax + 1, missingvalue), tol(ntax + 1, 0.0);
  for (int k = 1; k <= ntax; ++k) {
    if (t.C[k] == 0) continue;
    double s = 0;
    for (int j = 1; j <= n; ++j)
      s += t.Y[j][k] * t.e[j];
    u[k] = s / t.C[k];
    double v = 0;
    for (int j = 1; j <= n; ++j)
      v += t.Y[j][k] * (t.e[j] - u[k]) * (t.e[j] - u[k]);
    tol[k] = std::sqrt(v / t.C[k]);
  }
  double tmin = 0;
  for (int k = 1; k <= ntax; ++k)
    if (t.C[k] > 0 && tol[k] > 0 && (tmin == 0 || tol[k] < tmin)) tmin = tol[k];
  TarrayD w(ntax + 1, 0.0);
  for (int k = 1; k <= ntax; ++k) {
    if (t.C[k] == 0) continue;
    const double tk = tol[k] > 0 ? tol[k] : tmin;
    w[k] = tolweighted && tk > 0 ? 1 / (tk * tk) : 1;
  }
  TarrayD z(n + 1);
  for (int j = 1; j <= n; ++j)
    z[j] = waestimate(t.Y[j], u, w, ntax);
  double b0 = 0, b1 = 1;
  const double sz = stdev(z), se = stdev(t.e);
  if (sz != 0 && se != 0) {
    b1 = sz / se;
    b0 = mean(z) - b1 * mean(t.e);
  }
  const double v = waestimate(t.y0.data(), u, w, ntax);
  return ismissing(v) ? v : (v - b0) / b1;
}

double pls(const TarrayDD& a, int nmod, int ntax, int crossval, int ncomp) {
  Tcalibtraining t;
  calibtraining(a, nmod, ntax, crossval, t);
  const int n = t.n;
  for (int j = 1; j <= n; ++j)
    if (t.R[j] == 0) return missingvalue;
  double T = 0, m = 0;
  for (int j = 1; j <= n; ++j) {
    T += t.R[j];
    m += t.e[j] * t.R[j];
  }
  if (T == 0) return missingvalue;
  m /= T;
  TarrayD e(n + 1), r(n + 1);
  for (int j = 1; j <= n; ++j)
    e[j] = r[j] = t.e[j] - m;
  const int cmax = std::max(1, ncomp);
  TarrayDD allu(cmax + 1, ntax + 1), allr(cmax + 1, n + 1);
  TarrayD beta;
  int done = 0;
  for (int c = 1; c <= cmax; ++c) {
    double* u = allu[c];
    for (int j = 1; j <= n; ++j)
      for (int k = 1; k <= ntax; ++k)
        u[k] += t.Y[j][k] * r[j];
    for (int k = 1; k <= ntax; ++k)
      u[k] = t.C[k] != 0 ? u[k] / t.C[k] : 0;
    for (int j = 1; j <= n; ++j) {
      double s = 0;
      for (int k = 1; k <= ntax; ++k)
        s += t.Y[j][k] * u[k];
      r[j] = s / t.R[j];
    }
    for (int h = 1; h < c; ++h) {
      double f = 0;
      for (int j = 1; j <= n; ++j)
        f += t.R[j] * r[j] * allr[h][j];
      f /= T;
      for (int j = 1; j <= n; ++j)
        r[j] -= f * allr[h][j];
    }
    for (int j = 1; j <= n; ++j)
      allr[c][j] = r[j];
    const int p = c + 1;
    TarrayDD A(p + 1, p + 1), b(p + 1, 2);
    TarrayD X(p + 1);
    for (int j = 1; j <= n; ++j) {
      X[1] = 1;
      for (int h = 1; h <= c; ++h)
        X[h + 1] = allr[h][j];
      const double w = t.R[j] / T;
      for (int q = 1; q <= p; ++q) {
        for (int s = 1; s <= p; ++s)
          A[q][s] += X[q] * w * X[s];
        b[q][1] += X[q] * w * e[j];
      }
    }
    std::int32_t err = 0;
    Gauss(A, p, b, 1, err, true);
    if (err) break;
    beta = TarrayD(p + 1);
    for (int q = 1; q <= p; ++q)
      beta[q] = b[q][1];
    for (int j = 1; j <= n; ++j) {
      double yhat = beta[1];
      for (int h = 1; h <= c; ++h)
        yhat += beta[h + 1] * allr[h][j];
      r[j] = e[j] - yhat;
    }
    done = c;
  }
  if (done < cmax) return missingvalue;
  double s = 0, sy = 0;
  for (int k = 1; k <= ntax; ++k)
    if (t.C[k] != 0) {
      double uk = beta[1];
      for (int h = 1; h <= done; ++h)
        uk += beta[h + 1] * allu[h][k];
      s += t.y0[k] * uk;
      sy += t.y0[k];
    }
  return sy != 0 ? s / sy + m : missingvalue;
}

}  // namespace refitted

// A table of n modern samples by ntax taxa, the environmental value first: unimodal counts along
// a gradient from offset to offset + 30, with Poisson noise, drawn from a fixed seed.
TarrayDD gradienttable(int n, int ntax, double offset, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> position(0, 30);
  std::poisson_distribution<int> noise(1);
  TarrayD optimum(ntax + 1);
  for (int k = 1; k <= ntax; ++k)
    optimum[k] = position(gen);
  TarrayDD a(n + 1, ntax + 2);
  for (int i = 1; i <= n; ++i) {
    const double e = position(gen);
    a[i][1] = e + offset;
    for (int k = 1; k <= ntax; ++k)
      a[i][k + 1] = std::round(40 * std::exp(-(e - optimum[k]) * (e - optimum[k]) / 12)) + noise(gen);
  }
  return a;
}

// The same table with the cases a leave-one-out fit treats apart: taxon 1 met only in sample 3
// (without it no optimum), taxon 2 only in samples 5 and 9 at one value (tolerance 0), and, with
// empty, a sample without taxa (every other fit fails).
TarrayDD specialtable(bool empty) {
  TarrayDD a = gradienttable(40, 8, 0, 7);
  for (int i = 1; i <= 40; ++i)
    a[i][2] = a[i][3] = 0;
  a[3][2] = 3;
  a[5][1] = a[9][1] = 12.25;
  a[5][3] = 2;
  a[9][3] = 5;
  if (empty)
    for (int k = 1; k <= 8; ++k)
      a[17][k + 1] = 0;
  return a;
}

// The leave-one-out estimates from the sums of all samples less the one left out equal those
// refitted from a copy without it, to rounding: on a gradient, on the same values far from 0 (where
// taking a share out of a sum of squares loses most), and on rare taxa and an empty sample.
TEST(calibration, downdatedleaveoneoutequalsrefitting) {
  struct tablecase {
    const char* name;
    TarrayDD a;
    int nmod, ntax;
  };
  const std::vector<tablecase> tables = {{"gradient", gradienttable(150, 12, 0, 3), 150, 12},
                                         {"far from 0", gradienttable(150, 12, 5000, 3), 150, 12},
                                         {"rare taxa", specialtable(false), 40, 8},
                                         {"empty sample", specialtable(true), 40, 8}};
  // The differences seen are below 1e-13 on the gradient and 7e-12 far from 0.
  const double tolerance = 1e-10;
  for (const tablecase& c : tables) {
    SCOPED_TRACE(c.name);
    const Twaleaveout wa(c.a, c.nmod, c.ntax);
    const Twaplsleaveout pls(c.a, c.nmod, c.ntax);
    for (int i = 1; i <= c.nmod; ++i) {
      for (bool tolweighted : {true, false}) {
        const double expected = refitted::wa(c.a, c.nmod, c.ntax, i, tolweighted),
                     got = wa.estimate(i, tolweighted);
        ASSERT_EQ(ismissing(got), ismissing(expected)) << i << " " << tolweighted;
        if (!ismissing(expected)) {
          EXPECT_NEAR(got, expected, tolerance) << i << " " << tolweighted;
        }
      }
      for (int ncomp : {1, 3}) {
        const double expected = refitted::pls(c.a, c.nmod, c.ntax, i, ncomp), got = pls.estimate(i, ncomp);
        ASSERT_EQ(ismissing(got), ismissing(expected)) << i << " " << ncomp;
        if (!ismissing(expected)) {
          EXPECT_NEAR(got, expected, tolerance) << i << " " << ncomp;
        }
      }
    }
  }
}

TEST(calibration, plotandcopy) {
  calibbench<TwaForm> bench(wapath);
  TwaForm* w = bench.open();
  ASSERT_TRUE(w);
  grcontextP grc = w->view.plot.box->graph();
  EXPECT_EQ(grc->xlabeltext, "Temp");
  EXPECT_EQ(grc->ylabeltext, "Reconstructed");
  int lines = 0;
  for (const auto& o : grc->grobjects)
    if (o->otyp == otype::Line) {
      ++lines;
      EXPECT_EQ(o->Color, 0xFFFF0000u);
      EXPECT_EQ(QList<double>({o->x1, o->y1, o->x2, o->y2}), QList<double>({6.75, 6.75, 25, 25}));
    }
  EXPECT_EQ(lines, 1);

  auto exported = [&] {
    QTemporaryDir dir;
    EXPECT_TRUE(bench.click("graphsetButton1"));
    auto* pref = qobject_cast<TgraphprefForm*>(grc->prefForm.data());
    EXPECT_TRUE(pref && pref->isVisible());
    if (!pref) return QString();
    bench.messages().answers.emplace_back(std::in_place_type<QString>, dir.filePath("plot.svg"));
    pref->expImageButton->click();
    QFile saved(dir.filePath("plot.svg"));
    EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
    return QString::fromLatin1(saved.readAll());
  };
  QString svg = exported();
  EXPECT_EQ(count(svg, "<circle"), 20);
  EXPECT_EQ(count(svg, "stroke=\"rgb(255,0,0)\""), 1);
  EXPECT_EQ(count(svg, "fill=\"rgb(0,0,255)\""), 0);
  EXPECT_TRUE(svg.contains(">Temp<") && svg.contains(">Reconstructed<"));
  bench.setoption("labelsCheck", "true");
  svg = exported();
  EXPECT_EQ(count(svg, "fill=\"rgb(0,0,255)\""), 20);

  QClipboard* clipboard = QGuiApplication::clipboard();
  w->view.TabControl1->setCurrentIndex(3);
  ASSERT_TRUE(bench.click("copyButton"));
  const QStringList copied = clipboard->text().split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(copied.size(), 21);
  EXPECT_EQ(copied[0], "\tTemp\tReconstructed\tResidual");
  w->view.TabControl1->setCurrentIndex(1);
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->text(), gridtotext(*w->view.TMSFMXGridOptima));
  w->view.TabControl1->setCurrentIndex(0);
  ASSERT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(clipboard->image().size(), grc->bitmap.size());
  EXPECT_FALSE(clipboard->image().isNull());
}

// A run on a new selection stopped before its hand-over leaves the window with the earlier results,
// which it redraws with their own rows; the next run fits the new selection.
TEST(calibration, stoppedrunkeepstheearlierselection) {
  calibbench<TwaForm> bench(wapath);
  TwaForm* w = bench.open("A11:G23");  // m11 .. m20, d1 .. d3
  ASSERT_TRUE(w);
  ASSERT_EQ(w->shown.sizes.nmod, 10);
  const QString before = shownresults(w, {"rmseLabel", "rmsepLabel", "r2Label"});

  ASSERT_TRUE(bench.select("all"));
  ASSERT_EQ(bench.command(wapath).status, workbench::outcome::ran);  // not waited for
  EXPECT_TRUE(bench.click("stopButton"));
  EXPECT_EQ(w->input.sizes.nmod, 20);
  EXPECT_EQ(shownresults(w, {"rmseLabel", "rmsepLabel", "r2Label"}), before);
  bench.setoption("labelsCheck", "true");
  QStringList labels;
  for (const auto& o : w->view.plot.box->graph()->grobjects)
    if (o->otyp == otype::Txt && o->visible) labels << o->text;
  QStringList earlier;
  for (int i = 11; i <= 20; ++i)
    earlier << QStringLiteral("m%1").arg(i);
  EXPECT_EQ(labels, earlier);

  bench.setoption("tolwCheck", "false");
  EXPECT_EQ(w->shown.sizes.nmod, 20);
  EXPECT_EQ(bench.grid("TMSFMXGrid2")->rowcount(), 21);
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// The analogue window's variant of the check: proportions, every row's total, downcore rows needed.
TEST(calibration, analogueinputcheck) {
  auto sample = [](std::vector<std::vector<double>> rows) {
    Tmyarray a;
    a.numrows = static_cast<int>(rows.size());
    a.numcolumns = 3;
    a.arr = TarrayDD(a.numrows + 1, 4);
    for (int i = 1; i <= a.numrows; ++i) {
      a.rownames << QString("r%1").arg(i);
      for (int j = 1; j <= 3; ++j)
        a.arr[i][j] = rows[i - 1][j - 1];
    }
    a.colnames = QStringList({"Temp", "A", "B"});
    return a;
  };
  scopedcapture capture;
  Tcalibsizes sizes;
  Tmyarray a = sample({{5, 1, 3}, {6, missingvalue, 4}, {missingvalue, 2, 2}});
  ASSERT_TRUE(checkcalibinput(a, calibvariant::analogue, sizes));
  EXPECT_EQ(sizes.nmod, 2);
  EXPECT_EQ(sizes.npal, 1);
  EXPECT_EQ(std::vector<double>({a.arr[1][2], a.arr[1][3], a.arr[3][2], a.arr[3][3]}),
            std::vector<double>({0.25, 0.75, 0.5, 0.5}));
  // A missing value stays missing; the proportions are of the taxa present.
  EXPECT_EQ(std::vector<double>({a.arr[2][2], a.arr[2][3]}), std::vector<double>({missingvalue, 1}));
  EXPECT_TRUE(capture->messages.empty());

  Tmyarray empty = sample({{5, 1, 3}, {6, 1, 1}, {missingvalue, 0, 0}});
  Tmyarray kept = empty;
  EXPECT_TRUE(checkcalibinput(kept, calibvariant::weighted, sizes));  // downcore rows are not checked
  EXPECT_EQ(kept.arr[1][2], 1);                                       // nor turned into proportions
  EXPECT_FALSE(checkcalibinput(empty, calibvariant::analogue, sizes));
  Tmyarray modern = sample({{5, 1, 3}, {6, 2, 2}});
  EXPECT_FALSE(checkcalibinput(modern, calibvariant::analogue, sizes));
  // The threshold of the analogues needs a pair of modern samples.
  Tmyarray single = sample({{5, 1, 3}, {missingvalue, 2, 2}});
  EXPECT_FALSE(checkcalibinput(single, calibvariant::analogue, sizes));
  EXPECT_EQ(capture->texts(), std::vector<QString>({"Error: Row r3 has sum zero - please remove",
                                                    "Error: No downcore samples specified",
                                                    "Error: At least two modern samples required"}));
}

}  // namespace test_calibration
