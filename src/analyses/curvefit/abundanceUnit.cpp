#include "analyses/curvefit/abundanceUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <utility>

#include "analyses/common/plotframe.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"
#include "numlib/abundancemodels.h"
#include "numlib/descriptivestats.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "numlib/parallelfor.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {
enum { geometricmodel, logseriesmodel, brokenstickmodel, lognormalmodel };

QString g(double x, int digits, int expdigits = 2) {
  return QString::fromStdString(formatg(x, digits, expdigits));
}

// The values of a column that are taxa of its sample: above 0 and not missing.
int positivecount(const Tcolumn& column) {
  int n = 0;
  for (int k = 1; k < column.vec.length(); ++k)
    n += !ismissing(column.vec[k]) && column.vec[k] > 0;
  return n;
}

// A rank curve y[1..S] as a Lineset takes it, the segments (r - 1, y[r - 1]) - (r, y[r]), and the
// points (r, y[r]) as a Dotset takes them.
void ranksegments(const TarrayD& y, int S, std::vector<double>& x, std::vector<double>& ys) {
  x.reserve(2 * (S - 1));
  ys.reserve(2 * (S - 1));
  for (int r = 2; r <= S; ++r) {
    x.insert(x.end(), {r - 1.0, double(r)});
    ys.insert(ys.end(), {y[r - 1], y[r]});
  }
}
void rankdots(const TarrayD& y, int S, std::vector<double>& x, std::vector<double>& ys) {
  x.resize(S);
  for (int r = 1; r <= S; ++r)
    x[r - 1] = r;
  ys.assign(y.begin() + 1, y.begin() + 1 + S);
}

QLabel* optionlabel(QWidget* parent, QVBoxLayout* layout, const char* name, const char* caption = "") {
  auto* label = withname(new QLabel(QLatin1String(caption), parent), name);
  layout->addWidget(label);
  return label;
}

}  // namespace

TabundanceForm::TabundanceForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  Tplotframe f = maketabbedplotframe(this, QStringLiteral("abundanceForm"),
                                     QStringLiteral("Abundance distribution models"), 600, 470,
                                     QStringLiteral("Plot"), QStringLiteral("abundance-models.html"));
  TabControl1 = f.tabs;
  PaintBox1 = f.PaintBox1;
  bottomPanel = f.bottomPanel;
  QWidget* panel = f.optionPanel;

  optionlabel(panel, f.options, "Label1", "Model");
  modelCombo = withname(new QComboBox(panel), "modelCombo");
  modelCombo->addItems({QStringLiteral("Geometric"), QStringLiteral("Log series"),
                        QStringLiteral("Broken stick"), QStringLiteral("Log-normal")});
  f.options->addWidget(modelCombo);
  optionlabel(panel, f.options, "Label2", "Sample");
  sampleCombo = withname(new QComboBox(panel), "sampleCombo");
  f.options->addWidget(sampleCombo);
  logCheck = addoptioncheck(panel, f.options, "logCheck", "Log scale plot", false);
  Label5 = optionlabel(panel, f.options, "Label5");
  Label6 = optionlabel(panel, f.options, "Label6");
  Label7 = optionlabel(panel, f.options, "Label7");
  Label8 = optionlabel(panel, f.options, "Label8");
  // The option column ends with the graph's settings.
  graphsetButton = f.graphsetButton;
  f.options->addWidget(graphsetButton);
  finishoptions(f);

  abundGrid = addgridtab(TabControl1, QStringLiteral("abundGrid"), QStringLiteral("Numbers"));
  abundGrid->setfixedrows(1);
  TabControl1->setCurrentIndex(0);
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();

  grcontextP grc = PaintBox1->graph();
  grc->bitmap = QImage(419, 380, QImage::Format_ARGB32_Premultiplied);
  grc->bitmap.fill(Qt::white);
  grc->axes = true;
  // The graph's settings change how the results look, not what they are: the kept fits are drawn
  // again.
  grc->plotcallback = [this] { runguarded([this] { drawsamples(); }, {}, fpcheck::off); };

  connect(modelCombo, &QComboBox::currentIndexChanged, this, &TabundanceForm::modelComboChange);
  connect(sampleCombo, &QComboBox::currentIndexChanged, this, &TabundanceForm::modelComboChange);
  connect(logCheck, &QCheckBox::toggled, this, &TabundanceForm::logCheckChange);
}

