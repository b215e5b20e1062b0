#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <atomic>
#include <future>

#include "analyses/timeseries/autoassocUnit.h"
#include "analyses/timeseries/markovUnit.h"
#include "app/bottompanel.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "graph/graphbox.h"
#include "graph/grcontext.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_statesequences {

const QString autoassociation = "Timeseries/Correlation/Autoassociation";
const QString markovchain = "Timeseries/Markov chain";

QStringList texts(std::initializer_list<double> values) {
  QStringList cells;
  for (double v : values)
    cells << formatnumber(v, 15);
  return cells;
}

QStringList alternating(int n) {
  QStringList cells;
  for (int i = 0; i < n; ++i)
    cells << QString::number(1 + i % 2);
  return cells;
}

QStringList row(const Tresultgrid& g, int r) {
  QStringList cells;
  for (int c = 0; c < g.colcount(); ++c)
    cells << g.cell(c, r);
  return cells;
}

QString lasterror(workbench& bench) {
  return bench.messages().messages.empty() ? QString() : bench.messages().messages.back().text;
}

int markovwindows() {
  int n = 0;
  for (QWidget* w : windowsinorder())
    if (qobject_cast<TmarkovForm*>(w)) ++n;
  return n;
}

class assocbench : public commandbench<TautoassocForm> {
public:
  assocbench() : commandbench<TautoassocForm>(autoassociation) {}
  TautoassocForm* ran(const QStringList& cells) {
    sheet(columnsheet({{"s", cells}}));
    TautoassocForm* w = run();
    EXPECT_TRUE(waitidle());
    return w;
  }
};

// Chi-square p: scipy chi2.sf of X = 7.28125 and 2.375 (1, 2, 1, 2) and 3.190476 (lag 1 of
// 1, 2, 3, 1, 2, 3, 1, 2, E = 0.25). Exact p: brute force over the distinct permutations without
// equal neighbours (2 and 74 of them), the share reaching the observed association.
TEST(autoassoc, chisquareandexact) {
  {
    assocbench bench;
    TautoassocForm* w = bench.ran(texts({1, 2, 1, 2}));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Autoassociation");
    EXPECT_EQ(w->expLabel->text(), "0.3333");
    const Tresultgrid& g = *w->TMSFMXGrid1;
    ASSERT_EQ(g.rowcount(), 3);
    EXPECT_EQ(row(g, 0), (QStringList{"Lag", "Association", "p(no assoc.)"}));
    EXPECT_EQ(row(g, 1), (QStringList{"0", "1", "0.0069678"}));
    EXPECT_EQ(row(g, 2), (QStringList{"1", "0", "0.12329"}));
    bench.setoption("norepCheck", "true");
    ASSERT_TRUE(bench.waitidle());
    EXPECT_EQ(w->totperm, 2);
    EXPECT_EQ(row(g, 1), (QStringList{"0", "1", "1"}));
    EXPECT_EQ(row(g, 2), (QStringList{"1", "0", "1"}));
    EXPECT_TRUE(w->norepCheck->isEnabled());
  }
  {
    assocbench bench;
    TautoassocForm* w = bench.ran(texts({1, 2, 3, 1, 2, 3, 1, 2}));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->expLabel->text(), "0.25");
    EXPECT_EQ(w->TMSFMXGrid1->cell(2, 2), "0.074068");
    bench.setoption("norepCheck", "true");
    ASSERT_TRUE(bench.waitidle());
    EXPECT_EQ(w->totperm, 74);
    QStringList p;
    for (int r = 1; r <= 4; ++r)
      p << w->TMSFMXGrid1->cell(2, r);
    EXPECT_EQ(p, (QStringList{"1", "1", "1", "0.027027"}));
    // Back to chi-square.
    bench.setoption("norepCheck", "false");
    ASSERT_TRUE(bench.waitidle());
    EXPECT_EQ(w->TMSFMXGrid1->cell(2, 2), "0.074068");
  }
}

