/*
 * Runs four normality tests on each sample and shows the results as a grid with one column per
 * sample. execute() takes the selected columns, or splits a single column into its groups, and
 * calls compute(), which the button can call again with another Monte Carlo count. compute()
 * copies the known values into a shared run record and starts a background task that calls
 * normalitytests() for one sample after another. The grid is written by the closing callback,
 * after the task has completed.
 */
#include "analyses/univariate/normalityUnit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "analyses/common/plotframe.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/descriptivestats.h"
#include "numlib/matrixhelpers.h"
#include "numlib/normalitytests.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Background of a cell whose p value is below 0.05.
constexpr Talphacolor significant = 0xFFFAEBD7;

// Entry r - 1 labels grid row r. The order must match the values array in compute(), not the order
// in which the tests run.
const char* const headings[] = {"N",
                                "Shapiro-Wilk W",
                                "  p(normal)",
                                "Anderson-Darling A",
                                "  p(normal)",
                                "  p(Monte Carlo)",
                                "Lilliefors L",
                                "  p(normal)",
                                "  p(Monte Carlo)",
                                "Jarque-Bera JB",
                                "  p(normal)",
                                "  p(Monte Carlo)"};

}  // namespace

Tnormalitytests normalitytests(const Tcolumn& column, std::int32_t N) {
  return normalitytests(knownvalues(column), N);
}

// The sample is taken by value because it is sorted here; a caller that is done with its vector
// can move it in.
Tnormalitytests normalitytests(TarrayD x, std::int32_t N, const std::function<void(std::int64_t)>& tick) {
  Tnormalitytests r;
  // Element 0 is unused, so the sample size is one less than the length.
  const std::int32_t n = static_cast<std::int32_t>(x.length()) - 1;
  r.n = n;
  // Shapiro-Wilk is defined on the ordered values, so the sort has to come before it.
  sortvector(n, x);
  bool init = false;
  // The Shapiro-Wilk weights are antisymmetric, so half of them are enough: for n = 9 the array
  // has 5 elements, of which element 0 is unused.
  TarrayD a(n / 2 + 1, 0.0);
  shapirowilk(init, x, n, n, n / 2, a, r.W, r.pW);
  // The simulations start from a fresh pair of normal deviates, so a sample's results do not hang
  // on what was drawn before it.
  resetnormalcache(0);
  // A negative N would turn the progress offsets below negative, so it counts as 0 here.
  const std::int64_t simulations = std::max(N, 0);
  // Each test counts its own simulated samples, and after() adds those of the tests before it.
  // With N = 9999, sample 10 of the second test is reported as 10009. The inner function refers to
  // tick, so it must not outlive this call.
  auto after = [&tick](std::int64_t before) {
    return [&tick, before](std::int64_t done) {
      if (tick) tick(before + done);
    };
  };
  // The three tests draw from the same generator one after another, so changing their order would
  // change the Monte Carlo p values.
  jarqueberatest(x, n, N, r.JB, r.pJB, r.mcJB, after(0));
  andersondarlingtest(x, n, N, r.A2, r.pA2, r.mcA2, after(simulations));
  lillieforstest(x, n, N, r.L, r.pL, r.mcL, after(2 * simulations));
  // A missing statistic from either of these two tests is taken as the sign of a sample without
  // spread.
  r.spread = r.JB != missingvalue && r.A2 != missingvalue;
  return r;
}

TnormalityForm::TnormalityForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("normalityForm"), QStringLiteral("Tests for normal distribution"),
                     429, 370);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  normGrid = withname(new Tresultgrid(content), "normGrid");
  normGrid->setdefaultcolwidth(120);
  normGrid->setdefaultrowheight(20);
  // Columns come first, then rows: one row for the sample names and twelve for the results.
  normGrid->setsize(2, 13);
  normGrid->setfixedrows(1);
  normGrid->setfixedcols(1);
  normGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  normGrid->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  layout->addWidget(normGrid);

  bottomPanel = new Tbottompanel(this, content, QStringLiteral("normality.html"));
  permEdit = withname(new QLineEdit(QStringLiteral("9999"), bottomPanel), "permEdit");
  permEdit->setAlignment(Qt::AlignRight);
  // Only numerals can be typed; an empty box is the one text left that is no count.
  permEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), permEdit));
  Button1 = withname(new QPushButton(QStringLiteral("Recompute"), bottomPanel), "Button1");
  Button1->setAutoDefault(false);
  bottomPanel->row()->addWidget(new QLabel(QStringLiteral("Monte Carlo N:"), bottomPanel));
  bottomPanel->row()->addWidget(permEdit);
  bottomPanel->row()->addWidget(Button1);
  progressBar = bottomPanel->progressbar(QStringLiteral("progressBar"));
  placecontent(this, content, bottomPanel);
  // Made after the progress bar, which it is given.
  task_ = std::make_unique<Tpooltask>(this, processing, progressBar);
  task_->addstopbutton();

  connect(Button1, &QPushButton::clicked, this, &TnormalityForm::Button1Click);
}

