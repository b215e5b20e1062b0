#include <gtest/gtest.h>

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <vector>

#include "analyses/univariate/twosampleUnit.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/reportview.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_twosample {

const QString twosample = "Univariate/Two-sample tests/Two-sample tests (F, t, Mann-Wh, Kolm-Sm etc.)";

QString num(double x) { return QString::fromStdString(formatg(x, 5, 2)); }

// The report's lines, without the empty one after its last line break.
QStringList lines(const Treportview* r) {
  QStringList l = r->plaintext().split("\r\n");
  if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
  return l;
}

// The line of the report that starts with prefix; empty when there is none.
QString line(const Treportview* r, const QString& prefix) {
  for (const QString& l : lines(r))
    if (l.startsWith(prefix)) return l;
  return {};
}

struct twosamplebench : commandbench<TtwosampleForm> {
  twosamplebench() : commandbench(twosample) {}
  // Two numeric columns A and B, of their own lengths.
  void samples(const std::vector<double>& a, const std::vector<double>& b) {
    QString s = "\t-\t-\n\tA\tB";
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      s += QString("\nr%1\t").arg(i + 1);
      if (i < a.size()) s += QString::fromStdString(formatg(a[i]));
      s += "\t";
      if (i < b.size()) s += QString::fromStdString(formatg(b[i]));
    }
    sheet(s);
  }
  // Runs the command on the whole sheet and waits for the tests.
  TtwosampleForm* ran() {
    TtwosampleForm* w = run();
    EXPECT_TRUE(waitidle());
    return w;
  }
  void recompute() {
    QString error;
    EXPECT_TRUE(click("computeButton", &error)) << error.toStdString();
    EXPECT_TRUE(waitidle());
  }
};

std::vector<double> range(double from, int n, double step = 1) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i)
    v.push_back(from + i * step);
  return v;
}

TEST(twosample, windowandcontrols) {
  twosamplebench bench;
  bench.samples({1, 2, 3, 4, 5}, {3, 4, 5, 6, 7});
  TtwosampleForm* w = bench.ran();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Two-sample tests");
  EXPECT_EQ(w->size(), QSize(753, 468));
  QStringList tabs;
  for (int i = 0; i < w->TabControl1->count(); ++i)
    tabs << w->TabControl1->widget(i)->objectName() + "=" + w->TabControl1->tabText(i);
  EXPECT_EQ(tabs,
            QStringList({"tTabItem=t test", "FTabItem=F test", "MWTabItem=Mann-Whitney",
                         "moodTabItem=Mood median", "KSTabItem=Kolm-Smirnov", "andersonTabItem=Anderson",
                         "eppsTabItem=Epps-Singleton", "cvarTabItem=Coeff of variation"}));
  EXPECT_EQ(w->TabControl1->currentIndex(), 0);
  for (Tnumberbox* b : {w->ttest_permN_Number, w->ttest_bootN_Number, w->ftest_permN_Number,
                        w->mwtest_permN_Number, w->kstest_permN_Number, w->cv_bootN_Number}) {
    EXPECT_EQ(b->min(), 0);
    EXPECT_EQ(b->max(), 999999);
    EXPECT_EQ(b->value(), 9999) << b->objectName().toStdString();
  }
  EXPECT_FALSE(w->AniIndicator1->isVisible());
  EXPECT_TRUE(w->computeButton->isEnabled());
  EXPECT_TRUE(bench.messages().messages.empty());

  // Copy takes the report of the tab in view.
  bench.click("copyButton");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), w->t_HTMLText->plaintext());
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("t tests for equal means\r\n"));
}

