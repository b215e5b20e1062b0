/*
 * Builds the controls the classifier windows share and carries their data from selection to
 * result. A window constructs the frame once, takes a copy with takeclassifiercopy, and after its
 * own computation hands showresults a function that gives the group of a row. showresults lists
 * the unknown rows, classifies them and fills the table and the rate label. Row and group numbers
 * count from 1, while the name lists count from 0.
 */
#include "analyses/classifiers/classifierparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

Tclassifierframe::Tclassifierframe(QWidget* window, const QString& name, const QString& caption,
                                   const QString& helppage) {
  setupcommandwindow(window, name, caption, 526, 400);
  Layout1 = withname(new QWidget(window), "Layout1");
  knnGrid = withname(new Tresultgrid(Layout1), "knnGrid");
  knnGrid->setdefaultcolwidth(150);
  knnGrid->setsize(2, 1);
  panel = new QWidget(Layout1);
  auto* pl = new QVBoxLayout(panel);
  // Stays empty here; because it is nested above the "% correct:" label, whatever a window adds
  // later still lands above the rate.
  options = new QVBoxLayout;
  options->setContentsMargins(0, 0, 0, 0);
  pl->addLayout(options);
  pl->addWidget(new QLabel(QStringLiteral("% correct:"), panel));
  jackLabel = withname(new QLabel(QStringLiteral("-"), panel), "jackLabel");
  pl->addWidget(jackLabel);
  pl->addStretch(1);
  auto* l = new QHBoxLayout(Layout1);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(knnGrid, 1);
  l->addWidget(panel);
  bottomPanel = new Tbottompanel(window, Layout1, helppage);
  placecontent(window, Layout1, bottomPanel);
}

void Tclassifierframe::showresults(const Tmyarray& arr, const std::function<std::int32_t(std::int32_t)>& classify,
                                   std::int32_t correct, std::int32_t training) {
  const std::vector<std::int32_t> rows = unknownrows(arr);
  std::vector<std::int32_t> groups;
  // groups[r] belongs to rows[r], the pairing fillassigned relies on.
  for (std::int32_t u : rows)
    groups.push_back(classify(u));
  fillassigned(*knnGrid, arr, rows, groups);
  jackLabel->setText(percentcorrect(correct, training));
}

bool takeclassifiercopy(TmyarrayP& arr, std::int32_t& misscnt) {
  TmainForm* main = mainForm();
  if (!main) return false;
  TmyarrayP fresh;
  // Works on a separate copy, so every early return leaves arr and misscnt untouched.
  if (!main->getarray(fresh, false)) return false;
  const std::int32_t m = fresh->numrows;
  std::int32_t unknown = 0;
  for (std::int32_t i = 1; i <= m; ++i)
    if (fresh->group1nums[i] == missinggroup) ++unknown;
  const char* refusal = nullptr;
  // The first failing test picks the message. With 10 rows of which 8 are unknown, 2 remain for
  // training and the last test refuses.
  if (m <= 3)
    refusal = "Must have at least 4 rows";
  else if (fresh->numgroups1 <= 1)
    refusal = "Must have at least two groups, and unknowns";
  else if (unknown == 0)
    refusal = "No rows with missing group (\"?\") to classify";
  else if (m - unknown <= 2)
    refusal = "Too few rows in training set";
  if (refusal) {
    platform::showerror(QLatin1String(refusal));
    main->freearray(fresh);
    return false;
  }
  // The old copy is released only now, once the new one has passed.
  main->freearray(arr);
  arr = std::move(fresh);
  misscnt = unknown;
  return true;
}

std::vector<std::int32_t> unknownrows(const Tmyarray& arr) {
  std::vector<std::int32_t> rows;
  for (std::int32_t i = 1; i <= arr.numrows; ++i)
    if (arr.group1nums[i] == missinggroup) rows.push_back(i);
  return rows;
}

void fillassigned(Tresultgrid& grid, const Tmyarray& arr, const std::vector<std::int32_t>& rows,
                  const std::vector<std::int32_t>& groups) {
  Tresultupdate update(grid);
  grid.clearcells();
  // One row more than the unknown ones, for the headings in row 0.
  grid.setsize(2, static_cast<int>(rows.size()) + 1);
  grid.setcell(0, 0, QStringLiteral("Row"));
  grid.setcell(1, 0, QStringLiteral("Group"));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    grid.setcell(0, row, arr.rownames.value(rows[r] - 1));
    grid.setcell(1, row, groups[r] > 0 ? arr.group1names.value(groups[r] - 1) : QStringLiteral("?"));
  }
}

QString percentcorrect(std::int32_t correct, std::int32_t training) {
  // 100.0 forces floating-point division: 7 of 9 gives 77.78. training must not be 0, which the
  // check for at least 3 training rows ensures.
  return QString::fromStdString(formatg(100.0 * correct / training, 4));
}

}  // namespace lumo
