/*
 * Estimates each target sample's environmental value from its closest modern samples and shows the
 * outcome in a window of graphs and tables. A run goes through start: a background task calls
 * matdistances and matrecon, and its completion handler moves the results into the window's
 * members, from which showresults draws. The window keeps two states apart: distances belongs to
 * the latest dissimilarities, shown and the arrays beside it to the results on screen, and they
 * differ after a change of measure until Recompute. The semivariogram handlers share nugget,
 * range, scale and numbins, changing one and then redrawing through redrawsemi. Arrays are used
 * from index 1, hence the sizes of n + 1.
 */
#include "analyses/calibration/matUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "analyses/calibration/analogmeasures.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/optionrows.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grhistogram.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "graph/grsemivariogram.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"
#include "numlib/semivariogram.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

QString notdecimal(const QString& text) {
  return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

// Spaces around the number are dropped and the decimal mark is the one decimalseparator() gives. A
// bad text is reported by the return value, so value may be used only after true.
bool readdecimal(const QString& text, double& value) {
  return strictstrtofloat(text.trimmed().toStdString(), decimalseparator(), value);
}

// The numbers of compute's boxes; a text that is none ends the computation with the conversion's
// message.
double decimalbox(const QLineEdit* edit) {
  double v;
  if (!readdecimal(edit->text(), v)) throw std::runtime_error(notdecimal(edit->text()).toStdString());
  return v;
}
QComboBox* namedcombo(const char* name, const QStringList& items, int selected) {
  auto* c = withname(new QComboBox, name);
  c->addItems(items);
  c->setCurrentIndex(selected);
  return c;
}

}  // namespace

