/*
 * Turns rows of radiocarbon ages and errors into calendar ages, shown as a table and as
 * probability curves stacked row by row. Taking a selection starts a calculation at once, and the
 * button repeats it with the options as they then stand. The options and data are copied on the
 * window's thread and worked through by a pool task, so the worker code reads neither the widgets
 * nor the selected array. The results come back in a shared vector, and the graph and grid are
 * rewritten only when a run has completed.
 */
#include "analyses/stratigraphy/radiocarbonUnit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "fileio/layoutchoice.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grlines.h"
#include "graph/grscale.h"
#include "numlib/numtext.h"
#include "numlib/radiocarbon.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

using namespace radiocarbon;

// The publications of the two curves, shown with the results.
const char* const intcalreference =
    "Reimer, P. J. et al. 2020. The IntCal20 Northern Hemisphere radiocarbon age calibration curve "
    "(0–55 cal kBP). Radiocarbon 62(4), 725–757. doi:10.1017/RDC.2020.41";
// Which of the two texts is shown depends on the curve the run used, not on the radio button at
// the time of drawing.
const char* const marinereference =
    "Heaton, T. J. et al. 2020. Marine20 — the marine radiocarbon age calibration curve "
    "(0–55,000 cal BP). Radiocarbon 62(4), 779–820. doi:10.1017/RDC.2020.68";

// A delta R edit: empty or "-" is no offset; a text that is no number gives its message.
double readdelta(const QLineEdit* edit, const char* message) {
  // The missing value doubles as the failure mark, so callers compare with it and stop. Text of
  // more than 80 characters is refused with the same message as a malformed number, without being
  // parsed.
  const QString text = edit->text();
  if (text.isEmpty() || text == QLatin1String("-")) return 0;
  double v = 0;
  if (text.size() <= 80 && strictstrtofloat(text.toStdString(), decimalseparator(), v)) return v;
  platform::showerror(QLatin1String(message));
  return missingvalue;
}

QString year(double v) { return formatnumber(v, 15); }

}  // namespace

