/*
 * Drives four diversity windows, from individual rarefaction to quorum subsampling, the way a user
 * would and checks what they show. Each test loads a data file or a small sheet into a bench, runs
 * the task, sets options and then reads the result grid, graph objects, report text or collected
 * messages. Exact results are compared as displayed text, so rounding is tested too, while random
 * ones are seeded before the run and held to bounds or to a repeat of themselves. Options stay set
 * from one step to the next within a bench, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTabWidget>

#include "analyses/diversity/quadratUnit.h"
#include "analyses/diversity/rarefactUnit.h"
#include "analyses/diversity/samprarefactUnit.h"
#include "analyses/diversity/sqsUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "graph/grcontext.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "support/commandbench.h"
#include "support/taskbench.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_rarefaction {

// Rows are taxa and columns are samples. The community samples S1, S2 and S3 hold 58, 39 and 33
// individuals; sipoo has 50 taxa on 18 islands.
const QString community = (QString(LUMO_TEST_DATA) + QStringLiteral("/community.dat"));
const QString sipoo = (QString(LUMO_TEST_DATA) + QStringLiteral("/sipoo.dat"));

// Joins every message still held by the bench, so comparing with one text also proves that no
// other message came, and "" means none at all. Messages add up until they are cleared, so a test
// that provokes several errors must clear between them.
std::string errors(workbench& bench) {
  QStringList list;
  for (const QString& t : bench.messages().texts())
    list << t;
  return list.join('\n').toStdString();
}

// A color of 0 stands for any color, so objects whose own color is 0 cannot be counted apart.
int objectsof(grcontextP grc, otype kind, Talphacolor color = 0) {
  int n = 0;
  for (const auto& o : grc->grobjects)
    n += o->otyp == kind && (color == 0 || o->Color == color);
  return n;
}

// Reads a displayed number with the program's current decimal separator. Text that is no number
// fails the test but does not stop it.
double number(const QString& text) {
  double v = 0;
  EXPECT_TRUE(strictstrtofloat(text.toStdString(), decimalseparator(), v)) << text.toStdString();
  return v;
}

// The top byte is the alpha value; it must be FF here because objectsof compares the whole word.
constexpr Talphacolor red = 0xFFFF0000, blue = 0xFF0000FF;

// vegan: rarefy(S1, n, se = TRUE); the unconditional SD, exp(H_n) (exp of vegan's diversity at
// n = N) and 1/D_n by an R transcription of the hypergeometric sums.
TEST(rarefaction, individualcommunity) {
  taskbench<TrarefactForm> bench("Diversity/Individual rarefaction");
  bench.open(community);
  TrarefactForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(errors(bench), "");
  EXPECT_EQ(w->windowTitle(), "Individual rarefaction");
  EXPECT_EQ(w->confCombo->currentText(), "Conditional");
  const Tresultgrid& g = *w->TMSFMXGrid1;
  // One row for each n up to the largest sample, 58, plus the header; the columns are n and then a
  // value and a deviation for each of the three samples, 1 + 3 * 2 = 7.
  ASSERT_EQ(g.rowcount(), 59);
  ASSERT_EQ(g.colcount(), 7);
  EXPECT_EQ(g.cell(0, 0), "Samp size");
  EXPECT_EQ(g.cell(0, 1), "1");
  EXPECT_EQ(g.cell(0, 58), "58");
  EXPECT_EQ(g.cell(1, 0), "S1");
  EXPECT_EQ(g.cell(2, 0), "Std.err 1s");
  EXPECT_EQ(g.cell(3, 0), "S2");
  struct row {
    int n;
    const char *S, *sd;
  };
  // The ends need no tables: one individual is one taxon and all 58 are the whole sample, so
  // neither has any spread under the conditional deviation.
  for (const row& r : {row{1, "1", "0"}, row{10, "4.80851", "1.07414"}, row{20, "6.69152", "1.1392"},
                       row{40, "8.85008", "0.882558"}, row{58, "10", "0"}}) {
    EXPECT_EQ(g.cell(1, r.n), r.S) << r.n;
    EXPECT_EQ(g.cell(2, r.n), r.sd) << r.n;
  }
  // S2 holds 39 individuals.
  EXPECT_NE(g.cell(3, 39), "");
  // The rows run on to 58 for S1, but no more than 39 can be drawn from S2, so its value and
  // deviation are blank from row 40.
  EXPECT_EQ(g.cell(3, 40), "");
  EXPECT_EQ(g.cell(4, 40), "");

  // Only the deviation column is scaled: 2 * 1.07414 = 2.14828.
  bench.setoption("gridCombo", "Two-sigma");
  EXPECT_EQ(g.cell(2, 0), "Std.err 2s");
  EXPECT_EQ(g.cell(2, 10), "2.14828");
  // Copy takes the page in view: here the table.
  w->TabControl1->setCurrentIndex(1);
  bench.click("copyButton");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), gridtotext(g));
  w->TabControl1->setCurrentIndex(0);
  // Back to one sigma first, so that 1.09333 can be set against the conditional 1.07414 at the
  // same n.
  bench.setoption("gridCombo", "One-sigma");
  bench.setoption("confCombo", "Unconditional");
  EXPECT_EQ(g.cell(2, 10), "1.09333");
  EXPECT_EQ(g.cell(2, 1), "0");

  // Three coloured curves with their limits and names.
  EXPECT_EQ(objectsof(w->grc, otype::Polyline), 9);
  EXPECT_EQ(objectsof(w->grc, otype::Txt, blue), 3);
  EXPECT_EQ(w->grc->xlabeltext, "Specimens");
  EXPECT_EQ(w->grc->ylabeltext, "Taxa S (95% confidence)");
  bench.setoption("sampleCombo", "S2");
  EXPECT_EQ(w->grc->title, "S2");
  EXPECT_EQ(objectsof(w->grc, otype::Polyline, red), 1);
  EXPECT_EQ(objectsof(w->grc, otype::Polyline, blue), 2);

  // The deviations exist for richness only, so another index sets both combos to None and disables
  // them. The grid drops to n and one column per sample, 1 + 3 = 4, and the graph to the bare
  // curve of S2, which is still the chosen sample.
  bench.setoption("indexCombo", "Shannon exp(H)");
  EXPECT_EQ(w->confCombo->currentText(), "None");
  EXPECT_EQ(w->gridCombo->currentText(), "None");
  EXPECT_FALSE(w->confCombo->isEnabled());
  EXPECT_FALSE(w->gridCombo->isEnabled());
  ASSERT_EQ(g.colcount(), 4);
  EXPECT_EQ(g.cell(1, 10), "3.8549");
  EXPECT_EQ(g.cell(1, 58), "5.60575");
  EXPECT_EQ(w->grc->ylabeltext, "Shannon exp(H)");
  EXPECT_EQ(objectsof(w->grc, otype::Polyline), 1);
  bench.setoption("indexCombo", "Simpson 1/D");
  EXPECT_EQ(g.cell(1, 10), "3.15759");
  EXPECT_EQ(g.cell(1, 58), "3.93911");
  // vegan: log(exp(diversity(S1))).
  bench.setoption("indexCombo", "Shannon H");
  // ln 5.60575 = 1.72379, from the exp(H) read at n = 58 above.
  EXPECT_EQ(g.cell(1, 58), "1.72379");
  EXPECT_FALSE(w->confCombo->isEnabled());
  bench.setoption("indexCombo", "Richness S");
  EXPECT_TRUE(w->confCombo->isEnabled());
  EXPECT_TRUE(w->gridCombo->isEnabled());
  EXPECT_EQ(w->confCombo->currentText(), "None");  // left as it was
  // The confidence note is gone from the label because confCombo still says None.
  EXPECT_EQ(w->grc->ylabeltext, "Taxa S");
}

TEST(rarefaction, individualviewsandsteps) {
  taskbench<TrarefactForm> bench("Diversity/Individual rarefaction");
  bench.open(community);
  TrarefactForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->oneNCheck->isEnabled());
  // Compares all samples at the size of the smallest, S3 with 33, so choosing a single sample has
  // no meaning and its combo is disabled.
  bench.setoption("oneNCheck", "true");
  EXPECT_FALSE(w->sampleCombo->isEnabled());
  EXPECT_EQ(w->grc->title, "Rarefaction to N=33");
  EXPECT_EQ(objectsof(w->grc, otype::Dot), 3);
  // S3 holds exactly 33 individuals: its deviation at N = 33 is 0, so it has no bar.
  EXPECT_EQ(objectsof(w->grc, otype::Vertbarline), 2);
  // The labels are held by a pointer, which must be set before the next line reads through it.
  ASSERT_TRUE(w->grc->xlabelstringlist);
  EXPECT_EQ(*w->grc->xlabelstringlist, QStringList({"S1", "S2", "S3"}));
  EXPECT_EQ(w->grc->xscalestart, 0);
  // The axis ends at the number of samples plus 1.
  EXPECT_EQ(w->grc->xscaleend, 4);

  // The step follows the largest sample.
  struct stepcase {
    QString first;
    bool byone;
    int rows;
    const char* lastn;
  };
  // The big sample sums to 1000 or 1001, either side of the limit. Up to 1000 every n has a row;
  // above it n goes 1, 11, ..., 991, which is 100 rows, unless CheckBox1 forces steps of one.
  for (const stepcase& s : {stepcase{"500", false, 1000, "1000"}, stepcase{"501", false, 100, "991"},
                            stepcase{"501", true, 1001, "1001"}}) {
    taskbench<TrarefactForm> steps("Diversity/Individual rarefaction");
    steps.sheet(columnsheet({{"big", {s.first, "300", "200"}}, {"small", {"5", "3", "2"}}}));
    TrarefactForm* v = steps.run();
    ASSERT_TRUE(v);
    if (s.byone) steps.setoption("CheckBox1", "true");
    const Tresultgrid& g = *v->TMSFMXGrid1;
    EXPECT_EQ(g.rowcount(), s.rows + 1) << s.lastn;
    EXPECT_EQ(g.cell(0, s.rows), s.lastn);
    EXPECT_EQ(g.cell(1, s.rows), "3") << s.lastn;
    // The second row shows the step directly: 1 + 1 or 1 + 10.
    EXPECT_EQ(g.cell(0, 2), s.byone || s.first == "500" ? "2" : "11");
  }

  // One sample: no smallest-N view; a red curve with blue limits and no name.
  taskbench<TrarefactForm> one("Diversity/Individual rarefaction");
  one.sheet(columnsheet({{"only", {"5", "3", "1", "1"}}}));
  TrarefactForm* v = one.run();
  ASSERT_TRUE(v);
  EXPECT_FALSE(v->oneNCheck->isEnabled());
  EXPECT_FALSE(v->oneNCheck->isChecked());
  EXPECT_EQ(objectsof(v->grc, otype::Polyline, red), 1);
  EXPECT_EQ(objectsof(v->grc, otype::Polyline, blue), 2);
  EXPECT_EQ(objectsof(v->grc, otype::Txt), 0);
  // vegan: rarefy(c(5, 3, 1, 1), 5, se = TRUE).
  EXPECT_EQ(v->TMSFMXGrid1->cell(1, 5), "2.9127");
  EXPECT_EQ(v->TMSFMXGrid1->cell(2, 5), "0.666903");

  taskbench<TrarefactForm> two("Diversity/Individual rarefaction");
  two.sheet(columnsheet({{"a", {"5", "3"}}, {"b", {"1", "2"}}}));
  v = two.run();
  ASSERT_TRUE(v);
  // Two rows are one too few. A refused run still returns its window, so the refusal shows in the
  // message and in the window staying hidden.
  EXPECT_EQ(errors(two), "Error: More than two rows must be given");
  EXPECT_FALSE(v->isVisible());
}

// vegan: specaccum(sipoo, "exact", conditioned = FALSE, gamma = "chao"); the extrapolation by hand
// from s1 = 16, s2 = 11: S_est = 50 + (17/18) 256/22, tau(18 + m) = 50 + Q0 (1 - (1 - 16/(16 + 18 Q0))^m).
TEST(rarefaction, maotau) {
  commandbench<TsamprarefactForm> bench("Diversity/Sample rarefaction (Mao's tau)");
  bench.open(sipoo);
  TsamprarefactForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(errors(bench), "");
  EXPECT_EQ(w->windowTitle(), "Sample rarefaction");
  const Tresultgrid& g = *w->TMSFMXGrid1;
  // The table goes on to four times the number of samples, 4 * 18 = 72, plus the header.
  ASSERT_EQ(g.rowcount(), 73);
  ASSERT_EQ(g.colcount(), 3);
  EXPECT_EQ(g.cell(0, 0), "Samples");
  EXPECT_EQ(g.cell(1, 0), "Taxa");
  EXPECT_EQ(g.cell(2, 0), "Std.err 1s");
  struct row {
    int h;
    const char *tau, *sd;
  };
  // Up to 18 the values are interpolated and have a deviation; from 19 they are extrapolated and
  // the deviation is blank. For 19, Q0 = 10.99 and 16 / (16 + 18 Q0) = 0.0748, which adds 0.822 to
  // 50.
  for (const row& r : {row{1, "11.167", "1.7361"}, row{2, "17.634", "2.2229"}, row{5, "29.228", "2.5882"},
                       row{10, "40.341", "2.7494"}, row{18, "50", "3.0016"}, row{19, "50.822", ""},
                       row{36, "58.28", ""}, row{54, "60.322", ""}, row{72, "60.825", ""}}) {
    EXPECT_EQ(g.cell(0, r.h), QString::number(r.h));
    EXPECT_EQ(g.cell(1, r.h), r.tau) << r.h;
    EXPECT_EQ(g.cell(2, r.h), r.sd) << r.h;
  }
  // The deviation is doubled before it is rounded: twice the displayed 1.7361 would give 3.4722.
  bench.setoption("gridCombo", "Two-sigma");
  EXPECT_EQ(g.cell(2, 0), "Std.err 2s");
  EXPECT_EQ(g.cell(2, 1), "3.4723");  // R: 2 * specaccum(...)$sd[1] = 3.4722513
  bench.setoption("gridCombo", "None");
  EXPECT_EQ(g.colcount(), 2);

  EXPECT_EQ(w->grc->ylabeltext, "Taxa (95% confidence)");
  EXPECT_EQ(objectsof(w->grc, otype::Polyline, red), 1);
  EXPECT_EQ(objectsof(w->grc, otype::Polyline, blue), 2);
  // The extrapolated view is one red curve through all 72 points, without limits even though
  // confCheck is still on.
  bench.setoption("extraCheck", "true");
  EXPECT_EQ(objectsof(w->grc, otype::Polyline, red), 1);
  EXPECT_EQ(objectsof(w->grc, otype::Polyline, blue), 0);
  ASSERT_EQ(w->grc->grobjects.size(), 1u);
  EXPECT_EQ(w->grc->grobjects[0]->pointlistx.size(), 72u);
  // Extrapolation goes off first, since it hides the limits by itself; the missing blue curves
  // below are then due to confCheck.
  bench.setoption("extraCheck", "false");
  bench.setoption("confCheck", "false");
  EXPECT_EQ(w->grc->ylabeltext, "Taxa");
  EXPECT_EQ(objectsof(w->grc, otype::Polyline, blue), 0);
}

TEST(rarefaction, maotausmall) {
  // A blank cell is an absence: taxa in samples {1,2,3}, {1}, {2,3} by hand give 2, 8/3, 3.
  commandbench<TsamprarefactForm> small("Diversity/Sample rarefaction (Mao's tau)");
  small.sheet(columnsheet({{"a", {"1", "1", ""}}, {"b", {"1", "", "1"}}, {"c", {"1", "0", "1"}}}));
  TsamprarefactForm* w = small.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 13);
  EXPECT_EQ(w->TMSFMXGrid1->cell(1, 1), "2");
  // Of the three pairs of samples, all meet the first and third taxon and two meet the second: 1 +
  // 2/3 + 1 = 2.6667.
  EXPECT_EQ(w->TMSFMXGrid1->cell(1, 2), "2.6667");
  // The estimated total is 3 + (2/3) * 1 / 2 = 3.3333, the variance 3 - 9 / 3.3333 = 0.3 and its
  // root 0.54772.
  EXPECT_EQ(w->TMSFMXGrid1->cell(2, 3), "0.54772");
  EXPECT_EQ(w->TMSFMXGrid1->cell(2, 4), "");

  commandbench<TsamprarefactForm> one("Diversity/Sample rarefaction (Mao's tau)");
  one.open(sipoo);
  // One column is a single sample, which leaves nothing to accumulate.
  w = one.run("A1:A50");
  ASSERT_TRUE(w);
  EXPECT_EQ(errors(one), "Error: Need at least two rows (taxa) and two columns (samples)");
  EXPECT_FALSE(w->isVisible());
}

// vegan: specpool(sipoo): jack1 65.11111, jack2 70.13072, boot 57.3222; Chao 2 and the SDs by the
// window's formulas in R; the replicate figures from R, 1000 resamples of the islands, three seeds.
TEST(rarefaction, quadratrichness) {
  // Kept outside the block so that the report outlives its bench and can be compared with a second
  // run.
  QString first;
  {
    taskbench<TquadratForm> bench("Diversity/Quadrat richness");
    bench.open(sipoo);
    // The window draws its replicates as it opens, so the seed must be set before run.
    setrandomseed(-2);
    TquadratForm* w = bench.run();
    ASSERT_TRUE(w);
    EXPECT_EQ(errors(bench), "");
    first = w->TMSFMXHTMLText1->plaintext();
  }
  // With 16 taxa on one island and 11 on two, Chao 2 is 50 + (17/18) * 16 * 15 / (2 * 12) =
  // 59.4444 and Jackknife 1 is 50 + 16 * 17/18 = 65.1111. The line ends are part of the match, so
  // nothing may follow the last figure.
  for (const char* line :
       {"Original data set:\tStandard devs:", "Observed S:\t50\r\n", "Chao 2:\t59.4444\t6.33\r\n",
        "Jackknife 1:\t65.1111\t7.63843\r\n", "Jackknife 2:\t70.1307\tNA\r\n", "Bootstrap:\t57.3222\tNA\r\n",
        "Bootstrap replicates, means:\tStandard devs:"})
    EXPECT_TRUE(first.contains(QLatin1String(line))) << line << "\n" << first.toStdString();
  // The same labels stand in the block for the original data, so the search must start behind this
  // heading or it would find those figures.
  const qsizetype after = first.indexOf("Bootstrap replicates");
  struct replicate {
    const char* label;
    double mean, sd, sdtol;
  };
  // A deviation of -1 marks a line whose second figure is not compared.
  for (const replicate& r : {replicate{"Chao 2", 51.4, -1, 0}, replicate{"Jackknife 1", 52.3, 8.9, 1.5},
                             replicate{"Jackknife 2", 54.4, -1, 0}, replicate{"Bootstrap", 47.6, 6.9, 1.5}}) {
    const QRegularExpression re(QStringLiteral("%1:\\t([^\\t]+)\\t([^\\r]+)\\r\\n").arg(r.label));
    const QRegularExpressionMatch m = re.match(first, after);
    ASSERT_TRUE(m.hasMatch()) << r.label;
    EXPECT_NEAR(number(m.captured(1)), r.mean, 2) << r.label;
    if (r.sd > 0) {
      EXPECT_NEAR(number(m.captured(2)), r.sd, r.sdtol) << r.label;
    }
  }
  // The shared generator starts alike, so the report repeats.
  taskbench<TquadratForm> again("Diversity/Quadrat richness");
  again.open(sipoo);
  setrandomseed(-2);
  TquadratForm* w = again.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->TMSFMXHTMLText1->plaintext(), first);
  again.click("copyButton");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), first);

  taskbench<TquadratForm> one("Diversity/Quadrat richness");
  one.open(sipoo);
  w = one.run("A1:A50");
  ASSERT_TRUE(w);
  EXPECT_EQ(errors(one), "Error: At least two columns (samples) required");
  EXPECT_FALSE(w->isVisible());

  // No taxon at all: no Chao 2 deviation.
  taskbench<TquadratForm> empty("Diversity/Quadrat richness");
  empty.sheet(columnsheet({{"a", {"0", "0"}}, {"b", {"0", ""}}}));
  w = empty.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->TMSFMXHTMLText1->plaintext().contains("Chao 2:\t0\tNA\r\n"))
      << w->TMSFMXHTMLText1->plaintext().toStdString();
}

// S_SQS bounds from a Python transcription of the trials (20 runs of 1000: 1.84-1.94 at 0.5 and
// 4.60-4.74 at 0.8); Good's u = 1 - 3/58.
TEST(rarefaction, quorumsubsampling) {
  taskbench<TsqsForm> bench("Diversity/Shareholder quorum subsampling");
  bench.open(community);
  // This window is seeded through secondrandomseed, not the setrandomseed of the quadrat test, and
  // it too computes on opening.
  secondrandomseed(7);
  TsqsForm* w = bench.run("A1:A10");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(errors(bench), "");
  const Tresultgrid& g = *w->sqsGrid;
  ASSERT_EQ(g.colcount(), 2);
  ASSERT_EQ(g.rowcount(), 5);
  EXPECT_EQ(g.cell(0, 1), "N");
  EXPECT_EQ(g.cell(0, 2), "S_obs");
  EXPECT_EQ(g.cell(0, 3), QString::fromUtf8("Good\u00B4s u"));
  EXPECT_EQ(g.cell(0, 4), "S_SQS");
  EXPECT_EQ(g.cell(1, 0), "S1");
  EXPECT_EQ(g.cell(1, 1), "58");
  EXPECT_EQ(g.cell(1, 2), "10");
  EXPECT_EQ(g.cell(1, 3), "0.9483");
  const double half = number(g.cell(1, 4));
  EXPECT_GT(half, 1.8);
  EXPECT_LT(half, 2.0);
  // The same seed must give the same mean to the last displayed digit. The run at 0.8 is not
  // reseeded and is only held to a range.
  secondrandomseed(7);
  bench.click("computeButton");
  EXPECT_EQ(number(g.cell(1, 4)), half);
  bench.setoption("quotaEdit", "0.8");
  bench.click("computeButton");
  EXPECT_GT(number(g.cell(1, 4)), 4.55);
  EXPECT_LT(number(g.cell(1, 4)), 4.8);

  struct refusal {
    const char *quota, *trials, *message;
  };
  // Each refusal must leave the table of the last good run, at quota 0.8, untouched. The messages
  // are cleared every time because errors would join the earlier ones.
  for (const refusal& r : {refusal{"1", "1000", "Error: Quota must be >0 and <1"},
                           refusal{"0", "1000", "Error: Quota must be >0 and <1"},
                           refusal{"abc", "1000", "Error: 'abc' is not a valid floating point value"},
                           refusal{"0.5", "1.5", "Error: '1.5' is not a valid integer value"},
                           refusal{"0.5", "0", "Error: Trials must be at least 1"}}) {
    bench.messages().clear();
    const QString before = gridtotext(g);
    bench.setoption("quotaEdit", r.quota);
    bench.setoption("trialsEdit", r.trials);
    bench.click("computeButton");
    EXPECT_EQ(errors(bench), r.message);
    EXPECT_EQ(gridtotext(g), before) << r.quota;
  }
  // The last refusal left 0 trials in the box, which would stop the next computation before its
  // quota is tested.
  bench.setoption("trialsEdit", "1000");

  bench.messages().clear();
  // Just above the estimated coverage of 0.9483, so the sample has no S_SQS, while its u is still
  // shown.
  bench.setoption("quotaEdit", "0.95");
  bench.click("computeButton");
  EXPECT_EQ(errors(bench), "Error: SQS quota is too large relative to the estimated coverage");
  EXPECT_EQ(g.cell(1, 3), "0.9483");
  EXPECT_EQ(g.cell(1, 4), "");

  // Without the dominant taxon the quorum is out of reach: every trial empties its pool.
  bench.messages().clear();
  bench.setoption("quotaEdit", "0.9");
  bench.setoption("dominantCheck", "true");
  bench.click("computeButton");
  EXPECT_EQ(errors(bench), "");
  // A trial that empties its pool has met all the taxa, so the mean is exactly S_obs and needs no
  // range.
  EXPECT_EQ(g.cell(1, 4), "10");
}

TEST(rarefaction, quorumoddsamples) {
  // An empty sample is skipped; one of singletons stops the table with its u.
  taskbench<TsqsForm> odd("Diversity/Shareholder quorum subsampling");
  // The 0.5 does not count as an individual, so the first sample has N = 0. For the singletons u =
  // 1 - 3/3 = 0.
  odd.sheet(
      columnsheet({{"none", {"0", "0.5", ""}}, {"single", {"1", "1", "1"}}, {"late", {"4", "3", "2"}}}));
  TsqsForm* w = odd.run();
  ASSERT_TRUE(w);
  // Unlike the refusals in the other windows, this error comes while the table is being filled,
  // and the window stays open with what it has.
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(errors(odd), "Error: Coverage is zero because all taxa are singletons");
  const Tresultgrid& h = *w->sqsGrid;
  EXPECT_EQ(h.cell(1, 1), "0");
  EXPECT_EQ(h.cell(1, 2), "0");
  EXPECT_EQ(h.cell(1, 3), "");
  EXPECT_EQ(h.cell(1, 4), "");
  EXPECT_EQ(h.cell(2, 1), "3");
  EXPECT_EQ(h.cell(2, 3), "0");
  // The third sample could be computed by itself, but the table stopped at the one before it.
  EXPECT_EQ(h.cell(3, 1), "");
}

}  // namespace test_rarefaction
