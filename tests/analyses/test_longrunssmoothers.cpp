// "Optimize smoothing" of the smoothing spline and LOESS windows, and the fits of the model windows
// (bivariate regression with its bootstrap and permutation test, the abundance models), run as
// background tasks: the
// event loop keeps turning, one bar advances over the whole run, Stop ends the run at once with the
// earlier outputs and the sheet kept, closing the window stops it, and a run to its end shows what
// the foreground computation gives.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <functional>

#include "analyses/curvefit/abundanceUnit.h"
#include "analyses/curvefit/deboorUnit.h"
#include "analyses/curvefit/loessUnit.h"
#include "analyses/curvefit/nonlinearUnit.h"
#include "analyses/curvefit/sinusoidalUnit.h"
#include "analyses/linear/linmodUnit.h"
#include "analyses/linear/polynomialUnit.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "longrunstesting.h"
#include "numlib/abundancemodels.h"
#include "numlib/curvefit.h"
#include "numlib/descriptivestats.h"
#include "numlib/lowess.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "numlib/sinusoidfit.h"
#include "numlib/randomgenerators.h"
#include "ordinationtesting.h"
#include "sheet/gridmodel.h"
#include "support/commandbench.h"
#include "support/taskbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_longrunssmoothers {

// n rows of x, y and (with errors) s(y): a slow wave with a deterministic scatter, a few tied x.
QString generatedsheet(int n, bool errors) {
  QString s = errors ? QStringLiteral("\t-\t-\t-\n\tx\ty\ts") : QStringLiteral("\t-\t-\n\tx\ty");
  for (int i = 1; i <= n; ++i) {
    const int x = i - (i % 97 == 0 ? 1 : 0);
    s += QStringLiteral("\nr%1\t%2\t%3")
             .arg(i)
             .arg(x)
             .arg(std::sin(x * 0.01) * 3 + std::sin(i * 7.1), 0, 'g', 10);
    if (errors) s += QStringLiteral("\t0.5");
  }
  return s;
}

// What the window shows: its grids and the smoothing box.
std::string outputs(QWidget* w) {
  const QString text = resultstext(w);
  const qsizetype labels = text.indexOf(QStringLiteral("## label"));
  return ((labels < 0 ? text : text.left(labels)) + QStringLiteral("|") +
          w->findChild<QLineEdit*>("smoothEdit")->text())
      .toStdString();
}

struct smoothercase {
  const char* name;
  const char* path;
  const char* button;  // "Optimize smoothing"
  bool errors;         // a column of s(y)
  int longn;           // rows of an input of some seconds' work
  // The factor the foreground computation chooses, from the seed -2, as the box shows it.
  std::function<QString(QWidget*)> foreground;
};

const std::vector<smoothercase>& cases() {
  static const std::vector<smoothercase> table = {
      {"smoothing spline", "Model/Smoothing spline", "crossvalButton", true, 1000,
       [](QWidget* w) {
         auto* form = qobject_cast<TdeboorForm*>(w);
         return QString::fromStdString(formatg(form->crossvalidate(), 15, 2));
       }},
      {"LOESS", "Model/LOESS smoothing", "optimButton", false, 3000,
       [](QWidget* w) {
         auto* form = qobject_cast<TloessForm*>(w);
         setrandomseed(-2);
         return QString::fromStdString(
             formatg(loesscrossvalidate(form->vec1, form->vec2, form->nomiss), 15, 2));
       }},
  };
  return table;
}

// On an input of some seconds' work the event loop keeps turning and the bar moves until Stop,
// which ends the run at once and leaves the window and the sheet as they were; then a run ended
// by closing the window.
TEST(longrunssmoothers, responsivestoppableandclosable) {
  for (const smoothercase& c : cases()) {
    SCOPED_TRACE(c.name);
    commandbench<QWidget> bench(c.path);
    bench.sheet(generatedsheet(c.longn, c.errors));
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    ASSERT_TRUE(bench.waitidle());
    auto* bar = w->findChild<QProgressBar*>("TMSFMXProgressBar1");
    auto* stop = w->findChild<QPushButton*>("stopButton");
    ASSERT_TRUE(bar && stop);
    EXPECT_FALSE(stop->isVisible());
    const std::string before = outputs(w);
    const QStringList sheet = sheetcells(bench);

    EXPECT_TRUE(bench.click(c.button));
    EXPECT_TRUE(stop->isVisible());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(turnsandadvances(*bar, 60000)) << "the bar stayed at " << bar->value();
    EXPECT_EQ(pendingpooltasks(), 1);

    expectstopends(bench, *stop);
    EXPECT_EQ(outputs(w), before);
    EXPECT_EQ(sheetcells(bench), sheet);
    EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();

    // Closing the window while it computes stops the run and closes it.
    EXPECT_TRUE(bench.click(c.button));
    expectclosestops(bench, w, *bar, 60000);
    EXPECT_EQ(sheetcells(bench), sheet);
  }
}