// Builds the widgets first, then the bottom panel, the task and the signals. The order matters
// near the end: the progress bar given to the task comes from the bottom panel, and the graph
// context comes from the plot box.
TradiocarbonForm::TradiocarbonForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("radiocarbonForm"), QStringLiteral("Radiocarbon calibration"), 729,
                     399);
  auto* content = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(content);

  auto* page = new QWidget;
  QGroupBox* curveGroup = choicegroup(page, "curveGroup", "Curve");
  intcal20Radio = addchoice(curveGroup, "intcal20Radio", "IntCal20");
  marinecal20Radio = addchoice(curveGroup, "marinecal20Radio", "MarineCal20");
  intcal20Radio->setChecked(true);
  QGroupBox* formatGroup = choicegroup(page, "formatGroup", "Output format");
  bp1950Radio = addchoice(formatGroup, "bp1950Radio", "BP 1950");
  bp2kRadio = addchoice(formatGroup, "bp2kRadio", "BP 2000");
  bceRadio = addchoice(formatGroup, "bceRadio", "+/- CE");
  bp1950Radio->setChecked(true);
  QGroupBox* intervalGroup = choicegroup(page, "intervalGroup", "Confidence int");
  percentileRadio = addchoice(intervalGroup, "percentileRadio", "Percentile");
  levelsetRadio = addchoice(intervalGroup, "levelsetRadio", "Level set");
  percentileRadio->setChecked(true);
  deltaREdit = withname(new QLineEdit(QStringLiteral("0")), "deltaREdit");
  sigma_deltaREdit = withname(new QLineEdit(QStringLiteral("0")), "sigma_deltaREdit");
  computeButton = withname(new QPushButton(QStringLiteral("Recompute")), "computeButton");
  refText = withname(new QLabel, "refText");
  refText->setWordWrap(true);
  QFont font = refText->font();
  font.setPointSize(10);
  refText->setFont(font);
  TMSFMXGrid1 = withname(new Tresultgrid, "TMSFMXGrid1");
  TMSFMXGrid1->setSelectionMode(QAbstractItemView::NoSelection);

  auto* options = new QWidget;
  auto* ol = new QGridLayout(options);
  ol->setContentsMargins(0, 0, 0, 0);
  ol->addWidget(curveGroup, 0, 0, 2, 1);
  ol->addWidget(new QLabel(QStringLiteral("Delta R:")), 0, 1);
  ol->addWidget(deltaREdit, 0, 2);
  ol->addWidget(new QLabel(QStringLiteral("Delta R sigma:")), 1, 1);
  ol->addWidget(sigma_deltaREdit, 1, 2);
  ol->addWidget(formatGroup, 0, 3, 2, 1);
  ol->addWidget(intervalGroup, 0, 4, 2, 1);
  ol->addWidget(computeButton, 0, 5);
  ol->setColumnStretch(6, 1);
  auto* pl = new QVBoxLayout(page);
  pl->addWidget(options);
  pl->addWidget(refText);
  pl->addWidget(TMSFMXGrid1, 1);
  TabControl1->addTab(page, QStringLiteral("Calibration"));
  PaintBox1 =
      addgraphtab(TabControl1, this, QStringLiteral("PaintBox1"), QStringLiteral("Plot"), {}, graphsetButton);

  bottomPanel = new Tbottompanel(this, content, QStringLiteral("radiocarbon.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  bottomPanel->copyhandler = [this, content] { copyshownresult(content, {PaintBox1}); };
  placecontent(this, content, bottomPanel);
  // The task gets a reference to the window's processing flag and to the bar, so both have to
  // outlive it; the destructor sees to that by dropping the task first.
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();

  grc = PaintBox1->graph();
  grc->axes = true;
  grc->ylabels = true;
  // The preferences only change how the objects are drawn; the options wait for Recompute.
  grc->plotcallback = [this] { PaintBox1->replot(); };
  // The default curve was checked before its signal was connected, so the state of the two offset
  // edits has to be set by a direct call here.
  intcal20RadioChange();
  connect(intcal20Radio, &QRadioButton::toggled, this, &TradiocarbonForm::intcal20RadioChange);
  connect(computeButton, &QPushButton::clicked, this, &TradiocarbonForm::recompute);
}

// The task goes first, while everything its callbacks use still exists. The plot box is a child
// widget, deleted only in the base class destructor, so its graph outlives this body and must lose
// the callback that captured this window.
TradiocarbonForm::~TradiocarbonForm() {
  task_.reset();
  grc->plotcallback = nullptr;
  if (arr && mainForm()) mainForm()->freearray(arr);
}

// The reservoir offset applies only to the marine curve. One connection to the IntCal20 button is
// enough, since toggled fires both when it is switched on and when the other choice switches it
// off.
void TradiocarbonForm::intcal20RadioChange() {
  const bool marine = !intcal20Radio->isChecked();
  deltaREdit->setEnabled(marine);
  sigma_deltaREdit->setEnabled(marine);
}

double TradiocarbonForm::get_deltaR() { return readdelta(deltaREdit, "Invalid numerical value for delta R"); }

double TradiocarbonForm::get_sigma_deltaR() {
  return readdelta(sigma_deltaREdit, "Invalid numerical value for delta R sigma");
}

void TradiocarbonForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacearray(arr, false)) return;
  // Column 1 is later read as the age and column 2 as its error, so no other width can be used.
  // The array is given back, and a window still open from an earlier selection is hidden.
  if (arr->numcolumns != 2) {
    platform::showerror(QStringLiteral("Two columns required (14C ages and 1-sigma)"));
    m->freearray(arr);
    hide();
    return;
  }
  intcal20RadioChange();
  // Only starts the run; the window is shown without waiting for it and is filled when the task
  // completes. A refused offset ends the call after its message, and the window still opens so
  // that the edit can be corrected.
  recompute();
  show();
  bringtofront(this);
}

// Works on its arguments alone, which lets it run on any thread. Input rows count from 1 with
// element 0 unused, while the result counts from 0: three rows come as arrays of length 4, and row
// 3 lands in out[2]. An empty array would give n = -1, which the max turns into an empty result.
std::vector<std::optional<Tcalibration>> TradiocarbonForm::calibrateall(const Tcurve& curve,
                                                                        const TarrayD& ages,
                                                                        const TarrayD& sigmas, double R,
                                                                        double sR, Tcalformat format,
                                                                        const Tstepfunction& step) {
  const auto n = static_cast<std::int32_t>(ages.length()) - 1;
  std::vector<std::optional<Tcalibration>> out(static_cast<std::size_t>(std::max(n, 0)));
  for (std::int32_t i = 1; i <= n; ++i) {
    // Reported before the row is worked on and also for rows that are then skipped, so a request
    // to stop is noticed there too. The last report is n - 1 of n.
    if (step) step(i - 1, n);
    // Without an age and its error there is nothing to calibrate.
    if (ages[i] == missingvalue || sigmas[i] == missingvalue) continue;
    // Rows passed over above keep an empty optional, so the position in the result still equals
    // the row number less one.
    out[static_cast<std::size_t>(i - 1)] = calibrate(curve, ages[i], sigmas[i], R, sR, format);
  }
  return out;
}