TabundanceForm::~TabundanceForm() {
  task_.reset();
  PaintBox1->graph()->plotcallback = nullptr;
}

void TabundanceForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TcolumnsP copy;
  if (!takedatacolumns(copy)) return;
  for (const TcolumnP& column : copy->columnlist)
    if (positivecount(*column) < 2) {
      platform::showerror(QStringLiteral("More than one positive value must be given in each column"));
      m->freecolumns(copy);
      columns.reset();
      hide();
      return;
    }
  columns = std::move(copy);

  {
    const QSignalBlocker quiet(sampleCombo);
    sampleCombo->clear();
    if (samplecount() > 1) sampleCombo->addItem(QStringLiteral("All"));
    for (const TcolumnP& column : columns->columnlist)
      sampleCombo->addItem(column->name);
    sampleCombo->setCurrentIndex(0);
  }
  columnsplot();
  show();
  bringtofront(this);
}

void TabundanceForm::modelComboChange() { columnsplot(); }
void TabundanceForm::logCheckChange() { columnsplot(); }

Talphacolor TabundanceForm::colour(int indx) const {
  return shownnames_.size() == 1 ? red : colrs.at(indx - 1);
}

// The options of a run, read on the UI thread, and all that the model routines make from them: the
// work reads and writes nothing else.
struct TabundanceForm::Trun {
  std::shared_ptr<const Tcolumns> columns;
  int model = 0, chosen = 0, M = 0;
  bool log = false;
  QStringList names;
  std::vector<Tsampletable> tables;  // each written by its own sample's fit
  QString labels[4];                 // Label5 .. Label8, written by the fit of the sample reported
  QString xtitle, ytitle;
  int tablerows = 0;
  Ttaskcontrol* control = nullptr;
  std::atomic<std::int64_t> done{0};  // ranks fitted of all the samples' total, for the bar
  std::int64_t total = 0;

  bool drawn(int indx) const { return chosen == 0 || chosen == indx; }
  bool reported(int indx) const { return chosen == indx || M == 1; }
  // Counts ranks fitted; the point where a stopped run ends, on whichever core.
  void advance(std::int64_t ranks) { control->step(double(done += ranks), double(total)); }
  void compute(Ttaskcontrol& c);
};

// The fit of one sample, on a core of its own: the sample in hand, what its routines said, and the
// fault it ended with, if any.
struct TabundanceForm::Tsamplefit {
  Trun* run = nullptr;
  int indx = 0;
  // Ranks, positive values in descending order, their log10, and the value number (1..nall) in
  // its column each came from.
  TarrayD vec1, vec2, vec2log;
  TarrayI vecrow;
  QString xtitle, ytitle;  // the axis titles the model routine set, if any
  std::vector<std::pair<platform::msgkind, QString>> said;
  std::exception_ptr fault;

  int S() const { return static_cast<int>(vec2.length()) - 1; }
  void fit();
  void prepare();
  void geometric();
  void logseries();
  void brokenstick();
  void lognormal();
  // Table, test and what the graph draws of a rank model with expected abundances E[1..S]; a, b the
  // geometric series' log-linear fit when geometric.
  void rankoutput(const TarrayD& E, int knstrn, int expdigits, bool geometric, double a = 0, double b = 0);
  // The chi-square test of the classes with an expected value of at least 2 into Label7 and Label8.
  void reporttest(const TarrayD& observed, const TarrayD& expected, int n, int knstrn, int expdigits);
};

void TabundanceForm::columnsplot() {
  if (!columns || samplecount() == 0) return;
  auto run = std::make_shared<Trun>();
  run->columns = columns;
  run->model = modelCombo->currentIndex();
  run->chosen = sampleCombo->currentIndex();
  run->M = samplecount();
  run->log = logCheck->isChecked();
  for (const TcolumnP& column : columns->columnlist)
    run->names << column->name;
  // The results stay as they are until the run has ended; a run stopped leaves them so.
  task_->start({}, [run](Ttaskcontrol& control) { run->compute(control); },
               [this, run](bool completed) {
                 if (completed) adopt(*run);
               });
}