// Builds the widgets first and connects their signals last, so that the start values set here,
// such as the checked radio button, trigger neither a run nor a redraw.
TmatForm::TmatForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("matForm"), QStringLiteral("Modern Analog Technique"), 700, 540);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  // The position in the list is the weighting number matrecon tests (1 for inverse dissimilarity,
  // 2 for inverse rank), so the items cannot be reordered on their own.
  weightCombo = namedcombo("weightCombo", {"Equal", "Inverse dissimilarity", "Inverse rank"}, 0);
  // The position is passed on to matdissimilarity as the measure, so this order must agree with
  // the numbering there; position 5, the one selected at the start, is "Squared chord".
  corrCombo = namedcombo("corrCombo",
                         {"Manhattan", "Squared Euclidean", "Squared cosine", "Canberra",
                          "Sqrd std Euclidean", "Squared chord", "Squared chi2", "Bray-Curtis"},
                         5);
  distEdit = namededit("distEdit", QString());
  NanaEdit = namededit("NanaEdit", QStringLiteral("5"));
  jumpEdit = namededit("jumpEdit", QStringLiteral("0"));
  jumpCheck = namedcheckbox("jumpCheck", "Jump method");
  computeButton = withname(new QPushButton(QStringLiteral("Recompute")), "computeButton");
  QWidget* options =
      optioncolumn({new QLabel(QStringLiteral("Weighting")), weightCombo,
                    new QLabel(QStringLiteral("Dissimilarity measure")), corrCombo,
                    captionedrow(QStringLiteral("Dist. thresh.:"), distEdit),
                    captionedrow(QStringLiteral("N analogs:"), NanaEdit),
                    captionedrow(QStringLiteral("Jump level:"), jumpEdit), jumpCheck, computeButton,
                    resultrow(QStringLiteral("R2:"), QStringLiteral("r2Label"), r2Label),
                    resultrow(QStringLiteral("RMSEP:"), QStringLiteral("rmsepLabel"), rmsepLabel)});
  plotview = addcalibplottab(TabControl1, this, options, graphsetButton1, [this] { plot(); });
  // Has to follow the assignment above, which replaces the whole of plotview. The label itself
  // exists by then, because the option column was built before the tab.
  plotview.r2Label = r2Label;

  PaintBox2 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox2"), QStringLiteral("Dissimilarities"),
                          {}, graphsetButton2);
  graphsetButton2->setObjectName(QStringLiteral("graphsetButton2"));

  // Positions 0 to 3 are the model numbers of semimodel and semivariogramshape, and
  // optimButtonClick tries exactly these four; a further model needs changes in those places too.
  modelCombo = namedcombo("modelCombo", {"Spherical", "Exponential", "Gaussian", "Cubic"}, 0);
  nuggetEdit = namededit("nuggetEdit", QString());
  rangeEdit = namededit("rangeEdit", QString());
  scaleEdit = namededit("scaleEdit", QString());
  binsEdit = namededit("binsEdit", QStringLiteral("10"));
  optimButton = withname(new QPushButton(QStringLiteral("Optimize")), "optimButton");
  semiRadio = withname(new QRadioButton(QStringLiteral("Semivariogram")), "semiRadio");
  countRadio = withname(new QRadioButton(QStringLiteral("Distance counts")), "countRadio");
  semiRadio->setChecked(true);
  auto* plotgroup = new QGroupBox(QStringLiteral("Plot"));
  auto* gl = new QVBoxLayout(plotgroup);
  gl->addWidget(semiRadio);
  gl->addWidget(countRadio);
  PaintBox3 = addgraphtab(
      TabControl1, this, QStringLiteral("PaintBox3"), QStringLiteral("Semivariogram"),
      {captionedrow(QStringLiteral("Model:"), modelCombo),
       captionedrow(QStringLiteral("Nugget:"), nuggetEdit), captionedrow(QStringLiteral("Range:"), rangeEdit),
       captionedrow(QStringLiteral("Scale:"), scaleEdit), optimButton,
       resultrow(QStringLiteral("SSerror:"), QStringLiteral("r2matLabel"), r2matLabel),
       captionedrow(QStringLiteral("Bins:"), binsEdit), plotgroup},
      graphsetButton3);
  graphsetButton3->setObjectName(QStringLiteral("graphsetButton3"));
  // The size the bitmaps of the three graphs start at.
  PaintBox2->setMinimumSize(469, 416);
  PaintBox3->setMinimumSize(469, 416);

  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Reconstructions"));
  TMSFMXGrid2 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid2"), QStringLiteral("Cross validation"));
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("modern-analog.html"));
  bottomPanel->copyhandler = [this] { copyButtonClick(); };
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  placecontent(this, Layout1, bottomPanel);
  // The task takes processing and the progress bar, so the bottom panel that makes the bar must
  // exist before this point.
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();

  connect(corrCombo, &QComboBox::currentIndexChanged, this, &TmatForm::corrComboChange);
  connect(computeButton, &QPushButton::clicked, this, &TmatForm::compute);
  connect(optimButton, &QPushButton::clicked, this, &TmatForm::optimButtonClick);
  // Only what the user types changes the parameters: the texts the program writes show rounded
  // values, which would otherwise replace the full ones.
  connect(nuggetEdit, &QLineEdit::textEdited, this, &TmatForm::nuggetEditChange);
  connect(rangeEdit, &QLineEdit::textEdited, this, &TmatForm::rangeEditChange);
  connect(scaleEdit, &QLineEdit::textEdited, this, &TmatForm::scaleEditChange);
  connect(binsEdit, &QLineEdit::textEdited, this, &TmatForm::binsEditChange);
  connect(distEdit, &QLineEdit::textEdited, this, [this] { thresholdtyped_ = true; });
  connect(modelCombo, &QComboBox::currentIndexChanged, this, [this] { redrawsemi(); });
  // A switch toggles both buttons, one off and one on; reacting only to the one turned on draws
  // the graph once per switch.
  for (QRadioButton* r : {semiRadio, countRadio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) redrawsemi();
    });
}

// Ends the task before the other members go. Members declared after task_, such as running_, would
// otherwise be destroyed while it still exists, and its handlers work on this window.
TmatForm::~TmatForm() { task_.reset(); }

