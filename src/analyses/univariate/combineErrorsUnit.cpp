/*
 * Copies the complete rows of a two-column selection into value and deviation vectors, then draws
 * and computes everything from those vectors. A run goes from execute through redraw to
 * columnsplot, and each option handler stores its new setting and takes the same way from redraw
 * on. The bin count and the two limits are shared state: the handlers set them, the drawing uses
 * them and then writes them back into the boxes. The graph context must exist before anything is
 * drawn, so the constructor and each run make one first.
 */
#include "analyses/univariate/combineErrorsUnit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/windoworder.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grcontext.h"
#include "graph/grhistogram.h"
#include "graph/grscale.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {}  // namespace

TcombineErrorsForm::TcombineErrorsForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("combineErrorsForm"));
  setWindowTitle(QStringLiteral("Combine errors"));
  setAttribute(Qt::WA_DeleteOnClose);
  // Closing this window does not count towards ending the application when its last window closes.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(560, 420);

  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  PaintBox1 = new Tgraphbox(this, content);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  auto* panel = new QWidget(content);
  panel->setObjectName(QStringLiteral("optionPanel"));
  panel->setFixedWidth(148);
  auto* pl = new QVBoxLayout(panel);
  pl->addWidget(new QLabel(QStringLiteral("Bins:"), panel));
  binsSpin = new QSpinBox(panel);
  binsSpin->setObjectName(QStringLiteral("binsSpin"));
  binsSpin->setRange(1, 1000);
  pl->addWidget(binsSpin);
  pl->addWidget(new QLabel(QStringLiteral("Start:"), panel));
  startEdit = new QLineEdit(panel);
  startEdit->setObjectName(QStringLiteral("startEdit"));
  pl->addWidget(startEdit);
  pl->addWidget(new QLabel(QStringLiteral("End:"), panel));
  endEdit = new QLineEdit(panel);
  endEdit->setObjectName(QStringLiteral("endEdit"));
  pl->addWidget(endEdit);
  flipCheck = new QCheckBox(QStringLiteral("Flip axes"), panel);
  flipCheck->setObjectName(QStringLiteral("flipCheck"));
  pl->addWidget(flipCheck);
  pl->addWidget(new QLabel(QStringLiteral("Weighted mean:"), panel));
  meanLabel = new QLabel(panel);
  meanLabel->setObjectName(QStringLiteral("meanLabel"));
  pl->addWidget(meanLabel);
  pl->addWidget(new QLabel(QStringLiteral("Standard error:"), panel));
  stdLabel = new QLabel(panel);
  stdLabel->setObjectName(QStringLiteral("stdLabel"));
  pl->addWidget(stdLabel);
  graphsetButton = PaintBox1->makesettingsbutton(panel);
  pl->addWidget(graphsetButton);
  pl->addStretch();
  auto* cl = new QHBoxLayout(content);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->addWidget(PaintBox1, 1);
  cl->addWidget(panel);

  bottomPanel = new Tbottompanel(this, content, QStringLiteral("combineerrors.html"));
  bottomPanel->copyhandler = [this] { PaintBox1->copybitmap(); };
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  main->addWidget(content, 1);
  main->addWidget(bottomPanel);

  freshgraph();
  // Connected only now because setRange(1, 1000) above moves the box from its initial 0 to 1,
  // which would already have called the handler.
  connect(binsSpin, &QSpinBox::valueChanged, this, &TcombineErrorsForm::binsSpinChange);
  // The limits act when the user is done with the box, not on every key.
  connect(startEdit, &QLineEdit::textEdited, this, [this] { startedited_ = true; });
  connect(endEdit, &QLineEdit::textEdited, this, [this] { endedited_ = true; });
  connect(startEdit, &QLineEdit::editingFinished, this, &TcombineErrorsForm::startEditChange);
  connect(endEdit, &QLineEdit::editingFinished, this, &TcombineErrorsForm::endEditChange);
  connect(flipCheck, &QCheckBox::toggled, this, &TcombineErrorsForm::flipCheckChange);
}

TcombineErrorsForm::~TcombineErrorsForm() {
  // The main form may be gone when this window is destroyed at shutdown, so it is asked for again
  // and not kept.
  if (arr && mainForm()) mainForm()->freearray(arr);
}

// Everything set on the former context is lost with it, so the frame, axes and callback have to be
// set again here. grc must point to the new context before the next columnsplot, which draws into
// it.
void TcombineErrorsForm::freshgraph() {
  grc = PaintBox1->renewgraph();
  grc->grid = false;
  grc->axes = true;
  grc->frame = true;
  grc->xlabels = false;
  grc->plotcallback = [this] { redraw(); };
}

void TcombineErrorsForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  // Settings changed in an earlier run's graph preferences do not carry over.
  freshgraph();
  if (!m->replacearray(arr, false)) return;
  // Reports the reason, gives the array back and hides the window, so that results of an earlier
  // run do not stay on screen beside a refused selection.
  auto fail = [this, m](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freearray(arr);
    hide();
  };
  if (arr->numcolumns != 2) return fail("Two columns required");
  if (arr->numrows < 2) return fail("More than one value must be given");
  int n = 0;
  for (int i = 1; i <= arr->numrows; ++i)
    if (arr->arr[i][1] != missingvalue && arr->arr[i][2] != missingvalue) ++n;
  // Indices run from 1, so n values need n + 1 places and place 0 holds no measurement. The later
  // code relies on this when it takes n as length() - 1.
  vec1 = TarrayD(n + 1);
  vec2 = TarrayD(n + 1);
  int k = 0;
  for (int i = 1; i <= arr->numrows; ++i) {
    if (arr->arr[i][1] == missingvalue || arr->arr[i][2] == missingvalue) continue;
    ++k;
    vec1[k] = arr->arr[i][1];
    vec2[k] = arr->arr[i][2];
    // The deviation is a divisor both in the density and in the weight 1 / sd^2, so zero must not
    // get through, and a negative one has no meaning.
    if (vec2[k] <= 0) return fail("Standard deviations must be positive");
  }
  numbins = histogrambins(vec1);
  // Limits typed for the previous data are dropped here, along with edits not yet taken over, so
  // each run starts from the range of its own values.
  startbin = endbin = missingvalue;
  startedited_ = endedited_ = false;
  redraw();
  show();
  bringtofront(this);
}

void TcombineErrorsForm::redraw() {
  if (!arr) return;
  runguarded([this] { columnsplot(); });
}

void TcombineErrorsForm::columnsplot() {
  cleargraph(grc);
  const bool flip = flipCheck->isChecked();
  // Column names count from 0 while the data columns count from 1, so value(0) names the column
  // read as arr[i][1].
  const QString valuetitle = arr->colnames.value(0), counttitle = QStringLiteral("Frequency");
  grc->xlabeltext = flip ? counttitle : valuetitle;
  grc->ylabeltext = flip ? valuetitle : counttitle;
  setscale(grc);
  // This has to come before the curve: startbin and endbin are read below as the limits in use,
  // also when they went in as missingvalue.
  addhistogram(grc, vec1, 0, 1, 0, numbins, startbin, endbin, false, false, flip, false, false);

  const int n = static_cast<int>(vec1.length()) - 1;
  // With no range there are no bins to count into and no width to scale the curve by.
  if (startbin < endbin) {
    const double width = (endbin - startbin) / numbins;
    // A is the area of the histogram, which brings the curve to the height of the bars. With 10
    // values counted in 5 bins from 0 to 10 the width is 2 and A is 20, and each measurement's
    // density of area 1 is scaled by A / n.
    const double A = static_cast<double>(histogramcount(vec1, numbins, startbin, endbin)) * width;
    // The curve runs a tenth of the range past both ends: limits 0 and 10 give -1 to 11, and the
    // 101 points then lie 0.12 apart.
    const double a = startbin - 0.1 * (endbin - startbin), b = endbin + 0.1 * (endbin - startbin);
    TarrayD x(102), y(102);
    const double norm = 1 / std::sqrt(2 * std::numbers::pi);
    for (int k = 1; k <= 101; ++k) {
      x[k] = a + (k - 1) * (b - a) / 100;
      double sum = 0;
      for (int i = 1; i <= n; ++i) {
        const double z = (x[k] - vec1[i]) / vec2[i];
        sum += std::exp(-0.5 * z * z) * norm / vec2[i];
      }
      y[k] = A / n * sum;
    }
    addpolyline(grc, x, y, 2, red, Tstrokedash::solid, flip, -1);
  }

  double sw = 0, swx = 0;
  for (int i = 1; i <= n; ++i) {
    // Values 10 and 20 with deviations 1 and 2 get weights 1 and 0.25. The mean is (10 + 5) / 1.25
    // = 12 and the standard error sqrt(1 / 1.25) = 0.894.
    const double w = 1 / (vec2[i] * vec2[i]);
    sw += w;
    swx += w * vec1[i];
  }
  meanLabel->setText(formatnumber(swx / sw, 5));
  stdLabel->setText(formatnumber(std::sqrt(1 / sw), 5));

  autoscale(grc, true, true);
  // The frequency axis must start at zero for bar heights to compare. It is set after autoscale so
  // that the fitted start does not replace it, and flipping makes x the frequency axis.
  if (flip)
    grc->xscalestart = 0;
  else
    grc->yscalestart = 0;
  PaintBox1->replot();

  // Showing the values used is no change of the user's: it must not draw again.
  const QSignalBlocker blocker(binsSpin);
  binsSpin->setValue(numbins);
  // The two edits need no blocker, since setText emits neither textEdited nor editingFinished.
  startEdit->setText(formatnumber(startbin, 4));
  endEdit->setText(formatnumber(endbin, 4));
}

// Without the edited flag, merely leaving the box would replace the full limit by its text of 4
// digits. The flag is cleared before the text is read, so a text that is no number is refused once
// and the limit stays as it was.
bool TcombineErrorsForm::takelimit(QLineEdit* edit, bool& edited, double& limit) {
  if (!edited) return false;
  edited = false;
  double v = 0;
  if (!strictstrtofloat(edit->text().toStdString(), decimalseparator(), v)) return false;
  limit = v;
  return true;
}

// The limits are kept, so a new bin count divides the same range into wider or narrower bins.
void TcombineErrorsForm::binsSpinChange() {
  numbins = binsSpin->value();
  redraw();
}

void TcombineErrorsForm::startEditChange() {
  if (takelimit(startEdit, startedited_, startbin)) redraw();
}

void TcombineErrorsForm::endEditChange() {
  if (takelimit(endEdit, endedited_, endbin)) redraw();
}

void TcombineErrorsForm::flipCheckChange() { redraw(); }

}  // namespace lumo