// A run to its end writes the factor that the foreground computation chooses into the box and
// shows the fit that Compute with that factor shows; the sheet is not written.
TEST(longrunssmoothers, runtotheendasintheforeground) {
  for (const smoothercase& c : cases()) {
    SCOPED_TRACE(c.name);
    commandbench<QWidget> bench(c.path);
    bench.sheet(generatedsheet(150, c.errors));
    QWidget* w = bench.run();
    ASSERT_TRUE(w);
    ASSERT_TRUE(bench.waitidle());
    const QStringList sheet = sheetcells(bench);
    setrandomseed(-2);
    EXPECT_TRUE(bench.click(c.button));
    ASSERT_TRUE(bench.waitidle());
    const std::string background = outputs(w);
    const QString factor = w->findChild<QLineEdit*>("smoothEdit")->text();
    EXPECT_EQ(factor, c.foreground(w));
    // The factor is not the opening one, so the fit shown has changed.
    EXPECT_NE(factor, c.errors ? QStringLiteral("1") : QString::fromStdString(formatg(0.3)));
    bench.setoption("smoothEdit", factor);
    EXPECT_TRUE(bench.click("computeButton"));
    ASSERT_TRUE(bench.waitidle());
    EXPECT_EQ(outputs(w), background);
    EXPECT_EQ(sheetcells(bench), sheet);
    EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
  }
}

const char* const bivariate = "Model/Linear/Bivariate regression";
const char* const polynomial = "Model/Polynomial";
const char* const nonlinear = "Model/Nonlinear fit";
const char* const sinusoids = "Model/Sum-of-sinusoids";
const char* const abundance = "Model/Abundance distribution";

// The abundance of taxon t in sample c: whole counts from 1 to some thousands, uneven, the same on
// every machine.
double abundanceof(int t, int c) { return 1 + std::floor(std::exp(((t * 37 + c * 11) % 101) / 12.0)); }

// taxa rows of `samples` abundance columns.
QString abundancesheet(int taxa, int samples) {
  QString s, names;
  for (int c = 1; c <= samples; ++c) {
    s += QStringLiteral("\t-");
    names += QStringLiteral("\tS%1").arg(c);
  }
  s += QStringLiteral("\n") + names;
  for (int t = 1; t <= taxa; ++t) {
    s += QStringLiteral("\nt%1").arg(t);
    for (int c = 1; c <= samples; ++c)
      s += QStringLiteral("\t%1").arg(abundanceof(t, c));
  }
  return s;
}

using fitcase = longrunwindow;

const std::vector<fitcase>& fitcases() {
  static const std::vector<fitcase> table = {
      {"bivariate regression",
       bivariate,
       [] { return generatedsheet(40000, false); },
       "TMSFMXProgressBar1",
       {"slopeLabel", "intLabel"},
       rerun(bivariate, "A1:B20"),
       rerun(bivariate, "all")},
      // With "95% confidence" ticked each run bootstraps the fit.
      {"polynomial",
       polynomial,
       [] { return generatedsheet(10000, false); },
       "TMSFMXProgressBar1",
       {"chi2Label", "aiccLabel", "r2Label", "FLabel", "pLabel"},
       [](workbench& b) {
         rerun(polynomial, "A1:B20")(b);
         EXPECT_TRUE(b.set("confCheck", "true"));
       },
       rerun(polynomial, "all")},
      // The fit of the pairs is quick and shown at once; the bootstrap of 1999 refits is the run.
      {"nonlinear fit",
       nonlinear,
       [] { return generatedsheet(60000, false); },
       "TMSFMXProgressBar1",
       {"aLabel", "bLabel", "aconfLabel", "bconfLabel", "R2Label", "aicLabel"},
       [](workbench&) {},
       [](workbench& b) {
         EXPECT_TRUE(b.set("confCheck", "false"));
         EXPECT_TRUE(b.set("confCheck", "true"));
       }},
      // With "Fit periods" ticked each run searches the three partials' periods in turn.
      {"sum of sinusoids",
       sinusoids,
       [] { return generatedsheet(10000, false); },
       "AniIndicator1",
       {"constLabel", "chi2Label", "akaikeLabel", "r2Label", "pLabel", "a1Label", "a3Label", "p2Label"},
       [](workbench& b) {
         EXPECT_TRUE(b.set("periodCheck", "true"));
         EXPECT_TRUE(b.set("nCombo", "3"));
         rerun(sinusoids, "A1:B20")(b);
       },
       rerun(sinusoids, "all")},
      // The log series searches every rank's expected abundance; the model change starts the run.
      {"abundance distribution",
       abundance,
       [] { return abundancesheet(60000, 2); },
       "ProgressBar1",
       {"Label5", "Label6", "Label7", "Label8"},
       [](workbench& b) {
         EXPECT_TRUE(b.set("modelCombo", "Log series"));
         rerun(abundance, "A1:A30")(b);
       },
       [](workbench& b) {
         rerun(abundance, "all")(b);
         EXPECT_TRUE(b.set("sampleCombo", "S2"));  // the choice replaces the run just started
       }},
  };
  return table;
}