void TabundanceForm::Trun::compute(Ttaskcontrol& c) {
  control = &c;
  int largest = 0;
  for (const TcolumnP& column : columns->columnlist) {
    const int S = positivecount(*column);
    largest = std::max(largest, S);
    total += S;
  }
  tables.assign(M, Tsampletable());
  tablerows = model == lognormalmodel ? 17 : largest + 1;
  // The samples are fitted side by side, each into its own results; what they give and say is
  // then taken in sample order, as fitting one after the other would, up to the first fault.
  std::vector<Tsamplefit> fits(M);
  parallelfor(M, [&](std::int64_t k) {
    fits[k].run = this;
    fits[k].indx = static_cast<int>(k) + 1;
    fits[k].fit();
  });
  for (const Tsamplefit& f : fits) {
    for (const auto& [kind, text] : f.said)
      platform::showmessage(kind, text);
    if (f.fault) std::rethrow_exception(f.fault);
    if (!f.xtitle.isEmpty()) {
      xtitle = f.xtitle;
      ytitle = f.ytitle;
    }
  }
}

void TabundanceForm::Tsamplefit::fit() {
  const platform::Tmessagesink sink = [this](platform::msgkind kind, const QString& text) {
    said.emplace_back(kind, text);
  };
  struct restore {
    const platform::Tmessagesink* before;
    ~restore() { platform::setthreadmessagesink(before); }
  } back{platform::setthreadmessagesink(&sink)};
  try {
    run->advance(0);
    prepare();
    switch (run->model) {
    case geometricmodel:
      geometric();
      break;
    case logseriesmodel:
      logseries();
      return;  // it counts its ranks as it goes
    case brokenstickmodel:
      brokenstick();
      break;
    default:
      lognormal();
      break;
    }
    run->advance(S());
  } catch (...) {
    fault = std::current_exception();
  }
}

void TabundanceForm::Tsamplefit::prepare() {
  const Tcolumn& column = *run->columns->columnlist[indx - 1];
  const int S = positivecount(column);
  TarrayD negated(S + 1), number(S + 1);
  for (int k = 1, r = 0; k < column.vec.length(); ++k)
    if (!ismissing(column.vec[k]) && column.vec[k] > 0) {
      ++r;
      negated[r] = -column.vec[k];
      number[r] = k;
    }
  // Descending by sorting the negated values, each keeping the number of its row.
  sortpair(S, negated, number);
  vec1 = TarrayD(S + 1);
  vec2 = TarrayD(S + 1);
  vec2log = TarrayD(S + 1);
  vecrow = TarrayI(S + 1);
  for (int r = 1; r <= S; ++r) {
    vec1[r] = r;
    vec2[r] = -negated[r];
    vec2log[r] = std::log10(vec2[r]);
    vecrow[r] = static_cast<int>(number[r]);
  }
}

void TabundanceForm::Tsamplefit::reporttest(const TarrayD& observed, const TarrayD& expected, int n,
                                            int knstrn, int expdigits) {
  TarrayD bins(n + 1), ebins(n + 1);
  int nbins = 0;
  for (int i = 1; i <= n; ++i)
    if (expected[i] >= 2.0) {
      ++nbins;
      bins[nbins] = observed[i];
      ebins[nbins] = expected[i];
    }
  double df = 0, chsq = 0, prob = 0;
  chsone(bins, ebins, nbins, knstrn, df, chsq, prob);
  // Too few classes: the test has no value to show (every class kept has an expected count >= 2).
  if (nbins - knstrn <= 0) return;
  run->labels[2] = "chi^2: " + g(chsq, 4);
  run->labels[3] = "p(same): " + g(prob, 4, expdigits);
}

void TabundanceForm::Tsamplefit::rankoutput(const TarrayD& E, int knstrn, int expdigits, bool geometric,
                                            double a, double b) {
  const int S = this->S();
  const bool log = run->log;
  xtitle = QStringLiteral("Rank");
  ytitle = log ? QStringLiteral("log Abundance") : QStringLiteral("Abundance");
  TarrayD model(S + 1);
  for (int r = 1; r <= S; ++r)
    model[r] = !log ? E[r] : geometric ? a + b * r : std::log10(E[r]);

  Tsampletable& t = run->tables[indx - 1];
  t.filled = true;
  t.headers[0] = QStringLiteral("Rank");
  t.headers[1] = log ? QStringLiteral("Log abund.") : QStringLiteral("Abundance");
  t.headers[2] = QStringLiteral("Model");
  t.classes = S;
  t.observed = log ? vec2log : vec2;
  t.drawn = run->drawn(indx);
  t.straight = geometric && log;
  t.a = a;
  t.b = b;
  if (t.drawn && S >= setranks) {
    // A large sample's segments and dots go into one set each: the same marks, drawn alike, in two
    // records instead of one a rank.
    if (!t.straight) ranksegments(model, S, t.linex, t.liney);
    if (run->M > 1) rankdots(t.observed, S, t.dotx, t.doty);
  }
  if (t.drawn && run->M == 1) {
    // Each point wears the symbol, name and colour of the row its value stands on.
    const Tcolumns& columns = *run->columns;
    const TarrayI blockrows = valuerows(columns, *columns.columnlist[indx - 1]);
    TarrayI rows(S + 1);
    for (int r = 1; r <= S; ++r)
      rows[r] = blockrows.at(vecrow[r]);
    Tvaluerows attributes = rowattributes(columns, rows);
    t.symbols = std::move(attributes.symbols);
    t.names = std::move(attributes.names);
    t.colors = std::move(attributes.colors);
  }
  t.model = std::move(model);

  if (run->reported(indx)) reporttest(vec2, E, S, knstrn, expdigits);
}

