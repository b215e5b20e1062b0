/*
 * Compares two or more samples for equal location, parametrically (ANOVA, Welch, Tukey, Bayes
 * factor) and by ranks (Kruskal-Wallis, Mann-Whitney, Dunn), and plots the ANOVA residuals. A run
 * starts in execute(), which turns the selected data into 1-based samples, lets anova() and
 * kruskal() compute and store their statistics, and then fills the tabs from those stored values.
 * The combo boxes and plot controls later redraw from the same stored values without new tests.
 * anovaOK tells whether the ANOVA members belong to the current data, so code that reads them
 * checks it first. The permutation p is computed in a separate task, and the ANOVA report is
 * written when that task completes.
 */
#include "analyses/univariate/ANOVAUnit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analyses/common/plotframe.h"
#include "analyses/univariate/twosampleUnit.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grhistogram.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/mannwhitney.h"
#include "numlib/matrixhelpers.h"
#include "numlib/numtext.h"
#include "numlib/severalsampletests.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {
// The report line in anova() spells this count out as n=99999, so the two must be changed
// together.
constexpr int permutations = 99999;

QString num(double x, int digits) { return QString::fromStdString(formatg(x, digits, 2)); }
QString tab(int x) { return QStringLiteral("<ind x=\"%1\">").arg(x); }

QLabel* namedlabel(const char* name, const QString& text) {
  auto* label = new QLabel(text);
  if (name) label->setObjectName(QLatin1String(name));
  return label;
}

QComboBox* namedcombo(const char* name, const QStringList& items, int index) {
  auto* combo = new QComboBox;
  combo->setObjectName(QLatin1String(name));
  combo->addItems(items);
  combo->setCurrentIndex(index);
  return combo;
}

QCheckBox* namedcheck(const char* name, const char* caption) {
  auto* box = new QCheckBox(QLatin1String(caption));
  box->setObjectName(QLatin1String(name));
  return box;
}

QLineEdit* namededit(const char* name) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QLatin1String(name));
  return edit;
}

// The verdict words inside the report's parentheses.
QString lowerverdict(double BF) {
  QString s = bayesverdict(BF);
  s[0] = s[0].toLower();
  return s;
}

// I(a, b, x) for an F test, a p above 1 folded back.
double foldedp(double p) { return p > 1 ? 2 - p : p; }

}  // namespace

