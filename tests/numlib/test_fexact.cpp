/*
 * Checks fexact's p values against figures from R, and its refusals, time limit and overfull work
 * tables against the exact message texts. The tests write tables as plain rows and hand them to
 * run, which converts them, makes a fresh state object for the call and copies the results into an
 * Outcome. The count of live tables is compared with 0 after failed runs as well as good ones, so
 * an early exit has to release its tables too. The gamma and sorting helpers are called directly
 * at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "numlib/fexact.h"

using namespace lumo;

namespace test_fexact {

using Rows = std::vector<std::vector<int>>;

// Shifts the rows to indexes from 1, leaving row 0 and column 0 unused: 2 x 3 input gives a 3 x 4
// array with rows[0][0] at t[1][1]. The width comes from the first row, so there must be one, and
// no later row may be longer.
TarrayII tableof(const Rows& rows) {
  TarrayII t(static_cast<std::ptrdiff_t>(rows.size()) + 1, static_cast<std::ptrdiff_t>(rows[0].size()) + 1);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j)
      t[i + 1][j + 1] = rows[i][j];
  return t;
}

// run fills this by position, so the field order must match its return list. live starts at -1,
// which keeps an Outcome that was never filled from passing the checks for 0.
struct Outcome {
  double pre = 0;
  bool err = false;
  std::string msg;
  int live = -1, peak = 0;
};

Outcome run(const Rows& rows, int seconds = 0, int ldkey = fexactldkey, int ldstp = fexactldstp,
            int ldst = fexactldst) {
  // Nothing advances this counter during the run, so a test picks the elapsed time up front
  // instead of waiting.
  std::atomic<int> elapsed{seconds};
  Tfexactrun r(elapsed);
  const int nrow = static_cast<int>(rows.size()), ncol = static_cast<int>(rows[0].size());
  fexact(nrow, ncol, tableof(rows), nrow, r, ldkey, ldstp, ldst);
  return {r.pre, r.exact_err, r.errmsg, r.livetables, r.peaktables};
}

const Rows jobsatisfaction = {{1, 2, 1, 0}, {3, 3, 6, 1}, {10, 10, 14, 9}, {6, 7, 12, 11}};
const Rows table57 = {{1, 2, 2, 1, 1, 0, 1},
                      {2, 0, 0, 2, 3, 0, 0},
                      {0, 1, 1, 1, 2, 7, 3},
                      {1, 1, 2, 0, 0, 0, 1},
                      {0, 1, 1, 1, 1, 0, 0}};

// R: fisher.test(x, workspace = 2e7)$p.value, printed with 12 digits.
TEST(Fexact, PValuesAgreeWithR) {
  struct Case {
    Rows t;
    double p;
  };
  const std::vector<Case> cases = {
      {{{3, 1}, {1, 3}}, 0.4857142857},
      {{{10, 20, 30}, {20, 10, 5}}, 6.836117868E-5},
      {{{5, 2, 1}, {3, 6, 2}, {1, 2, 7}}, 0.0359057427471},
      {jobsatisfaction, 0.782684938967},
      {table57, 0.0392896436553},
      {{{100, 80, 70}, {90, 90, 70}}, 0.567048495034},
      {{{2, 3, 0}, {0, 1, 2}, {1, 0, 4}}, 0.0559440559441},
      // an empty column, and more rows than columns
      {{{0, 5, 2}, {0, 1, 3}}, 0.242424242424},
      {{{4, 4}, {0, 1}, {0, 1}}, 1.0},
  };
  for (const Case& c : cases) {
    Outcome o = run(c.t);
    EXPECT_FALSE(o.err) << o.msg;
    // The tolerance is relative: for p = 6.8e-5 it is about 6.8e-11, where a fixed 1e-6 would
    // hardly test that case.
    EXPECT_NEAR(o.pre, c.p, 1e-6 * c.p)
        << c.t.size() << " x " << c.t[0].size() << " first cell " << c.t[0][0];
    EXPECT_EQ(o.live, 0);
    // A peak above 10 shows that tables were really counted, so the 0 above means released and not
    // never recorded.
    EXPECT_GT(o.peak, 10);
  }
}

// The most probable table of its margins: the sum of all table probabilities, near 1 but not clamped.
TEST(Fexact, MostProbableTableGivesOne) {
  Outcome o = run({{5, 5}, {5, 5}});
  EXPECT_FALSE(o.err);
  EXPECT_NEAR(o.pre, 1.0, 1e-7);
}

TEST(Fexact, RefusalsLeaveNoTableBehind) {
  Rows hair = {
      {68, 20, 15, 5}, {119, 84, 54, 29}, {26, 17, 14, 14}, {7, 94, 10, 16}};  // R: HairEyeColor over sex
  Rows ones(5, std::vector<int>(9, 1));
  struct Case {
    Rows t;
    std::string msg;
  };
  // The first table has only 9 cells but a total of 121; the table of ones totals just 45 but has
  // 45 cells, while table57 passes with 35. Size is thus refused on either ground.
  const std::vector<Case> cases = {
      {{{13, 13, 13}, {13, 14, 13}, {14, 14, 14}}, "Table too large for Fisher\u00b4s exact test"},
      {hair, "Table too large for Fisher\u00b4s exact test"},
      {ones, "Table too large for Fisher\u00b4s exact test"},
      {{{1, 2}, {-1, 3}}, "Exact: All elements of table must be positive"},
      {{{0, 0}, {0, 0}}, "Exact: All elements of table are zero"},
      {{{3}, {4}, {5}}, "Exact: NCOL must be greater than 1"},
  };
  for (const Case& c : cases) {
    Outcome o = run(c.t);
    EXPECT_TRUE(o.err);
    EXPECT_EQ(o.msg, c.msg);
    EXPECT_EQ(o.live, 0);
  }
  // the gate counts cells: 2 x 3 passes at a total far above 120
  EXPECT_FALSE(run({{300, 2, 1}, {1, 200, 3}}).err);
}

TEST(Fexact, TimeOutAfterSixtySeconds) {
  Outcome late = run(table57, 61);
  EXPECT_TRUE(late.err);
  EXPECT_EQ(late.msg, "Fisher exact test timed out after 60 seconds");
  EXPECT_EQ(late.live, 0);
  // The limit itself is still allowed: 60 runs to the full p value, 61 stops.
  Outcome intime = run(table57, 60);
  EXPECT_FALSE(intime.err);
  EXPECT_NEAR(intime.pre, 0.0392896436553, 1e-6 * 0.0392896436553);
}

TEST(Fexact, ShrunkWorkTablesFailCleanly) {
  Outcome stp = run(table57, 0, fexactldkey, 5);
  EXPECT_TRUE(stp.err);
  EXPECT_EQ(stp.msg, "Exact: Table is too large");
  EXPECT_EQ(stp.live, 0);

  // f3xact's table full: flagged, yet the run ends and its bound keeps the p value exact
  Outcome st = run(table57, 0, fexactldkey, fexactldstp, 1);
  EXPECT_TRUE(st.err);
  EXPECT_EQ(st.msg, "Stack length exceeded in f3xact. This problem should not occur.");
  EXPECT_NEAR(st.pre, 0.0392896436553, 1e-6 * 0.0392896436553);
  EXPECT_EQ(st.live, 0);

  // Either message is accepted for these key table sizes; what is fixed is that the run fails and
  // leaves no table live.
  for (int ldkey : {1, 2, 5, 20}) {
    Outcome key = run(table57, 0, ldkey);
    EXPECT_TRUE(key.err) << ldkey;
    EXPECT_TRUE(key.msg == "Exact: Table is too large" ||
                key.msg == "Table is too large for Fisher exact test")
        << key.msg;
    EXPECT_EQ(key.live, 0);
  }
}

TEST(Fexact, RunsOnTwoThreadsShareNothing) {
  // Each thread writes its own Outcome, read only after both joins, and the input is const, so the
  // test adds no sharing of its own.
  Outcome a, b;
  std::thread ta([&] { a = run(jobsatisfaction); });
  std::thread tb([&] { b = run(jobsatisfaction); });
  ta.join();
  tb.join();
  for (const Outcome& o : {a, b}) {
    EXPECT_FALSE(o.err);
    EXPECT_NEAR(o.pre, 0.782684938967, 1e-6 * 0.782684938967);
  }
}

// R: fisher.test(x, workspace = 2e7)$p.value, printed with 12 digits. Two rows of ten columns
// leave the shortest-path search many rows over its last two columns; the 4 x 5 table needs
// searches whose states fit the default state table, so no stack message comes with its p.
TEST(Fexact, ShortestPathSearchesOfOtherShapes) {
  struct Case {
    Rows t;
    double p;
  };
  const std::vector<Case> cases = {
      {{{3, 1, 4, 1, 5, 0, 2, 6, 5, 3}, {2, 7, 1, 8, 2, 8, 1, 8, 2, 8}}, 0.00316538429768},
      {{{3, 8, 1, 4, 6}, {3, 8, 3, 8, 0}, {2, 8, 0, 1, 1}, {0, 7, 0, 0, 0}}, 0.0351553685315},
  };
  for (const Case& c : cases) {
    Outcome o = run(c.t);
    EXPECT_FALSE(o.err) << o.msg;
    EXPECT_NEAR(o.pre, c.p, 1e-6 * c.p) << c.t.size() << " x " << c.t[0].size();
    EXPECT_EQ(o.live, 0);
  }
}

// R: pgamma(2.5, 1.7), lgamma(3.3), lgamma(0.4)
TEST(Fexact, GammaHelpers) {
  std::int32_t fault = 0;
  EXPECT_NEAR(gammds(2.5, 1.7, fault), 0.784461156277, 1e-6);
  EXPECT_EQ(fault, 0);
  EXPECT_NEAR(alogam(3.3, fault), 0.987098577895, 1e-9);
  EXPECT_NEAR(alogam(0.4, fault), 0.796677817702, 1e-9);
  // Zero is a pole of the gamma function, so the fault flag is the result here and the returned
  // value is ignored.
  alogam(0.0, fault);
  EXPECT_EQ(fault, 1);
  gammds(-1.0, 1.0, fault);
  EXPECT_EQ(fault, 1);
  // v[0] is the unused slot before index 1; the five values sorted are 5, 1, 4, 1, 0, with the
  // repeated 1 kept.
  std::int32_t v[] = {0, 5, 1, 4, 1, 0};
  isort(5, v);
  EXPECT_EQ(std::vector<std::int32_t>(v + 1, v + 6), (std::vector<std::int32_t>{0, 1, 1, 4, 5}));
}

}  // namespace test_fexact
