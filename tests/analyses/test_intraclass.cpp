#include <gtest/gtest.h>

#include "analyses/univariate/intraclassUnit.h"
#include "app/reportview.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_intraclass {

const QString intraclasscommand = "Univariate/Intraclass correlation";
using intraclassbench = commandbench<TintraclassForm>;

// Shrout and Fleiss's six targets rated by four judges. The ANOVA and the intervals: the same formulas in R
// with qf(0.975, d1, d2) (v of model 2 not rounded); the six coefficients are Shrout and Fleiss's published
// values.
TEST(intraclass, shroutfleissratings) {
  intraclassbench bench(intraclasscommand);
  bench.sheet(filesheet("shroutfleiss.txt", "\t-\t-\t-\t-"));
  TintraclassForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(bench.messages().messages.empty());
  const QString expected =
      "ANOVA table\r\n\tSum of sqrs\tdf\tMean square\tF\r\n"
      "Between raters:\t97.4583\t3\t32.4861\t31.87\r\n"
      "Between cases:\t56.2083\t5\t11.2417\t11.03\r\n"
      "Within cases:\t112.75\t18\t6.26389\r\n"
      "Residual:\t15.2917\t15\t1.01944\r\n"
      "Total:\t168.958\t23\r\n\r\n"
      "\t95% confidence\r\n"
      "Model 1\tIndividual\tICC(1,1)\t0.1657\t[-0.1329, 0.7226]\r\n"
      "\tMean\tICC(1,k)\t0.4428\t[-0.8844, 0.9124]\r\n"
      "Model 2\tIndividual\tICC(2,1)\t0.2898\t[0.01879, 0.7611]\r\n"
      "\tMean\tICC(2,k)\t0.6201\t[0.07114, 0.9272]\r\n"
      "Model 3\tIndividual\tICC(3,1)\t0.7148\t[0.3425, 0.9459]\r\n"
      "\tMean\tICC(3,k)\t0.9093\t[0.6757, 0.9859]\r\n";
  EXPECT_EQ(w->anova_HTMLText->plaintext(), expected);
  // Only the single-rater line of model 2 stands out.
  const QString markup = w->anova_HTMLText->text();
  EXPECT_EQ(markup.count("<font"), 1);
  EXPECT_TRUE(
      markup.contains("<font color=\"claBrown\"><b>Model 2<ind x=\"80\">Individual<ind x=\"160\">ICC(2,1)"
                      "</b><ind x=\"250\">0.2898<ind x=\"330\">[0.01879, 0.7611]</font><br>"));
}

// More spread within cases than between them; by hand from 1 4 2 / 2 2 3 / 3 1 2: SS cases 2/9,
// residual 64/9, ICC(3,1) = (1/9 - 16/9) / (1/9 + 32/9) = -5/11, not cut off at 0.
TEST(intraclass, negativecorrelation) {
  intraclassbench bench(intraclasscommand);
  bench.sheet(columnsheet({{"a", {"1", "2", "3"}}, {"b", {"4", "2", "1"}}, {"c", {"2", "3", "2"}}}));
  TintraclassForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  const QString plain = w->anova_HTMLText->plaintext();
  EXPECT_TRUE(plain.contains("Between cases:\t0.222222\t2\t0.111111\t0.0625\r\n")) << plain.toStdString();
  EXPECT_TRUE(plain.contains("Residual:\t7.11111\t4\t1.77778\r\n")) << plain.toStdString();
  EXPECT_TRUE(plain.contains("ICC(3,1)\t-0.4545\t")) << plain.toStdString();
}

// The block above plus 1e15 (all exactly representable): the same table, by the same hand figures.
TEST(intraclass, valuesnear1e15) {
  intraclassbench bench(intraclasscommand);
  bench.sheet(columnsheet({{"a", {"1000000000000001", "1000000000000002", "1000000000000003"}},
                           {"b", {"1000000000000004", "1000000000000002", "1000000000000001"}},
                           {"c", {"1000000000000002", "1000000000000003", "1000000000000002"}}}));
  TintraclassForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(bench.messages().messages.empty());
  const QString plain = w->anova_HTMLText->plaintext();
  EXPECT_TRUE(plain.contains("Between cases:\t0.222222\t2\t0.111111\t0.0625\r\n")) << plain.toStdString();
  EXPECT_TRUE(plain.contains("Residual:\t7.11111\t4\t1.77778\r\n")) << plain.toStdString();
  EXPECT_TRUE(plain.contains("ICC(3,1)\t-0.4545\t")) << plain.toStdString();
}

TEST(intraclass, refusedblocks) {
  const struct {
    QString fixture, message;
  } cases[] = {
      {columnsheet({{"a", {"1"}}, {"b", {"2"}}, {"c", {"3"}}}), "At least 2 rows and 2 columns required"},
      {columnsheet({{"a", {"1", "2", "3"}}, {"b", {"4", "", "6"}}}), "Missing values not supported"},
      {columnsheet({{"a", {"3", "3", "3"}}, {"b", {"3", "3", "3"}}}),
       "Zero error sum-of-squares, can not continue"},
      // Equal case totals: nothing between cases to divide by; the guard ends the command.
      {columnsheet({{"a", {"1", "2"}}, {"b", {"2", "1"}}}), "Invalid floating point operation"},
      // The smallest block, but model 2's degrees of freedom fall below 1, where the F quantile is 0
      // and a bound divides by 0.
      {columnsheet({{"a", {"1", "2"}}, {"b", {"4", "2"}}}), "Floating point division by zero"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.message.toStdString());
    intraclassbench bench(intraclasscommand);
    bench.sheet(k.fixture);
    TintraclassForm* w = bench.run();
    EXPECT_EQ(bench.messages().texts(), (std::vector<QString>{"Error: " + k.message}));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
  }
}

}  // namespace test_intraclass