// Splits the copied table into modern and downcore parts, computes the dissimilarities within the
// modern samples and from downcore to modern ones, and takes the default threshold from the sorted
// modern pairs. It touches no widget, so that start can call it from the background task.
void matdistances(Tmatdistances& d, const Tcalibcopy& data, int measure,
                  const std::function<void(double done)>& onstep) {
  const int nmod = data.sizes.nmod, npal = data.sizes.npal, ntax = data.sizes.ntax;
  const TarrayDD& a = data.arr->arr;
  // Data and measure stay with the result: compute compares both with the current input and choice
  // to decide whether these dissimilarities can be used again.
  d.data = data;
  d.measure = measure;
  d.modernarr = TarrayDD(nmod + 1, ntax + 1);
  d.palarr = TarrayDD(npal + 1, ntax + 1);
  d.env = TarrayD(nmod + 1);
  for (int i = 1; i <= nmod; ++i) {
    // The first column of the table is the environmental value and the taxa follow from column 2,
    // hence k + 1. Modern samples fill rows 1 to nmod and the downcore samples come after them,
    // hence nmod + j below.
    d.env[i] = a[i][1];
    for (int k = 1; k <= ntax; ++k)
      d.modernarr[i][k] = a[i][k + 1];
  }
  for (int j = 1; j <= npal; ++j)
    for (int k = 1; k <= ntax; ++k)
      d.palarr[j][k] = a[nmod + j][k + 1];
  // The share of each part: pairs compared, pairs sorted (about as long) and downcore rows.
  const double pairs = nmod * (nmod + 1.0) / 2, cross = static_cast<double>(npal) * nmod;
  const double total = 2 * pairs + cross;
  auto step = [&](double done) {
    if (onstep) onstep(done / total);
  };
  d.moddist = TarrayDD(nmod + 1, nmod + 1);
  // The modern samples are compared with themselves. matrecon later reads whole rows of this
  // matrix, while the pair loops read only the part below the diagonal, so that each pair counts
  // once and no sample is paired with itself.
  matdissimilarity(measure, d.moddist, d.modernarr, d.modernarr, nmod, nmod, ntax,
                   [&](int i) { step(i * (i - 1.0) / 2); });
  // The pairs that have a dissimilarity: samples without a taxon known in both have none.
  int ndist = 0;
  for (int j = 1; j <= nmod; ++j)
    for (int m = 1; m < j; ++m)
      if (!ismissing(d.moddist[j][m])) ++ndist;
  d.ndist = ndist;
  d.moddist_vec = TarrayD(ndist + 1);
  int n = 0;
  for (int j = 1; j <= nmod; ++j)
    for (int m = 1; m < j; ++m)
      if (!ismissing(d.moddist[j][m])) d.moddist_vec[++n] = d.moddist[j][m];
  // Ascending order turns the percentile into an index: 10 modern samples with all 45 pairs
  // present give 0.1 * 45 = 4.5, cut to 4, so the threshold is the fourth smallest dissimilarity.
  // plotdistances also relies on the order, taking the last element as the largest.
  sortvector(ndist, d.moddist_vec, [&](double share) { step(pairs + share * pairs); });
  // The tenth percentile of the modern pairs; a training set of fewer than ten pairs takes its
  // closest pair.
  d.threshold = d.moddist_vec.at(std::max(1, static_cast<int>(0.1 * ndist)));
  // Downcore samples are the rows and modern ones the columns, the layout in which matrecon looks
  // for its targets and candidates.
  d.crossdist = TarrayDD(npal + 1, nmod + 1);
  matdissimilarity(measure, d.crossdist, d.palarr, d.modernarr, npal, nmod, ntax,
                   [&](int i) { step(2 * pairs + (i - 1.0) * nmod); });
}