// The pages are added in the order that copyButtonClick's case numbers expect. Signals are
// connected at the end, so setting up the controls triggers no drawing while members are still
// unset.
TANOVAForm::TANOVAForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("ANOVAForm"), QStringLiteral("Several-sample tests"), 680, 480);
  Layout1 = new QWidget(this);
  Layout1->setObjectName(QStringLiteral("Layout1"));
  TabControl1 = addtabcontrol(Layout1);
  anova_HTMLText =
      addreporttab(TabControl1, QStringLiteral("anova_HTMLText"), QStringLiteral("One-way ANOVA"));

  Label8 = namedlabel(
      "Label8", QStringLiteral("95% confidence intervals for group differences (Multiple-t), row-column"));
  TMSFMXGrid4 = addgridpage(TabControl1, QStringLiteral("TMSFMXGrid4"), QStringLiteral("Effects"), {Label8});

  Label7 = namedlabel("Label7", QStringLiteral("Tukey's Q below the diagonal, p(same) above the diagonal. "
                                               "Significant comparisons are pink."));
  // filltukey reads index 0 as the Lund-Lund matrix and any other index as Copenhaver-Holland, so
  // the item order matters.
  ComboBox2 = namedcombo("ComboBox2",
                         {QStringLiteral("Lund-Lund 1983"), QStringLiteral("Copenhaver-Holland 1988")}, 1);
  TMSFMXGrid1 = addgridpage(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Tukey's pairwise"),
                            {Label7, ComboBox2});

  flipCheck = namedcheck("flipCheck", "Flip axes");
  // The item index is the plot type that columnsplot branches on: 0 probability plot, 1 residuals
  // against means, 2 histogram.
  ComboBox1 = namedcombo("ComboBox1",
                         {QStringLiteral("Normal probability"), QStringLiteral("Residuals vs means"),
                          QStringLiteral("Histogram")},
                         0);
  binsSpin = new QSpinBox;
  binsSpin->setObjectName(QStringLiteral("binsSpin"));
  // The range also limits the automatic bin count: prepareresiduals writes it to this box, and
  // columnsplot reads the count back from here.
  binsSpin->setRange(1, 1000);
  startEdit = namededit("startEdit");
  endEdit = namededit("endEdit");
  normalCheck = namedcheck("normalCheck", "Fit normal");
  kernelCheck = namedcheck("kernelCheck", "Kernel density");
  WLabel = namedlabel("WLabel", QString());
  pLabel = namedlabel("pLabel", QString());
  PaintBox1 = addgraphtab(
      TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Residuals"),
      {flipCheck, namedlabel(nullptr, QStringLiteral("Plot type")), ComboBox1,
       namedlabel(nullptr, QStringLiteral("Bins:")), binsSpin, namedlabel(nullptr, QStringLiteral("Start:")),
       startEdit, namedlabel(nullptr, QStringLiteral("End:")), endEdit, normalCheck, kernelCheck,
       namedlabel(nullptr, QStringLiteral("Shapiro-Wilk W:")), WLabel,
       namedlabel(nullptr, QStringLiteral("p(normal)")), pLabel},
      graphsetButton);

  kruskal_HTMLText =
      addreporttab(TabControl1, QStringLiteral("kruskal_HTMLText"), QStringLiteral("Kruskal-Wallis"));
  mannwhitCombo =
      addpairwisecombo(nullptr, QStringLiteral("mannwhitCombo"), QStringLiteral("Mann-Whitney U"));
  TMSFMXGrid2 = addgridpage(TabControl1, QStringLiteral("TMSFMXGrid2"),
                            QStringLiteral("Mann-Whitney pairwise"), {mannwhitCombo});
  dunnsCombo = addpairwisecombo(nullptr, QStringLiteral("dunnsCombo"), QStringLiteral("z statistic"));
  TMSFMXGrid3 = addgridpage(TabControl1, QStringLiteral("TMSFMXGrid3"), QStringLiteral("Dunn's post hoc"),
                            {dunnsCombo});

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("anova.html"));
  progressBar = bottomPanel->progressbar(QStringLiteral("progressBar"));
  placecontent(this, Layout1, bottomPanel);
  task_ = std::make_unique<Tpooltask>(this, processing, progressBar);
  task_->addstopbutton();
  bottomPanel->copyhandler = [this] { copyButtonClick(); };

  grc = PaintBox1->graph();
  grc->axes = true;
  // The residual plot starts on a bitmap of the designed size; the first resize gives it the box's.
  grc->bitmap = QImage(381, 346, QImage::Format_ARGB32_Premultiplied);
  grc->bitmap.fill(Qt::white);

  // The tables behind these combos are already computed, so a change just refills the grid. The
  // guards keep a change made before the first successful run from reading unset tables.
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] {
    if (anovaOK) filltukey();
  });
  connect(mannwhitCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (columns) fillmannwhit();
  });
  connect(dunnsCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (columns) filldunns();
  });
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TANOVAForm::guardedplot);
  connect(binsSpin, &QSpinBox::valueChanged, this, &TANOVAForm::guardedplot);
  for (QCheckBox* box : {flipCheck, normalCheck, kernelCheck})
    connect(box, &QCheckBox::toggled, this, &TANOVAForm::guardedplot);
  // The edges act when editing is finished, so that a half-typed number draws nothing.
  connect(startEdit, &QLineEdit::editingFinished, this, &TANOVAForm::startEditChange);
  connect(endEdit, &QLineEdit::editingFinished, this, &TANOVAForm::endEditChange);
}

// The column set is handed back through the main form, which may already be gone when the window
// is destroyed.
TANOVAForm::~TANOVAForm() {
  if (columns && mainForm()) mainForm()->freecolumns(columns);
}