// Gaps keep their cells: lags count cells, and pairs with a gap are left out. Lags 1 and 3 of
// 1, -, 1, -, 2, -, 2, -, 1 have no pair of present values (association 0, p 1); lag 2 has 2 of 4;
// E = (3^2 + 2^2 - 5) / (5^2 - 5).
// A sequence of distinct states expects no equal pair (E = 0): p 1 everywhere.
TEST(autoassoc, gapsandnothingtotest) {
  {
    assocbench bench;
    TautoassocForm* w = bench.ran({"1", "", "1", "", "2", "", "2", "", "1"});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->expLabel->text(), "0.4");
    const Tresultgrid& g = *w->TMSFMXGrid1;
    ASSERT_EQ(g.rowcount(), 5);
    EXPECT_EQ(row(g, 2), (QStringList{"1", "0", "1"}));
    EXPECT_EQ(g.cell(1, 3), "0.5");
    EXPECT_EQ(row(g, 4), (QStringList{"3", "0", "1"}));
    bench.setoption("norepCheck", "true");
    ASSERT_TRUE(bench.waitidle());
    EXPECT_EQ(row(g, 2), (QStringList{"1", "0", "1"}));
  }
  {
    assocbench bench;
    TautoassocForm* w = bench.ran(texts({4, 1, 3, 2, 5, 6}));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->expLabel->text(), "0");
    for (int r = 1; r <= 3; ++r)
      EXPECT_EQ(w->TMSFMXGrid1->cell(2, r), "1") << r;
  }
}

// The exact test is offered up to 40 cells; above, it is unchecked and stays off after every run.
TEST(autoassoc, exactonlyupto40cells) {
  assocbench bench;
  TautoassocForm* w = bench.ran(alternating(40));
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->norepCheck->isEnabled());
  bench.setoption("norepCheck", "true");
  ASSERT_TRUE(bench.waitidle());
  EXPECT_EQ(w->totperm, 2);
  w = bench.ran(alternating(41));
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->norepCheck->isChecked());
  EXPECT_FALSE(w->norepCheck->isEnabled());
  EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 21);
  EXPECT_EQ(w->TMSFMXGrid1->cell(2, 2), formatnumber(w->pvec[2], 5));
  w = bench.run("A1:A40");
  ASSERT_TRUE(bench.waitidle());
  EXPECT_TRUE(w->norepCheck->isEnabled());
  EXPECT_TRUE(bench.messages().messages.empty());
}

TEST(autoassoc, refusals) {
  const std::pair<std::vector<std::pair<QString, QStringList>>, QString> cases[] = {
      {{{"s", texts({2, 2, 2, 2, 2})}}, "All states are equal"},
      {{{"s", {"2", "", "2", "2"}}}, "All states are equal"},
      {{{"s", texts({1, 2, 1})}}, "At least four values must be given"},
      {{{"s", texts({1, 2, 1, 2})}, {"t", texts({1, 2, 1, 2})}}, "One column must be selected"},
  };
  for (const auto& [columns, message] : cases) {
    SCOPED_TRACE(message.toStdString());
    assocbench bench;
    bench.sheet(columnsheet(columns));
    TautoassocForm* w = bench.run();
    ASSERT_TRUE(bench.waitidle());
    EXPECT_EQ(lasterror(bench), message);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->processing);
    EXPECT_FALSE(w->columns);
  }
}

// While the chi-square task is held the bar and Stop show; once it has ended they hide.
TEST(autoassoc, busywhilethechisquareruns) {
  assocbench bench;
  TautoassocForm* w = bench.ran(texts({1, 2, 1, 2, 2, 1}));
  ASSERT_TRUE(w);
  std::promise<void> opened;
  std::shared_future<void> gate = opened.get_future().share();
  w->taskhook = [gate] { gate.wait(); };
  ASSERT_TRUE(bench.select("all"));
  ASSERT_EQ(bench.command(autoassociation).status, workbench::outcome::ran);
  bench.processevents();
  EXPECT_TRUE(w->processing);
  EXPECT_TRUE(w->AniIndicator1->isVisible());
  auto* stop = w->findChild<QPushButton*>("stopButton");
  ASSERT_TRUE(stop);
  EXPECT_TRUE(stop->isVisible());
  opened.set_value();
  ASSERT_TRUE(bench.waitidle());
  EXPECT_FALSE(w->processing);
  EXPECT_FALSE(w->AniIndicator1->isVisible());
  EXPECT_FALSE(stop->isVisible());
  EXPECT_TRUE(w->close());
}

// An exact test that cannot finish (1..20 twice) is stopped by a close request, by the button or
// by closing the window: the partial counts go and the window closes, with no task left.
TEST(autoassoc, closingstopstheexacttest) {
  for (bool button : {true, false}) {
    SCOPED_TRACE(button);
    assocbench bench;
    QStringList cells;
    for (int i = 0; i < 40; ++i)
      cells << QString::number(1 + i % 20);
    QPointer<TautoassocForm> w = bench.ran(cells);
    ASSERT_TRUE(w);
    const QString chisquare = w->TMSFMXGrid1->cell(2, 2);
    EXPECT_FALSE(chisquare.isEmpty());
    bench.setoption("norepCheck", "true");
    bench.processevents();
    ASSERT_TRUE(w->processing);
    EXPECT_TRUE(w->bottomPanel->closeButton->isEnabled());
    EXPECT_EQ(w->TMSFMXGrid1->cell(2, 2), chisquare);
    if (button)
      EXPECT_TRUE(bench.click("closeButton"));
    else
      w->close();
    ASSERT_TRUE(bench.waitidle(5000));
    bench.processevents();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(pendingpooltasks(), 0);
    EXPECT_TRUE(bench.messages().messages.empty());
  }
}