// For each target the candidates are sorted by dissimilarity together with their sample numbers,
// and the weighted mean is taken over the front of that order. Both uses in start go through here:
// modern against modern with leaveout for cross-validation, downcore against modern without.
// o.nretain must be at least 1, which readoptions ensures; otherwise no candidate would enter the
// mean.
void matrecon(const Tmatoptions& o, const TarrayDD& dist, const TarrayD& modenv, TarrayD& palenv, int Mmod,
              int Mpal, bool leaveout, const std::function<void(int p)>& ontarget) {
  const int weighting = o.weighting;
  const bool jumpmethod = o.jumpmethod;
  const double dist_threshold = o.dist_threshold, jump_threshold = o.jump_threshold;
  TarrayD d(Mmod + 1), idx(Mmod + 1);
  // Without the target the candidates end one place earlier; the copy the shift leaves at the end
  // is not one of them.
  // A training set smaller than N analogs gives every sample it has.
  const int last = leaveout ? std::min(o.nretain, Mmod - 1) : std::min(o.nretain, Mmod);
  for (int p = 1; p <= Mpal; ++p) {
    if (ontarget) ontarget(p);
    for (int i = 1; i <= Mmod; ++i) {
      // The row is copied because the sort reorders it, while dist is shared and must stay as it
      // is.
      d[i] = dist[p][i];
      idx[i] = i;
    }
    // The heap sort decides which of equally close analogues comes first.
    sortpair(Mmod, d, idx);
    // A sample's closest candidate is taken to be itself, so the sorted list is moved up by one
    // place, dissimilarities and sample numbers alike.
    if (leaveout)
      for (int i = 1; i < Mmod; ++i) {
        d[i] = d[i + 1];
        idx[i] = idx[i + 1];
      }
    // Sample numbers travel through the sort as floating point values and are turned back into an
    // index here.
    auto value = [&](int i) { return modenv.at(static_cast<std::ptrdiff_t>(idx.at(i))); };
    // Candidates without a dissimilarity (no taxon known in both) sort last and are no analogues;
    // a target with none at all gets no estimate.
    if (ismissing(d[1])) {
      palenv.at(p) = missingvalue;
      continue;
    }
    // The closest sample alone gives the estimate in two cases: when it lies beyond the threshold,
    // so that every target with a comparable sample gets a value, and when it is identical under a
    // weighting other than equal. The second case also keeps 1 / di below from dividing by zero,
    // since later candidates are no closer than the first.
    if ((d[1] == 0 && weighting != 0) || d[1] > dist_threshold) {
      palenv.at(p) = value(1);
      continue;
    }
    double sum = 0, total = 0;
    for (int i = 1; i <= last; ++i) {
      const double di = d.at(i);
      if (ismissing(di)) break;
      if (di > dist_threshold) continue;
      // With values 10 and 16 at dissimilarities 0.1 and 0.2, inverse dissimilarity weighs them 10
      // and 5 and gives 180 / 15 = 12, while equal weights give 13. Rank weights use only the
      // position: 1, 1/2, 1/3 and so on.
      const double w = weighting == 1 ? 1 / di : weighting == 2 ? 1.0 / i : 1.0;
      sum += w * value(i);
      total += w;
      if (jumpmethod && i >= 2) {
        // The rise over the previous candidate in percent: from 0.2 to 0.3 it is 50. After a
        // dissimilarity of zero no ratio exists and 100 is used. The test comes after the sums, so
        // the candidate at which the jump occurs is still part of the mean.
        const double jump = d[i - 1] == 0 ? 100 : (di / d[i - 1] - 1) * 100;
        if (jump >= jump_threshold) break;
      }
    }
    // total is above zero here: the first candidate has a dissimilarity within the threshold, as
    // the cases before the loop have taken out the others.
    palenv.at(p) = sum / total;
  }
}

void TmatForm::execute() {
  // When no copy is taken, the window is not shown and no run starts.
  if (!takecalibcopy(this, input, calibvariant::analogue)) return;
  // The default threshold of the new dissimilarities; boxes that cannot be read leave the results
  // to the next Recompute.
  Trequest r;
  r.newdistances = r.defaultthreshold = true;
  // The threshold box is not read, because its value is still to come from the new
  // dissimilarities.
  r.results = readoptions(r.options, false);
  start(r);
  show();
}

// Fills o box by box, so after a failure it may be partly written and must not be used for
// results. Both callers pass the options of a fresh request.
bool TmatForm::readoptions(Tmatoptions& o, bool threshold) {
  int n;
  if (!platform::readinteger(NanaEdit->text(), n)) return false;  // with the conversion's message
  // The exceptions thrown by decimalbox and by the check of n end here, and runguarded's result
  // becomes the answer to the caller.
  return runguarded(
      [&] {
        if (n < 1) throw std::runtime_error("N analogs must be at least 1");
        o.jump_threshold = decimalbox(jumpEdit);
        if (threshold) o.dist_threshold = decimalbox(distEdit);
        o.nretain = n;
        o.weighting = weightCombo->currentIndex();
        o.jumpmethod = jumpCheck->isChecked();
      },
      {}, fpcheck::off);
}