// The random parts in the order the tests draw: B bootstrap replicates (all of sample 1, then all of
// sample 2), then the permutations of the pooled values, reshuffled without being put back.
TEST(twosample, montecarloandbootstrapfromthesharedgenerator) {
  const std::vector<double> a = {1, 2, 3, 4, 5}, b = {3, 4, 5, 6, 7};
  twosamplebench bench;
  bench.samples(a, b);
  setrandomseed(-2);
  TtwosampleForm* w = bench.ran();
  ASSERT_TRUE(w);

  setrandomseed(-2);
  const int B = 9999, P = 9999;
  const double d = 2;
  std::vector<double> reps;
  for (int r = 0; r < B; ++r) {
    double s1 = 0, s2 = 0;
    for (int i = 0; i < 5; ++i)
      s1 += a[static_cast<int>(uniformrandom() * 5)];
    for (int i = 0; i < 5; ++i)
      s2 += b[static_cast<int>(uniformrandom() * 5)];
    reps.push_back(s2 / 5 - s1 / 5);  // sample 2 has the larger mean
  }
  std::sort(reps.begin(), reps.end());
  const int lo = static_cast<int>((B + 1) * 0.025), hi = static_cast<int>((B + 1) * 0.975);
  const double lower = 2 * d - reps[hi - 1], upper = 2 * d - reps[lo - 1];
  std::vector<double> pool = a;
  pool.insert(pool.end(), b.begin(), b.end());
  int count = 0;
  for (int r = 0; r < P; ++r) {
    for (int m = 10; m >= 2; --m)
      std::swap(pool[static_cast<int>(uniformrandom() * m)], pool[m - 1]);
    double first = 0, rest = 0;
    for (int i = 0; i < 5; ++i) {
      first += pool[i];
      rest += pool[i + 5];
    }
    if (std::fabs(first / 5 - rest / 5) >= d - 1e-12) ++count;
  }
  const double pmc = (count + 1.0) / (P + 1);

  EXPECT_NEAR(pmc, 0.13043, 0.02);
  EXPECT_LT(lower, 2);
  EXPECT_GT(upper, 2);
  EXPECT_GT(lower, -0.5);
  EXPECT_LT(upper, 4.5);
  EXPECT_EQ(line(w->t_HTMLText, "95% conf. interval (bootstrap):"),
            "95% conf. interval (bootstrap):\t(" + num(lower) + " " + num(upper) + ")");
  EXPECT_EQ(line(w->t_HTMLText, "Monte Carlo permutation:"),
            "Monte Carlo permutation:\tp (same mean):\t" + num(pmc));
}

// Few replicates: the ranks of the limits stay within the replicates; none gives no interval. The
// window goes on working after both.
TEST(twosample, smallbootstrapcounts) {
  twosamplebench bench;
  bench.samples({1, 2, 3, 4, 5}, {3, 4, 5, 6, 7});
  TtwosampleForm* w = bench.ran();
  ASSERT_TRUE(w);
  bench.setoption("ttest_bootN_Number", "10");
  bench.recompute();
  static const QRegularExpression interval(R"(^95% conf. interval \(bootstrap\):\t\((\S+) (\S+)\)$)");
  auto m = interval.match(line(w->t_HTMLText, "95% conf. interval (bootstrap):"));
  ASSERT_TRUE(m.hasMatch()) << w->t_HTMLText->plaintext().toStdString();
  EXPECT_LE(m.captured(1).toDouble(), m.captured(2).toDouble());

  bench.setoption("ttest_bootN_Number", "0");
  bench.recompute();
  EXPECT_EQ(line(w->t_HTMLText, "95% conf. interval (bootstrap):"),
            "95% conf. interval (bootstrap):\t(N/A N/A)");
  EXPECT_EQ(line(w->t_HTMLText, "Bayes factor:"), "Bayes factor:\t1.407\tCohen\u00B4s D:\t1.265");
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->close());
}

