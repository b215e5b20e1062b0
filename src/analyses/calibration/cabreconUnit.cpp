/*
 * Reconstructs a value for each selected sample from a saved model and lists the results by sample
 * name. execute takes a copy of the selection, refuses samples the model cannot use, reads the
 * file's bytes and compares its taxa count before any long work starts. A background task then
 * decodes and parses the whole text and reconstructs the rows, and its hand-over fills the grid or
 * reports the failure. Both halves share one Trun, which the task writes and the hand-over reads
 * afterwards.
 */
#include "analyses/calibration/cabreconUnit.h"

#include <QFile>
#include <QVBoxLayout>
#include <cmath>

#include "analyses/calibration/cabfacfile.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/pooltask.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "fileio/filetext.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

TcabreconForm::TcabreconForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("cabreconForm"), QStringLiteral("Reconstruction from CABFAC"), 341,
                     400);
  Layout1 = withname(new QWidget(this), "Layout1");
  stringGrid1 = withname(new Tresultgrid(Layout1), "stringGrid1");
  stringGrid1->setdefaultcolwidth(150);
  (new QVBoxLayout(Layout1))->addWidget(stringGrid1);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("cabrecon.html"),
                                 Tbottompanel::closebutton | Tbottompanel::copybutton |
                                     Tbottompanel::printbutton | Tbottompanel::helpbutton);
  ProgressBar1 = bottomPanel->progressbar(QStringLiteral("ProgressBar1"));
  placecontent(this, Layout1, bottomPanel);
  task_ = std::make_unique<Tpooltask>(this, processing, ProgressBar1);
  task_->addstopbutton();
}

// The task goes first, while the progress bar and the processing flag it was given still exist;
// the child widgets are deleted later, by the QWidget destructor.
TcabreconForm::~TcabreconForm() { task_.reset(); }

void TcabreconForm::execute() {
  TmyarrayP arr;
  if (!mainForm()->getarray(arr, false)) return;
  const int n = arr->numrows, taxa = arr->numcolumns;
  // Every early return below must call this; once arr has been moved into the run, the run owns
  // the copy.
  auto giveback = [&] { mainForm()->freearray(arr); };
  const TarrayDD& a = arr->arr;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= taxa; ++j)
      if (ismissing(a[i][j])) {
        platform::showerror(QStringLiteral("Missing values not supported"));
        giveback();
        return;
      }
  for (int i = 1; i <= n; ++i) {
    double s = 0;
    // Absolute values keep 2 and -2 from cancelling: that row sums to 4 and passes, so only a row
    // of zeros is refused.
    for (int j = 1; j <= taxa; ++j)
      s += std::abs(a[i][j]);
    if (s == 0) {
      platform::showerror(QStringLiteral("Row ") + arr->rownames.value(i - 1) +
                          QStringLiteral(" has sum zero - please remove"));
      giveback();
      return;
    }
  }
  const QString path = platform::getopenfilename(QStringLiteral("Open transfer function"), QString());
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    // A file chosen but unreadable is said so; Cancel needs no word.
    if (!path.isEmpty()) platform::showerror(QStringLiteral("Could not open file"));
    giveback();
    close();
    return;
  }
  const QByteArray bytes = file.readAll();
  file.close();
  // The count of taxa, the first line, is checked before anything is shown.
  Tcabfacfile f;
  // Without a line break indexOf gives -1, so left(0) passes an empty text. Only unequal is acted
  // on here, as one line cannot hold a whole model; the run judges the full text.
  if (readcabfacfile(decodetext(bytes.left(bytes.indexOf('\n') + 1)), taxa, f) == cabfacread::unequal) {
    platform::showerror(QStringLiteral("Unequal number of species in spreadsheet and transfer function"));
    giveback();
    return;
  }
  struct Trun {
    std::shared_ptr<const Tmyarray> arr;
    QByteArray bytes;
    cabfacread read = cabfacread::invalid;
    bool faulted = false;  // the reconstruction failed, with the guard's message
    TarrayD recon;
  };
  auto run = std::make_shared<Trun>();
  run->arr = std::move(arr);
  run->bytes = bytes;
  task_->start(
      {},
      [run, taxa](Ttaskcontrol& control) {
        const QString text = decodetext(run->bytes);
        // The bytes are dropped once decoded, so that a large file is not held twice during the
        // run.
        run->bytes.clear();
        const int n = run->arr->numrows;
        // The lines read, then the rows reconstructed as long, the rotation between about as long as
        // the training lines.
        const double lines = static_cast<double>(text.count(QLatin1Char('\n'))) + 1;
        // With 99 line breaks and 20 rows, lines is 100 and total 220: reading takes the bar to
        // 100, and the finished rows move it from 201 to 220.
        const double total = 2 * lines + n;
        Tcabfacfile file;
        run->read = readcabfacfile(text, taxa, file, [&](int read) { control.step(read, total); });
        if (run->read != cabfacread::ok) return;
        control.step(lines, total);
        const QString fault = control.guarded([&] {
          run->recon = cabfacreconstruct(file, run->arr->arr, n,
                                         [&](int rows) { control.step(2 * lines + rows, total); });
        });
        run->faulted = !fault.isEmpty();
      },
      [this, run](bool completed) {
        if (!completed) return;
        if (run->read != cabfacread::ok || run->faulted) {
          // A faulted run has already had its message from the guard, so only a failed reading is
          // reported here.
          if (!run->faulted) platform::showerror(QStringLiteral("Invalid transfer function file"));
          close();
          return;
        }
        const Tmyarray& a = *run->arr;
        const int n = a.numrows;
        stringGrid1->beginupdate();
        stringGrid1->clearcells();
        // There is no heading row, so sample i stands in grid row i - 1.
        stringGrid1->setsize(2, n);
        for (int i = 1; i <= n; ++i) {
          stringGrid1->Cells(0, i - 1) = a.rownames.value(i - 1);
          stringGrid1->Cells(1, i - 1) = QString::fromStdString(formatg(run->recon[i], 3));
        }
        stringGrid1->endupdate();
      });
  show();
}

}  // namespace lumo
