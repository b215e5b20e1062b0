/*
 * Correlates the distance matrices of two equally large blocks of rows, optionally given a third,
 * and tests the correlation by permutation. execute() checks the selection, cuts it into the
 * blocks data1 to data3 and shows the window without computing anything. The button starts
 * compute(), which builds and standardizes one matrix per block in the foreground and then hands
 * the permutations to a background task. The task works on a shared run object, and its completion
 * handler writes the report from it.
 */
#include "analyses/multitests/mantelUnit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "analyses/common/distancebyindex.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/distances.h"
#include "numlib/numtext.h"
#include "numlib/permtests.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

namespace mantelunit {
QString num(double x) { return QString::fromStdString(formatg(x, 4, 2)); }
QString line(const QString& label, const QString& value) {
  return label + QStringLiteral("<ind x=\"200\">") + value + QStringLiteral("<br>");
}
}  // namespace mantelunit

// The position in the combo is later passed to distancebyindex() together with a list, so
// compute() must name the same list that filled the combo here.
QComboBox* indexcombo(const char* name, distancelist list) {
  auto* combo = withname(new QComboBox, name);
  for (const std::string& label : distancelabels(list))
    combo->addItem(QString::fromStdString(label));
  combo->setCurrentText(QStringLiteral("Euclidean"));
  combo->setMaxVisibleItems(26);
  return combo;
}

// Rows first..first + m - 1 of the selection over its columns 1..n.
TarrayDD block(const Tmyarray& a, int first, int m, int n) {
  TarrayDD X(m + 1, n + 1, 0.0);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j)
      X[i][j] = a.arr[first + i - 1][j];
  return X;
}

}  // namespace

TmantelForm::TmantelForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("mantelForm"), QStringLiteral("Mantel test"), 520, 330);
  Layout1 = withname(new QWidget(this), "Layout1");
  TMSFMXHTMLText1 = withname(new Treportview(Layout1), "TMSFMXHTMLText1");
  auto* options = new QWidget(Layout1);
  auto* ol = new QGridLayout(options);
  ol->addWidget(new QLabel(QStringLiteral("Permutation N:")), 0, 0);
  NEdit = withname(new QLineEdit(QStringLiteral("9999")), "NEdit");
  ol->addWidget(NEdit, 0, 1);
  corrCombo1 = indexcombo("corrCombo1", distancelist::withgeographic);
  corrCombo2 = indexcombo("corrCombo2", distancelist::withgeographic);
  corrCombo3 = indexcombo("corrCombo3", distancelist::geographicfortamura);
  Label2 = withname(new QLabel(QStringLiteral("Similarity index 3")), "Label2");
  ol->addWidget(new QLabel(QStringLiteral("Similarity index 1")), 1, 0);
  ol->addWidget(corrCombo1, 1, 1);
  ol->addWidget(new QLabel(QStringLiteral("Similarity index 2")), 2, 0);
  ol->addWidget(corrCombo2, 2, 1);
  ol->addWidget(Label2, 3, 0);
  ol->addWidget(corrCombo3, 3, 1);
  recomputeButton = withname(new QPushButton(QStringLiteral("Compute")), "recomputeButton");
  recomputeButton->setAutoDefault(false);
  ol->addWidget(recomputeButton, 4, 1);
  ol->setRowStretch(5, 1);
  // The third index has a meaning only with a third block, so its controls stay disabled until
  // execute() finds one.
  Label2->setEnabled(false);
  corrCombo3->setEnabled(false);
  auto* l = new QHBoxLayout(Layout1);
  l->addWidget(TMSFMXHTMLText1, 1);
  l->addWidget(options);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("manteltest.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  placecontent(this, Layout1, bottomPanel);
  // The task is given the progress bar and the processing flag, so the bar has to be made first.
  task_ = std::make_unique<Tpooltask>(this, processing, TMSFMXProgressBar1);
  task_->addstopbutton();
  connect(recomputeButton, &QPushButton::clicked, this, &TmantelForm::compute);
}

