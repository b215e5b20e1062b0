/*
 * Tests whether groups have equal multivariate spread, by comparing the distances of rows to their
 * group centroids, overall and pair by pair. execute takes the selection and calls compute, whose
 * task goes from a distance matrix through principal coordinates to one centroid distance per row
 * and permutes those. The completion callback copies group numbers, pair results and distances
 * into the form, sets computed and then fills the grid and draws the box plot. Both displays
 * depend on computed and work from the stored results, so a new table choice or a redraw needs no
 * new run.
 */
#include "analyses/multitests/permdispUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "analyses/common/distancebyindex.h"
#include "analyses/common/plotframe.h"
#include "analyses/multitests/permpairs.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grboxplot.h"
#include "graph/grcontext.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"
#include "numlib/dispersion.h"
#include "numlib/distanceprogress.h"
#include "numlib/distances.h"
#include "numlib/eigenprogress.h"
#include "numlib/numtext.h"
#include "numlib/pcoord.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Unlike a bare position mark, this joins the x stop and its value, so a table row is a chain of
// calls with the stops 120, 210, 250, 350 and 450.
QString at(int x, const QString& value) { return QStringLiteral("<ind x=\"%1\">").arg(x) + value; }

QString anovareport(const dispersionresult& r) {
  const dispersionanova& a = r.a;
  QString s = QStringLiteral("<b>Test for equal multivariate dispersions</b><br><br>");
  s += QStringLiteral("<b>") + at(120, QStringLiteral("Sum of sqrs")) + at(210, QStringLiteral("df")) +
       at(250, QStringLiteral("Mean square")) + at(350, QStringLiteral("<i>F</i>")) +
       at(450, QStringLiteral("<i>p</i> (same)")) + QStringLiteral("</b><br>");
  // The p comes from the test result r, while the sums, mean squares and F come from its analysis
  // of variance part.
  s += QStringLiteral("<b>Between groups:</b>") + at(120, formatnumber(a.ssb, 6)) +
       at(210, QString::number(a.df1)) + at(250, formatnumber(a.msb, 6)) + at(350, formatnumber(a.F, 4)) +
       at(450, formatnumber(r.p, 4)) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Within groups:</b>") + at(120, formatnumber(a.ssw, 6)) +
       at(210, QString::number(a.df2)) + at(250, formatnumber(a.msw, 6)) + QStringLiteral("<br>");
  // The totals are added up here from the two rows above: df1 = 2 and df2 = 9 show as 11.
  s += QStringLiteral("<b>Total:</b>") + at(120, formatnumber(a.ssb + a.ssw, 6)) +
       at(210, QString::number(a.df1 + a.df2)) + QStringLiteral("<br><br>");
  return s;
}

}  // namespace

TpermdispForm::TpermdispForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("permdispForm"), QStringLiteral("Multivariate dispersion"), 700,
                     440);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  nNumber = withname(new Tnumberbox(0, 1000000, 9999), "nNumber");
  // Also sets corrCombo and recomputeButton, which are passed by reference, so it must run before
  // the button is connected below.
  TMSFMXHTMLText1 = addsummarypage(TabControl1, nNumber, corrCombo, recomputeButton);

  pairwiseCombo = addpermutationpairscombo(QStringLiteral("pairwiseCombo"), QStringLiteral("F values"));
  pairGrid =
      addgridpage(TabControl1, QStringLiteral("pairGrid"), QStringLiteral("Pairwise"), {pairwiseCombo});
  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Box plot"), {},
                          graphsetButton);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("permdisp.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  placecontent(this, Layout1, bottomPanel);
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  showstopped(task_->addstopbutton(), TMSFMXHTMLText1);

  // The box plot's bitmap starts at 545 x 314; later it follows the paint box.
  PaintBox1->resize(545, 314);
  grc = PaintBox1->graph();
  grc->axes = true;
  grc->xlabels = true;
  grc->filledpoly = true;
  grc->ylabeltext = QStringLiteral("Dist. to centroid");
  grc->discretecolorscheme = palettepastels;
  // The graph calls back into this form when it needs its content drawn again; the destructor
  // takes the callback away.
  grc->plotcallback = [this] { columnsplot(); };

  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  connect(recomputeButton, &QPushButton::clicked, this, &TpermdispForm::compute);
  connect(pairwiseCombo, &QComboBox::currentIndexChanged, this, &TpermdispForm::fillstringgrid);
}

