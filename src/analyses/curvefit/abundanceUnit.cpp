#include "analyses/curvefit/abundanceUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analyses/common/plotframe.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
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

  grcontextP grc = PaintBox1->graph();
  grc->bitmap = QImage(419, 380, QImage::Format_ARGB32_Premultiplied);
  grc->bitmap.fill(Qt::white);
  grc->axes = true;
  grc->plotcallback = [this] { columnsplot(); };

  connect(modelCombo, &QComboBox::currentIndexChanged, this, &TabundanceForm::modelComboChange);
  connect(sampleCombo, &QComboBox::currentIndexChanged, this, &TabundanceForm::modelComboChange);
  connect(logCheck, &QCheckBox::toggled, this, &TabundanceForm::logCheckChange);
}

TabundanceForm::~TabundanceForm() {
  PaintBox1->graph()->plotcallback = nullptr;
  if (columns && mainForm()) mainForm()->freecolumns(columns);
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
      m->freecolumns(columns);
      hide();
      return;
    }
  m->freecolumns(columns);
  columns = std::move(copy);

  {
    const QSignalBlocker quiet(sampleCombo);
    sampleCombo->clear();
    if (samplecount() > 1) sampleCombo->addItem(QStringLiteral("All"));
    for (const TcolumnP& column : columns->columnlist)
      sampleCombo->addItem(column->name);
    sampleCombo->setCurrentIndex(0);
  }
  abundGrid->setcolcount(3 * samplecount());
  columnsplot();
  show();
  bringtofront(this);
}

void TabundanceForm::modelComboChange() { columnsplot(); }
void TabundanceForm::logCheckChange() { columnsplot(); }

bool TabundanceForm::drawn(int indx) const {
  const int chosen = sampleCombo->currentIndex();
  return chosen == 0 || chosen == indx;
}

bool TabundanceForm::reported(int indx) const {
  return sampleCombo->currentIndex() == indx || samplecount() == 1;
}

Talphacolor TabundanceForm::colour(int indx) const { return samplecount() == 1 ? red : colrs.at(indx - 1); }

void TabundanceForm::columnsplot() {
  if (!columns || samplecount() == 0) return;
  // The models run into logarithms of zero and empty sums on odd samples; those show as gaps and
  // empty cells, never as a halted command.
  runguarded(
      [this] {
        grcontextP grc = PaintBox1->graph();
        cleargraph(grc);
        grc->legend = false;
        const int M = samplecount();
        const int model = modelCombo->currentIndex();
        if (M > 1) {
          makepalette(colrs, M, grc->discretecolorscheme);
          if (sampleCombo->currentIndex() == 0) {
            QStringList names;
            for (const TcolumnP& column : columns->columnlist)
              names << column->name;
            setserieslegend(grc, names, colrs);
            grc->legend = true;
            grc->title.clear();
          } else {
            grc->title = sampleCombo->currentText();
          }
        }
        setscale(grc);
        for (QLabel* l : {Label5, Label6, Label7, Label8})
          l->clear();

        int largest = 0;
        for (const TcolumnP& column : columns->columnlist)
          largest = std::max(largest, positivecount(*column));
        tables_.assign(M, Tsampletable());
        tablerows_ = model == lognormalmodel ? 17 : largest + 1;
        drawnsize_ = 0;

        for (int indx = 1; indx <= M; ++indx) {
          const Tcolumn& column = *columns->columnlist[indx - 1];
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
          switch (model) {
          case geometricmodel:
            geometric(indx);
            break;
          case logseriesmodel:
            logseries(indx);
            break;
          case brokenstickmodel:
            brokenstick(indx);
            break;
          default:
            lognormal(indx);
            break;
          }
        }

        autoscale(grc, true, true);
        grc->xscalestart = 0;
        if (model == lognormalmodel) {
          grc->xscaleend = 17;
          grc->mintick = 9;
        } else {
          grc->xscaleend = drawnsize_ + 1;
          grc->mintick = 2;
        }
        PaintBox1->replot();
      },
      {}, fpcheck::off);
  maketablesource();
  vec1 = TarrayD();
  vec2 = TarrayD();
  vec2log = TarrayD();
  vecrow = TarrayI();
}

