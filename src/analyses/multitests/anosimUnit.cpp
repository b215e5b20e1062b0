#include "analyses/multitests/anosimUnit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "analyses/common/plotframe.h"
#include "analyses/multitests/permpairs.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/pooltask.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grboxplot.h"
#include "graph/grcontext.h"
#include "graph/grscale.h"
#include "numlib/distances.h"
#include "numlib/matrixhelpers.h"
#include "numlib/numtext.h"
#include "numlib/permtests.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

constexpr Talphacolor tan = 0xFFD2B48C;

QString num(double x) { return QString::fromStdString(formatg(x, 4, 2)); }
QString line(const QString& label, const QString& value) {
  return label + QStringLiteral("<ind x=\"150\">") + value + QStringLiteral("<br>");
}

}  // namespace

TanosimForm::TanosimForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("anosimForm"), QStringLiteral("One-way ANOSIM"), 560, 420);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  // Summary: the report beside the choice of index and permutation count.
  nNumber = withname(new Tnumberbox(1, 1000000, 9999), "nNumber");
  TMSFMXHTMLText1 = addsummarypage(TabControl1, nNumber, corrCombo, recomputeButton);

  pairwiseCombo = addpermutationpairscombo(QStringLiteral("pairwiseCombo"), QStringLiteral("R values"));
  pairGrid =
      addgridpage(TabControl1, QStringLiteral("pairGrid"), QStringLiteral("Pairwise"), {pairwiseCombo});

  outlierCheck = namedcheckbox("outlierCheck", "Outliers");
  auto* quartiles = withname(new QGroupBox(QStringLiteral("Quartile method")), "quartileGroup");
  auto* ql = new QVBoxLayout(quartiles);
  roundingRadio = withname(new QRadioButton(QStringLiteral("Rounding"), quartiles), "roundingRadio");
  interpRadio = withname(new QRadioButton(QStringLiteral("Interpolation"), quartiles), "interpRadio");
  interpRadio->setChecked(true);
  ql->addWidget(roundingRadio);
  ql->addWidget(interpRadio);
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Box plot"),
                          {outlierCheck, quartiles}, graphsetButton);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("anosim.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  placecontent(this, Layout1, bottomPanel);
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  showstopped(task_->addstopbutton(), TMSFMXHTMLText1);

  grc = PaintBox1->graph();
  grc->axes = true;
  grc->ylabeltext = QStringLiteral("Ranked distance");
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  connect(recomputeButton, &QPushButton::clicked, this, &TanosimForm::compute);
  connect(pairwiseCombo, &QComboBox::currentIndexChanged, this, &TanosimForm::fillstringgrid);
  connect(outlierCheck, &QCheckBox::toggled, this, &TanosimForm::columnsplot);
  for (QRadioButton* r : {roundingRadio, interpRadio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) columnsplot();
    });
}

TanosimForm::~TanosimForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TanosimForm::execute() {
  if (!takegroupedcopy(this, arr, 2, "At least 2 rows required", "At least 2 groups required", 2)) return;
  M = arr->numrows;
  N = arr->numcolumns;
  ng = arr->numgroups1;
  ranked = false;
  show();
  compute();
}

namespace {

// The boxes of the plot for the groups g of n rows in k groups, sized: box 0 for the pairs of rows
// in different groups, box g for the pairs within group g.
std::vector<TarrayD> emptyboxes(const TarrayI& g, int n, int k) {
  std::vector<std::int64_t> rows(static_cast<std::size_t>(k) + 1, 0);
  for (int i = 1; i <= n; ++i)
    ++rows[static_cast<std::size_t>(g[i])];
  std::int64_t within = 0;
  std::vector<TarrayD> boxes(1);
  for (int b = 1; b <= k; ++b) {
    const std::int64_t pairs =
        rows[static_cast<std::size_t>(b)] * (rows[static_cast<std::size_t>(b)] - 1) / 2;
    within += pairs;
    boxes.emplace_back(static_cast<std::ptrdiff_t>(pairs) + 1, 0.0);
  }
  boxes[0] =
      TarrayD(static_cast<std::ptrdiff_t>(static_cast<std::int64_t>(n) * (n - 1) / 2 - within) + 1, 0.0);
  return boxes;
}

// What one run reads and makes, held by the task so that nothing of the window is touched from it.
struct anosimrun {
  Tmyarray data;      // the selection, for distances the task takes itself
  Tmixedasked mixed;  // the indices "Mixed" was given for each matrix
  bool failed = false;
  TarrayDD c;                  // the ranked distances of all rows
  std::vector<TarrayD> boxes;  // their ranks by box of the plot, ascending
  TarrayI g;
  std::vector<Tpairblock> blocks;
  anosimresult r;
  Tpairwise pairs;
};

}  // namespace