void TmatForm::compute() {
  if (!input.arr) return;
  Trequest r;
  if (!readoptions(r.options, thresholdtyped_)) return;
  r.results = true;
  // A box the user has not typed in holds the default of the dissimilarities the run uses.
  r.defaultthreshold = !thresholdtyped_;
  r.newdistances =
      !distances || distances->data.arr != input.arr || distances->measure != corrCombo->currentIndex();
  start(r);
}

void TmatForm::corrComboChange() {
  if (!input.arr) return;
  // The new measure's threshold is shown at once; the results wait for Recompute, unless a run
  // that gives them goes, which the new measure then replaces.
  Trequest r = task_->running() ? running_ : Trequest{};
  // Without a run the request has no results, so just the dissimilarities and the threshold are
  // renewed. With one, its options and its choice between typed and default threshold are kept.
  if (!task_->running()) r.defaultthreshold = true;
  r.newdistances = true;
  start(r);
}

// Hands the request to the task in two parts. The first computes from copies and writes only to
// the shared run object; the second, called at the end, moves the finished data into the window.
// Until then the window keeps its earlier results.
void TmatForm::start(const Trequest& request) {
  struct Trun {
    Trequest request;
    std::shared_ptr<const Tmatdistances> distances;
    TarrayD modern, downcore;
    int pairsN = 0;
    TarrayD dvec, svec;
  };
  auto run = std::make_shared<Trun>();
  run->request = request;
  // The run holds its own reference, so these dissimilarities stay alive even if the window's
  // pointer is replaced meanwhile.
  if (!request.newdistances) run->distances = distances;
  running_ = request;
  // Read here and passed by value, since the computing part must not reach into widgets.
  const int measure = corrCombo->currentIndex();
  task_->start(
      {},
      [run, data = input, measure](Ttaskcontrol& control) {
        const int nmod = data.sizes.nmod, npal = data.sizes.npal;
        Trequest& r = run->request;
        // One bar over the run: the dissimilarities as long as a sort of the candidates of each
        // target, then those sorts.
        const double distwork = r.newdistances ? static_cast<double>(nmod) * (nmod + npal) : 0;
        const double total = distwork + (r.results ? static_cast<double>(nmod) * (nmod + npal) : 0);
        if (r.newdistances) {
          auto d = std::make_shared<Tmatdistances>();
          matdistances(*d, data, measure, [&](double share) { control.step(share * distwork, total); });
          run->distances = d;
        }
        const Tmatdistances& D = *run->distances;
        // The default at full precision: its box shows it rounded, and the pair at the percentile
        // must lie within it.
        if (r.defaultthreshold) r.options.dist_threshold = D.threshold;
        if (!r.results) return;
        // A fault of the reconstructions keeps the new dissimilarities.
        const QString fault = control.guarded([&] {
          TarrayD modern(nmod + 1), downcore(npal + 1);
          matrecon(r.options, D.moddist, D.env, modern, nmod, nmod, true,
                   [&](int p) { control.step(distwork + (p - 1.0) * nmod, total); });
          matrecon(r.options, D.crossdist, D.env, downcore, nmod, npal, false,
                   [&](int p) { control.step(distwork + (nmod + p - 1.0) * nmod, total); });
          // The pairs with a dissimilarity, as for the threshold.
          run->pairsN = D.ndist;
          // moddist_vec cannot serve here: its sorting has lost which samples a pair belongs to.
          // dvec and svec are filled with one index, so that entry i is the same pair in both.
          run->dvec = TarrayD(D.ndist + 1);
          run->svec = TarrayD(D.ndist + 1);
          int i = 0;
          for (int l = 1; l <= nmod; ++l) {
            control.step(total, total);
            for (int m = 1; m < l; ++m) {
              if (ismissing(D.moddist[l][m])) continue;
              ++i;
              run->dvec[i] = D.moddist[l][m];
              // Half the squared difference of the two observed values: 12 and 8 give 0.5 * 16 =
              // 8.
              run->svec[i] = 0.5 * (D.env[l] - D.env[m]) * (D.env[l] - D.env[m]);
            }
          }
          run->modern = std::move(modern);
          run->downcore = std::move(downcore);
        });
        if (!fault.isEmpty()) r.results = false;
      },
      [this, run](bool completed) {
        if (!completed) {
          // Without dissimilarities the window has nothing to show.
          if (!distances) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
          return;
        }
        const Trequest& r = run->request;
        // Taken over even without results, so that a later Recompute with the same input and
        // measure can skip computing them.
        distances = run->distances;
        if (r.defaultthreshold) {
          dist_threshold = distances->threshold;
          distEdit->setText(formatnumber(dist_threshold, 4));
          thresholdtyped_ = false;
        }
        if (!r.results) return;
        nretain = r.options.nretain;
        jump_threshold = r.options.jump_threshold;
        dist_threshold = r.options.dist_threshold;
        semivarmodel = modelCombo->currentIndex();
        // The copy comes from the dissimilarities and not from input, so tables and graphs match
        // the data the run actually used.
        shown = distances->data;
        env = distances->env;
        modreconenv = std::move(run->modern);
        palreconenv = std::move(run->downcore);
        pairsN = run->pairsN;
        dvec = std::move(run->dvec);
        svec = std::move(run->svec);
        showresults();
      });
}