// Takes the selected data, checks it and refreshes the whole window. If the checks fail, the
// window hides and the columns and samples of the previous run stay as they were.
void TANOVAForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP temp;
  if (!takedatacolumns(temp)) {
    hide();
    return;
  }
  TcolumnsP fresh;
  // Two or more columns are used directly as the samples; a single column is split into one sample
  // per group.
  if (temp->columnlist.size() >= 2)
    fresh = std::move(temp);
  else
    m->getgroups_ascolumns(temp, fresh);
  m->freecolumns(temp);
  if (!fresh || fresh->columnlist.size() < 2) {
    platform::showerror(QStringLiteral("Need at least two columns or groups for ANOVA"));
    m->freecolumns(fresh);
    hide();
    return;
  }
  // The old set is released here, after the new one has passed the size check, so the early
  // returns above never leave the form without the data it had.
  m->freecolumns(columns);
  columns = std::move(fresh);
  samples.clear();
  // samples runs parallel to columnlist: samples[i - 1] holds the values of the column whose name
  // heads row i of the grids. Element 0 of a sample is unused, so its size is length() - 1.
  for (const TcolumnP& c : columns->columnlist)
    samples.push_back(knownvalues(*c));

  // The Bayes integral and the pairwise statistics rely on infinities where a sum leaves the double
  // range, so the floating-point check is off.
  runguarded(
      [this] {
        // The order matters. anova() sets the flag that gates the parametric tabs, and kruskal()
        // builds the tables that the next two calls display. The rank tests run even when the
        // ANOVA is refused, since they do not need a nonzero variance in each sample.
        anovaOK = anova();
        kruskal();
        fillmannwhit();
        filldunns();
        if (anovaOK) {
          filleffects();
          filltukey();
          prepareresiduals();
        } else {
          // columnsplot returns early without an ANOVA, before it would set these controls, so
          // they are disabled here.
          for (QWidget* w : std::initializer_list<QWidget*>{startEdit, endEdit, binsSpin})
            w->setEnabled(false);
          WLabel->setText(QStringLiteral("N/A"));
          pLabel->setText(QStringLiteral("N/A"));
          // A permutation run on the previous data may still be going, and on completion it would
          // write its report over the failure text.
          task_->stop();
          anova_HTMLText->settext(QStringLiteral("ANOVA failed"));
          // Nothing of an earlier run stays in view.
          for (Tresultgrid* g : {TMSFMXGrid4, TMSFMXGrid1}) {
            Tresultupdate bracket(*g);
            g->setsize(0, 0);
          }
        }
        columnsplot();
      },
      {}, fpcheck::off);
  show();
  bringtofront(this);
}