void TabundanceForm::maketablesource() {
  abundGrid->setcellsource(3 * samplecount(), tablerows_, [this](int c, int r) -> QString {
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

void TabundanceForm::reporttest(const TarrayD& observed, const TarrayD& expected, int n, int knstrn,
                                int expdigits) {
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
  Label7->setText("chi^2: " + g(chsq, 4));
  Label8->setText("p(same): " + g(prob, 4, expdigits));
}

void TabundanceForm::rankoutput(int indx, const TarrayD& E, int knstrn, int expdigits, bool geometric,
                                double a, double b) {
  grcontextP grc = PaintBox1->graph();
  const bool log = logCheck->isChecked();
  const int S = static_cast<int>(vec2.length()) - 1;
  grc->xlabeltext = QStringLiteral("Rank");
  grc->ylabeltext = log ? QStringLiteral("log Abundance") : QStringLiteral("Abundance");
  TarrayD model(S + 1);
  for (int r = 1; r <= S; ++r)
    model[r] = !log ? E[r] : geometric ? a + b * r : std::log10(E[r]);

  if (drawn(indx)) {
    const Talphacolor c = colour(indx);
    // A large sample's segments and dots go into one set each: the same marks, drawn alike, in two
    // records instead of one a rank.
    const bool sets = S >= setranks;
    if (geometric && log) {
      addline(grc, 1, a + b, S, a + b * S, 1, c, Tstrokedash::solid, -1);
    } else if (sets) {
      std::vector<double> x, y;
      x.reserve(2 * (S - 1));
      y.reserve(2 * (S - 1));
      for (int r = 2; r <= S; ++r) {
        x.insert(x.end(), {r - 1.0, double(r)});
        y.insert(y.end(), {model[r - 1], model[r]});
      }
      addlineset(grc, std::move(x), std::move(y), 1, c);
    } else {
      for (int r = 2; r <= S; ++r)
        addline(grc, r - 1, model[r - 1], r, model[r], 1, c, Tstrokedash::solid, -1);
    }
    const TarrayD& observed = log ? vec2log : vec2;
    if (samplecount() > 1 && sets) {
      // The values are positive and so never missing: every rank has its dot.
      std::vector<double> x(vec1.begin() + 1, vec1.end()), y(observed.begin() + 1, observed.end());
      adddotset(grc, std::move(x), std::move(y), 2, c);
    } else if (samplecount() == 1) {
      // Each point wears the symbol, name and colour of the row its value stands on.
      const TarrayI blockrows = valuerows(*columns, *columns->columnlist[indx - 1]);
      TarrayI rows(S + 1);
      for (int r = 1; r <= S; ++r)
        rows[r] = blockrows.at(vecrow[r]);
      const Tvaluerows attributes = rowattributes(*columns, rows);
      addpoints(grc, vec1, observed, 1, attributes.symbols, attributes.names, attributes.colors, false);
    } else {
      adddots(grc, vec1, observed, c, false);
    }
    drawnsize_ = std::max(drawnsize_, S);
  }

  Tsampletable& t = tables_[indx - 1];
  t.filled = true;
  t.headers[0] = QStringLiteral("Rank");
  t.headers[1] = log ? QStringLiteral("Log abund.") : QStringLiteral("Abundance");
  t.headers[2] = QStringLiteral("Model");
  t.classes = S;
  t.observed = log ? vec2log : vec2;
  t.model = std::move(model);

  if (reported(indx)) reporttest(vec2, E, S, knstrn, expdigits);
}

void TabundanceForm::geometric(int indx) {
  const int S = static_cast<int>(vec2.length()) - 1;
  if (stdev(vec1) == 0) return platform::showerror(QStringLiteral("Zero variance on X"));
  // Equal abundances, compared as they stand: the spread of their logarithms can come out a
  // rounding error above 0.
  if (vec2[1] == vec2[S]) return platform::showerror(QStringLiteral("Zero variance on Y"));
  double a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
  bool err = false;
  linefit(vec1, vec2log, S, TarrayD(S + 1, 1), 0, a, b, siga, sigb, chi2, q, false, err);
  if (err) return platform::showerror(QStringLiteral("Error in regression"));
  if (reported(indx)) Label5->setText("k: " + g(1 - std::pow(10.0, b), 4));
  TarrayD E(S + 1);
  for (int r = 1; r <= S; ++r)
    E[r] = std::pow(10.0, a + b * r);
  rankoutput(indx, E, 2, 2, true, a, b);
}

void TabundanceForm::brokenstick(int indx) {
  TarrayD E;
  brokenstickexpected(vec2, static_cast<int>(vec2.length()) - 1, E);
  rankoutput(indx, E, 1, 2, false);
}

void TabundanceForm::logseries(int indx) {
  const int S = static_cast<int>(vec2.length()) - 1;
  const double N = sumvalues(vec2);
  const double x = logseriesx(N, S);
  const double alpha = logseriesalpha(N, x);
  if (reported(indx)) {
    Label5->setText("alpha: " + g(alpha, 4));
    Label6->setText("x:     " + g(x, 4));
  }
  TarrayD E;
  switch (logseriesexpected(N, S, alpha, E)) {
  case Tlogseriesfit::expintfailed:
    return;  // expint has told why
  case Tlogseriesfit::noexpected:
    return platform::showerror(QStringLiteral("Error in log series - no expected abundances"));
  case Tlogseriesfit::ok:
    break;
  }
  rankoutput(indx, E, 2, 3, false);
}

void TabundanceForm::lognormal(int indx) {
  grcontextP grc = PaintBox1->graph();
  grc->xlabeltext = QStringLiteral("Octave");
  grc->ylabeltext = QStringLiteral("Species per octave");
  const Tlognormalfit fit = lognormalfit(vec2, static_cast<int>(vec2.length()) - 1);
  const bool report = reported(indx) && fit.fitted;
  if (report) {
    Label5->setText("Mean:     " + g(fit.mu, 4));
    Label6->setText("Variance: " + g(fit.sigma2, 4));
  }
  if (drawn(indx)) {
    const Talphacolor c = colour(indx);
    addbarseries(grc, fit.C, 1, 1, 1, TarrayCol(fit.C.length(), c), false);
    if (fit.fitted) {
      TarrayD x(32);
      for (int m = 1; m <= 31; ++m)
        x[m] = 0.5 * (m + 1);
      addpolyline(grc, x, fit.y, 1, c, Tstrokedash::solid, false, -1);
    }
  }
  Tsampletable& t = tables_[indx - 1];
  t.filled = true;
  t.headers[0] = QStringLiteral("Octave");
  t.headers[1] = QStringLiteral("Species");
  t.headers[2] = QStringLiteral("Model");
  t.classes = 16;
  t.observed = fit.C;
  if (fit.fitted) {
    // The curve's height at the octave's upper end, which for the first octave is its expected count.
    t.model = TarrayD(17);
    for (int r = 1; r <= 16; ++r)
      t.model[r] = fit.y[2 * r - 1];
  }
  if (report) reporttest(fit.C, fit.E, 16, 2, 3);
}

}  // namespace lumo
