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

#include "analyses/calibration/analogmeasures.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/optionrows.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "app/reporttext.h"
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

TmatForm::TmatForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("matForm"), QStringLiteral("Modern Analog Technique"), 700, 540);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  weightCombo = namedcombo("weightCombo", {"Equal", "Inverse dissimilarity", "Inverse rank"}, 0);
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
  plotview.r2Label = r2Label;

  PaintBox2 = addgraphtab(TabControl1, this, QStringLiteral("PaintBox2"), QStringLiteral("Dissimilarities"),
                          {}, graphsetButton2);
  graphsetButton2->setObjectName(QStringLiteral("graphsetButton2"));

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
  placecontent(this, Layout1, bottomPanel);

  connect(corrCombo, &QComboBox::currentIndexChanged, this, &TmatForm::corrComboChange);
  connect(computeButton, &QPushButton::clicked, this, &TmatForm::compute);
  connect(optimButton, &QPushButton::clicked, this, &TmatForm::optimButtonClick);
  // Only what the user types changes the parameters: the texts the program writes show rounded
  // values, which would otherwise replace the full ones.
  connect(nuggetEdit, &QLineEdit::textEdited, this, &TmatForm::nuggetEditChange);
  connect(rangeEdit, &QLineEdit::textEdited, this, &TmatForm::rangeEditChange);
  connect(scaleEdit, &QLineEdit::textEdited, this, &TmatForm::scaleEditChange);
  connect(binsEdit, &QLineEdit::textEdited, this, &TmatForm::binsEditChange);
  connect(modelCombo, &QComboBox::currentIndexChanged, this, [this] { redrawsemi(); });
  for (QRadioButton* r : {semiRadio, countRadio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) redrawsemi();
    });
}

TmatForm::~TmatForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TmatForm::execute() {
  Tcalibsizes sizes;
  if (!takecalibinput(this, arr, calibvariant::analogue, sizes)) return;
  ntax = sizes.ntax;
  nmod = sizes.nmod;
  npal = sizes.npal;
  const TarrayDD& a = arr->arr;
  modernarr = TarrayDD(nmod + 1, ntax + 1);
  palarr = TarrayDD(npal + 1, ntax + 1);
  env = TarrayD(nmod + 1);
  for (int i = 1; i <= nmod; ++i) {
    env[i] = a[i][1];
    for (int k = 1; k <= ntax; ++k)
      modernarr[i][k] = a[i][k + 1];
  }
  for (int j = 1; j <= npal; ++j)
    for (int k = 1; k <= ntax; ++k)
      palarr[j][k] = a[nmod + j][k + 1];
  modreconenv = TarrayD(nmod + 1);
  palreconenv = TarrayD(npal + 1);
  if (!runguarded([this] { newdistance(); }, {}, fpcheck::off)) {
    close();
    return;
  }
  compute();
  show();
}

void TmatForm::newdistance() {
  const int measure = corrCombo->currentIndex();
  // Every entry is written again, so the matrices of the last measure are reused as they are.
  moddist.setlength(nmod + 1, nmod + 1);
  matdissimilarity(measure, moddist, modernarr, modernarr, nmod, nmod, ntax);
  compute_threshold();
  crossdist.setlength(npal + 1, nmod + 1);
  matdissimilarity(measure, crossdist, palarr, modernarr, npal, nmod, ntax);
}

void TmatForm::compute_threshold() {
  // The pairs that have a dissimilarity: samples without a taxon known in both have none.
  ndist = 0;
  for (int j = 1; j <= nmod; ++j)
    for (int m = 1; m < j; ++m)
      if (!ismissing(moddist[j][m])) ++ndist;
  moddist_vec = TarrayD(ndist + 1);
  int n = 0;
  for (int j = 1; j <= nmod; ++j)
    for (int m = 1; m < j; ++m)
      if (!ismissing(moddist[j][m])) moddist_vec[++n] = moddist[j][m];
  sortvector(ndist, moddist_vec);
  // The tenth percentile of the modern pairs; a training set of fewer than ten pairs takes its
  // closest pair.
  dist_threshold = moddist_vec.at(std::max(1, static_cast<int>(0.1 * ndist)));
  distEdit->setText(formatnumber(dist_threshold, 4));
}

void TmatForm::recon(const TarrayDD& dist, const TarrayD& modenv, TarrayD& palenv, int Mmod, int Mpal,
                     bool leaveout) {
  const int weighting = weightCombo->currentIndex();
  const bool jumpmethod = jumpCheck->isChecked();
  TarrayD d(Mmod + 1), idx(Mmod + 1);
  // Without the target the candidates end one place earlier; the copy the shift leaves at the end
  // is not one of them.
  const int last = leaveout ? std::min(nretain, Mmod - 1) : nretain;
  for (int p = 1; p <= Mpal; ++p) {
    for (int i = 1; i <= Mmod; ++i) {
      d[i] = dist[p][i];
      idx[i] = i;
    }
    // The heap sort decides which of equally close analogues comes first.
    sortpair(Mmod, d, idx);
    if (leaveout)
      for (int i = 1; i < Mmod; ++i) {
        d[i] = d[i + 1];
        idx[i] = idx[i + 1];
      }
    auto value = [&](int i) { return modenv.at(static_cast<std::ptrdiff_t>(idx.at(i))); };
    // Candidates without a dissimilarity (no taxon known in both) sort last and are no analogues;
    // a target with none at all gets no estimate.
    if (ismissing(d[1])) {
      palenv.at(p) = missingvalue;
      continue;
    }
    if ((d[1] == 0 && weighting != 0) || d[1] > dist_threshold) {
      palenv.at(p) = value(1);
      continue;
    }
    double sum = 0, total = 0;
    for (int i = 1; i <= last; ++i) {
      const double di = d.at(i);
      if (ismissing(di)) break;
      if (di > dist_threshold) continue;
      const double w = weighting == 1 ? 1 / di : weighting == 2 ? 1.0 / i : 1.0;
      sum += w * value(i);
      total += w;
      if (jumpmethod && i >= 2) {
        const double jump = d[i - 1] == 0 ? 100 : (di / d[i - 1] - 1) * 100;
        if (jump >= jump_threshold) break;
      }
    }
    palenv.at(p) = sum / total;
  }
}