// A failed check leaves the window hidden; the next good run shows it. A group column of two groups
// gives the samples by group name.
TEST(twosample, inputchecksleavethewindowhidden) {
  twosamplebench bench;
  bench.sheet(
      "\t-\t-\tGroup\t-\nr\tshort\tx\tg\ty\nr1\t7\t1.5\ta\t2\nr2\t8\t2.5\tb\t4\nr3\t\t3.1\ta\t5\n"
      "r4\t\t4.2\tb\t7\nr5\t\t5.9\ta\t8\nr6\t\t6.3\tb\t9");
  TtwosampleForm* w = bench.run("A1:B6");
  ASSERT_TRUE(w);
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: At least 3 values required for each sample"});
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->columns);
  EXPECT_FALSE(w->processing);
  bench.messages().clear();

  EXPECT_EQ(bench.run("A1:D6"), w) << "the hidden window is found again";
  EXPECT_EQ(bench.messages().texts(), std::vector<QString>{"Error: Two columns or groups must be selected"});
  EXPECT_FALSE(w->isVisible());
  bench.messages().clear();

  EXPECT_EQ(bench.run("B1:C6"), w);  // x split by g
  ASSERT_TRUE(bench.waitidle());
  EXPECT_TRUE(bench.messages().messages.empty());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(lines(w->t_HTMLText).mid(2, 2), QStringList({"a\tb", "N:\t3\tN:\t3"}));
}

TEST(twosample, reportboundaries) {
  // A constant sample: the report stops after the variances.
  {
    twosamplebench bench;
    bench.samples({4, 4, 4}, {1, 2, 3, 5});
    TtwosampleForm* w = bench.ran();
    ASSERT_TRUE(w);
    const QStringList l = lines(w->t_HTMLText);
    ASSERT_GE(l.size(), 3);
    EXPECT_EQ(l[l.size() - 3], "Variance:\t0\tVariance:\t2.9167");
    EXPECT_EQ(l[l.size() - 2], "");
    EXPECT_EQ(l.last(), "Zero variance, can not perform tests");
  }
  // The exact test up to 26 values in all.
  for (int n2 : {13, 14}) {
    twosamplebench bench;
    bench.samples(range(1, 13), range(2.5, n2));
    TtwosampleForm* w = bench.ran();
    ASSERT_TRUE(w);
    EXPECT_EQ(line(w->t_HTMLText, "Exact permutation:").isEmpty(), n2 == 14) << n2;
  }
  // Equal means: a factor below 1.
  {
    twosamplebench bench;
    bench.samples({1, 2, 3, 4, 5}, {5, 1, 4, 2, 3});
    TtwosampleForm* w = bench.ran();
    ASSERT_TRUE(w);
    EXPECT_TRUE(line(w->t_HTMLText, "t :").startsWith("t :\t0\t"))
        << w->t_HTMLText->plaintext().toStdString();
    // The numpy port of the 13-stage rule gives 0.49253 for t = 0, N = 2.5, nu = 8.
    EXPECT_EQ(line(w->t_HTMLText, "Bayes factor:"), "Bayes factor:\t0.4925\tCohen\u00B4s D:\t0");
    EXPECT_TRUE(
        line(w->t_HTMLText, "No evidence").startsWith("No evidence for either equal or unequal means\tTiny"));
  }
  // A tight spread in large samples: the likelihood terms underflow and the factor exceeds the range
  // of a double. No report shows INF: the run ends with the floating-point message instead.
  {
    twosamplebench bench;
    bench.samples(range(1 + 1e-9, 500, 1e-9), range(2 + 1e-9, 500, 1e-9));
    TtwosampleForm* w = bench.ran();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->t_HTMLText->plaintext().contains("INF"));
    const std::vector<QString> shown = bench.messages().texts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), QStringLiteral("Error: Floating point overflow")),
              shown.end());
  }
}

// The conditions are strict: a bound itself belongs to the row below it.
TEST(twosample, verdictandsizewords) {
  const std::pair<double, const char*> verdicts[] = {
      {1e300, "Decisive evidence for unequal means"},
      {100.0001, "Decisive evidence for unequal means"},
      {100, "Very strong evidence for unequal means"},
      {30, "Strong evidence for unequal means"},
      {10, "Substantial evidence for unequal means"},
      {3, "No evidence for either equal or unequal means"},
      {1.0 / 3, "Substantial evidence for equal means"},
      {0.1, "Strong evidence for equal means"},
      {1.0 / 30, "Very strong evidence for equal means"},
      {0.01, "Decisive evidence for equal means"},
      {0, "Decisive evidence for equal means"},
  };
  for (auto [bf, text] : verdicts)
    EXPECT_EQ(bayesverdict(bf), text) << bf;
  const std::pair<double, const char*> sizes[] = {
      {0, "Tiny"},    {0.00999, "Tiny"},   {0.01, "Very small"}, {0.2, "Small"}, {0.5, "Medium"},
      {0.8, "Large"}, {1.2, "Very large"}, {1.99, "Very large"}, {2, "Huge"},
  };
  for (auto [d, text] : sizes)
    EXPECT_EQ(effectsizeword(d), text) << d;
}