void TabundanceForm::Tsamplefit::geometric() {
  const int S = this->S();
  if (stdev(vec1) == 0) return platform::showerror(QStringLiteral("Zero variance on X"));
  // Equal abundances, compared as they stand: the spread of their logarithms can come out a
  // rounding error above 0.
  if (vec2[1] == vec2[S]) return platform::showerror(QStringLiteral("Zero variance on Y"));
  double a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
  bool err = false;
  linefit(vec1, vec2log, S, TarrayD(S + 1, 1), 0, a, b, siga, sigb, chi2, q, false, err);
  if (err) return platform::showerror(QStringLiteral("Error in regression"));
  if (run->reported(indx)) run->labels[0] = "k: " + g(1 - std::pow(10.0, b), 4);
  TarrayD E(S + 1);
  for (int r = 1; r <= S; ++r)
    E[r] = std::pow(10.0, a + b * r);
  rankoutput(E, 2, 2, true, a, b);
}

void TabundanceForm::Tsamplefit::brokenstick() {
  TarrayD E;
  brokenstickexpected(vec2, S(), E);
  rankoutput(E, 1, 2, false);
}

void TabundanceForm::Tsamplefit::logseries() {
  const int S = this->S();
  const double N = sumvalues(vec2);
  const double x = logseriesx(N, S);
  const double alpha = logseriesalpha(N, x);
  if (run->reported(indx)) {
    run->labels[0] = "alpha: " + g(alpha, 4);
    run->labels[1] = "x:     " + g(x, 4);
  }
  TarrayD E;
  // Each rank's search is up to some thousand evaluations of E1: a point to stop at.
  const auto fit = logseriesexpected(N, S, alpha, E, [this](int) { run->advance(1); });
  switch (fit) {
  case Tlogseriesfit::expintfailed:
    return;  // expint has told why
  case Tlogseriesfit::noexpected:
    return platform::showerror(QStringLiteral("Error in log series - no expected abundances"));
  case Tlogseriesfit::ok:
    break;
  }
  rankoutput(E, 2, 3, false);
}

void TabundanceForm::Tsamplefit::lognormal() {
  xtitle = QStringLiteral("Octave");
  ytitle = QStringLiteral("Species per octave");
  const Tlognormalfit fit = lognormalfit(vec2, S());
  const bool report = run->reported(indx) && fit.fitted;
  if (report) {
    run->labels[0] = "Mean:     " + g(fit.mu, 4);
    run->labels[1] = "Variance: " + g(fit.sigma2, 4);
  }
  Tsampletable& t = run->tables[indx - 1];
  t.filled = true;
  t.drawn = run->drawn(indx);
  t.octaves = true;
  t.headers[0] = QStringLiteral("Octave");
  t.headers[1] = QStringLiteral("Species");
  t.headers[2] = QStringLiteral("Model");
  t.classes = 16;
  t.observed = fit.C;
  if (fit.fitted) {
    t.curve = fit.y;
    // The curve's height at the octave's upper end, which for the first octave is its expected count.
    t.model = TarrayD(17);
    for (int r = 1; r <= 16; ++r)
      t.model[r] = fit.y[2 * r - 1];
  }
  if (report) reporttest(fit.C, fit.E, 16, 2, 3);
}

