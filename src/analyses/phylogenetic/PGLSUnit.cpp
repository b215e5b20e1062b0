/*
 * Fits a straight line of the second selected column on the first, allowing for the shared
 * ancestry of the rows through a tree and a weight lambda. execute picks the complete rows,
 * compute finds the tree, and computetree builds the covariance matrix, fits, and refreshes the
 * report and both plots. The plotted rows are kept apart from the fitted ones, which leave out
 * taxa at the root. The likelihood profiles are computed once for each selection and tree;
 * haslambda says whether they are current and must be cleared when either changes.
 */
#include "analyses/phylogenetic/PGLSUnit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analyses/common/plotframe.h"
#include "analyses/phylogenetic/collectiontree.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {
constexpr int bitmapwidth = 394, bitmapheight = 355;
// Marks a selection row that takes no part. It is the largest 32-bit integer, so it cannot be
// mistaken for a position among the used rows.
constexpr std::int32_t notused = 2147483647;

// Ends with a line break, so report starts each new line with just its label.
QString value(double x, int digits) {
  return QStringLiteral("<ind x=\"200\">") + formatnumber(x, digits) + "<br>";
}

QRadioButton* radio(const char* name, const char* caption, QWidget* parent) {
  return withname(new QRadioButton(QLatin1String(caption), parent), name);
}

// The rows of a selection that take part: every row with both x and y known. (The first row is a
// taxon like any other: a tree read from a file or made by neighbour joining has it as a real leaf.)
struct Tpglsrows {
  std::int32_t nred = 0;
  TarrayD vecx, vecy;
  TarrayI index, invindex;
};

// index leads from a used position to its selection row, and invindex leads back. With four rows
// and no y in row 2, nred is 3, index holds 1, 3, 4, and invindex holds 1, notused, 2, 3. All of
// these arrays count from 1.
Tpglsrows pglsrows(const Tmyarray& a) {
  Tpglsrows r;
  r.invindex = TarrayI(a.numrows + 1, notused);
  // The rows are collected first because the arrays below need the final count as their size.
  std::vector<std::int32_t> used;
  for (std::int32_t k = 1; k <= a.numrows; ++k)
    if (!ismissing(a.arr.at(k, 1)) && !ismissing(a.arr.at(k, 2))) used.push_back(k);
  r.nred = static_cast<std::int32_t>(used.size());
  r.vecx = TarrayD(r.nred + 1);
  r.vecy = TarrayD(r.nred + 1);
  r.index = TarrayI(r.nred + 1);
  for (std::int32_t j = 1; j <= r.nred; ++j) {
    const std::int32_t k = used[static_cast<std::size_t>(j - 1)];
    r.vecx[j] = a.arr[k][1];
    r.vecy[j] = a.arr[k][2];
    r.index[j] = k;
    r.invindex[k] = j;
  }
  return r;
}

// The curve's finite stretches as polylines of their own: an undefined likelihood leaves a gap.
void addfinitecurve(grcontextP grc, const TarrayD& profile, Talphacolor colour) {
  // The curve is shifted so that its highest finite value is drawn at 0: with a maximum of -12.5,
  // a value of -14 is drawn at -1.5. With no finite value at all, top stays minus infinity, no
  // difference is finite, and nothing is drawn.
  double top = -HUGE_VAL;
  for (std::int32_t l = 1; l <= lambdasteps; ++l)
    if (std::isfinite(profile[l])) top = std::max(top, profile[l]);
  std::int32_t l = 1;
  while (l <= lambdasteps) {
    while (l <= lambdasteps && !std::isfinite(profile[l] - top))
      ++l;
    // The loop above skipped a gap, and the next one runs to the end of the stretch. Both use the
    // same test, so each step falls in exactly one of them.
    const std::int32_t from = l;
    while (l <= lambdasteps && std::isfinite(profile[l] - top))
      ++l;
    // Happens only past the last step, when the curve ends in a gap; otherwise the stretch has at
    // least one point.
    if (l == from) break;
    // The stretch is from to l - 1. With from = 4 and l = 7 it has three points, and the arrays
    // get four elements because element 0 is unused.
    TarrayD x(l - from + 1), y(l - from + 1);
    for (std::int32_t i = from; i < l; ++i) {
      // Steps count from 1 and are 0.001 apart in lambda: step 1 is 0 and step 251 is 0.25.
      x[i - from + 1] = (i - 1) / 1000.0;
      y[i - from + 1] = profile[i] - top;
    }
    addpolyline(grc, x, y, 1, colour, Tstrokedash::solid, false, -1);
  }
}

}  // namespace