// A task still running keeps its own copy of the samples; its hand-over will find no window.
TnormalityForm::~TnormalityForm() {
  if (TmainForm* m = mainForm()) m->freecolumns(columns);
}

void TnormalityForm::execute() {
  TmainForm* m = mainForm();
  // A run still going is replaced by the new one.
  if (!m) return;
  // Safe for a task still running, as compute() gave it copies of the values.
  m->freecolumns(columns);
  TcolumnsP temp;
  if (!takedatacolumns(temp)) {
    hide();
    return;
  }
  // A single column is replaced by its groups, each then tested as a sample of its own. In that
  // case temp still holds the unsplit column, which is released below.
  if (temp->numcolumns == 1)
    m->getgroups_ascolumns(temp, columns);
  else
    columns = std::move(temp);
  m->freecolumns(temp);

  compute();
  show();
  bringtofront(this);
}

void TnormalityForm::Button1Click() { compute(); }

void TnormalityForm::compute() {
  // The button can be pressed while no columns are kept. Text that is no integer also ends the
  // call, and the table stays as it was.
  if (!columns) return;
  int N = 0;
  if (!platform::readinteger(permEdit->text(), N)) return;
  // The samples are copied for the task, which must not read the window's columns.
  struct Trun {
    QStringList names;
    std::vector<TarrayD> values;
    std::vector<Tnormalitytests> results;
  };
  // Held jointly by the task and its closing callback, so the record lives as long as either needs
  // it.
  auto run = std::make_shared<Trun>();
  for (const TcolumnP& column : columns->columnlist) {
    run->names << column->name;
    run->values.push_back(knownvalues(*column));
  }
  task_->start(
      {Button1},
      [run, N](Ttaskcontrol& control) {
        // One bar for every simulated sample of every column.
        const double total = 3.0 * std::max(N, 0) * static_cast<double>(run->values.size());
        for (std::size_t s = 0; s < run->values.size(); ++s) {
          // With 3 samples and N = 9999 the total is 89991, and the second sample starts at 29997.
          const double before = 3.0 * std::max(N, 0) * static_cast<double>(s);
          control.step(before, total);
          // Each sample is tested once, so its vector is moved rather than copied. Results are
          // added in sample order, which keeps results[s] beside names[s].
          run->results.push_back(normalitytests(std::move(run->values[s]), N, [&](std::int64_t done) {
            control.step(before + static_cast<double>(done), total);
          }));
        }
      },
      [this, run](bool completed) {
        // A stopped run leaves the previous table in place.
        if (!completed) return;
        runguarded([&] {
          Tresultupdate update(*normGrid);
          normGrid->setsize(static_cast<int>(run->results.size()) + 1, 13);
          normGrid->clearcells();
          for (int r = 1; r <= 12; ++r)
            normGrid->setcell(0, r, QLatin1String(headings[r - 1]));
          for (int s = 1; s <= static_cast<int>(run->results.size()); ++s) {
            normGrid->setcell(s, 0, run->names[s - 1]);
            const Tnormalitytests& t = run->results[s - 1];
            // A sample without spread shows its name over empty cells, even though n, W and pW are
            // set.
            if (!t.spread) continue;
            // Arranged like the headings, so values[r - 1] belongs to grid row r.
            const double values[] = {double(t.n), t.W,  t.pW,  t.A2, t.pA2, t.mcA2,
                                     t.L,         t.pL, t.mcL, t.JB, t.pJB, t.mcJB};
            normGrid->setcell(s, 1, QString::number(t.n));
            for (int r = 2; r <= 12; ++r)
              normGrid->setcell(s, r, formatnumber(values[r - 1], 4));
            // These rows hold the p values; rows 2, 4, 7 and 10 hold the statistics and get no
            // colour.
            for (int r : {3, 5, 6, 8, 9, 11, 12})
              normGrid->setbackground(s, r, values[r - 1] < 0.05 ? significant : white);
          }
        });
      });
}

}  // namespace lumo