// Sets the semivariogram's start values before anything is drawn, since semiplot draws its curve
// from nugget, range and scale. The handler in start must have filled the result members first.
void TmatForm::showresults() {
  const int nmod = shown.sizes.nmod;
  runguarded(
      [this, nmod] {
        numbins = 10;
        // Must come before the maximum of binsvec is taken, as it fills that array.
        calcbins();
        double dmax = -missingvalue, smax = -missingvalue;
        for (int k = 1; k <= pairsN; ++k)
          dmax = std::max(dmax, dvec[k]);
        for (int j = 1; j <= numbins; ++j)
          smax = std::max(smax, binsvec[j]);
        nugget = 0;
        // The starting curve has no nugget, reaches its range at 80 percent of the largest
        // dissimilarity (1.5 gives 1.2) and takes the highest bin mean as its scale.
        range = 0.8 * dmax;
        scale = smax;
        nuggetEdit->setText(formatnumber(nugget, 5));
        rangeEdit->setText(formatnumber(range, 5));
        scaleEdit->setText(formatnumber(scale, 5));

        // Over the modern samples that have an estimate.
        double ss = 0;
        int estimated = 0;
        for (int k = 1; k <= nmod; ++k)
          if (!ismissing(modreconenv[k])) {
            ss += (modreconenv[k] - env[k]) * (modreconenv[k] - env[k]);
            ++estimated;
          }
        // Left blank when no modern sample has an estimate, which also avoids a division by zero.
        rmsepLabel->setText(estimated > 0 ? formatnumber(std::sqrt(ss / estimated), 4) : QString());
        plot();
        plotdistances();
        semiplot();
        fillrecon(*TMSFMXGrid1, *shown.arr, nmod, shown.sizes.npal, palreconenv);
        fillcrossval(*TMSFMXGrid2, *shown.arr, nmod, env, modreconenv);
      },
      {}, fpcheck::off);
}

void TmatForm::plot() {
  const int nmod = shown.sizes.nmod;
  // Before the first results there is no table and modreconenv is too short, yet the callback
  // given to the plot tab can already ask for a drawing.
  if (!shown.arr || modreconenv.length() <= nmod) return;
  runguarded([this, nmod] { plotobservedestimated(plotview, *shown.arr, env, modreconenv, nmod); }, {},
             fpcheck::off);
}