// The signals are connected after the controls have their starting values, so no fit or plot is
// attempted during construction.
TPGLSForm::TPGLSForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("PGLSForm"), QStringLiteral("Phylogenetic GLS"), 600, 460);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  labelsCheck = namedcheckbox("labelsCheck", "Labels");
  auto* fit = new QWidget;
  auto* fl = new QVBoxLayout(fit);
  fl->setContentsMargins(0, 0, 0, 0);
  auto* sl = new QHBoxLayout;
  sl->addWidget(new QLabel(QStringLiteral("Slope:"), fit));
  slopeLabel = withname(new QLabel(fit), "slopeLabel");
  sl->addWidget(slopeLabel, 1);
  auto* il = new QHBoxLayout;
  il->addWidget(new QLabel(QStringLiteral("Intercept:"), fit));
  intLabel = withname(new QLabel(fit), "intLabel");
  il->addWidget(intLabel, 1);
  fl->addLayout(sl);
  fl->addLayout(il);

  methodGroup = withname(new QGroupBox(QStringLiteral("Method")), "methodGroup");
  auto* ml = new QVBoxLayout(methodGroup);
  PGLSButton = radio("PGLSButton", "PGLS", methodGroup);
  RMAButton = radio("RMAButton", "PhylRMA", methodGroup);
  PGLSButton->setChecked(true);
  RMAButton->setEnabled(false);  // the window always fits PGLS
  ml->addWidget(PGLSButton);
  ml->addWidget(RMAButton);

  auto* tree = new QWidget;
  auto* tl = new QHBoxLayout(tree);
  tl->setContentsMargins(0, 0, 0, 0);
  tl->addWidget(new QLabel(QStringLiteral("Tree no.:"), tree));
  treeSpin = withname(new QSpinBox(tree), "treeSpin");
  treeSpin->setMinimum(1);
  treeSpin->setMaximum(1);
  treeSpin->setValue(1);
  tl->addWidget(treeSpin, 1);

  lambdaGroup = withname(new QGroupBox(QStringLiteral("Lambda")), "lambdaGroup");
  auto* ll = new QVBoxLayout(lambdaGroup);
  lambdazeroRadio = radio("lambdazeroRadio", "0 (=OLS)", lambdaGroup);
  lambdaoneRadio = radio("lambdaoneRadio", "1 (full PGLS)", lambdaGroup);
  lambdaoptimRadio = radio("lambdaoptimRadio", "Max likelihood", lambdaGroup);
  lambdaoneRadio->setChecked(true);
  for (QRadioButton* r : {lambdazeroRadio, lambdaoneRadio, lambdaoptimRadio})
    ll->addWidget(r);

  PaintBox1 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"),
                          {labelsCheck, fit, methodGroup, tree, lambdaGroup}, graphsetButton);
  graphsetButton->setObjectName(QStringLiteral("graphsetButton"));
  stat_HTMLText = addreporttab(TabControl1, QStringLiteral("stat_HTMLText"), QStringLiteral("Statistics"));
  xCheck = namedcheckbox("xCheck", "x");
  yCheck = namedcheckbox("yCheck", "y");
  bothCheck = namedcheckbox("bothCheck", "Both");
  residCheck = namedcheckbox("residCheck", "Residuals", true);
  PaintBox2 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox2"), QStringLiteral("Lambda"),
                          {xCheck, yCheck, bothCheck, residCheck}, graphsetButton2);
  graphsetButton2->setObjectName(QStringLiteral("graphsetButton2"));
  for (Tgraphbox* box : {PaintBox1, PaintBox2})
    box->resize(bitmapwidth, bitmapheight);
  TabControl1->setCurrentIndex(0);

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("PGLS.html"));
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {PaintBox1, PaintBox2}); };
  placecontent(this, Layout1, bottomPanel);

  connect(treeSpin, &QSpinBox::valueChanged, this, &TPGLSForm::treeSpinChange);
  for (QRadioButton* r : {lambdazeroRadio, lambdaoneRadio, lambdaoptimRadio})
    connect(r, &QRadioButton::toggled, this, &TPGLSForm::lambdaRadioChange);
  // Before the first plot there is no graph to redraw. The labels change the plot alone, so no new
  // fit is needed.
  connect(labelsCheck, &QCheckBox::toggled, this, [this] {
    if (grc) runguarded([this] { columnsplot(); }, {}, fpcheck::off);
  });
  // These need no such test, because lambdaplot returns by itself while there are no profiles.
  for (QCheckBox* c : {xCheck, yCheck, bothCheck, residCheck})
    connect(c, &QCheckBox::toggled, this, [this] { runguarded([this] { lambdaplot(); }, {}, fpcheck::off); });
}

