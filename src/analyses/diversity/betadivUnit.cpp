/*
 * Shows beta diversity indices of a table, once for all samples together and once for each pair.
 * execute takes a copy of the selection, clears its missing cells and then fills both pages:
 * compute writes the report and pairwise the matrix. Both read arr, N and M, so these must be set
 * first. Choosing another index repeats pairwise alone, on the table already held.
 */
#include "analyses/diversity/betadivUnit.h"

#include <QComboBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <numeric>

#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/resultgrid.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "numlib/betadiversity.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// The order is that of the values in Tbetadiversity: compute pairs name k with value[k], and
// pairwise uses the combo box's position as the same index.
const char* const indexnames[betaindices] = {"Whittaker",     "Harrison", "Cody",       "Routledge",
                                             "Wilson-Shmida", "Mourelle", "Harrison 2", "Williams"};

// Undefined indices, such as a division of zero by zero, arrive as values that are not finite and
// are shown as "NA".
QString g5(double x) {
  return std::isfinite(x) ? QString::fromStdString(formatg(x, 5, 2)) : QStringLiteral("NA");
}

}  // namespace

TbetadivForm::TbetadivForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("betadivForm"), QStringLiteral("Beta diversity"), 480, 400);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Layout1"));
  TabControl1 = addtabcontrol(content);
  TMSFMXHTMLText1 = addreporttab(TabControl1, QStringLiteral("TMSFMXHTMLText1"), QStringLiteral("Summary"));

  auto* page = new QWidget(TabControl1);
  indexCombo = new QComboBox(page);
  indexCombo->setObjectName(QStringLiteral("indexCombo"));
  for (const char* name : indexnames)
    indexCombo->addItem(QString::fromLatin1(name));
  TMSFMXGrid1 = new Tresultgrid(page);
  TMSFMXGrid1->setObjectName(QStringLiteral("TMSFMXGrid1"));
  TMSFMXGrid1->setfixedrows(1);
  TMSFMXGrid1->setfixedcols(1);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(indexCombo, 0, Qt::AlignLeft);
  layout->addWidget(TMSFMXGrid1, 1);
  TabControl1->addTab(page, QStringLiteral("Pairwise comparisons"));

  bottomPanel = new Tbottompanel(this, content, QStringLiteral("betadiversity.html"));
  placecontent(this, content, bottomPanel);
  // Connected after the items are added, because adding the first one already changes the current
  // index. Until execute has taken a table arr is empty and there is no matrix to fill.
  connect(indexCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (arr) pairwise();
  });
}

TbetadivForm::~TbetadivForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TbetadivForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  TmyarrayP copy;
  if (!m->getarray(copy, false)) return;
  if (copy->numcolumns < 2) {
    platform::showerror(QStringLiteral("At least two columns (samples) required"));
    m->freearray(copy);
    hide();
    return;
  }
  // The table held so far is given up only after the new one has passed the check on its columns;
  // a refused selection hides the window but leaves arr, N and M matching each other.
  m->freearray(arr);
  arr = std::move(copy);
  N = arr->numrows;
  M = arr->numcolumns;
  for (int t = 1; t <= N; ++t)
    for (int s = 1; s <= M; ++s)
      if (ismissing(arr->arr[t][s])) arr->arr[t][s] = 0;
  // A table without any presence has no global indices: they read "NA".
  runguarded([this] { compute(), pairwise(); }, {}, fpcheck::off);
  show();
  bringtofront(this);
}

void TbetadivForm::compute() {
  // The column numbers 1 to M, in table order, since the samples are counted from 1.
  std::vector<std::int32_t> all(M);
  std::iota(all.begin(), all.end(), 1);
  const Tbetadiversity b = betadiversity(arr->arr, N, all);
  QString r = QStringLiteral("<b>Global beta diversities</b><br><br>");
  for (int k = 0; k < betaindices; ++k)
    r += QStringLiteral("<b>") + QLatin1String(indexnames[k]) + QStringLiteral(":</b><ind x=\"150\">") +
         g5(b.value[k]) + QStringLiteral("<br>");
  TMSFMXHTMLText1->settext(r);
}

void TbetadivForm::pairwise() {
  const int index = indexCombo->currentIndex();
  Tresultgrid& grid = *TMSFMXGrid1;
  Tresultupdate bracket(grid);
  grid.clearcells();
  grid.setsize(M + 1, M + 1);
  const std::vector<Tbetadiversity> pairs = pairbetadiversities(arr->arr, N, M);
  for (int i = 1; i <= M; ++i) {
    grid.Cells(0, i) = arr->colnames.value(i - 1);
    grid.Cells(i, 0) = arr->colnames.value(i - 1);
    grid.Cells(i, i) = QStringLiteral("0");
    // Only the pairs below the diagonal are read, and each is written to both halves of the
    // matrix. pairs is a flat M x M table counted from 0: with M = 4, samples 3 and 2 are at 2 x 4
    // + 1 = 9.
    for (int j = 1; j < i; ++j) {
      // Without a presence in either sample every index is undefined: "NA".
      const QString v = g5(pairs[static_cast<std::size_t>((i - 1) * M + (j - 1))].value[index]);
      grid.Cells(i, j) = v;
      grid.Cells(j, i) = v;
    }
  }
}

}  // namespace lumo