TmantelForm::~TmantelForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TmantelForm::execute() {
  TmainForm* m = mainForm();
  if (!m || !m->replacearray(arr, false)) return;
  // Gives back the copy just taken and hides the window, so that no earlier result stays on show
  // beside a refused selection.
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freearray(arr);
    hide();
  };
  Mtotal = arr->numrows;
  Ntotal = arr->numcolumns;
  if (Mtotal < 6) return refuse("At least 6 rows required");
  if (arr->numgroups != 1) return refuse("One group column required");
  const int k = arr->numgroups1;
  if (k != 2 && k != 3) return refuse("Two or three groups required");
  M1 = M2 = M3 = 0;
  // Counts the rows by label. A comparison adds 1 or 0, so a row with any other group number is
  // counted in none of the three.
  for (int i = 1; i <= Mtotal; ++i) {
    const int g = arr->group1nums[i];
    M1 += g == 1;
    M2 += g == 2;
    M3 += g == 3;
  }
  // The matrices are compared object by object, so the blocks must match in size: 5, 5 and 5 rows
  // pass, 5, 5 and 4 do not. M3 is looked at only when there are three groups.
  if (M1 != M2 || (k == 3 && M3 != M1)) return refuse("The groups must have equal numbers of rows");
  // The blocks are consecutive runs of rows, whatever the labels of the rows in them.
  N1 = findN(arr->arr, 1, M1, Ntotal);
  N2 = findN(arr->arr, M1 + 1, M1 + M2, Ntotal);
  N3 = M3 > 0 ? findN(arr->arr, M1 + M2 + 1, M1 + M2 + M3, Ntotal) : 0;
  data1 = block(*arr, 1, M1, N1);
  data2 = block(*arr, M1 + 1, M2, N2);
  data3 = block(*arr, M1 + M2 + 1, M3, N3);
  if (M3 > 0) {
    Label2->setEnabled(true);
    corrCombo3->setEnabled(true);
  }
  show();
  bringtofront(this);
}

// Runs when the button is pressed and can be repeated with other indices or another number of
// permutations, since it reads data1 to data3 without changing them.
void TmantelForm::compute() {
  if (!arr) return;
  int count = 0;
  if (!platform::readinteger(NEdit->text(), count)) return;
  const std::int64_t P = count;
  const bool third = M3 > 0;
  runguarded(
      [&] {
        // Each matrix by its own index; one without a known column or without any spread among
        // its distances cannot be correlated.
        auto matrix = [&](const TarrayDD& X, int m, int n, const QComboBox* combo, distancelist list,
                          int number, TarrayDD& c) {
          c = TarrayDD(m + 1, m + 1, 0.0);
          // Qt lists count from 0 and the arrays here from 1, so the first n types belong to
          // columns 1 to n.
          const QStringList types = arr->datatypes.mid(0, n);
          // The order matters: a block without columns never reaches the distance call, and
          // standardize() sees only a matrix that was computed successfully.
          const bool ok = n > 0 && distancebyindex(combo->currentIndex(), X, m, n, types, this, c, list) &&
                          standardize(c, m);
          if (!ok) platform::showerror(QStringLiteral("Error computing matrix %1").arg(number));
          return ok;
        };
        // The matrices are taken here, where "Mixed" can ask for its indices; the permutations,
        // the long part, run as the task on the run's own copies.
        struct mantelrun {
          TarrayDD c1, c2, c3;
          mantelresult r;
        };
        // Shared by the two lambdas below, which keeps the matrices and the result alive until the
        // hand-over, after this function has returned. Each press of the button makes a new one.
        auto run = std::make_shared<mantelrun>();
        // The first matrix that fails ends the run after its message: no task is started and the
        // report already on show stays.
        if (!matrix(data1, M1, N1, corrCombo1, distancelist::withgeographic, 1, run->c1)) return;
        if (!matrix(data2, M2, N2, corrCombo2, distancelist::withgeographic, 2, run->c2)) return;
        if (third && !matrix(data3, M3, N3, corrCombo3, distancelist::geographicfortamura, 3, run->c3)) return;
        // One size serves all matrices, because execute() refused blocks of unequal size.
        const int n = M1;
        task_->start(
            {},
            [run, n, P, third](Ttaskcontrol& control) {
              // A null third matrix asks for the plain correlation and a given one for the partial
              // correlation; the report picks its label by the same flag.
              run->r = manteltest(run->c1, run->c2, third ? &run->c3 : nullptr, n, P, [&](std::int64_t k) {
                // Progress is reported as k - 1 out of P, so k = 1 shows 0 of 9999.
                control.step(static_cast<double>(k - 1), static_cast<double>(P));
              });
            },
            [this, run, P, third](bool completed) {
              // A run that did not complete has no full result, so the earlier report is left as
              // it was.
              if (!completed) return;
              QString report = QStringLiteral("<b>Mantel test</b><br><br>");
              report += mantelunit::line(QStringLiteral("<b>Permutation <i>N</i>:</b>"), QString::number(P));
              report += mantelunit::line(third ? QStringLiteral("<b>Partial correlation <i>R</i>:</b>")
                                               : QStringLiteral("<b>Correlation <i>R</i>:</b>"),
                                         mantelunit::num(run->r.R));
              report += mantelunit::line(QStringLiteral("<b><i>p</i> (uncorr; onetailed):</b>"),
                                         mantelunit::num(run->r.p));
              TMSFMXHTMLText1->settext(report);
            });
      },
      {}, fpcheck::off);
}

}  // namespace lumo