// 1, 2, 1, 2, 1: two transitions each way, every expected frequency 1, chi2 4 on 1 df; the cycle
// 1, 2, 3, 1, 2, 3, 1: chi2 12 on 4 df, embedded 6 on 1 df (p: scipy chi2.sf(4, 1), chi2.sf(12, 4),
// chi2.sf(6, 1)).
TEST(markov, countsandtests) {
  commandbench<TmarkovForm> bench(markovchain);
  bench.sheet(columnsheet({{"s", texts({1, 2, 1, 2, 1})}}));
  TmarkovForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Markov chain");
  const Tresultgrid& g = *w->TMSFMXGrid1;
  EXPECT_EQ(row(g, 0), (QStringList{"", "1", "2"}));
  EXPECT_EQ(row(g, 1), (QStringList{"1", "0", "2"}));
  EXPECT_EQ(row(g, 2), (QStringList{"2", "2", "0"}));
  EXPECT_EQ(w->chi2Label->text(), "4");
  EXPECT_EQ(w->pLabel->text(), "0.0455");
  bench.setoption("matrixCombo", "Expected frequencies");
  EXPECT_EQ(row(g, 1).mid(1), (QStringList{"1", "1"}));
  EXPECT_EQ(row(g, 2).mid(1), (QStringList{"1", "1"}));
  bench.setoption("matrixCombo", "Transition probabilities");
  EXPECT_EQ(row(g, 1).mid(1), (QStringList{"0", "1"}));

  bench.sheet(columnsheet({{"s", texts({1, 2, 3, 1, 2, 3, 1})}}));
  w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->chi2Label->text(), "12");
  EXPECT_EQ(w->pLabel->text(), "0.01735");
  bench.setoption("embedCheck", "true");
  EXPECT_EQ(w->chi2Label->text(), "6");
  EXPECT_EQ(w->pLabel->text(), "0.01431");
  bench.setoption("matrixCombo", "Expected frequencies");
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b)
      EXPECT_EQ(g.cell(b, a), a == b ? "0" : "1") << a << b;
  bench.setoption("matrixCombo", "Expected probabilities");
  EXPECT_EQ(row(g, 1).mid(1), (QStringList{"0", "0.5", "0.5"}));
}

// Transitions stay within a column, and a gap closes up. One state has no degrees of freedom.
TEST(markov, columnsgapsandonestate) {
  commandbench<TmarkovForm> bench(markovchain);
  bench.sheet(columnsheet({{"a", {"1", "", "2"}}, {"b", texts({2, 1})}}));
  TmarkovForm* w = bench.run();
  ASSERT_TRUE(w);
  EXPECT_EQ(row(*w->TMSFMXGrid1, 1), (QStringList{"1", "0", "1"}));
  EXPECT_EQ(row(*w->TMSFMXGrid1, 2), (QStringList{"2", "1", "0"}));

  bench.sheet(columnsheet({{"s", texts({1.5, 1.5, 1.5})}}));
  w = bench.run("A1:A3");
  ASSERT_TRUE(w);
  EXPECT_EQ(row(*w->TMSFMXGrid1, 0), (QStringList{"", "1.5"}));
  EXPECT_EQ(w->chi2Label->text(), "0");
  EXPECT_EQ(w->pLabel->text(), "-");
  bench.setoption("embedCheck", "true");
  EXPECT_EQ(w->pLabel->text(), "-");
  EXPECT_TRUE(bench.messages().messages.empty());
}

// A state never followed closes the window from inside its execute; the event loop deletes it.
TEST(markov, statewithoutsuccessorcloses) {
  commandbench<TmarkovForm> bench(markovchain);
  bench.sheet(columnsheet({{"s", texts({1, 2, 3})}}));
  ASSERT_TRUE(bench.select("all"));
  EXPECT_EQ(bench.command(markovchain).status, workbench::outcome::ran);
  bench.processevents();
  EXPECT_EQ(bench.messages().texts(),
            std::vector<QString>{"Error: Found states without successors - exiting"});
  EXPECT_EQ(markovwindows(), 0);
  EXPECT_FALSE(bench.commandwindow());
}

}  // namespace test_statesequences
