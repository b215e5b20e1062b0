#include "analyses/univariate/twosampleUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/pooltask.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "numlib/bayesfactor.h"
#include "numlib/descriptivestats.h"
#include "numlib/distributions.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "numlib/twosampletests.h"
#include "platform/dialogs.h"
#include "platform/named.h"

namespace lumo {

namespace {

QString num(double x, int digits = 5) { return QString::fromStdString(formatg(x, digits, 2)); }
QString count(int n) { return QString::fromStdString(formatg(n)); }

// The largest pooled size whose splits are all enumerated: C(26, 13) = 10,400,600.
constexpr int exactlimit = 26;

// The valid values of a column, in row order.
TarrayD validvalues(const Tcolumn& c) {
  TarrayD v(c.n + 1);
  int k = 0;
  for (int i = 1; i <= c.nall; ++i)
    if (c.vec.at(i) != missingvalue) v.at(++k) = c.vec.at(i);
  return v;
}

// The mean of n values drawn with replacement from v[1..n].
double resampledmean(const TarrayD& v, int n) {
  double sum = 0;
  for (int i = 1; i <= n; ++i)
    sum += v.at(static_cast<int>(uniformrandom() * n) + 1);
  return sum / n;
}

}  // namespace

QString bayesverdict(double BF) {
  if (BF > 100) return QStringLiteral("Decisive evidence for unequal means");
  if (BF > 30) return QStringLiteral("Very strong evidence for unequal means");
  if (BF > 10) return QStringLiteral("Strong evidence for unequal means");
  if (BF > 3) return QStringLiteral("Substantial evidence for unequal means");
  if (BF > 1.0 / 3) return QStringLiteral("No evidence for either equal or unequal means");
  if (BF > 0.1) return QStringLiteral("Substantial evidence for equal means");
  if (BF > 1.0 / 30) return QStringLiteral("Strong evidence for equal means");
  if (BF > 0.01) return QStringLiteral("Very strong evidence for equal means");
  return QStringLiteral("Decisive evidence for equal means");
}

QString effectsizeword(double D) {
  if (D < 0.01) return QStringLiteral("Tiny");
  if (D < 0.2) return QStringLiteral("Very small");
  if (D < 0.5) return QStringLiteral("Small");
  if (D < 0.8) return QStringLiteral("Medium");
  if (D < 1.2) return QStringLiteral("Large");
  if (D < 2) return QStringLiteral("Very large");
  return QStringLiteral("Huge");
}

QString ttests(Ttwosamplestate& s, int permN, int bootN) {
  const int N1 = s.N1, N2 = s.N2, N = N1 + N2;
  const double m1 = mean(s.vec1), m2 = mean(s.vec2);
  const double v1 = variance(s.vec1), v2 = variance(s.vec2);
  const double d = std::fabs(m1 - m2);
  double t1 = 0, t2 = 0;
  tquantile(0.975, N1 - 1, t1);
  tquantile(0.975, N2 - 1, t2);
  const double h1 = t1 * std::sqrt(v1) / std::sqrt(double(N1)),
               h2 = t2 * std::sqrt(v2) / std::sqrt(double(N2));

  QString r = QStringLiteral("<b>t tests for equal means</b><br><br><i><b>") + s.name1 +
              QStringLiteral("</b></i><ind x=\"220\"><i><b>") + s.name2 + QStringLiteral("</b></i><br>");
  r += QStringLiteral("<b>N:</b><ind x=\"100\">") + count(N1) +
       QStringLiteral("<ind x=\"220\"><b>N:</b><ind x=\"320\">") + count(N2) + QStringLiteral("<br>");
  r += QStringLiteral("<b>Mean:</b><ind x=\"100\">") + num(m1) +
       QStringLiteral("<ind x=\"220\"><b>Mean:</b><ind x=\"320\">") + num(m2) + QStringLiteral("<br>");
  r += QStringLiteral("<b>95% conf.:</b><ind x=\"100\">(") + num(m1 - h1) + u' ' + num(m1 + h1) +
       QStringLiteral(")<ind x=\"220\"><b>95% conf.:</b><ind x=\"320\">(") + num(m2 - h2) + u' ' +
       num(m2 + h2) + QStringLiteral(")<br>");
  r += QStringLiteral("<b>Variance:</b><ind x=\"100\">") + num(v1) +
       QStringLiteral("<ind x=\"220\"><b>Variance:</b><ind x=\"320\">") + num(v2) +
       QStringLiteral("<br><br>");
  if (v1 * v2 == 0) return r + QStringLiteral("<b>Zero variance, can not perform tests<br>");

  // The parametric interval of the difference.
  double ss = 0;
  for (int i = 1; i <= N1; ++i)
    ss += (s.vec1.at(i) - m1) * (s.vec1.at(i) - m1);
  for (int i = 1; i <= N2; ++i)
    ss += (s.vec2.at(i) - m2) * (s.vec2.at(i) - m2);
  const double sp2 = ss / (N - 2), hm = 2 / (1.0 / N1 + 1.0 / N2);
  double tc = 0;
  tquantile(0.975, N - 2, tc);
  const double w = tc * std::sqrt(2 * sp2 / hm);

  // The bootstrap interval: every replicate draws all of sample 1, then all of sample 2. Below 39
  // replicates the ranks of the limits would fall outside 1..B; with none there is no interval.
  QString bootlower = QStringLiteral("N/A"), bootupper = bootlower;
  if (bootN > 0) {
    TarrayD reps(bootN + 1);
    for (int b = 1; b <= bootN; ++b) {
      const double b1 = resampledmean(s.vec1, N1);
      const double b2 = resampledmean(s.vec2, N2);
      reps.at(b) = m1 > m2 ? b1 - b2 : b2 - b1;
    }
    sortvector(bootN, reps);
    const int lo = std::clamp(static_cast<int>((bootN + 1) * 0.025), 1, bootN);
    const int hi = std::clamp(static_cast<int>((bootN + 1) * 0.975), 1, bootN);
    bootlower = num(2 * d - reps.at(hi));
    bootupper = num(2 * d - reps.at(lo));
  }

  double t = 0, p = 0, tw = 0, pw = 0, pmc = 0;
  pooledttest(v1, v2, m1, m2, N1, N2, t, p);
  welchttest(v1, v2, m1, m2, N1, N2, tw, pw);
  permtestmeans(s.vec1, s.vec2, d, pmc, permN);

  r += QStringLiteral("<b>Difference between means:</b><ind x=\"220\">") + num(d) + QStringLiteral("<br>");
  r += QStringLiteral("<b>95% conf. interval (parametric):</b><ind x=\"220\">(") + num(d - w) + u' ' +
       num(d + w) + QStringLiteral(")<br>");
  r += QStringLiteral("<b>95% conf. interval (bootstrap):</b><ind x=\"220\">(") + bootlower + u' ' +
       bootupper + QStringLiteral(")<br><br>");
  r += QStringLiteral("<b><i>t</i> :</b><ind x=\"100\">") + num(std::fabs(t)) +
       QStringLiteral("<ind x=\"220\"><b><i>p</i> (same mean)</b>:<ind x=\"320\">") + num(p) +
       QStringLiteral("<ind x=\"440\"><b>Critical <i>t</i> value (p=0.05):</b><ind x=\"600\">") + num(tc) +
       QStringLiteral("<br>");
  r += QStringLiteral("<b>Uneq. var. <i>t</i> :</b><ind x=\"100\">") + num(std::fabs(tw)) +
       QStringLiteral("<ind x=\"220\"><b><i>p</i> (same mean)</b>:<ind x=\"320\">") + num(pw) +
       QStringLiteral("<br>");
  r += QStringLiteral(
           "<b>Monte Carlo permutation:</b><ind x=\"220\"><b><i>p</i> (same mean)</b>:<ind x=\"320\">") +
       num(pmc) + QStringLiteral("<br>");
  if (N <= exactlimit) {
    double pexact = 1;
    exactpermtestmeans(s.vec1, s.vec2, d, pexact);
    r += QStringLiteral(
             "<b>Exact permutation:</b><ind x=\"220\"><b><i>p</i> (same mean)</b>:<ind x=\"320\">") +
         num(pexact) + QStringLiteral("<br>");
  }

  const double sp = std::sqrt(((N1 - 1) * v1 + (N2 - 1) * v2) / (N - 2));
  const double D = std::fabs((m1 - m2) / sp);
  const double BF = bayesttest(t, double(N1) * N2 / N, N - 2, s.midinfs);
  r += QStringLiteral("<br><b>Bayes factor:</b><ind x=\"220\">") + num(BF, 4) +
       QStringLiteral("<ind x=\"410\"><b>Cohen\u00B4s <i>D</i>:</b><ind x=\"540\">") + num(D, 4) +
       QStringLiteral("<br>");
  r += bayesverdict(BF) + QStringLiteral("<ind x=\"540\">") + effectsizeword(D) +
       QStringLiteral(" effect size<br>");
  return r;
}

TtwosampleForm::TtwosampleForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("twosampleForm"));
  setWindowTitle(QStringLiteral("Two-sample tests"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(753, 468);

  Layout1 = named(new QWidget(this), "Layout1");
  TabControl1 = named(new QTabWidget(Layout1), "TabControl1");
  auto* contentlayout = new QVBoxLayout(Layout1);
  contentlayout->setContentsMargins(0, 0, 0, 0);
  contentlayout->addWidget(TabControl1);

  // A tab: its report above a row of its counts and its "Recompute".
  struct Tcountbox {
    const char *caption, *name;
    Tnumberbox** box;
  };
  auto addtab = [this](const char* caption, const char* tabname, const char* reportname,
                       std::initializer_list<Tcountbox> counts, const char* buttonname) {
    auto* page = named(new QWidget, tabname);
    auto* report = named(new Treportview(page), reportname);
    auto* pagelayout = new QVBoxLayout(page);
    pagelayout->setContentsMargins(0, 0, 0, 0);
    pagelayout->addWidget(report, 1);
    QPushButton* button = nullptr;
    if (counts.size() > 0) {
      auto* options = new QWidget(page);
      auto* row = new QHBoxLayout(options);
      row->setContentsMargins(6, 4, 6, 4);
      for (const Tcountbox& c : counts) {
        row->addWidget(new QLabel(QLatin1String(c.caption), options));
        *c.box = named(new Tnumberbox(0, 999999, 9999, options), c.name);
        (*c.box)->setFixedWidth(90);
        row->addWidget(*c.box);
      }
      button = named(new QPushButton(QStringLiteral("Recompute"), options), buttonname);
      button->setAutoDefault(false);
      row->addWidget(button);
      row->addStretch(1);
      pagelayout->addWidget(options);
    }
    TabControl1->addTab(page, QLatin1String(caption));
    return std::pair{report, button};
  };
  std::tie(t_HTMLText, computeButton) = addtab("t test", "tTabItem", "t_HTMLText",
                                               {{"Permutation N:", "ttest_permN_Number", &ttest_permN_Number},
                                                {"Bootstrap N:", "ttest_bootN_Number", &ttest_bootN_Number}},
                                               "computeButton");
  std::tie(F_HTMLText, F_computeButton) =
      addtab("F test", "FTabItem", "F_HTMLText",
             {{"Permutation N:", "ftest_permN_Number", &ftest_permN_Number}}, "F_computeButton");
  std::tie(mann_HTMLText, mann_computeButton) =
      addtab("Mann-Whitney", "MWTabItem", "mann_HTMLText",
             {{"Permutation N:", "mwtest_permN_Number", &mwtest_permN_Number}}, "mann_computeButton");
  mood_HTMLText = addtab("Mood median", "moodTabItem", "mood_HTMLText", {}, nullptr).first;
  std::tie(ks_HTMLText, ks_computeButton) =
      addtab("Kolm-Smirnov", "KSTabItem", "ks_HTMLText",
             {{"Permutation N:", "kstest_permN_Number", &kstest_permN_Number}}, "ks_computeButton");
  ad_HTMLText = addtab("Anderson", "andersonTabItem", "ad_HTMLText", {}, nullptr).first;
  es_HTMLText = addtab("Epps-Singleton", "eppsTabItem", "es_HTMLText", {}, nullptr).first;
  std::tie(cvar_HTMLText, cvar_computeButton) =
      addtab("Coeff of variation", "cvarTabItem", "cvar_HTMLText",
             {{"Bootstrap N:", "cv_bootN_Number", &cv_bootN_Number}}, "cvar_computeButton");
  TabControl1->setCurrentIndex(0);
  t_HTMLText->settext(QStringLiteral("Computing ..."));

  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("twosample.html"));
  AniIndicator1 = bottomPanel->progressbar(QStringLiteral("AniIndicator1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Layout1, 1);
  layout->addWidget(bottomPanel);

  task_ = std::make_unique<Tpooltask>(this, processing, AniIndicator1);

  connect(computeButton, &QPushButton::clicked, this, &TtwosampleForm::computeButtonClick);
  // The F, Mann-Whitney, Kolmogorov-Smirnov and coefficient-of-variation tests are not in the
  // program yet: their tabs and counts are in place, their Recompute stays off until they are.
  for (QPushButton* b : {F_computeButton, mann_computeButton, ks_computeButton, cvar_computeButton})
    b->setEnabled(false);
}

// A task still running keeps its own state; its hand-over will find no window.
TtwosampleForm::~TtwosampleForm() = default;

void TtwosampleForm::execute() {
  if (processing) return;
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP temp;
  if (!m->getcolumns(temp)) return;
  if (temp->columnlist.empty()) {
    platform::showerror(QStringLiteral("No data selected"));
    m->freecolumns(temp);
    return;
  }
  m->freecolumns(columns);
  col1 = col2 = nullptr;
  if (temp->columnlist.size() >= 2)
    columns = std::move(temp);
  else
    m->getgroups_ascolumns(temp, columns);
  m->freecolumns(temp);
  if (!columns || columns->columnlist.size() != 2) {
    platform::showerror(QStringLiteral("Two columns or groups must be selected"));
    m->freecolumns(columns);
    return;
  }
  col1 = columns->columnlist[0].get();
  col2 = columns->columnlist[1].get();
  if (col1->n < 3 || col2->n < 3) {
    platform::showerror(QStringLiteral("At least 3 values required for each sample"));
    m->freecolumns(columns);
    col1 = col2 = nullptr;
    return;
  }
  // A new state for the new samples; a task of an earlier run, if any, keeps its own.
  state = std::make_shared<Ttwosamplestate>();
  state->name1 = col1->name;
  state->name2 = col2->name;
  state->N1 = col1->n;
  state->N2 = col2->n;
  state->vec1 = validvalues(*col1);
  state->vec2 = validvalues(*col2);

  show();
  bringtofront(this);
  starttask({ttab()});
}

TtwosampleForm::Ttabrun TtwosampleForm::ttab() const {
  // The counts are read now, on the UI thread; a change while the task runs counts from the next run.
  const int permN = static_cast<int>(ttest_permN_Number->value());
  const int bootN = static_cast<int>(ttest_bootN_Number->value());
  return {t_HTMLText, [permN, bootN](Ttwosamplestate& s) { return ttests(s, permN, bootN); }};
}

void TtwosampleForm::starttask(std::vector<Ttabrun> runs) {
  if (!state) return;
  std::vector<Troutine> routines;
  std::vector<Treportview*> views;
  for (Ttabrun& run : runs) {
    routines.push_back(std::move(run.routine));
    views.push_back(run.view);
  }
  auto reports = std::make_shared<std::vector<QString>>(routines.size());
  task_->start(
      {bottomPanel->closeButton, computeButton, F_computeButton, mann_computeButton, ks_computeButton,
       cvar_computeButton},
      [s = state, reports, routines = std::move(routines)](Ttaskcontrol& control) {
        // One failing test leaves the others' reports; its tab shows what went wrong.
        for (std::size_t i = 0; i < routines.size(); ++i) {
          const QString fault = control.guarded([&] { (*reports)[i] = routines[i](*s); });
          if (!fault.isEmpty()) (*reports)[i] = QStringLiteral("<b>") + fault + QStringLiteral("</b><br>");
        }
      },
      [reports, views](bool) {
        for (std::size_t i = 0; i < views.size(); ++i)
          views[i]->settext((*reports)[i]);
      });
}

void TtwosampleForm::computeButtonClick() { starttask({ttab()}); }

}  // namespace lumo