TPGLSForm::~TPGLSForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

// Puts the choice back to full PGLS without starting a fit. Callers clear haslambda first and call
// compute themselves, so one fit runs instead of one for each button that changes.
void TPGLSForm::selectlambdaone() {
  const QSignalBlocker b0(lambdazeroRadio), b1(lambdaoneRadio), b2(lambdaoptimRadio);
  // Blocked, the exclusive group still unchecks the others, silently.
  lambdaoneRadio->setChecked(true);
}

// A selection that cannot be used leaves the window and its previous results untouched, since the
// copy and the picked rows are local until every check has passed.
void TPGLSForm::execute() {
  TmyarrayP copy;
  if (!takecollectioncopy(copy)) return;
  TmainForm* m = mainForm();
  if (copy->numcolumns < 2) {
    platform::showerror(QStringLiteral("Two columns must be selected"));
    m->freearray(copy);
    return;
  }
  // The rows are picked from the new copy before it replaces anything the window shows.
  Tpglsrows rows;
  if (!runguarded([&] { rows = pglsrows(*copy); }, {}, fpcheck::off)) {
    m->freearray(copy);
    return;
  }
  // No early return follows until all the row data are replaced. index and invindex have meaning
  // only for the copy they were made from.
  m->freearray(arr);
  arr = std::move(copy);
  nred = rows.nred;
  vecx = std::move(rows.vecx);
  vecy = std::move(rows.vecy);
  index = std::move(rows.index);
  invindex = std::move(rows.invindex);
  // The profiles belong to the previous selection. This must come before compute, which would
  // otherwise reuse them and the old optimum.
  haslambda = false;
  selectlambdaone();
  resetspin(treeSpin);
  compute();
  show();
  bringtofront(this);
}

// Another tree means another covariance matrix, so the profiles and the best lambda no longer hold
// and the fit starts again from lambda 1.
void TPGLSForm::treeSpinChange() {
  haslambda = false;
  selectlambdaone();
  compute();
}

// Changing the choice toggles two buttons, one off and one on. Reacting to the one switched on
// gives a single fit.
void TPGLSForm::lambdaRadioChange(bool selected) {
  if (selected) compute();
}

// Does nothing until a selection has been taken and the spin box yields a tree.
void TPGLSForm::compute() {
  if (!arr) return;
  const treeT* tree = spintree(treeSpin);
  if (!tree) return;
  runguarded([&] { computetree(*tree); }, {}, fpcheck::off);
}