// Reads every option once, on the window's thread, so that changing a radio button during the run
// cannot mix two settings in one result.
void TradiocarbonForm::recompute() {
  if (!arr) return;
  const bool marine = marinecal20Radio->isChecked();
  const Tcalformat format = bp1950Radio->isChecked() ? Tcalformat::bp1950
                            : bp2kRadio->isChecked() ? Tcalformat::bp2000
                                                     : Tcalformat::ce;
  const bool levelset = levelsetRadio->isChecked();
  double R = 0, sR = 0;
  if (marine) {
    // The message has already been shown when the missing value comes back, so the calculation
    // just ends and the table and plot stay as they are. With IntCal20 the edits are not read and
    // both offsets remain 0.
    if ((R = get_deltaR()) == missingvalue) return;
    if ((sR = get_sigma_deltaR()) == missingvalue) return;
  }
  const int n = arr->numrows;
  // Copies of the two columns, since the array may be replaced by a new selection while the pool
  // thread is still calculating.
  TarrayD ages(n + 1), sigmas(n + 1);
  for (int i = 1; i <= n; ++i) {
    ages[i] = arr->arr[i][1];
    sigmas[i] = arr->arr[i][2];
  }
  // Names and colours are taken along with the data so that the finished table is labelled from
  // the selection it was calculated from.
  const QStringList rownames = arr->rownames.mid(0, n);
  const auto rowcolors = arr->rowcolors;
  // Shared by the worker, which fills it, and the completion step, which reads it afterwards; it
  // lives until both closures are gone.
  auto run = std::make_shared<std::vector<std::optional<Tcalibration>>>();
  task_->start(
      {computeButton},
      [run, marine, ages = std::move(ages), sigmas = std::move(sigmas), R, sR, format,
       hook = taskhook](Ttaskcontrol& control) {
        if (hook) hook();
        *run = calibrateall(marine ? marine20curve() : intcal20curve(), ages, sigmas, R, sR, format,
                            [&control](double done, double total) { control.step(done, total); });
      },
      [this, run, marine, format, levelset, rownames, rowcolors, ages](bool completed) {
        // A run that was stopped draws nothing, so the results of the last completed one stay in
        // view.
        if (completed)
          runguarded([&] { showcalibrations(*run, marine, format, levelset, ages, rownames, rowcolors); });
      });
}