// Computes the ANOVA, stores what the other tabs need (means, msw, df_within, residual data,
// pairwise matrices) and starts the permutation task. Returns false after a message if a sample
// cannot be used; the members are then partly overwritten and must not be read.
bool TANOVAForm::anova() {
  const int k = numsamples();
  means = TarrayD(k + 1);
  TarrayD medians(k + 1), vars(k + 1), w(k + 1);
  double sum = 0, W = 0;
  int N = 0;
  for (int i = 1; i <= k; ++i) {
    const TarrayD& s = samples[i - 1];
    const int n = static_cast<int>(s.length() - 1);
    // The within-group variance needs n - 1 > 0, and Welch's term B below divides by the same
    // quantity.
    if (n < 2) {
      platform::showerror(QStringLiteral("More than one value must be given in each sample"));
      return false;
    }
    vars[i] = variance(s);
    // The Welch weight n / variance would be infinite for a constant sample. Refusing it also
    // guarantees msw > 0 for the F ratio.
    if (vars[i] == 0) {
      platform::showerror(QStringLiteral("Sample contains all equal values (no variance)"));
      return false;
    }
    means[i] = mean(s);
    medians[i] = median(s);
    for (int j = 1; j <= n; ++j)
      sum += s[j];
    N += n;
    w[i] = n / vars[i];
    W += w[i];
  }
  const double M = sum / N;
  double ssb = 0, ssw = 0, sumn2 = 0, sumwm = 0;
  // The samples are laid end to end: resvals[pos] is a value and resmeans[pos] the mean of its
  // group, so their difference is the residual. The two arrays must keep the same order.
  resvals = TarrayD(N + 1);
  resmeans = TarrayD(N + 1);
  TarrayD sizes(k + 1);
  for (int i = 1, pos = 0; i <= k; ++i) {
    const TarrayD& s = samples[i - 1];
    const int n = static_cast<int>(s.length() - 1);
    sizes[i] = n;
    ssb += n * (means[i] - M) * (means[i] - M);
    // Multiplying the variance by n - 1 recovers the group's sum of squares. For the samples 1 2
    // 3, 2 3 4 and 6 7 8 the means are 2, 3 and 7 and M is 4, so ssb = 3(4 + 1 + 9) = 42 and ssw =
    // 2 + 2 + 2 = 6.
    ssw += (n - 1) * vars[i];
    for (int j = 1; j <= n; ++j) {
      resvals[++pos] = s[j];
      resmeans[pos] = means[i];
    }
    sumn2 += double(n) * n;
    sumwm += w[i] * means[i];
  }
  const int dfb = k - 1;
  // With at least two values in each sample this is at least k, so the division below is defined.
  // It is kept as a member for the t quantile in filleffects.
  df_within = N - k;
  const double msb = ssb / dfb;
  msw = ssw / df_within;
  const double F = msb / msw;
  // Upper tail of F through the incomplete beta function. In the example above F = 21 / 1 with 2
  // and 6 degrees of freedom, so x = 6 / (6 + 42) = 0.125 and p = I(3, 1, 0.125) = 0.125 cubed,
  // about 0.002.
  const double p = foldedp(incompletebeta(df_within / 2.0, dfb / 2.0, df_within / (df_within + F * dfb)));
  const double sst = ssb + ssw;
  const double omega2 = std::max(0.0, (ssb - dfb * msw) / (sst + msw));
  // The effective group size, equal to the common size when all groups are equally large: (9 - 27
  // / 9) / 2 = 3 in the example. For sizes 2 and 4 it is 6 - 20 / 6 = 2.67, below the mean of 3.
  const double n0 = (N - sumn2 / N) / dfb;
  // This estimate is negative when F < 1, and icc then is too; unlike omega2 it is not cut off at
  // 0.
  const double vargroup = (msb - msw) / n0;
  const double icc = vargroup / (vargroup + msw);
  const Tlevene levm = levenetest(samples, false), levd = levenetest(samples, true);

  // Welch's test weights each mean by n / variance instead of pooling the variances. In the
  // example all weights are 3, A is 21 and B is 2/3, which gives Fw = 21 / (1 + 1/6) = 18 with df2
  // = 8 / 2 = 4. For two groups the correction factor is 1.
  const double Mw = sumwm / W;
  double A = 0, B = 0;
  for (int i = 1; i <= k; ++i) {
    A += w[i] * (means[i] - Mw) * (means[i] - Mw);
    B += (1 - w[i] / W) * (1 - w[i] / W) / (sizes[i] - 1);
  }
  A /= dfb;
  const double k2 = double(k) * k - 1;
  const double Fw = A / (1 + 2 * (k - 2) * B / k2);
  const double df2 = k2 / (3 * B);
  const double pw = foldedp(incompletebeta(df2 / 2, dfb / 2.0, df2 / (df2 + dfb * Fw)));
  midinfs = 0;
  const double BF = anovabayesfactor(sizes, means, ssw, sst, midinfs);

  // The pairwise statistics of the Effects and Tukey tabs.
  multiplet = TarrayDD(k + 1, k + 1, 0.0);
  lundP = TarrayDD(k + 1, k + 1, 1.0);
  copenhaverP = TarrayDD(k + 1, k + 1, 1.0);
  QStringList names;
  for (const TcolumnP& c : columns->columnlist)
    names << c->name;
  setpairwiseheaders(*TMSFMXGrid4, names);
  setpairwiseheaders(*TMSFMXGrid1, names);
  {
    Tresultupdate bracket(*TMSFMXGrid1);
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= k; ++j)
        if (i != j) multiplet.at(i, j) = std::sqrt(msw) * std::sqrt(1 / sizes[i] + 1 / sizes[j]);
    for (int i = 1; i <= k; ++i)
      for (int j = i + 1; j <= k; ++j) {
        // The group size in Tukey's Q is the harmonic mean of the two sizes, for example 2 / (1/3
        // + 1/6) = 4 for sizes 3 and 6. With equal sizes it reduces to the usual sqrt(msw / n).
        const double Q =
            std::fabs(means[i] - means[j]) / std::sqrt(msw / (2 / (1 / sizes[i] + 1 / sizes[j])));
        std::int32_t fault = 0;  // only for fewer than two means or one degree of freedom
        // Both approximations are stored, mirrored across the diagonal, so that ComboBox2 can
        // switch between them without recomputing.
        lundP.at(i, j) = lundP.at(j, i) = 1 - studentrangeprob(Q, df_within, k, fault);
        copenhaverP.at(i, j) = copenhaverP.at(j, i) = 1 - studentizedrangecdf(Q, 1, k, df_within);
        writetukeyq(*TMSFMXGrid1, i, j, Q);
      }
  }

  auto leveneline = [](const Tlevene& l) { return l.defined ? num(l.p, 4) : QStringLiteral("N/A"); };
  QString r = QStringLiteral("<b>Test for equal means</b><br><br>");
  r += QStringLiteral("<b>") + tab(120) + QStringLiteral("Sum of sqrs") + tab(210) + QStringLiteral("df") +
       tab(250) + QStringLiteral("Mean square") + tab(350) + QStringLiteral("<i>F</i>") + tab(450) +
       QStringLiteral("<i>p</i> (same)</b><br>");
  r += QStringLiteral("<b>Between groups:</b>") + tab(120) + num(ssb, 6) + tab(210) + QString::number(dfb) +
       tab(250) + num(msb, 6) + tab(350) + num(F, 4) + tab(450) + num(p, 4) + QStringLiteral("<br>");
  r += QStringLiteral("<b>Within groups:</b>") + tab(120) + num(ssw, 6) + tab(210) +
       QString::number(df_within) + tab(250) + num(msw, 6) + tab(450) +
       QStringLiteral("<b>Permutation <i>p</i> (n=99999)</b><br>");
  r +=
      QStringLiteral("<b>Total:</b>") + tab(120) + num(sst, 6) + tab(210) + QString::number(N - 1) + tab(450);
  // The report is cut at the spot where the permutation p belongs, below its heading at position
  // 450. Everything up to here is the head, the rest becomes the tail, and the p is inserted
  // between them when it is known.
  const QString head = r;
  r = QStringLiteral("<br><br>");
  r += QStringLiteral("<b>Components of variance (only for random effects):</b><br>");
  r += QStringLiteral("<b>Var(group):</b>") + tab(100) + num(vargroup, 6) + tab(200) +
       QStringLiteral("<b>Var(error):</b>") + tab(300) + num(msw, 6) + tab(400) +
       QStringLiteral("<b>ICC:</b>") + tab(450) + num(icc, 6) + QStringLiteral("<br><br>");
  r += QStringLiteral("<b><i>omega</i><sup>2</sup>:</b>") + tab(100) + num(omega2, 4) +
       QStringLiteral("<br><br>");
  r += QStringLiteral("<b>Levene\u00B4s test for homogeneity of variance, from means") + tab(350) +
       QStringLiteral("<i>p</i> (same):</b>") + tab(450) + leveneline(levm) + QStringLiteral("<br>");
  r += QStringLiteral("<b>Levene\u00B4s test, from medians") + tab(350) +
       QStringLiteral("<i>p</i> (same):</b>") + tab(450) + leveneline(levd) + QStringLiteral("<br><br>");
  r += QStringLiteral("<b>Welch <i>F</i> test in the case of unequal variances:</b> <i>F</i>=") + num(Fw, 4) +
       QStringLiteral(", df=") + num(df2, 4) + QStringLiteral(", <i>p</i>=") + num(pw, 4) +
       QStringLiteral("<br><br>");
  r += QStringLiteral("<b>Bayes factor:</b> ") + num(BF, 4) + QStringLiteral(" (") + lowerverdict(BF) +
       QStringLiteral(")<br>");
  // Comes last because the task takes finished copies of both report halves. The function returns
  // without waiting for the permutation result.
  startpermutations(F, M, head, r);
  return true;
}