// Each failure shows its message and returns before the report, the labels and the plots are
// refreshed. Those come last, once the fit and, where needed, the profiles have succeeded.
void TPGLSForm::computetree(const treeT& tree) {
  ntax = countleaves(tree.root);
  // The tree's taxon t is row t of the selection: a selection that is not the tree's table, or a
  // row the tree does not hold, is named rather than left to fail in the matrices.
  if (!treetaxaareselectedrows(tree, arr->numrows)) return;
  std::vector<bool> intree(static_cast<std::size_t>(arr->numrows) + 1, false);
  for (const std::int32_t t : leaftaxa(tree))
    intree[static_cast<std::size_t>(t)] = true;
  // Just the used rows are looked up: a row skipped for a missing value needs no place in the tree
  // for this check. index gives the row counted from 1, while the row names count from 0.
  for (std::int32_t j = 1; j <= nred; ++j)
    if (!intree[static_cast<std::size_t>(index[j])]) {
      platform::showerror(QStringLiteral("Row \"") + arr->rownames.value(index[j] - 1) +
                          QStringLiteral("\" is not a taxon of the tree"));
      return;
    }
  TarrayDD C;
  std::vector<bool> leafrows;
  // The two maps translate between tree taxa and used positions, so C is laid out over the nred
  // used rows and matches vecx and vecy.
  phylogeneticmatrix(tree, index, invindex, nred, C, &leafrows);
  // A taxon at the root has no variance under Brownian motion, which makes every V(lambda) singular:
  // the fit runs on the other rows and the report names it.
  const std::vector<std::int32_t> rootrows = rootleafrows(C, leafrows, nred);
  std::vector<std::int32_t> keep;
  atroot.clear();
  // Walks both lists in step, which needs rootrows in ascending order. With five used rows and
  // rootrows holding 2, keep becomes 1, 3, 4, 5, and the name of the second used row goes to
  // atroot.
  for (std::int32_t j = 1, r = 0; j <= nred; ++j)
    if (r < static_cast<std::int32_t>(rootrows.size()) && rootrows[static_cast<std::size_t>(r)] == j) {
      ++r;
      atroot << arr->rownames.value(index[j] - 1);
    } else {
      keep.push_back(j);
    }
  // The reduced matrix and values go to separate members. vecx and vecy stay whole, so a taxon at
  // the root is still plotted although it does not influence the line.
  keeprows(C, vecx, vecy, keep, Cphyl, fitx, fity);
  nfit = static_cast<std::int32_t>(keep.size());
  // Tested only when taxa were left out, since the message blames the root. Two fitted points
  // would be met exactly by a line and leave nothing to estimate the errors from.
  if (!atroot.empty() && nfit < 3) {
    platform::showerror(QStringLiteral("Fewer than three taxa away from the root of the tree - failed"));
    return;
  }
  // The first fit for a selection or tree uses 1, which agrees with the button selectlambdaone has
  // set. The other choices are read once profiles exist, because optimlambda has no current value
  // before that.
  double lambda = 1;
  if (haslambda) {
    if (lambdazeroRadio->isChecked())
      lambda = 0;
    else if (lambdaoptimRadio->isChecked())
      lambda = optimlambda;
  }
  Tglsfit f;
  switch (pglsfit(Cphyl, nfit, lambda, fitx, fity, f)) {
  case Tglsfailure::phylomatrix:
    platform::showerror(QStringLiteral("Phylogenetic matrix not invertible - failed"));
    return;
  case Tglsfailure::xcx:
    platform::showerror(QStringLiteral("Matrix X\u00B4C^(-1)X not invertible - failed"));
    return;
  case Tglsfailure::none:
    break;
  }
  slope = f.slope;
  intercept = f.intercept;
  slopestd = f.slopestd;
  interceptstd = f.interceptstd;
  // Skipped when just the lambda choice changed, as the profiles depend on the tree and the data
  // and not on the lambda used. If it fails, the shown report and plots are not replaced.
  if (!haslambda && !profile()) return;

  stat_HTMLText->settext(report(lambda));
  slopeLabel->setText(formatnumber(slope, 4));
  intLabel->setText(formatnumber(intercept, 4));
  columnsplot();
  lambdaplot();
}

// Finds the best lambda for x, y, both and the residuals of the fit, and reports failures met on
// the way. It returns false when the profiles could not be completed; haslambda then stays false
// and lambdaplot draws nothing.
bool TPGLSForm::profile() {
  Tlambdaprofile p;
  const bool complete = lambdaprofiles(Cphyl, nfit, fitx, fity, p);
  // Each of the two step failures is told once, in the order they first came; the profile ran on.
  const QString kronecker = QStringLiteral("Kronecker matrix not invertible - failed");
  const QString xcx = QStringLiteral("Matrix X\u00B4C^(-1)X not invertible - failed");
  // The failure values are step numbers, with 0 for none. Failures at step 12 for the Kronecker
  // matrix and step 40 for the other are told in that order; with the numbers swapped, the second
  // branch reverses it. At equal steps the Kronecker message comes first.
  if (p.kroneckerfailure && (!p.xcxfailure || p.kroneckerfailure <= p.xcxfailure)) {
    platform::showerror(kronecker);
    if (p.xcxfailure) platform::showerror(xcx);
  } else if (p.xcxfailure) {
    platform::showerror(xcx);
    if (p.kroneckerfailure) platform::showerror(kronecker);
  }
  xprofile = std::move(p.xprofile);
  yprofile = std::move(p.yprofile);
  bothprofile = std::move(p.bothprofile);
  residprofile = std::move(p.residprofile);
  if (!complete) {
    platform::showerror(QStringLiteral("V(lambda) matrix not invertible - Pagel lambda failed"));
    return false;
  }
  lambdamax1 = p.lambdamax1;
  lambdamax2 = p.lambdamax2;
  lambdamaxboth = p.lambdamaxboth;
  lambdamaxresid = p.lambdamaxresid;
  // The maximum likelihood choice uses the optimum for the residuals, not those for x or y, which
  // are just reported.
  optimlambda = lambdamaxresid;
  // Set after all the maxima are stored, since it lets lambdaplot draw and computetree use
  // optimlambda.
  haslambda = true;
  return true;
}