void TmatForm::compute() {
  if (!arr) return;
  int n;
  if (!platform::readinteger(NanaEdit->text(), n)) return;  // with the conversion's message
  runguarded(
      [this, n] {
        if (n < 1) throw std::runtime_error("N analogs must be at least 1");
        const double jump = decimalbox(jumpEdit);
        const double threshold = decimalbox(distEdit);
        nretain = n;
        jump_threshold = jump;
        dist_threshold = threshold;
        semivarmodel = modelCombo->currentIndex();
        TarrayD modern(nmod + 1), downcore(npal + 1);
        recon(moddist, env, modern, nmod, nmod, true);
        recon(crossdist, env, downcore, nmod, npal, false);
        modreconenv = modern;
        palreconenv = downcore;

        // The pairs with a dissimilarity, as for the threshold.
        pairsN = ndist;
        dvec = TarrayD(pairsN + 1);
        svec = TarrayD(pairsN + 1);
        int i = 0;
        for (int l = 1; l <= nmod; ++l)
          for (int m = 1; m < l; ++m) {
            if (ismissing(moddist[l][m])) continue;
            ++i;
            dvec[i] = moddist[l][m];
            svec[i] = 0.5 * (env[l] - env[m]) * (env[l] - env[m]);
          }
        numbins = 10;
        calcbins();
        double dmax = -missingvalue, smax = -missingvalue;
        for (int k = 1; k <= pairsN; ++k)
          dmax = std::max(dmax, dvec[k]);
        for (int j = 1; j <= numbins; ++j)
          smax = std::max(smax, binsvec[j]);
        nugget = 0;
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
        rmsepLabel->setText(estimated > 0 ? formatnumber(std::sqrt(ss / estimated), 4) : QString());
        plot();
        plotdistances();
        semiplot();
        fillrecon(*TMSFMXGrid1, *arr, nmod, npal, palreconenv);
        fillcrossval(*TMSFMXGrid2, *arr, nmod, env, modreconenv);
      },
      {}, fpcheck::off);
}

void TmatForm::plot() {
  if (!arr || modreconenv.length() <= nmod) return;
  runguarded([this] { plotobservedestimated(plotview, *arr, env, modreconenv, nmod); }, {}, fpcheck::off);
}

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
    int j = maxxsemi > 0 ? std::clamp(static_cast<int>(x / maxxsemi * numbins) + 1, 1, numbins) : numbins;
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
      bindvec[j] /= count[static_cast<std::size_t>(j)];
      binsvec[j] /= count[static_cast<std::size_t>(j)];
    }
}

double TmatForm::semimodel(double x, int model) const {
  if (model < 0 || model > 3) return 0;
  return nugget + scale * semivariogramshape(model, x / range);
}

void TmatForm::func(double x, TarrayD& p) const {
  p[1] = 1;
  p[2] = semivariogramshape(modelCombo->currentIndex(), x / range);
}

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

void TmatForm::semiplot() {
  grcontextP grc = PaintBox3->graph();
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
  double start = 0, end = moddist_vec.at(ndist);
  addhistogram(grc, moddist_vec, 0, 1, blue, 50, start, end, false, false, false, false, false);
  autoscale(grc, false, true);
  PaintBox2->replot();
}

void TmatForm::redrawsemi() {
  if (!arr || pairsN == 0) return;
  runguarded([this] { semiplot(); }, {}, fpcheck::off);
}

void TmatForm::corrComboChange() {
  if (!arr) return;
  runguarded([this] { newdistance(); }, {}, fpcheck::off);
}

void TmatForm::optimButtonClick() {
  if (!arr || pairsN == 0) return;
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
          modelCombo->setCurrentIndex(model);
          for (int j = 0; j <= 1000; ++j) {
            range = maxxsemi / 2 + j * maxxsemi / 1000;
            double chisq, r2, F;
            svdfit(bindvec, binsvec, numbins, a, 2, u, v, w, chisq, r2, F);
            if (chisq < best) {
              best = chisq;
              bestmodel = model;
              bestrange = range;
              bestnugget = a[1];
              bestscale = a[2];
            }
          }
        }
        nugget = bestnugget;
        scale = bestscale;
        range = bestrange;
        nuggetEdit->setText(formatnumber(nugget, 6));
        scaleEdit->setText(formatnumber(scale, 6));
        rangeEdit->setText(formatnumber(range, 6));
        modelCombo->setCurrentIndex(bestmodel);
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
  if (!wholenumber(binsEdit->text(), v) || v < 1) return;
  numbins = v;
  redrawsemi();
}

void TmatForm::copyButtonClick() {
  copybytab(TabControl1, {plotview.box, PaintBox2, PaintBox3, TMSFMXGrid1, TMSFMXGrid2});
}

}  // namespace lumo
