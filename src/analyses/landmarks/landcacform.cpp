/*
 * Builds the common parts of the windows and carries a selection through its analysis. The front
 * tabs come first, because the back tabs and the panel attach to the TabControl1 and Layout1 made
 * there, and the task is created last, on the panel's progress bar. For a run, checkselection sets
 * M and N, startdecompose hands a background task its own inputs, and the completion handler moves
 * the outcome into res before calling the window's callback, which can then use showsummary.
 * Stopped and failed runs leave res as it was.
 */
#include "analyses/landmarks/landcacform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "analyses/landmarks/shapepcaform.h"
#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

Tlandcacparts::~Tlandcacparts() {
  // The task goes before the array and the other members, since its completion handler captures
  // this and writes res and err.
  task.reset();
  if (orgarr && mainForm()) mainForm()->freearray(orgarr);
}

void Tlandcacparts::buildfronttabs(QWidget* window, const QString& scattercaption) {
  Layout1 = withname(new QWidget(window), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  addcactabs(window, TabControl1, *this, scattercaption);
}

QProgressBar* Tlandcacparts::buildbacktabs(QWidget* window, std::initializer_list<Tgraphbox*> graphs,
                                           QSize minimum, const QString& helppage, const QString& barname,
                                           std::function<void()> copy, std::function<void()> plot1,
                                           std::function<void()> plot3) {
  // Comes before the minimum sizes are set, because the second loop needs PaintBox3 from the scree
  // tab.
  addloadingsandscree(window, TabControl1, TMSFMXGrid2, brstickCheck, PaintBox3, graphsetButton3);
  for (Tgraphbox* box : graphs)
    box->setMinimumSize(minimum);
  for (Tgraphbox* box : {PaintBox1, PaintBox3})
    box->setMinimumSize(minimum);

  bottomPanel = new Tbottompanel(window, Layout1, helppage);
  QProgressBar* bar = bottomPanel->progressbar(barname);
  bottomPanel->copyhandler = std::move(copy);
  placecontent(window, Layout1, bottomPanel);
  setscatterandscree(PaintBox1, grc1, std::move(plot1), PaintBox3, grc3, std::move(plot3));
  task = std::make_unique<Tpooltask>(window, processing, bar);
  task->addstopbutton();
  return bar;
}

void Tlandcacparts::connectplotoptions(QWidget* window, const bool* waiting, std::function<void()> plot1,
                                       std::function<void()> plot3, std::function<void()> scores) {
  // The flag is read through the pointer at each signal, so it must live as long as the
  // connections; a null pointer means that axis changes are not held back.
  for (QComboBox* c : {pc1Combo, pc2Combo})
    QObject::connect(c, &QComboBox::currentIndexChanged, window, [waiting, plot1] {
      if (!waiting || !*waiting) plot1();
    });
  for (QCheckBox* c : {ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck})
    QObject::connect(c, &QCheckBox::toggled, window, plot1);
  QObject::connect(scaleCheck, &QCheckBox::toggled, window, [plot1, scores] {
    plot1();
    scores();
  });
  QObject::connect(brstickCheck, &QCheckBox::toggled, window, plot3);
}

// M, N and N2 are set even when the selection is refused. N leaves out the size column: 7 columns
// with dims 2 give N = 6 and N2 = 3 landmarks. The smallest accepted selection has two landmarks,
// hence 2 * 2 + 1 = 5 or 2 * 3 + 1 = 7 columns.
const char* Tlandcacparts::checkselection(int dims) {
  M = orgarr->numrows;
  N = orgarr->numcolumns - 1;
  N2 = N / dims;
  if (M < 2 || N < 2 * dims)
    return dims == 2 ? "At least 2 rows and 5 columns required" : "At least 2 rows and 7 columns required";
  if (N % dims != 0)
    return dims == 2 ? "Odd number of columns required (size plus x-y landmarks)"
                     : "Incorrect number of columns (require size plus x-y-z landmarks)";
  if (N > 10000) return "PCA handles maximum 10,000 columns";
  // Positive sizes are also what the logarithm in startdecompose relies on.
  for (int i = 1; i <= M; ++i)
    if (orgarr->arr[i][1] <= 0) return "Size values (column 1) must be non-zero, positive";
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N + 1; ++j)
      if (ismissing(orgarr->arr[i][j])) return "Missing values not supported";
  return nullptr;
}

void Tlandcacparts::startdecompose(int freedom, std::function<void(Tallometrystatus)> shown,
                                   std::function<void()> failed) {
  struct Trun {
    TarrayDD coords;  // the work's own: a new selection releases the window's
    TarrayD sizes;
    TarrayI groups;
    Tcommonallometry next;
    // Starts as failed, so work that ends before assigning a status is handled as a failure.
    Tallometrystatus status = Tallometrystatus::failed;
  };
  auto run = std::make_shared<Trun>();
  run->coords = orgarr->arr;
  run->groups = orgarr->group1nums;
  run->sizes = TarrayD(M + 1);
  // The check box and the counts are read here, before the task starts, so the work touches
  // neither widgets nor members of the window.
  const bool logs = logCheck->isChecked();
  for (int i = 1; i <= M; ++i)
    run->sizes[i] = logs ? std::log(orgarr->arr[i][1]) : orgarr->arr[i][1];
  const int rows = M, columns = N, ng = orgarr->numgroups1;
  task->start(
      {},
      [run, rows, columns, ng, freedom](Ttaskcontrol& control) {
        control.step(0, 1);
        control.guarded([&] {
          run->status = commonallometry(
              run->coords, 2, rows, columns, run->sizes, run->groups, ng, freedom,
              [&control](double done, double total) { control.step(done, total); }, run->next);
        });
      },
      [this, run, shown = std::move(shown), failed = std::move(failed)](bool completed) {
        if (!completed) return;
        if (run->status == Tallometrystatus::sizeconstant) {
          platform::showerror(QStringLiteral("Size does not vary within groups"));
          err = 1;
          return;
        }
        if (run->status == Tallometrystatus::failed) {
          err = 2;
          failed();
          return;
        }
        // Reached with zero variance too, which showsummary then reports; res is replaced only
        // here.
        res = std::move(run->next);
        shown(run->status);
      });
}

bool Tlandcacparts::showsummary(Tallometrystatus status) {
  if (status == Tallometrystatus::zerovariance) {
    platform::showerror(QStringLiteral("Total variance is zero"));
    err = 1;
    return false;
  }
  fillcacsummary(summaryGrid, res);
  R2Label->setText(QString::fromStdString(formatg(res.R2, 6)));
  return true;
}

}  // namespace lumo
