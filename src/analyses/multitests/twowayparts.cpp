#include "analyses/multitests/twowayparts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "analyses/multitests/permpairs.h"
#include "analyses/common/distancebyindex.h"
#include "app/bottompanel.h"
#include "app/busyguard.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/windowparts.h"
#include "numlib/matrixhelpers.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

void setuptwowaywindow(QWidget* window, Ttwowayform& f, const QString& name, const QString& caption,
                       const QString& helppage, const std::function<void()>& recompute) {
  setupcommandwindow(window, name, caption, 560, 340);
  f.Layout1 = withname(new QWidget(window), "Layout1");
  f.TMSFMXHTMLText1 = withname(new Treportview(f.Layout1), "TMSFMXHTMLText1");
  f.TMSFMXHTMLText1->settext(QStringLiteral("Computing ..."));
  auto* options = new QWidget(f.Layout1);
  auto* ol = new QVBoxLayout(options);
  ol->addWidget(new QLabel(QStringLiteral("Permutation N:"), options));
  f.NEdit = withname(new QLineEdit(QStringLiteral("9999"), options), "NEdit");
  ol->addWidget(f.NEdit);
  ol->addWidget(new QLabel(QStringLiteral("Similarity index"), options));
  f.corrCombo = addindexcombo(options);
  ol->addWidget(f.corrCombo);
  f.recomputeButton = withname(new QPushButton(QStringLiteral("Recompute"), options), "recomputeButton");
  f.recomputeButton->setAutoDefault(false);
  ol->addWidget(f.recomputeButton);
  ol->addStretch();
  auto* layout = new QHBoxLayout(f.Layout1);
  layout->addWidget(f.TMSFMXHTMLText1, 1);
  layout->addWidget(options);
  f.bottomPanel = new Tbottompanel(window, f.Layout1, helppage);
  f.TMSFMXProgressBar1 = f.bottomPanel->progressbar(QStringLiteral("TMSFMXProgressBar1"));
  placecontent(window, f.Layout1, f.bottomPanel);
  QObject::connect(f.recomputeButton, &QPushButton::clicked, window, recompute);
}

void releasetwowaycopy(Ttwowayform& f) {
  if (f.arr && mainForm()) mainForm()->freearray(f.arr);
}

bool taketwowaycopy(QWidget* window, Ttwowayform& f, int minlevels, const char* fewlevels,
                    const std::function<const char*(const Tmyarray&)>& extra) {
  TmainForm* m = mainForm();
  TmyarrayP& arr = f.arr;
  if (!m || !m->replacearray(arr, false)) return false;
  auto refuse = [&](const char* message) {
    platform::showerror(QLatin1String(message));
    m->freearray(arr);
    window->hide();
    return false;
  };
  if (arr->numrows < 3) return refuse("At least two rows required");
  if (arr->numgroups != 2) return refuse("Two group columns required");
  if (arr->numgroups1 < minlevels || arr->numgroups2 < minlevels) return refuse(fewlevels);
  for (int i = 1; i <= arr->numrows; ++i)
    if (arr->group1nums[i] == missinggroup || arr->group2nums[i] == missinggroup)
      return refuse("Group column can not contain unknown values");
  if (extra)
    if (const char* message = extra(*arr)) return refuse(message);
  f.M = arr->numrows;
  f.N = arr->numcolumns;
  f.nfacA = arr->numgroups1;
  f.nfacB = arr->numgroups2;
  return true;
}

bool readpermutationcount(const QLineEdit* edit, std::int64_t& P) {
  int count = 0;
  if (!platform::readinteger(edit->text(), count)) return false;
  P = std::max(count, 0);
  return true;
}

bool rankdist(const Tmyarray& arr, const std::vector<int>& rows, int index, QWidget* owner, TarrayDD& cmat) {
  const int n = static_cast<int>(rows.size());
  int ncols = 0;
  QStringList types;
  const TarrayDD X = pairdata(arr, rows, index, ncols, types);
  cmat = TarrayDD(n + 1, n + 1, 0.0);
  const bool ok = distancebyindex(index, X, n, ncols, types, owner, cmat);
  rankdistances(cmat, n);
  return ok;
}

namespace {

QString line(const QString& label, const QString& value) {
  return label + QStringLiteral("<ind x=\"150\">") + value + QStringLiteral("<br>");
}

}  // namespace

void computetwowayanosim(QWidget* window, Ttwowayform& f, const QString& heading, const QString& closing,
                         const factoranosim& test) {
  if (!f.arr || f.processing) return;
  // Read before anything turns busy, so that a bad count changes nothing.
  std::int64_t P = 0;
  if (!readpermutationcount(f.NEdit, P)) return;
  const int index = f.corrCombo->currentIndex();
  f.errflag = 0;
  runguarded(
      [&] {
        Tbusyguard busy(window, f.processing, {f.recomputeButton, f.bottomPanel->closeButton},
                        f.TMSFMXProgressBar1);
        busy.progress(0);
        QString report = heading + QStringLiteral("<br><br>") +
                         line(QStringLiteral("<b>Permutation <i>N</i>:</b>"), QString::number(P)) +
                         QStringLiteral("<br>");
        for (const bool factorA : {true, false}) {
          report += QStringLiteral("<b>Factor ") + (factorA ? f.arr->group1name : f.arr->group2name) +
                    QStringLiteral("</b><br>");
          double R = 0, p = 1;
          if (!test(factorA, index, P, busy, R, p)) {
            f.errflag = 1;
            return;
          }
          report += line(QStringLiteral("<b><i>R</i>:</b>"), QString::fromStdString(formatg(R, 5))) +
                    line(QStringLiteral("<b><i>p</i> (same):</b>"), QString::fromStdString(formatg(p, 5)));
          if (factorA) report += QStringLiteral("<br>");
        }
        f.TMSFMXHTMLText1->settext(report + closing);
      },
      {}, fpcheck::off);
}

}  // namespace lumo