TpermdispForm::~TpermdispForm() {
  // Child widgets are destroyed after this destructor body, in the base class. Without the
  // callback the graph cannot call columnsplot on a form whose members are already gone.
  if (grc) grc->plotcallback = nullptr;
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TpermdispForm::execute() {
  // The completion callback puts a run's results beside M, pg and the group names of the form. A
  // new selection taken during a run would mix two data sets.
  if (processing) return;
  if (!takegroupedcopy(this, arr, 6, "At least 6 rows required", "At least two groups required", 1)) return;
  M = arr->numrows;
  N = arr->numcolumns;
  pg = arr->numgroups1;
  // Puts the grid and the plot on hold, so results of the previous selection are not drawn with
  // the new names and sizes.
  computed = false;
  show();
  compute();
}

namespace {

// What one run reads and makes, held by the task so that nothing of the window is touched from it.
struct permdisprun {
  TarrayDD X, D;
  QStringList types;
  std::array<std::int32_t, 4> mixed{};  // the indices "Mixed" was given
  bool failed = false;                  // the index failed
  TarrayI grouporg, groupn;
  dispersionresult r;
  Tpairwise pairs;
  TarrayD z;
};

}  // namespace

void TpermdispForm::compute() {
  if (!arr) return;
  // The count box holds a floating-point value, so a fraction is cut off: 999.7 becomes 999.
  const auto P = static_cast<std::int64_t>(std::trunc(nNumber->value()));
  const int index = corrCombo->currentIndex();
  errflag = 0;
  auto run = std::make_shared<permdisprun>();
  run->grouporg = arr->group1nums;
  // Group numbers are used as indices, so they must not exceed pg; slot 0 belongs to no group.
  run->groupn = TarrayI(pg + 1, 0);
  for (int i = 1; i <= M; ++i)
    ++run->groupn[run->grouporg[i]];
  // Copies for the task, which reads neither the selection nor the form while it works.
  run->X = arr->arr;
  run->types = arr->datatypes;
  run->D = TarrayDD(M + 1, M + 1, 0.0);
  const int m = M, n = N, k = pg;
  runguarded(
      [&] {
        // "Mixed" asks its user for its indices here; the distances are the task's.
        run->mixed = askmixedindices(*arr, index, this);
        task_->start(
            {},
            [run, index, P, m, n, k](Ttaskcontrol& control) {
              // One bar: the distances to 10 %, the decomposition to 80 %, the overall test to 90 %, the
              // pairs the rest.
              {
                // The progress callback is tied to the life of this object, and the enclosing
                // block ends it before the decomposition begins reporting its own share of the
                // bar.
                const Tdistanceprogress scope(
                    [&control](double done, double total) { control.step(0.1 * done, total); });
                if (!distancebyindex(index, run->X, m, n, run->types, nullptr, run->D, distancelist::standard,
                                     &run->mixed)) {
                  // The message box has to wait for the completion callback, so the task just
                  // leaves a mark.
                  run->failed = true;
                  return;
                }
              }
              const TarrayI& grouporg = run->grouporg;
              const TarrayI& groupn = run->groupn;
              TarrayD d;
              TarrayDD v;
              {
                TarrayDD A = centreddistances(run->D, m, 2);
                // The centred matrix A replaces the distances, so this m by m matrix is freed
                // before the decomposition needs memory for its vectors.
                run->D = TarrayDD();
                // Takes the bar from 0.1 to 0.8; halfway through it stands at 0.45.
                pcoeigen(A, m, d, v, nullptr, [&control](double done, double total) {
                  control.step(0.1 + 0.7 * done / total, 1);
                });
              }
              const int axes = dispersionaxes(d, m, n);
              // From here on a row is represented by one number, its distance to the centroid of
              // its own group. Both the overall test and the pairs use these numbers, so the
              // vectors can be released next.
              TarrayD distances = centroiddistances(v, d, m, axes, grouporg, k, groupn);
              v = TarrayDD();
              // The test gets a copy of the group numbers, which leaves grouporg in row order for
              // the pairs and the plot.
              TarrayI group = grouporg;
              // At least 1, because the progress fractions divide by it and the user may ask for 0
              // permutations.
              const double perm = static_cast<double>(std::max<std::int64_t>(P, 1));
              run->r = dispersiontest(distances, group, m, k, groupn, P, [&](std::int64_t j) {
                control.step(0.8 + 0.1 * static_cast<double>(j) / perm, 1);
              });
              // No spread within the groups means no F to compare, so the pairs are skipped and
              // the completion callback says so.
              if (run->r.a.zero) return;

              // Each pair on the distances of the whole analysis, its two groups numbered 1 and 2.
              resetpairs(run->pairs, k);
              // Used for progress alone: 4 groups have 6 pairs, and halfway through the fourth,
              // where pair is 3, the bar is at 0.9 + 0.1 * 3.5 / 6, about 0.958.
              const double npairs = k * (k - 1) / 2.0;
              int pair = 0;
              for (int i = 1; i <= k; ++i)
                for (int j = 1; j < i; ++j, ++pair) {
                  const std::vector<int> rows = pairrows(grouporg, m, i, j);
                  const int np = static_cast<int>(rows.size());
                  TarrayD zp(np + 1, 0.0);
                  TarrayI h(np + 1, 0), sizes(3, 0);
                  for (int q = 0; q < np; ++q) {
                    // rows counts from 0 but holds row numbers that start at 1, while zp and h are
                    // filled from 1.
                    const int row = rows[static_cast<std::size_t>(q)];
                    zp[q + 1] = distances[row];
                    h[q + 1] = grouporg[row] == j ? 1 : 2;
                  }
                  // Must agree with the numbering in h: the lower group j is 1 and the higher
                  // group i is 2.
                  sizes[1] = groupn[j];
                  sizes[2] = groupn[i];
                  const dispersionresult pr = dispersiontest(zp, h, np, 2, sizes, P, [&](std::int64_t t) {
                    control.step(0.9 + 0.1 * (pair + static_cast<double>(t) / perm) / npairs, 1);
                  });
                  // Without spread within the pair there is no F and nothing to permute.
                  if (pr.a.zero)
                    storepair(run->pairs, k, i, j, 1.0, std::numeric_limits<double>::quiet_NaN());
                  else
                    storepair(run->pairs, k, i, j, pr.p, pr.a.F);
                }
              marksequential(run->pairs, k);
              // Moved out last, because the pair loop reads the distances until its end.
              run->z = std::move(distances);
            },
            [this, run](bool completed) {
              // A stopped run and a failed index both set errflag, but a message is shown for the
              // index alone, as stopping was the user's own doing.
              if (!completed || run->failed) {
                errflag = 1;
                if (run->failed) platform::showerror(QStringLiteral("Error in distance computation"));
                return;
              }
              if (run->r.a.zero) {
                TMSFMXHTMLText1->settext(QStringLiteral("Zero within-group variance, test failed"));
                return;
              }
              TMSFMXHTMLText1->settext(anovareport(run->r));
              // These members go together: columnsplot picks the values in z by grouporg and sizes
              // its arrays by groupn. They are complete before computed is set, and computed must
              // be true before the two calls below, which otherwise return at once.
              grouporg = run->grouporg;
              groupn = run->groupn;
              pairs = std::move(run->pairs);
              z = std::move(run->z);
              computed = true;
              fillstringgrid();
              columnsplot();
            });
      },
      {}, fpcheck::off);
}

void TpermdispForm::fillstringgrid() {
  // The table choice can change before a run has finished, when there are no pairs to show yet.
  if (!arr || !computed) return;
  fillpermutationpairs(*pairGrid, arr->group1names.mid(0, pg), pairwiseCombo->currentIndex(), pairs);
}

// Draws one box per group from the stored distances. It is reached from the completion callback
// and from the graph's own redraw, so it starts from a cleared graph each time.
void TpermdispForm::columnsplot() {
  if (!computed) return;
  cleargraph(grc);
  setpositionlabels(grc, true, arr->group1names.mid(0, pg));
  TarrayCol colours;
  makepalette(colours, pg, grc->discretecolorscheme);
  setscale(grc);
  for (int g = 1; g <= pg; ++g) {
    // groupn was counted from the same group numbers that select the rows here, so the values fit
    // exactly in positions 1 to n.
    TarrayD values(groupn[g] + 1, 0.0);
    int n = 0;
    for (int i = 1; i <= M; ++i)
      if (grouporg[i] == g) values[++n] = z[i];
    TarrayBool flags(n + 2, false);
    // The group number is the box's x position, and the palette counts from 0, hence g - 1.
    addboxplot(grc, values, g, 0.2, 0, false, false, false, colours[g - 1], flags);
  }
  autoscale(grc, true, true);
  // Replaces the x range found by autoscale, leaving a free unit at both ends: 3 groups stand at
  // 1, 2 and 3 on an axis from 0 to 4. setscale has to follow for the new range to take effect.
  grc->xscalestart = 0;
  grc->xscaleend = pg + 1;
  setscale(grc);
  PaintBox1->replot();
}

// The paint box is passed along so that the box plot can be copied as well as the text and the
// grid.
void TpermdispForm::copyButtonClick() { copyshownresult(Layout1, {PaintBox1}); }

}  // namespace lumo