// Runs the permutation test in the task and assembles the report at the end. If the run does not
// complete, the report text is left as it is.
void TANOVAForm::startpermutations(double F, double M, const QString& head, const QString& tail) {
  // Shared by the worker, which writes the result, and the completion handler, which reads it;
  // both outlive this call.
  auto permp = std::make_shared<double>(1);
  task_->start(
      {},
      [permp, samples = samples, F, M](Ttaskcontrol& control) {
        *permp = anovapermtest(samples, F, M, permutations,
                               [&control](std::int64_t done) { control.step(double(done), permutations); });
      },
      [this, permp, head, tail](bool completed) {
        if (completed) anova_HTMLText->settext(head + num(*permp, 4) + tail);
      });
}

void TANOVAForm::filleffects() {
  const int k = numsamples();
  const int np = k * (k - 1) / 2;
  double t = 0;
  // The error rate is divided over all pairs and both tails (Bonferroni). For k = 3 there are 3
  // pairs, so the quantile is taken at 1 - 0.05 / 6 = 0.9917.
  tquantile(1 - 0.05 / (2 * np), df_within, t);
  Tresultgrid& g = *TMSFMXGrid4;
  Tresultupdate bracket(g);
  for (int r = 1; r <= k; ++r)
    for (int c = 1; c <= k; ++c) {
      if (r == c) continue;
      // Row mean minus column mean, so cell (c, r) mirrors cell (r, c) with the signs reversed and
      // the limits swapped.
      const double lower = means[r] - means[c] - t * multiplet.at(r, c);
      const double upper = means[r] - means[c] + t * multiplet.at(r, c);
      g.Cells(c, r) = num(lower, 4) + QStringLiteral("; ") + num(upper, 4);
      // Limits of opposite sign mean that the interval contains 0 and the difference is not
      // significant; other cells are coloured.
      g.setbackground(c, r, lower * upper < 0 ? white : antiquewhite);
    }
}