// Groups the pairs into numbins classes of equal width between 0 and the largest dissimilarity and
// stores the mean dissimilarity and mean semivariance of each. It has to run again whenever dvec,
// svec or numbins change; semiplot does so at each drawing.
void TmatForm::calcbins() {
  maxxsemi = -missingvalue;
  for (int i = 1; i <= pairsN; ++i)
    maxxsemi = std::max(maxxsemi, dvec[i]);
  bindvec = TarrayD(numbins + 1, 0.0);
  binsvec = TarrayD(numbins + 1, 0.0);
  std::vector<int> count(static_cast<std::size_t>(numbins) + 1, 0);
  // Bin j holds [(j - 1) max / bins, j max / bins), the last one its upper end as well, so that
  // the farthest pairs are counted.
  auto upper = [this](int j) { return j * maxxsemi / numbins; };
  for (int i = 1; i <= pairsN; ++i) {
    const double x = dvec[i];
    // A first guess by division: with a maximum of 2 and 10 bins, 0.5 gives 2.5, cut to 2, plus 1
    // is bin 3, covering 0.4 to 0.6. The maximum itself gives 11 and is clamped to 10. When all
    // dissimilarities are zero, every pair goes to the last bin.
    int j = maxxsemi > 0 ? std::clamp(static_cast<int>(x / maxxsemi * numbins) + 1, 1, numbins) : numbins;
    // Rounding in the division can put a value on a bin boundary one bin off; the two loops move
    // it until it agrees with the limits upper gives.
    while (j > 1 && x < upper(j - 1))
      --j;
    while (j < numbins && x >= upper(j))
      ++j;
    ++count[static_cast<std::size_t>(j)];
    bindvec[j] += x;
    binsvec[j] += svec[i];
  }
  for (int j = 1; j <= numbins; ++j)
    if (count[static_cast<std::size_t>(j)] > 0) {
      // Sums become means here; a bin without pairs is skipped and keeps its zeros.
      bindvec[j] /= count[static_cast<std::size_t>(j)];
      binsvec[j] /= count[static_cast<std::size_t>(j)];
    }
}

// range divides x and so must not be zero, which is why rangeEditChange refuses values up to 0. A
// model outside the list, such as -1 for no selection, gives 0.
double TmatForm::semimodel(double x, int model) const {
  if (model < 0 || model > 3) return 0;
  return nugget + scale * semivariogramshape(model, x / range);
}

void TmatForm::func(double x, TarrayD& p) const {
  p[1] = 1;
  p[2] = semivariogramshape(modelCombo->currentIndex(), x / range);
}

// Fits nugget and scale for one fixed range, returning them in a[1] and a[2]. Model and range are
// not arguments: they come from the combo box and the member, which the caller must set first.
void TmatForm::svdfit(const TarrayD& x, const TarrayD& y, int ndata, TarrayD& a, int, TarrayDD& u,
                      TarrayDD& v, TarrayD& w, double& chisq, double& r2, double& F) {
  std::int32_t err = 0;
  const Tsemivariogramfit fit =
      fitsemivariogram(x, y, ndata, modelCombo->currentIndex(), range, a, u, v, w, err);
  chisq = fit.chisq;
  r2 = fit.r2;
  F = fit.F;
  if (fit.toofew) platform::showerror(QStringLiteral("Too few points to calculate F and p"));
}

// Rebuilds the bins and redraws the third graph completely, as either the semivariogram or the
// pair counts.
void TmatForm::semiplot() {
  grcontextP grc = PaintBox3->graph();
  // These settings are made once, so later drawings do not reset them; the label of the vertical
  // axis is set each time because it depends on the radio buttons.
  if (!started3_) {
    grc->axes = true;
    grc->xlabeltext = QStringLiteral("Distance");
    started3_ = true;
  }
  cleargraph(grc);
  const bool semivariogram = semiRadio->isChecked();
  grc->ylabeltext = semivariogram ? QStringLiteral("Variance") : QStringLiteral("Number of point pairs");
  setscale(grc);
  grc->xlabels = false;
  semivarmodel = modelCombo->currentIndex();
  calcbins();
  const int model = semivarmodel;
  r2matLabel->setText(
      formatnumber(addsemivariogram(grc, semivariogram, bindvec, binsvec, dvec, maxxsemi, numbins,
                                    [this, model](double x) { return semimodel(x, model); }),
                   5));
  PaintBox3->replot();
}

