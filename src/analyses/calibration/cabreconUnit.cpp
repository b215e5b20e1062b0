#include "analyses/calibration/cabreconUnit.h"

#include <QFile>
#include <QVBoxLayout>
#include <cmath>

#include "analyses/calibration/cabfacfile.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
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
  placecontent(this, Layout1, bottomPanel);
}

void TcabreconForm::execute() {
  TmyarrayP arr;
  if (!mainForm()->getarray(arr, false)) return;
  const int n = arr->numrows, taxa = arr->numcolumns;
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
  const QString text = decodetext(file.readAll());
  file.close();
  Tcabfacfile f;
  switch (readcabfacfile(text, taxa, f)) {
  case cabfacread::unequal:
    platform::showerror(QStringLiteral("Unequal number of species in spreadsheet and transfer function"));
    giveback();
    return;
  case cabfacread::invalid:
    platform::showerror(QStringLiteral("Invalid transfer function file"));
    giveback();
    close();
    return;
  case cabfacread::ok:
    break;
  }
  TarrayD recon;
  if (!runguarded([&] { recon = cabfacreconstruct(f, a, n); }, {}, fpcheck::off)) {
    giveback();
    close();
    return;
  }
  stringGrid1->beginupdate();
  stringGrid1->clearcells();
  stringGrid1->setsize(2, n);
  for (int i = 1; i <= n; ++i) {
    stringGrid1->Cells(0, i - 1) = arr->rownames.value(i - 1);
    stringGrid1->Cells(1, i - 1) = QString::fromStdString(formatg(recon[i], 3));
  }
  stringGrid1->endupdate();
  giveback();
  show();
}

}  // namespace lumo