// Writes just the p values; the Q values were put into the grid by anova() and do not depend on
// the chosen approximation.
void TANOVAForm::filltukey() {
  writetukeyp(*TMSFMXGrid1, numsamples(), ComboBox2->currentIndex() == 0 ? lundP : copenhaverP);
}

// Writes the Kruskal-Wallis report and computes the Mann-Whitney and Dunn tables for all pairs.
// Both grid fill functions depend on it having run for the current samples.
bool TANOVAForm::kruskal() {
  const int k = numsamples();
  const Tkruskalwallis kw = kruskalwallis(samples);
  auto shown = [](bool defined, double x) { return defined ? num(x, 4) : QStringLiteral("N/A"); };
  QString r = QStringLiteral(
                  "<b>Kruskal-Wallis test for equal medians</b><br><br><b><i>H</i> "
                  "(<i>chi</i><sup>2</sup>):</b>") +
              tab(150) + num(kw.H, 4) + QStringLiteral("<br>");
  r += QStringLiteral("<b><i>H<sub>c</sub></i> (tie corrected):</b>") + tab(150) +
       shown(kw.tiecorrected, kw.Hc) + QStringLiteral("<br>");
  r += QStringLiteral("<b><i>p</i> (same):</b>") + tab(150) + shown(kw.defined, kw.p) +
       QStringLiteral("<br><br>");
  r += kw.defined && kw.p < 0.05
           ? QStringLiteral("There is a significant difference between sample medians<br>")
           : QStringLiteral("There is no significant difference between sample medians<br>");
  kruskal_HTMLText->settext(r);

  // The number of pairs is the Bonferroni factor: with 4 samples it is 6, so p = 0.02 becomes
  // 0.12. Corrected values are capped at 1.
  const double pairs = k * (k - 1) / 2.0;
  // The loop below sets defined to true but never to false, so a pair it skips keeps the state
  // that setsize gives it.
  mannwhit.setsize(k);
  dunns.setsize(k);
  for (int i = 1; i <= k; ++i)
    for (int j = i + 1; j <= k; ++j) {
      const TarrayD &x = samples[i - 1], &y = samples[j - 1];
      const auto n1 = static_cast<std::int32_t>(x.length() - 1),
                 n2 = static_cast<std::int32_t>(y.length() - 1);
      // An empty sample can get this far, because kruskal() also runs after anova() has rejected
      // the data.
      if (n1 > 0 && n2 > 0) {
        const Tmannwhitney mw = mannwhitney(x, n1, y, n2);
        mannwhit.p.at(i, j) = mannwhit.p.at(j, i) = mw.p;
        mannwhit.bonfP.at(i, j) = mannwhit.bonfP.at(j, i) = std::min(1.0, mw.p * pairs);
        mannwhit.stat.at(i, j) = mannwhit.stat.at(j, i) = mw.u;
        mannwhit.defined.at(i, j) = mannwhit.defined.at(j, i) = true;
      }
      double z = 0, p = 1;
      // Dunn's z is built from the joint ranking in kw, not from the two samples alone; the pair
      // stays undefined when no z can be computed.
      if (dunnz(kw, samples, i, j, z, p)) {
        dunns.p.at(i, j) = dunns.p.at(j, i) = p;
        dunns.bonfP.at(i, j) = dunns.bonfP.at(j, i) = std::min(1.0, p * pairs);
        dunns.stat.at(i, j) = dunns.stat.at(j, i) = z;
        dunns.defined.at(i, j) = dunns.defined.at(j, i) = true;
      }
    }
  // Holm's sequential procedure ranks all the p values against each other, so the marks can be set
  // only after the pair loop is complete.
  mannwhit.seqsig = holmmarks(mannwhit.p, k);
  dunns.seqsig = holmmarks(dunns.p, k);
  QStringList names;
  for (const TcolumnP& c : columns->columnlist)
    names << c->name;
  setpairwiseheaders(*TMSFMXGrid2, names);
  setpairwiseheaders(*TMSFMXGrid3, names);
  return true;
}

