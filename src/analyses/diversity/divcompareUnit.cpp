#include "analyses/diversity/divcompareUnit.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/bottompanel.h"
#include "app/busyguard.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/diversitycompare.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

namespace divcompareunit {
constexpr std::int32_t replicates = 9999;
}  // namespace divcompareunit

const char* const rowlabels[divpermrows] = {"Taxa S",         "Individuals",  "Dominance",    "Shannon H",
                                            "Evenness e^H/S", "Simpson indx", "Menhinick",    "Margalef",
                                            "Equitability J", "Fisher alpha", "Berger-Parker"};

namespace divcompareunit {
QString g4(double x) { return std::isfinite(x) ? QString::fromStdString(formatg(x, 4, 2)) : QString(); }
}  // namespace divcompareunit

// Column c of the copy with its missing cells as 0.
TarrayD samplecolumn(const Tmyarray& a, int c) {
  TarrayD x(a.numrows + 1);
  for (int r = 1; r <= a.numrows; ++r) {
    const double v = a.arr[r][c];
    x[r] = ismissing(v) ? 0 : v;
  }
  return x;
}

}  // namespace

TdivcompareForm::TdivcompareForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("divcompareForm"), QStringLiteral("Diversity permutation test"),
                     420, 380);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  divpermGrid = new Tresultgrid(content);
  divpermGrid->setObjectName(QStringLiteral("divpermGrid"));
  divpermGrid->setsize(4, divpermrows + 1);
  divpermGrid->setfixedrows(1);
  divpermGrid->setfixedcols(1);
  divpermGrid->setdefaultcolwidth(90);
  divpermGrid->Cells(3, 0) = QStringLiteral("Perm p(eq)");
  for (int r = 1; r <= divpermrows; ++r)
    divpermGrid->Cells(0, r) = QString::fromLatin1(rowlabels[r - 1]);
  unbiasCheck = namedcheckbox("unbiasCheck", "Unbiased");
  unbiasCheck->setParent(content);
  auto* layout = new QVBoxLayout(content);
  layout->addWidget(divpermGrid, 1);
  layout->addWidget(unbiasCheck);

  bottomPanel = new Tbottompanel(this, content, QStringLiteral("diversityperm.html"));
  TMSFMXProgressBar1 = bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  placecontent(this, content, bottomPanel);
  connect(unbiasCheck, &QCheckBox::toggled, this, &TdivcompareForm::compute);
}

TdivcompareForm::~TdivcompareForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TdivcompareForm::execute() {
  if (processing) return;
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP copy;
  if (!m->getarray(copy, false)) return;
  if (copy->numcolumns != 2) {
    platform::showerror(QStringLiteral("Two columns must be selected"));
    m->freearray(copy);
    hide();
    return;
  }
  m->freearray(arr);
  arr = std::move(copy);
  show();
  bringtofront(this);
  compute();
}

void TdivcompareForm::compute() {
  if (processing || !arr) return;
  const bool unbiased = unbiasCheck->isChecked();
  const TarrayD x1 = samplecolumn(*arr, 1), x2 = samplecolumn(*arr, 2);
  Tresultgrid& grid = *divpermGrid;
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= divpermrows; ++r)
      grid.Cells(c, r) = QString();
  grid.Cells(1, 0) = arr->colnames.value(0);
  grid.Cells(2, 0) = arr->colnames.value(1);
  // A sample of a single individual divides by zero in its unbiased dominance: an empty cell.
  runguarded(
      [&] {
        Tdivfigures f[2] = {divfigures(x1, unbiased), divfigures(x2, unbiased)};
        for (int i = 0; i < 2; ++i) {
          grid.Cells(i + 1, pTaxa) = QString::number(f[i].S);
          grid.Cells(i + 1, pIndividuals) = QString::number(f[i].N);
        }
        if (f[0].N == 0 || f[1].N == 0) return;
        for (int i = 0; i < 2; ++i)
          for (int r = pDominance; r <= divpermrows; ++r)
            grid.Cells(i + 1, r) = divcompareunit::g4(f[i].value[r]);
        Tdivpermutation p;
        {
          Tbusyguard busy(this, processing, {bottomPanel->closeButton}, TMSFMXProgressBar1);
          p = divpermutation(x1, x2, unbiased, divcompareunit::replicates,
                             [&](int percent) { busy.progress(percent); });
        }
        if (p.ifault == 1) {
          // The random tables keep the taxa's totals: a single taxon leaves nothing to shuffle.
          platform::showerror(QStringLiteral("The permutation needs at least two taxa with individuals"));
          return;
        }
        if (p.ifault == 5) {
          platform::showerror(QStringLiteral("The permutation cannot run: the total count exceeds 200,000"));
          return;
        }
        if (p.ifault != 0) {
          platform::showerror(QStringLiteral("Error ") + QString::number(p.ifault) +
                              QStringLiteral(" in permutation"));
          return;
        }
        for (int r = 1; r <= divpermrows; ++r)
          grid.Cells(3, r) = r == pIndividuals ? QString::number(p.p[r]) : divcompareunit::g4(p.p[r]);
      },
      {}, fpcheck::off);
}

}  // namespace lumo