TEST(longrunssmoothers, fitsresponsivestoppableandclosable) { expecttablestoppableandclosable(fitcases()); }

// Every pair's fields, run to the end in the window, are those the routine gives in the foreground
// on the same pairs from the same seed, for each method; a second pair follows the first's draws.
// (The robust fit's bootstrap takes some seconds here; it draws as the others do.)
TEST(longrunssmoothers, bivariatetotheendasintheforeground) {
  taskbench<TlinmodForm> bench(bivariate);
  QStringList x1, y1, x2, y2;
  for (int i = 1; i <= 60; ++i) {
    x1 << QString::number(i);
    y1 << QString::number(2 + 0.5 * i + std::sin(i * 7.1), 'g', 17);
    x2 << QString::number(i * 0.3 + std::cos(i * 3.3), 'g', 17);
    y2 << QString::number(10 - 0.2 * i + std::sin(i * 1.7), 'g', 17);
  }
  bench.sheet(columnsheet({{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}}));
  TlinmodForm* w = bench.run();
  ASSERT_TRUE(w);
  const std::pair<const char*, linmethod> methods[] = {{"RMAButton", linmethod::rma},
                                                       {"MAButton", linmethod::ma},
                                                       {"praisButton", linmethod::prais},
                                                       {"OLSButton", linmethod::ols}};
  for (const auto& [button, meth] : methods) {
    SCOPED_TRACE(button);
    setrandomseed(-5);
    secondrandomseed(5);
    bench.setoption(button, "true");
    ASSERT_EQ(w->numreg, 2);
    setrandomseed(-5);
    secondrandomseed(5);
    Tlinmodrun ref;
    ref.sizefor(2);
    ref.pairx.assign(3, TarrayD());
    ref.pairy.assign(3, TarrayD());
    for (TarrayD* v : {&ref.s2xi, &ref.s2yi, &ref.sxyi, &ref.sumx, &ref.sumy, &ref.sumxx, &ref.sumyy})
      *v = TarrayD(3);
    QStringList messages;
    for (int i = 1; i <= 2; ++i) {
      TarrayD x(61), y(61);
      for (int k = 1; k <= 60; ++k) {
        x[k] = (i == 1 ? x1 : x2)[k - 1].toDouble();
        y[k] = (i == 1 ? y1 : y2)[k - 1].toDouble();
      }
      double last = -1;
      bool ascending = true;
      TlinmodForm::regresspair(ref, meth, false, false, x, y, 60, i, messages, [&](double done, double) {
        ascending = ascending && done > last && done < TlinmodForm::pairsteps;
        last = done;
      });
      EXPECT_TRUE(ascending);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    for (int i = 1; i <= 2; ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(w->fitokvec[i]);
      EXPECT_EQ(w->bvec[i], ref.bvec[i]);
      EXPECT_EQ(w->avec[i], ref.avec[i]);
      EXPECT_EQ(w->bootokvec[i], ref.bootokvec[i]);
      EXPECT_EQ(w->blovec[i], ref.blovec[i]);
      EXPECT_EQ(w->bhivec[i], ref.bhivec[i]);
      EXPECT_EQ(w->alovec[i], ref.alovec[i]);
      EXPECT_EQ(w->ahivec[i], ref.ahivec[i]);
      EXPECT_EQ(w->ppermutvec[i], ref.ppermutvec[i]);
      EXPECT_EQ(w->durbinpvec[i], ref.durbinpvec[i]);
      for (int j = 1; j <= bootbandpoints; ++j) {
        EXPECT_EQ(w->bootconflo[i][j], ref.bootconflo[i][j]) << j;
        EXPECT_EQ(w->bootconfhi[i][j], ref.bootconfhi[i][j]) << j;
      }
    }
  }
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// The coefficients, limits and band the window shows, run to the end, are the fit's and bootstrap's
// in the foreground on the same pairs from the same seed, at each order.
TEST(longrunssmoothers, polynomialtotheendasintheforeground) {
  taskbench<TpolynomialForm> bench(polynomial);
  bench.sheet(generatedsheet(80, false));
  TpolynomialForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("confCheck", "true");
  for (const int k : {1, 3, 5}) {
    SCOPED_TRACE(k);
    secondrandomseed(17);
    bench.setoption("orderSpin", QString::number(k));
    ASSERT_TRUE(w->hasboot);
    ASSERT_EQ(w->order, k);
    secondrandomseed(17);
    Tpolyfit fit;
    ASSERT_TRUE(fitpolynomial(w->vec1, w->vec2, 80, k, false, fit));
    Tpairbootstrap boot;
    ASSERT_TRUE(polybootstrap(w->vec1, w->vec2, 80, k, w->minx, w->maxx, {}, boot));
    for (int j = 1; j <= k + 1; ++j)
      EXPECT_EQ(w->a[j], fit.a[j]) << j;
    const double* los[] = {&w->alo, &w->blo, &w->clo, &w->dlo, &w->elo, &w->flo};
    const double* his[] = {&w->ahi, &w->bhi, &w->chi, &w->dhi, &w->ehi, &w->fhi};
    for (int j = 0; j <= k; ++j) {
      EXPECT_EQ(*los[j], boot.lo[j + 1]) << j;
      EXPECT_EQ(*his[j], boot.hi[j + 1]) << j;
    }
    ASSERT_EQ(w->conflo.length(), boot.conflo.length());
    for (std::ptrdiff_t i = 1; i < boot.conflo.length(); ++i) {
      EXPECT_EQ(w->conflo[i], boot.conflo[i]) << i;
      EXPECT_EQ(w->confhi[i], boot.confhi[i]) << i;
    }
  }
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// The limits and band the window shows, run to the end, are the bootstrap's in the foreground on
// the same pairs and fit from the same seed.
TEST(longrunssmoothers, nonlineartotheendasintheforeground) {
  taskbench<TnonlinearForm> bench(nonlinear);
  bench.sheet(generatedsheet(120, false));
  TnonlinearForm* w = bench.run();
  ASSERT_TRUE(w);
  secondrandomseed(23);
  bench.setoption("confCheck", "true");
  ASSERT_TRUE(w->aconfLabel->isVisibleTo(w));
  secondrandomseed(23);
  Tcurvebootstrap ref;
  ASSERT_TRUE(curvebootstrap(linearcurve, false, w->vec1, w->vec2, w->N, {w->maxx, w->maxy, w->miny, w->b},
                             w->minx, w->maxx, 200, w->bootreplicates, w->bootattempts, {}, ref));
  EXPECT_EQ(w->alo, ref.lo.a);
  EXPECT_EQ(w->ahi, ref.hi.a);
  EXPECT_EQ(w->blo, ref.lo.b);
  EXPECT_EQ(w->bhi, ref.hi.b);
  ASSERT_EQ(w->conflo.length(), ref.conflo.length());
  for (std::ptrdiff_t i = 1; i < ref.conflo.length(); ++i) {
    EXPECT_EQ(w->conflo[i], ref.conflo[i]) << i;
    EXPECT_EQ(w->confhi[i], ref.confhi[i]) << i;
  }
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// The periods searched, the coefficients and the statistics the window shows, run to the end, are
// those of the search and fit in the foreground on the same pairs, for free phases and for cosines.
TEST(longrunssmoothers, sinusoidstotheendasintheforeground) {
  taskbench<TsinusoidalForm> bench(sinusoids);
  bench.sheet(generatedsheet(300, false));
  TsinusoidalForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("periodCheck", "true");
  bench.setoption("nCombo", "3");
  for (const auto& [name, phase] : {std::pair{"Free", Tsinusoidphase::free}, std::pair{"Cosines", Tsinusoidphase::cosines}}) {
    SCOPED_TRACE(name);
    bench.setoption("phaseCombo", name);
    const Tperiods start = w->pers;
    EXPECT_TRUE(bench.click("Button1"));
    ASSERT_EQ(w->err, 0);
    TarrayD t(w->n + 1);
    for (int i = 1; i <= w->n; ++i)
      t[i] = sinusoidabscissa(w->vec1[i], w->minx, w->maxx);
    Tperiods pers = start;
    for (int h = 1; h <= 3; ++h) {
      Tsinusoidfitter fitter(t, w->vec2, w->n, w->minx, w->maxx, phase);
      bool failed = false;
      pers[h] = sinusoidsearch(fitter, pers, h, h, w->n, w->minx, w->maxx, {}, failed);
      EXPECT_FALSE(failed);
    }
    Tsinusoidfitter fitter(t, w->vec2, w->n, w->minx, w->maxx, phase);
    fitter.setmodel(pers, 3, 0);
    TarrayD a(sinusoidterms(phase, 3) + 1);
    Tsinusoidstats s;
    ASSERT_TRUE(fitter.fit(0, a, s));
    for (int h = 1; h <= 3; ++h)
      EXPECT_EQ(w->pers[h], pers[h]) << h;
    ASSERT_EQ(w->a.length(), a.length());
    for (std::ptrdiff_t j = 1; j < a.length(); ++j)
      EXPECT_EQ(w->a[j], a[j]) << j;
    EXPECT_EQ(w->chi2Label->text(), QString::fromStdString(formatg(s.chisq, 5, 2)));
    EXPECT_EQ(w->r2Label->text(), QString::fromStdString(formatg(s.r2, 5, 2)));
  }
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

// Every model's table and parameters, run to the end in the window, are those of the model
// routines in the foreground on the same samples, sorted into descending order; the sample chosen
// is the one reported.
TEST(longrunssmoothers, abundancetotheendasintheforeground) {
  constexpr int taxa = 300;
  taskbench<TabundanceForm> bench(abundance);
  bench.sheet(abundancesheet(taxa, 2));
  TabundanceForm* w = bench.run();
  ASSERT_TRUE(w);
  bench.setoption("sampleCombo", "S2");
  auto text = [](double v, int digits) { return QString::fromStdString(formatg(v, digits)); };
  for (int c = 1; c <= 2; ++c) {
    TarrayD v(taxa + 1);
    for (int t = 1; t <= taxa; ++t)
      v[t] = -abundanceof(t, c);
    TarrayD order(taxa + 1);
    sortpair(taxa, v, order);
    for (int t = 1; t <= taxa; ++t)
      v[t] = -v[t];
    const double N = sumvalues(v);
    // The model column of each model, and the parameters of the sample reported.
    struct expected {
      const char* model;
      TarrayD E;
      QString label5, label6;
    };
    std::vector<expected> models(4);
    {
      TarrayD r(taxa + 1), lv(taxa + 1);
      for (int k = 1; k <= taxa; ++k) {
        r[k] = k;
        lv[k] = std::log10(v[k]);
      }
      double a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
      bool err = false;
      linefit(r, lv, taxa, TarrayD(taxa + 1, 1), 0, a, b, siga, sigb, chi2, q, false, err);
      ASSERT_FALSE(err);
      models[0] = {"Geometric", TarrayD(taxa + 1), "k: " + text(1 - std::pow(10.0, b), 4), ""};
      for (int k = 1; k <= taxa; ++k)
        models[0].E[k] = std::pow(10.0, a + b * k);
    }
    const double x = logseriesx(N, taxa), alpha = logseriesalpha(N, x);
    models[1] = {"Log series", TarrayD(), "alpha: " + text(alpha, 4), "x:     " + text(x, 4)};
    ASSERT_EQ(logseriesexpected(N, taxa, alpha, models[1].E), Tlogseriesfit::ok);
    models[2] = {"Broken stick", TarrayD(), "", ""};
    brokenstickexpected(v, taxa, models[2].E);
    const Tlognormalfit fit = lognormalfit(v, taxa);
    ASSERT_TRUE(fit.fitted);
    models[3] = {"Log-normal", TarrayD(17), "Mean:     " + text(fit.mu, 4), "Variance: " + text(fit.sigma2, 4)};
    for (int l = 1; l <= 16; ++l)
      models[3].E[l] = fit.y[2 * l - 1];

    for (const expected& m : models) {
      SCOPED_TRACE(m.model);
      bench.setoption("modelCombo", m.model);
      const Tresultgrid& g = *w->abundGrid;
      for (int k = 1; k < m.E.length(); ++k) {
        ASSERT_EQ(g.cell(3 * c - 1, k), text(m.E[k], 5)) << c << " " << k;
      }
      if (m.E.length() == taxa + 1) {
        EXPECT_EQ(g.cell(3 * c - 2, taxa), text(v[taxa], 5));
      }
      if (c == 2) {
        EXPECT_EQ(w->Label5->text(), m.label5);
        EXPECT_EQ(w->Label6->text(), m.label6);
        EXPECT_TRUE(w->Label7->text().startsWith("chi^2: "));
      }
    }
  }
  EXPECT_TRUE(bench.messages().messages.empty()) << messagetexts(bench.messages()).join("|").toStdString();
}

}  // namespace test_longrunssmoothers