void TabundanceForm::adopt(Trun& run) {
  tables_ = std::move(run.tables);
  shownnames_ = run.names;
  shownchosen_ = run.chosen;
  shownmodel_ = run.model;
  xtitle_ = run.xtitle;
  ytitle_ = run.ytitle;
  tablerows_ = run.tablerows;
  QLabel* labels[] = {Label5, Label6, Label7, Label8};
  for (int k = 0; k < 4; ++k)
    labels[k]->setText(run.labels[k]);
  // The models run into logarithms of zero and empty sums on odd samples; those show as gaps and
  // empty cells, never as a halted command.
  runguarded([this] { drawsamples(); }, {}, fpcheck::off);
  maketablesource();
}

void TabundanceForm::drawsamples() {
  if (tables_.empty()) return;
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  grc->legend = false;
  const int M = static_cast<int>(shownnames_.size());
  if (M > 1) {
    makepalette(colrs, M, grc->discretecolorscheme);
    if (shownchosen_ == 0) {
      setserieslegend(grc, shownnames_, colrs);
      grc->legend = true;
      grc->title.clear();
    } else {
      grc->title = shownnames_.value(shownchosen_ - 1);
    }
  }
  setscale(grc);
  if (!xtitle_.isEmpty()) {
    grc->xlabeltext = xtitle_;
    grc->ylabeltext = ytitle_;
  }
  drawnsize_ = 0;
  for (int indx = 1; indx <= M && indx <= static_cast<int>(tables_.size()); ++indx)
    drawsample(indx, tables_[indx - 1]);

  autoscale(grc, true, true);
  grc->xscalestart = 0;
  if (shownmodel_ == lognormalmodel) {
    grc->xscaleend = 17;
    grc->mintick = 9;
  } else {
    grc->xscaleend = drawnsize_ + 1;
    grc->mintick = 2;
  }
  PaintBox1->replot();
}

void TabundanceForm::drawsample(int indx, Tsampletable& t) {
  if (!t.filled || !t.drawn) return;
  grcontextP grc = PaintBox1->graph();
  const Talphacolor c = colour(indx);
  const int M = static_cast<int>(shownnames_.size());
  if (t.octaves) {
    addbarseries(grc, t.observed, 1, 1, 1, TarrayCol(t.observed.length(), c), false);
    if (t.curve.length() > 1) {
      TarrayD x(32);
      for (int m = 1; m <= 31; ++m)
        x[m] = 0.5 * (m + 1);
      addpolyline(grc, x, t.curve, 1, c, Tstrokedash::solid, false, -1);
    }
    return;
  }
  const int S = t.classes;
  const bool sets = S >= setranks;
  if (t.straight) {
    addline(grc, 1, t.a + t.b, S, t.a + t.b * S, 1, c, Tstrokedash::solid, -1);
  } else if (sets) {
    if (t.linex.empty()) ranksegments(t.model, S, t.linex, t.liney);
    addlineset(grc, std::exchange(t.linex, {}), std::exchange(t.liney, {}), 1, c);
  } else {
    for (int r = 2; r <= S; ++r)
      addline(grc, r - 1, t.model[r - 1], r, t.model[r], 1, c, Tstrokedash::solid, -1);
  }
  TarrayD ranks(S + 1);
  if (M == 1 || !sets)
    for (int r = 1; r <= S; ++r)
      ranks[r] = r;
  if (M > 1 && sets) {
    // The values are positive and so never missing: every rank has its dot.
    if (t.dotx.empty()) rankdots(t.observed, S, t.dotx, t.doty);
    adddotset(grc, std::exchange(t.dotx, {}), std::exchange(t.doty, {}), 2, c);
  } else if (M == 1) {
    addpoints(grc, ranks, t.observed, 1, t.symbols, t.names, t.colors, false);
  } else {
    adddots(grc, ranks, t.observed, c, false);
  }
  drawnsize_ = std::max(drawnsize_, S);
}

void TabundanceForm::maketablesource() {
  abundGrid->setcellsource(3 * static_cast<int>(tables_.size()), tablerows_, [this](int c, int r) -> QString {
    if (c / 3 >= static_cast<int>(tables_.size())) return {};
    const Tsampletable& t = tables_[c / 3];
    if (!t.filled) return {};
    if (r == 0) return t.headers[c % 3];
    if (r > t.classes) return {};
    switch (c % 3) {
    case 0:
      return QString::number(r);
    case 1:
      return g(t.observed[r], 5);
    default:
      return t.model.length() > r ? g(t.model[r], 5) : QString();
    }
  });
}

}  // namespace lumo