void TANOVAForm::fillmannwhit() {
  fillpairwisegrid(*TMSFMXGrid2, numsamples(), mannwhitCombo->currentIndex(), mannwhit, 0);
}

void TANOVAForm::filldunns() {
  fillpairwisegrid(*TMSFMXGrid3, numsamples(), dunnsCombo->currentIndex(), dunns, 4);
}

// Sets the default histogram bins and range from the residuals and shows the Shapiro-Wilk result.
// It must run after a successful anova() and before columnsplot, which uses startbin and endbin.
void TANOVAForm::prepareresiduals() {
  const int N = static_cast<int>(resvals.length() - 1);
  TarrayD e(N + 1);
  for (int j = 1; j <= N; ++j)
    e[j] = resvals[j] - resmeans[j];
  numbins = histogrambins(e);
  // Element 0 is unused and must be skipped, or its value could become the minimum. The stored
  // limits keep full precision, while the edit fields show them with 4 digits.
  startbin = *std::min_element(e.begin() + 1, e.end());
  endbin = *std::max_element(e.begin() + 1, e.end());
  {
    // Writing the defaults draws nothing; columnsplot follows.
    const QSignalBlocker b1(startEdit), b2(endEdit), b3(binsSpin);
    startEdit->clear();
    endEdit->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{startEdit, endEdit, binsSpin})
      w->setEnabled(true);
    startEdit->setText(num(startbin, 4));
    endEdit->setText(num(endbin, 4));
    binsSpin->setValue(numbins);
  }
  // The Shapiro-Wilk statistic is defined on ordered values. The sort comes after the bin setup
  // and touches just this local copy.
  sortvector(N, e);
  bool init = false;
  TarrayD a(N / 2 + 1);
  double W = 0, pw = 1;
  shapirowilk(init, e, N, N, N / 2, a, W, pw);
  WLabel->setText(num(W, 4));
  pLabel->setText(num(pw, 4));
}

// The redraw entry for the plot controls: it ignores changes made before data is loaded and draws
// with the floating-point check off, as execute() does.
void TANOVAForm::guardedplot() {
  if (!columns) return;
  runguarded([this] { columnsplot(); }, {}, fpcheck::off);
}