void TanosimForm::compute() {
  if (!arr) return;
  const auto P = static_cast<std::int64_t>(std::trunc(nNumber->value()));
  const int index = corrCombo->currentIndex();
  const int k = ng, n = M;
  const TarrayI groups = arr->group1nums;
  auto run = std::make_shared<anosimrun>();
  runguarded(
      [&] {
        run->g = groups;
        // "Mixed" asks its user for its indices here, for all rows and for every pair; the
        // distances, their ranks and the permutations run as the task.
        run->mixed = askgroupmixedindices(*arr, k, index, this);
        run->data = *arr;
        resetpairs(run->pairs, k);
        task_->start(
            {},
            [run, P, n, k, index](Ttaskcontrol& control) {
              // One bar for the whole run: the distances to 10 %, their ranks to 20 %, then the
              // permutations of the test and of every pair.
              if (!taskdistances(
                      run->data, run->g, k, index, run->mixed,
                      [&control](double share) { control.step(0.1 * share, 1); }, run->c, run->blocks)) {
                run->failed = true;
                return;
              }
              run->data = Tmyarray();
              // The pairs' blocks together hold about as many distances as all rows.
              // The ranks come in ascending order, so that every box of the plot is filled sorted:
              // a redraw then sorts nothing, and nor does this run.
              run->boxes = emptyboxes(run->g, n, k);
              std::vector<std::ptrdiff_t> filled(run->boxes.size(), 0);
              rankdistances(
                  run->c, n,
                  [&control](double done, double total) { control.step(0.1 + 0.05 * done / total, 1); },
                  [&](std::int32_t i, std::int32_t j, double rank) {
                    const auto b = run->g[i] == run->g[j] ? static_cast<std::size_t>(run->g[i]) : 0;
                    run->boxes[b][++filled[b]] = rank;
                  });
              for (std::size_t b = 0; b < run->blocks.size(); ++b) {
                Tpairblock& pb = run->blocks[b];
                const double from =
                    0.15 + 0.05 * static_cast<double>(b) / static_cast<double>(run->blocks.size());
                const double part = 0.05 / static_cast<double>(run->blocks.size());
                rankdistances(pb.d, pb.n, [&](double done, double total) {
                  control.step(from + part * done / total, 1);
                });
              }
              const double total = static_cast<double>(std::max<std::int64_t>(P, 1)) *
                                   (static_cast<double>(run->blocks.size()) + 1);
              auto permstep = [&](double done) { control.step(0.2 + 0.8 * done / total, 1); };
              run->r = anosimtest(run->c, run->g, n, P, permutationscheme::shuffle,
                                  [&](std::int64_t i) { permstep(static_cast<double>(i - 1)); });
              for (std::size_t b = 0; b < run->blocks.size(); ++b) {
                Tpairblock& pb = run->blocks[b];
                const double offset = static_cast<double>(P) * (static_cast<double>(b) + 1);
                const anosimresult pr =
                    anosimtest(pb.d, pb.h, pb.n, P, permutationscheme::transpositions,
                               [&](std::int64_t i) { permstep(offset + static_cast<double>(i)); });
                storepair(run->pairs, k, pb.i, pb.j, pr.p, pr.R);
              }
              marksequential(run->pairs, k);
            },
            [this, run, P, groups](bool completed) {
              if (!completed) return;
              if (run->failed) {
                platform::showerror(QStringLiteral("Error in distance computation"));
                return;
              }
              const anosimresult& r = run->r;
              cmat = std::move(run->c);
              boxvalues = std::move(run->boxes);
              grouporg = groups;
              ranked = true;
              pairs = std::move(run->pairs);
              QString report = QStringLiteral("<b>ANOSIM</b><br><br>");
              report += line(QStringLiteral("<b>Permutation <i>N</i>:</b>"), QString::number(P));
              report += line(QStringLiteral("<b>Mean rank within:</b>"), num(r.rw));
              report += line(QStringLiteral("<b>Mean rank between:</b>"), num(r.rb));
              report += line(QStringLiteral("<b><i>R</i>:</b>"), num(r.R));
              report += line(QStringLiteral("<b><i>p</i> (same):</b>"), num(r.p));
              TMSFMXHTMLText1->settext(report);
              fillstringgrid();
              columnsplot();
            });
      },
      {}, fpcheck::off);
}

void TanosimForm::fillstringgrid() {
  if (!arr) return;
  fillpermutationpairs(*pairGrid, arr->group1names.mid(0, ng), pairwiseCombo->currentIndex(), pairs);
}

void TanosimForm::columnsplot() {
  if (!ranked) return;
  cleargraph(grc);
  QStringList labels{QStringLiteral("Between")};
  for (int g = 1; g <= ng; ++g)
    labels << QStringLiteral("Group ") + QString::number(g);
  setpositionlabels(grc, true, labels);
  setscale(grc);
  // Box 1 the pairs of rows in different groups, box g + 1 the pairs within group g; their values
  // come sorted, so that a redraw has no sorting to do.
  const std::int32_t method = roundingRadio->isChecked() ? 0 : 1;
  for (std::size_t b = 0; b < boxvalues.size(); ++b) {
    TarrayBool flags(boxvalues[b].length() + 1, false);
    addboxplot(grc, boxvalues[b], static_cast<double>(b) + 1, 1, method, false, outlierCheck->isChecked(),
               false, tan, flags);
  }
  autoscale(grc, true, true);
  grc->xscalestart = 0;
  grc->xscaleend = ng + 2;
  setscale(grc);
  PaintBox1->replot();
}

void TanosimForm::copyButtonClick() { copyshownresult(Layout1, {PaintBox1}); }

}  // namespace lumo