// Rewrites the graph and the grid from one completed run. The probability arrays are rescaled in
// place for drawing, which is why the results come by non-const reference and can serve for one
// drawing only.
void TradiocarbonForm::showcalibrations(std::vector<std::optional<Tcalibration>>& all, bool marine,
                                        Tcalformat format, bool levelset, const TarrayD& ages,
                                        const QStringList& rownames, const TarrayCol& rowcolors) {
  const Tcurve curve = marine ? marine20curve() : intcal20curve();
  const bool bp = format != Tcalformat::ce;
  const int n = static_cast<int>(all.size());
  cleargraph(grc);
  grc->title = marine ? QStringLiteral("MarineCal20") : QStringLiteral("IntCal20");
  refText->setText(QString::fromUtf8(marine ? marinereference : intcalreference));
  grc->xlabeltext = format == Tcalformat::bp1950   ? QStringLiteral("cal BP 1950")
                    : format == Tcalformat::bp2000 ? QStringLiteral("cal BP 2000")
                                                   : QStringLiteral("cal CE/BCE");
  grc->absolutex = bp;
  grc->N = n;
  grc->ylabelstringlist = std::make_unique<QStringList>(rownames);
  grc->ylabelcolors = rowcolors;
  setscale(grc);

  Tresultgrid& grid = *TMSFMXGrid1;
  Tresultupdate bracket(grid);
  grid.clearcells();
  // Four columns hold the row name, age, mode and median. A percentile range adds 2, making 6; the
  // level set adds three groups of low, high and percent, making 13. The extra row is the header.
  grid.setsize(levelset ? 13 : 6, n + 1);
  grid.setfixedrows(1);
  grid.setfixedcols(1);
  grid.Cells(1, 0) = QStringLiteral("14C age");
  grid.Cells(2, 0) = QStringLiteral("cal age, mode");
  grid.Cells(3, 0) = QStringLiteral("cal age, median");
  if (levelset) {
    for (int k = 0; k < 3; ++k) {
      grid.Cells(4 + 3 * k, 0) = QStringLiteral("CI lo");
      grid.Cells(5 + 3 * k, 0) = QStringLiteral("CI hi");
      grid.Cells(6 + 3 * k, 0) = QStringLiteral("CI %");
    }
  } else {
    grid.Cells(4, 0) = QStringLiteral("95% CI low");
    grid.Cells(5, 0) = QStringLiteral("95% CI hi");
  }
  // Both BP formats drop the sign, so -1200 is shown as 1200, in step with absolutex on the axis.
  // The CE format keeps it, because there it tells BCE from CE.
  const auto shown = [bp](double v) { return year(bp ? std::fabs(v) : v); };
  QStringList outside;  // rows whose window holds no year of positive probability

  for (int i = 1; i <= n; ++i) {
    const double a = ages[i];
    grid.Cells(0, i) = rownames.value(i - 1);
    grid.Cells(1, i) = a == missingvalue ? QString() : formatnumber(a, 15);
    // Rows without an age or its error were not calibrated.
    if (!all[static_cast<std::size_t>(i - 1)]) continue;
    Tcalibration& c = *all[static_cast<std::size_t>(i - 1)];
    // Such a row keeps its name and age in the table but gets no curve or range; its name is
    // collected for one message at the end instead of a message per row.
    if (!c.valid) {
      outside << QLatin1Char('"') + rownames.value(i - 1) + QLatin1Char('"');
      continue;
    }
    // Each row has a band one unit high, going downwards. Row 2 has its curve's zero line at 1 - 2
    // = -1 and its range bar 0.1 lower, at -1.1.
    const double base = 0.9 - i;
    for (const Tlevelinterval& iv : c.intervals)
      if (levelset) addline(grc, iv.start, base, iv.end, base, 2, red, Tstrokedash::solid, 2);
    if (!levelset) addline(grc, c.low, base, c.high, base, 2, red, Tstrokedash::solid, 2);
    addsymbol(grc, c.median, base, 2, QStringLiteral("Plus"), QString(), black);
    // Squeezes the curve into its row's band: a probability of 0 goes to 1 - i and one of 1 to 1.9
    // - i, so for row 2 these are -1 and -0.1.
    TarrayD& p = c.p;
    for (std::ptrdiff_t m = 1; m < p.length(); ++m)
      p[m] = 0.9 * p[m] + 1 - i;
    addpolyline(grc, c.x, p, 1, blue, Tstrokedash::solid, false, -1);

    grid.Cells(2, i) = shown(c.mode);
    grid.Cells(3, i) = shown(c.median);
    if (!levelset) {
      grid.Cells(4, i) = shown(c.low);
      grid.Cells(5, i) = shown(c.high);
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      // The entries of largest are indices into intervals, and a negative one means there are no
      // more. A row with two intervals leaves its last three cells blank.
      if (c.largest[k] < 0) break;
      const Tlevelinterval& iv = c.intervals[c.largest[k]];
      grid.Cells(4 + 3 * k, i) = shown(iv.start);
      grid.Cells(5 + 3 * k, i) = shown(iv.end);
      // A single interval is given the full 95; only when the set is split does each part show its
      // own percentage.
      grid.Cells(6 + 3 * k, i) =
          k == 0 && c.intervals.size() == 1 ? QStringLiteral("95") : formatnumber(iv.percent, 4);
    }
  }

  // The limits below correct what autoscale chose, so they have to follow it. In BP formats the
  // axis must not run past 0, the reference year. The lower y limit leaves 0.1 under the last bar:
  // with 5 rows the bar is at -4.1 and the limit at -4.2.
  autoscale(grc, true, true);
  if (bp && grc->xscaleend > 0) grc->xscaleend = 0;
  grc->yscalestart = 0.8 - n;
  PaintBox1->replot();
  if (!outside.isEmpty()) {
    // The radiocarbon age does not change steadily along a calibration curve, so its extremes need
    // not be at the ends and the whole table, up to and including index last, is searched.
    double young = curve.rows[0].c14, old = young;
    for (std::int32_t k = 1; k <= curve.last; ++k) {
      young = std::min(young, curve.rows[k].c14);
      old = std::max(old, curve.rows[k].c14);
    }
    platform::showerror(
        (outside.size() == 1 ? QStringLiteral("The age of row ") : QStringLiteral("The ages of rows ")) +
        outside.join(QStringLiteral(", ")) + QStringLiteral(" cannot be calibrated: ") + grc->title +
        QStringLiteral(" covers 14C ages from ") + formatnumber(young, 15) + QStringLiteral(" to ") +
        formatnumber(old, 15) + QStringLiteral(" BP"));
  }
}

}  // namespace lumo