// Puts the stored results together as HTML. The lambda used is passed in because computetree
// chooses it for each fit and does not store it.
QString TPGLSForm::report(double lambda) const {
  QString s = QStringLiteral("<b>Pagel lambda:<br>  For x:</b>") + value(lambdamax1, 4);
  s += QStringLiteral("<b>  For y</b>:") + value(lambdamax2, 4);
  s += QStringLiteral("<b>  For x and y:</b>") + value(lambdamaxboth, 4);
  s += QStringLiteral("<b>  For residuals:</b>") + value(lambdamaxresid, 4) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Lambda used for PGLS:</b>") + value(lambda, 4);
  s += QStringLiteral("<b>Slope:</b>") + value(slope, 5);
  s += QStringLiteral("<b>Std. error on slope:</b>") + value(slopestd, 5);
  s += QStringLiteral("<b>Intercept:</b>") + value(intercept, 5);
  s += QStringLiteral("<b>Std. error on intercept:</b>") + value(interceptstd, 5);
  // The taxon names come from the table and are escaped, as a name containing a less-than sign
  // would otherwise be read as a tag.
  if (!atroot.empty())
    s += QStringLiteral(
             "<br>Left out of the fit, at the root of the tree (root distance 0, so no variance "
             "under Brownian motion): ") +
         atroot.join(QStringLiteral(", ")).toHtmlEscaped() + QStringLiteral("<br>");
  return s;
}

// Plots every used row, with the fitted line across the range of x. The graph and its redraw
// callback are made on the first call; later calls empty the same graph and fill it again.
void TPGLSForm::columnsplot() {
  if (!arr) return;
  if (!grc) {
    grc = freshplotgraph(PaintBox1, [this] { runguarded([this] { columnsplot(); }, {}, fpcheck::off); });
    grc->axes = true;
  } else {
    cleargraph(grc);
  }
  grc->xlabeltext = arr->colnames.value(0);
  grc->ylabeltext = arr->colnames.value(1);
  QStringList symbols, names;
  // The colours count from 1 like vecx and vecy, while the symbol and name lists count from 0. All
  // are filled in the order of the used rows and must stay so to describe the same point.
  TarrayCol colours(nred + 1);
  for (std::int32_t j = 1; j <= nred; ++j) {
    const std::int32_t k = index[j];
    symbols << arr->rowsymbols.value(k - 1);
    names << arr->rownames.value(k - 1);
    colours[j] = arr->rowcolors.at(k);
  }
  addpoints(grc, vecx, vecy, 1, symbols, names, colours, false);
  addlabels(grc, vecx, vecy, blue, names, labelsCheck->isChecked(), false);
  if (nred > 0) {
    // The search starts at the second element because element 0 is not a data value. The test on
    // nred matters too: on an empty range the result points past the end and must not be read.
    const double xmin = *std::min_element(vecx.begin() + 1, vecx.end());
    const double xmax = *std::max_element(vecx.begin() + 1, vecx.end());
    // Two points fix the line: with slope 0.5, intercept 2 and x from 4 to 10, it runs from (4, 4)
    // to (10, 7).
    addline(grc, xmin, intercept + slope * xmin, xmax, intercept + slope * xmax, 1, red, Tstrokedash::solid,
            -1);
  }
  autoscale(grc, true, true);
  PaintBox1->replot();
}

void TPGLSForm::lambdaplot() {
  if (!haslambda) return;
  if (!grc2) {
    grc2 = freshplotgraph(PaintBox2, [this] { runguarded([this] { lambdaplot(); }, {}, fpcheck::off); });
    grc2->axes = true;
  } else {
    cleargraph(grc2);
  }
  TarrayCol palette;
  makepalette(palette, 4, grc2->discretecolorscheme);
  grc2->xlabeltext = QStringLiteral("Lambda");
  grc2->ylabeltext = QStringLiteral("Log likelihood");
  // The checkboxes, profiles and palette entries are matched by position, so their order must stay
  // the same. The colour follows this position, and a curve keeps it when others are switched off.
  const QCheckBox* checks[4] = {xCheck, yCheck, bothCheck, residCheck};
  const TarrayD* profiles[4] = {&xprofile, &yprofile, &bothprofile, &residprofile};
  QStringList names;
  TarrayCol colours;
  for (int c = 0; c < 4; ++c) {
    if (!checks[c]->isChecked()) continue;
    addfinitecurve(grc2, *profiles[c], palette[c]);
    // Grown before the name is added, so the present number of names is the index of the new
    // colour. Unchecked curves leave no hole in the legend.
    colours.setlength(names.size() + 1);
    colours[names.size()] = palette[c];
    names << checks[c]->text();
  }
  setserieslegend(grc2, names, colours);
  grc2->legend = names.size() >= 2;
  autoscale(grc2, false, false);
  // Set after autoscale so that the axis covers 0 to 1 even where a curve has gaps at the ends.
  grc2->xscalestart = 0;
  grc2->xscaleend = 1;
  PaintBox2->replot();
}

}  // namespace lumo