// Rebuilds the graph from nothing on each call, from the residual arrays and the current state of
// the controls.
void TANOVAForm::columnsplot() {
  cleargraph(grc);
  grc->axes = true;
  setscale(grc);
  const bool flip = flipCheck->isChecked();
  grc->flipaxes = flip;
  if (!anovaOK) {
    // Rendered empty, so that no plot of an earlier run stays in view.
    PaintBox1->replot();
    return;
  }
  // The residuals are computed afresh in their original order, because plot type 1 pairs e[j] with
  // resmeans[j] and the probability plot sorts its copy.
  const int N = static_cast<int>(resvals.length() - 1);
  TarrayD e(N + 1);
  for (int j = 1; j <= N; ++j)
    e[j] = resvals[j] - resmeans[j];
  const int type = ComboBox1->currentIndex();
  // Bins, limits and the two curve options affect the histogram alone.
  for (QWidget* w : std::initializer_list<QWidget*>{startEdit, endEdit, binsSpin, kernelCheck, normalCheck})
    w->setEnabled(type == 2);
  if (type == 0) {
    grc->xlabeltext = QStringLiteral("Normal order statistic medians");
    grc->ylabeltext = QStringLiteral("Residual");
    // The order statistic medians rise with j, so the residuals must be ascending for the points
    // to pair up.
    sortvector(N, e);
    TarrayD x(N + 1);
    for (int j = 1; j <= N; ++j)
      x[j] = normalscore(orderstatmedian(j, N));
    const double sdx = stdev(x), sde = stdev(e);
    if (sdx == 0) platform::showerror(QStringLiteral("Zero variance on X"));
    if (sde == 0) platform::showerror(QStringLiteral("Zero variance on Y"));
    if (sdx != 0 && sde != 0) {
      // The reference line passes through both means with the ratio of the standard deviations as
      // its slope. It is not a least-squares fit. Zero spread on either axis leaves the line out.
      const double slope = sde / sdx, intercept = mean(e) - slope * mean(x);
      const double xmin = *std::min_element(x.begin() + 1, x.end());
      const double xmax = *std::max_element(x.begin() + 1, x.end());
      const double y1 = intercept + slope * xmin, y2 = intercept + slope * xmax;
      // The line's end points have to be swapped by hand when the axes are flipped; the dots and
      // the histogram take the flag as an argument.
      if (flip)
        addline(grc, y1, xmin, y2, xmax, 1, red, Tstrokedash::solid, -1);
      else
        addline(grc, xmin, y1, xmax, y2, 1, red, Tstrokedash::solid, -1);
    }
    adddots(grc, x, e, black, flip);
  } else if (type == 1) {
    grc->xlabeltext = QStringLiteral("Group means");
    grc->ylabeltext = QStringLiteral("Residual");
    adddots(grc, resmeans, e, black, flip);
  } else {
    grc->xlabeltext = QStringLiteral("Residual");
    grc->ylabeltext = QStringLiteral("Frequency");
    numbins = binsSpin->value();
    addhistogram(grc, e, 0, 1, blue, numbins, startbin, endbin, normalCheck->isChecked(),
                 kernelCheck->isChecked(), flip, false, false);
  }
  // Scaling comes after the shapes have been added, since the axis ranges depend on them.
  autoscale(grc, true, true);
  PaintBox1->replot();
}

// Text that does not parse as a number leaves the previous limit and the plot unchanged.
void TANOVAForm::startEditChange() {
  double v = 0;
  if (!strictstrtofloat(startEdit->text().trimmed().toStdString(), decimalseparator(), v)) return;
  startbin = v;
  guardedplot();
}

void TANOVAForm::endEditChange() {
  double v = 0;
  if (!strictstrtofloat(endEdit->text().trimmed().toStdString(), decimalseparator(), v)) return;
  endbin = v;
  guardedplot();
}

// Copies the page in view: reports as plain text, grids as table text, the plot as a bitmap. The
// case numbers are the page positions set by the constructor, so adding or moving a tab there
// means renumbering here.
void TANOVAForm::copyButtonClick() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  switch (TabControl1->currentIndex()) {
  case 0:
    clipboard->setText(richtexttoplain(anova_HTMLText->text()));
    break;
  case 4:
    clipboard->setText(richtexttoplain(kruskal_HTMLText->text()));
    break;
  case 1:
    clipboard->setText(gridtotext(*TMSFMXGrid4));
    break;
  case 2:
    clipboard->setText(gridtotext(*TMSFMXGrid1));
    break;
  case 5:
    clipboard->setText(gridtotext(*TMSFMXGrid2));
    break;
  case 6:
    clipboard->setText(gridtotext(*TMSFMXGrid3));
    break;
  case 3:
    PaintBox1->copybitmap();
    break;
  default:
    break;
  }
}

}  // namespace lumo