// Called from showresults only, when distances is the set the new results were computed from; at
// other times it may already belong to another measure.
void TmatForm::plotdistances() {
  grcontextP grc = PaintBox2->graph();
  if (!started2_) {
    grc->axes = true;
    grc->xlabels = false;
    grc->xlabeltext = QStringLiteral("Distance");
    grc->ylabeltext = QStringLiteral("Frequency");
    started2_ = true;
  }
  cleargraph(grc);
  setscale(grc);
  // The pairs of the dissimilarities the results shown come from.
  const TarrayD& pairs = distances->moddist_vec;
  // The pairs are sorted, so the last one is the largest and the histogram spans 0 up to it.
  double start = 0, end = pairs.at(distances->ndist);
  addhistogram(grc, pairs, 0, 1, blue, 50, start, end, false, false, false, false, false);
  autoscale(grc, false, true);
  PaintBox2->replot();
}

// Does nothing until results with at least one pair exist, so the option handlers may call it at
// any time.
void TmatForm::redrawsemi() {
  if (!shown.arr || pairsN == 0) return;
  runguarded([this] { semiplot(); }, {}, fpcheck::off);
}

// Searches the best curve by trying every model with a grid of ranges and solving nugget and scale
// by least squares at each point, which makes 4 * 1001 = 4004 fits. The fit with the smallest
// chisq wins.
void TmatForm::optimButtonClick() {
  if (!shown.arr || pairsN == 0) return;
  // Two coefficients leave no degree of freedom with two bins: every fit would say so.
  if (numbins < 3) {
    platform::showerror(QStringLiteral("Too few points to calculate F and p"));
    return;
  }
  runguarded(
      [this] {
        TarrayD a(3), w(3);
        TarrayDD u(numbins + 1, 3), v(3, 3);
        double best = missingvalue, bestrange = range, bestnugget = nugget, bestscale = scale;
        int bestmodel = modelCombo->currentIndex();
        for (int model = 0; model <= 3; ++model) {
          // svdfit reads the model from this box, so it has to be changed for each trial; the
          // change also redraws the graph through redrawsemi.
          modelCombo->setCurrentIndex(model);
          for (int j = 0; j <= 1000; ++j) {
            // Runs from half the largest dissimilarity to one and a half times it in steps of a
            // thousandth: a maximum of 1.2 is searched from 0.6 to 1.8 in steps of 0.0012.
            range = maxxsemi / 2 + j * maxxsemi / 1000;
            double chisq, r2, F;
            svdfit(bindvec, binsvec, numbins, a, 2, u, v, w, chisq, r2, F);
            // The strict comparison keeps the earlier model and range on a tie. If no fit is
            // accepted, the parameters from before the search are put back.
            if (chisq < best) {
              best = chisq;
              bestmodel = model;
              bestrange = range;
              bestnugget = a[1];
              bestscale = a[2];
            }
          }
        }
        // The parameters are set before the model box, whose change draws at once with them.
        nugget = bestnugget;
        scale = bestscale;
        range = bestrange;
        nuggetEdit->setText(formatnumber(nugget, 6));
        scaleEdit->setText(formatnumber(scale, 6));
        rangeEdit->setText(formatnumber(range, 6));
        modelCombo->setCurrentIndex(bestmodel);
        // Needed even after the box was set: when the best model is the one already selected, no
        // change is signalled and nothing would be redrawn.
        semiplot();
      },
      {}, fpcheck::off);
}

void TmatForm::nuggetEditChange() {
  double v;
  if (!typedparameter(nuggetEdit, v)) return;
  nugget = v;
  redrawsemi();
}

void TmatForm::rangeEditChange() {
  double v;
  // While a number is being typed the text may be incomplete or zero; such a state leaves the last
  // usable range in force.
  if (!typedparameter(rangeEdit, v) || v <= 0) return;
  range = v;
  redrawsemi();
}

void TmatForm::scaleEditChange() {
  double v;
  if (!typedparameter(scaleEdit, v)) return;
  scale = v;
  redrawsemi();
}

void TmatForm::binsEditChange() {
  int v;
  // At least one bin is needed, since calcbins divides by numbins.
  if (!wholenumber(binsEdit->text(), v) || v < 1) return;
  numbins = v;
  redrawsemi();
}

void TmatForm::copyButtonClick() {
  // The list follows the order in which the constructor adds the tabs; a new or moved tab must be
  // matched here.
  copybytab(TabControl1, {plotview.box, PaintBox2, PaintBox3, TMSFMXGrid1, TMSFMXGrid2});
}

}  // namespace lumo