// While the tests run the window is busy: the compute buttons are off, a second command replaces
// the run, and Close, Copy, the tabs and the counts still work (closing stops the run).
TEST(twosample, busywhilethetestsrun) {
  twosamplebench bench;
  bench.samples(range(1, 2000, 0.5), range(3, 2000, 0.5));
  TtwosampleForm* w = bench.ran();
  ASSERT_TRUE(w);
  const QString first = w->t_HTMLText->text();
  // The t test's counts keep the task long enough to watch; the other tabs' take their boxes too.
  for (const char* box : {"ttest_permN_Number", "ttest_bootN_Number"})
    bench.setoption(box, "99999");
  for (const char* box :
       {"ftest_permN_Number", "mwtest_permN_Number", "kstest_permN_Number", "cv_bootN_Number"})
    bench.setoption(box, "999");
  w->cvar_HTMLText->settext("<b>earlier</b>");

  ASSERT_TRUE(bench.select("all"));
  EXPECT_EQ(bench.command(twosample).status, workbench::outcome::ran);
  EXPECT_TRUE(w->processing);
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  for (QPushButton* b : {w->computeButton, w->F_computeButton, w->mann_computeButton, w->ks_computeButton,
                         w->cvar_computeButton})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(w->AniIndicator1->isVisible());
  EXPECT_EQ(w->AniIndicator1->maximum(), 0);
  EXPECT_EQ(w->t_HTMLText->text(), first) << "the earlier report stays until the hand-over";
  auto* task = w->state.get();
  EXPECT_EQ(bench.command(twosample).status, workbench::outcome::ran);
  EXPECT_NE(w->state.get(), task) << "a second run replaces the first";
  EXPECT_TRUE(w->processing);
  bench.setoption("ttest_bootN_Number", "20");
  EXPECT_EQ(w->ttest_bootN_Number->value(), 20);
  w->TabControl1->setCurrentIndex(7);
  EXPECT_TRUE(bench.click("copyButton"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "earlier");

  ASSERT_TRUE(bench.waitidle());
  EXPECT_FALSE(w->processing);
  EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
  EXPECT_TRUE(w->computeButton->isEnabled());
  EXPECT_FALSE(w->AniIndicator1->isVisible());
  EXPECT_TRUE(w->t_HTMLText->text().startsWith("<b>t tests for equal means</b>"));
  EXPECT_EQ(line(w->t_HTMLText, "N:"), "N:\t2000\tN:\t2000");
  EXPECT_EQ(line(w->cvar_HTMLText, "N:"), "N:\t2000\tN:\t2000");

  // Recompute on the t tab refills that tab alone, with the count changed meanwhile.
  w->cvar_HTMLText->settext("<b>earlier</b>");
  w->t_HTMLText->settext("stale");
  w->TabControl1->setCurrentIndex(0);
  bench.setoption("ttest_permN_Number", "99");
  bench.recompute();
  EXPECT_EQ(line(w->t_HTMLText, "N:"), "N:\t2000\tN:\t2000");
  EXPECT_EQ(w->cvar_HTMLText->text(), "<b>earlier</b>");
  EXPECT_TRUE(bench.messages().messages.empty());
  QPointer<TtwosampleForm> alive(w);
  EXPECT_TRUE(w->close());
  bench.processevents();
  EXPECT_FALSE(alive);
}

namespace {

// The number a Monte Carlo line ends with.
double lastnumber(const QString& l) { return l.section('\t', -1).toDouble(); }

}  // namespace

// Expected: R var.test(1:5, c(2, 4, 6, 8, 10)) p 0.208, qf(0.975, 4, 4) = 9.6045; 68 of the 252
// 5-subsets of the pooled values reach a ratio of 4 (itertools.combinations), none with a zero variance.
TEST(twosample, ftestofthefixture) {
  twosamplebench bench;
  bench.open((QString(LUMO_TEST_DATA) + QStringLiteral("/twosamplevar.dat")));
  TtwosampleForm* w = bench.ran();
  ASSERT_TRUE(w);
  const QStringList l = lines(w->F_HTMLText);
  const QStringList expected = {
      "F test for equal variances",
      "",
      "A\tB",
      "N:\t5\tN:\t5",
      "Variance:\t2.5\tVariance:\t10",
      "",
      "F :\t4\tp (same var.):\t0.208",
      "Critical F value (p=0.05):\t9.6045",
  };
  EXPECT_EQ(l.mid(0, expected.size()), expected) << w->F_HTMLText->plaintext().toStdString();
  ASSERT_EQ(l.size(), expected.size() + 2);
  EXPECT_TRUE(l[expected.size()].startsWith("Monte Carlo permutation:\tp (same var.):\t"));
  EXPECT_NEAR(lastnumber(l[expected.size()]), 0.26984, 0.03);
  EXPECT_TRUE(w->F_HTMLText->plaintext().endsWith("Exact permutation:\tp (same var.):\t0.26984"))
      << "the last line has no line break after it";
}

// 1..5 against 3..7 on every tab. Expected: R wilcox.test(exact = FALSE, correct = TRUE), 32 of the
// 252 subsets of the mid-ranks reach U = 4.5; scipy median_test(ties='below', correction=False);
// scipy kolmogorov((sqrt(2.5) + 0.12 + 0.11/sqrt(2.5)) 0.4) and 204 of 252 splits with D >= 0.4;
// scipy anderson_ksamp(midrank=False) statistic 1.0016 and 36 of 252 splits; a Python transcription
// of the coefficient-of-variation rank test; scipy epps_singleton_2samp (same scale here).
TEST(twosample, everytabofshiftedsamples) {
  twosamplebench bench;
  bench.samples({1, 2, 3, 4, 5}, {3, 4, 5, 6, 7});
  TtwosampleForm* w = bench.ran();
  ASSERT_TRUE(w);
  const std::pair<const Treportview*, QStringList> reports[] = {
      {w->mann_HTMLText,
       {"Mean rank:\t3.9\tMean rank:\t7.1", "Mann-Whitn U :\t4.5", "z :\t1.5811\tp (same med.):\t0.11385"}},
      {w->mood_HTMLText, {"Mood test for equal medians", "Chi2:\t1.6667\tp (same med.):\t0.19671"}},
      {w->ks_HTMLText,
       {"Kolmogorov-Smirnov test for equal distributions", "D :\t0.4\tp (same dist.):\t0.6974"}},
      {w->ad_HTMLText,
       {"Anderson-Darling test for equal distributions", "A2mn :\t1.6389",
        "Z :\t1.0016\tp (same dist.):\t0.1261"}},
      {w->cvar_HTMLText,
       {"Fligner-Kileen test for equal coefficients of variation", "CV:\t52.705\tCV:\t31.623", "T :\t1.6596",
        "Expected T :\t3.0906", "z :\t-1.1839", "p (one-tailed):\t0.11823", "p (two-tailed):\t0.23645"}},
      {w->es_HTMLText,
       {"Epps-Singleton test for equal distributions", "W2 :\t1.9677\tp (same dist.):\t0.7417",
        "Small sample correction was applied", "Distributions are not significantly different"}},
  };
  for (const auto& [report, expected] : reports) {
    const QStringList l = lines(report);
    for (const QString& e : expected)
      EXPECT_TRUE(l.contains(e)) << e.toStdString() << "\n" << report->plaintext().toStdString();
  }
  EXPECT_TRUE(w->mann_HTMLText->plaintext().endsWith("Exact permutation:\tp (same med.):\t0.12698"));
  EXPECT_NEAR(lastnumber(line(w->mann_HTMLText, "Monte Carlo permutation:")), 0.12698, 0.02);
  EXPECT_NEAR(lastnumber(line(w->ks_HTMLText, "Monte Carlo permutation:")), 0.80952, 0.03);
  EXPECT_NEAR(lastnumber(line(w->ad_HTMLText, "Monte Carlo permutation, N=999:")), 0.14286, 0.04);
  EXPECT_TRUE(bench.messages().messages.empty());
}

// The bounds of the reports. Large samples run with small counts, set in the window before.
TEST(twosample, testboundaries) {
  twosamplebench bench;
  bench.samples({1, 2, 3}, {4, 5, 6});
  TtwosampleForm* w = bench.ran();
  ASSERT_TRUE(w);
  for (const char* box : {"ttest_permN_Number", "ttest_bootN_Number", "ftest_permN_Number",
                          "mwtest_permN_Number", "kstest_permN_Number", "cv_bootN_Number"})
    bench.setoption(box, "99");
  struct row {
    const char* name;
    std::vector<double> a, b;
    Treportview* TtwosampleForm::*report;
    QStringList present, absent;
    QString last;  // the start of the report's last line, when given
  };
  std::vector<double> odd, even;
  for (int i = 0; i < 6; ++i) {
    odd.push_back(2 * i + 1);
    even.push_back(2 * i + 2);
  }
  const QString notexecuted = "Monte Carlo permutation test not executed because of large sample size";
  const row rows[] = {
      {"13 + 13, exact F",
       range(1, 13),
       range(2.5, 13, 1.5),
       &TtwosampleForm::F_HTMLText,
       {},
       {},
       "Exact permutation:"},
      {"13 + 13, exact U",
       range(1, 13),
       range(2.5, 13, 1.5),
       &TtwosampleForm::mann_HTMLText,
       {},
       {},
       "Exact permutation:"},
      {"13 + 14, no exact F",
       range(1, 13),
       range(2.5, 14, 1.5),
       &TtwosampleForm::F_HTMLText,
       {},
       {"Exact permutation:"},
       ""},
      {"13 + 14, no exact U",
       range(1, 13),
       range(2.5, 14, 1.5),
       &TtwosampleForm::mann_HTMLText,
       {},
       {"Exact permutation:"},
       ""},
      {"interleaved", odd, even, &TtwosampleForm::ks_HTMLText, {"D :\t0.16667\tp (same dist.):\t"}, {}, ""},
      {"2000 + 2000", range(1, 2000), range(1.5, 2000), &TtwosampleForm::ad_HTMLText, {}, {}, notexecuted},
      {"1999 + 2000",
       range(1, 1999),
       range(1.5, 2000),
       &TtwosampleForm::ad_HTMLText,
       {"Monte Carlo permutation, N=999:\tp (same dist.):\t"},
       {notexecuted},
       ""},
      {"24 + 30",
       range(1, 24),
       range(1.3, 30),
       &TtwosampleForm::es_HTMLText,
       {"Distributions are not significantly different"},
       {"Small sample correction was applied"},
       ""},
      {"24 + 24",
       range(1, 24),
       range(1.3, 24),
       &TtwosampleForm::es_HTMLText,
       {"Small sample correction was applied"},
       {},
       ""},
      {"0 in B, negative in A",
       {3, -1, 2},
       {0, 4, 5},
       &TtwosampleForm::cvar_HTMLText,
       {},
       {"CV:"},
       "Zero or negative value in column 1"},
      {"0 in B",
       {3, 1, 2},
       {4, 0, 5},
       &TtwosampleForm::cvar_HTMLText,
       {},
       {},
       "Zero or negative value in column 2"},
      {"zero variance",
       {2, 2, 2},
       {1, 2, 4},
       &TtwosampleForm::F_HTMLText,
       {"Variance:\t0\tVariance:\t2.3333"},
       {"F :"},
       "Zero variance, can not perform tests"},
      // Z = -1/sigma, sigma = 0.56372 by the coefficients with N = 6.
      {"one value, Anderson-Darling",
       {7, 7, 7},
       {7, 7, 7},
       &TtwosampleForm::ad_HTMLText,
       {"A2mn :\t0", "Z :\t-1.7739\tp (same dist.):\t1"},
       {},
       "Monte Carlo permutation, N=999:\tp (same dist.):\t1"},
      // Every arrangement ties the observed U.
      {"one value, Mann-Whitney",
       {7, 7, 7},
       {7, 7, 7},
       &TtwosampleForm::mann_HTMLText,
       {"Mean rank:\t3.5\tMean rank:\t3.5", "Mann-Whitn U :\t4.5", "z :\t0\tp (same med.):\t1",
        "Monte Carlo permutation:\tp (same med.):\t1"},
       {},
       "Exact permutation:\tp (same med.):\t1"},
      {"one value, Epps-Singleton",
       {7, 7, 7, 7, 7},
       {7, 7, 7, 7, 7},
       &TtwosampleForm::es_HTMLText,
       {},
       {},
       "Singular matrix, could not compute the test"},
      // Fewer than five values a sample are not supported (scipy refuses them too).
      {"four and three values, Epps-Singleton",
       {1.1, 2.5, 3.2, 4.8},
       {2, 3, 5},
       &TtwosampleForm::es_HTMLText,
       {},
       {"W2 :"},
       "At least 5 values in each sample required"},
      {"one value, coefficient of variation",
       {7, 7, 7},
       {7, 7, 7},
       &TtwosampleForm::cvar_HTMLText,
       {"CV:\t0\tCV:\t0"},
       {},
       "Zero standard error on T, z test failed"},
  };
  for (const row& r : rows) {
    // Rows of a longer earlier case stay in the sheet below the selection.
    bench.samples(r.a, r.b);
    ASSERT_EQ(bench.run(QString("A1:B%1").arg(std::max(r.a.size(), r.b.size()))), w) << r.name;
    ASSERT_TRUE(bench.waitidle()) << r.name;
    const Treportview* report = w->*r.report;
    const QStringList l = lines(report);
    for (const QString& p : r.present)
      EXPECT_TRUE(std::any_of(l.begin(), l.end(), [&](const QString& s) { return s.startsWith(p); }))
          << r.name << ": " << p.toStdString() << "\n"
          << report->plaintext().toStdString();
    for (const QString& a : r.absent)
      EXPECT_FALSE(std::any_of(l.begin(), l.end(), [&](const QString& s) { return s.startsWith(a); }))
          << r.name << ": " << a.toStdString() << "\n"
          << report->plaintext().toStdString();
    if (!r.last.isEmpty()) {
      EXPECT_TRUE(l.last().startsWith(r.last)) << r.name << "\n" << report->plaintext().toStdString();
    }
  }
  EXPECT_TRUE(bench.messages().messages.empty());
}

// Each Recompute fills its own tab alone; Copy takes the tab in view as plain text; the
// coefficient-of-variation intervals draw all replicates of sample 1 first, from the samples the
// Kolmogorov-Smirnov test left sorted.
TEST(twosample, recomputecopyandcvbootstrap) {
  twosamplebench bench;
  const std::vector<double> a = {5, 1, 4, 2, 3}, b = {7, 3, 6, 4, 5};
  bench.samples(a, b);
  setrandomseed(-2);
  secondrandomseed(7);
  TtwosampleForm* w = bench.ran();
  ASSERT_TRUE(w);
  const std::vector<Treportview*> views = {w->t_HTMLText,    w->F_HTMLText,   w->mann_HTMLText,
                                           w->mood_HTMLText, w->ks_HTMLText,  w->ad_HTMLText,
                                           w->es_HTMLText,   w->cvar_HTMLText};
  for (Treportview* v : views)
    EXPECT_TRUE(v->text().startsWith("<b>") && v->text().contains("<b>N:</b>"))
        << v->objectName().toStdString();

  const std::pair<const char*, Treportview*> buttons[] = {{"F_computeButton", w->F_HTMLText},
                                                          {"mann_computeButton", w->mann_HTMLText},
                                                          {"ks_computeButton", w->ks_HTMLText},
                                                          {"cvar_computeButton", w->cvar_HTMLText}};
  for (auto [button, view] : buttons) {
    std::vector<QString> before;
    for (Treportview* v : views) {
      before.push_back(v->text());
      if (v == view) v->settext("stale");
    }
    ASSERT_TRUE(bench.click(button)) << button;
    ASSERT_TRUE(bench.waitidle());
    for (std::size_t i = 0; i < views.size(); ++i)
      if (views[i] == view)
        EXPECT_TRUE(lines(view).value(3).startsWith("N:\t5\tN:\t5")) << button;
      else
        EXPECT_EQ(views[i]->text(), before[i])
            << button << " changed " << views[i]->objectName().toStdString();
  }

  w->TabControl1->setCurrentIndex(5);
  ASSERT_TRUE(bench.click("copyButton"));
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(
      copied.startsWith("Anderson-Darling test for equal distributions\r\n\r\nA\tB\r\nN:\t5\tN:\t5\r\n\r\n"
                        "A2mn :\t1.6389\r\n"))
      << copied.toStdString();
  EXPECT_EQ(copied.count("\r\n"), copied.count('\n'));

  // The intervals from a reseeded generator, replayed on the sorted samples.
  const int B = 199;
  bench.setoption("cv_bootN_Number", QString::number(B));
  setrandomseed(-2);
  ASSERT_TRUE(bench.click("cvar_computeButton"));
  ASSERT_TRUE(bench.waitidle());
  setrandomseed(-2);
  QString expected;
  for (std::vector<double> v : {a, b}) {
    std::sort(v.begin(), v.end());
    expected += expected.isEmpty() ? "95% conf.:\t(" : "\t95% conf.:\t(";
    auto cv = [](const std::vector<double>& s) {
      double m = 0, ss = 0;
      for (double x : s)
        m += x / s.size();
      for (double x : s)
        ss += (x - m) * (x - m);
      return 100 * std::sqrt(ss / (s.size() - 1)) / m;
    };
    std::vector<double> reps;
    for (int r = 0; r < B; ++r) {
      std::vector<double> s;
      for (std::size_t i = 0; i < v.size(); ++i)
        s.push_back(v[static_cast<std::size_t>(uniformrandom() * v.size())]);
      reps.push_back(cv(s));
    }
    std::sort(reps.begin(), reps.end());
    const double c = cv(v);  // lo = 5, hi = 195 of 199
    expected += num(2 * c - reps[194]) + " " + num(2 * c - reps[4]) + ")";
  }
  EXPECT_EQ(line(w->cvar_HTMLText, "95% conf.:"), expected);

  // No replicate, no interval; a few replicates stay within their ranks.
  bench.setoption("cv_bootN_Number", "0");
  ASSERT_TRUE(bench.click("cvar_computeButton"));
  ASSERT_TRUE(bench.waitidle());
  EXPECT_EQ(line(w->cvar_HTMLText, "95% conf.:"), "95% conf.:\t(N/A N/A)\t95% conf.:\t(N/A N/A)");
  EXPECT_EQ(line(w->cvar_HTMLText, "T :"), "T :\t1.6596");
  bench.setoption("cv_bootN_Number", "3");
  ASSERT_TRUE(bench.click("cvar_computeButton"));
  ASSERT_TRUE(bench.waitidle());
  static const QRegularExpression interval(R"(^95% conf.:\t\((\S+) (\S+)\)\t95% conf.:\t\((\S+) (\S+)\)$)");
  auto m = interval.match(line(w->cvar_HTMLText, "95% conf.:"));
  ASSERT_TRUE(m.hasMatch()) << w->cvar_HTMLText->plaintext().toStdString();
  EXPECT_LE(m.captured(1).toDouble(), m.captured(2).toDouble());
  EXPECT_LE(m.captured(3).toDouble(), m.captured(4).toDouble());
  EXPECT_TRUE(bench.messages().messages.empty());
}

}  // namespace test_twosample
