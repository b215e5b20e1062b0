/*
 * Analyses two factors measured on the same subjects, testing each effect against its own
 * interaction with the subjects. repmeasanova first makes sure that every subject has exactly one
 * value in every cell, then derives all sums of squares from cell, level and subject totals. The
 * window keeps its copy in arr, and its twoanova moves the level counts, cell means and report
 * into the window only when the result has no error. columnsplot draws from those members, so it
 * follows a successful twoanova.
 */
#include "analyses/univariate/twowayrepmeasUnit.h"

#include <QTabWidget>
#include <cmath>
#include <utility>

#include "analyses/univariate/anovalines.h"
#include "app/bottompanel.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/reportview.h"
#include "app/windoworder.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Starts at 1 because element 0 of these arrays is unused; the matrix version below skips row and
// column 0 likewise.
double sumofsquares(const TarrayD& v) {
  double s = 0;
  for (std::ptrdiff_t i = 1; i < v.length(); ++i)
    s += v[i] * v[i];
  return s;
}

double sumofsquares(const TarrayDD& m) {
  double s = 0;
  for (std::ptrdiff_t i = 1; i < m.length(); ++i)
    for (std::ptrdiff_t j = 1; j < m.width(); ++j)
      s += m[i][j] * m[i][j];
  return s;
}

}  // namespace

// Returns early with error set and no report when the design or the values cannot be tested. The
// formulas hold only for complete data, so the checks have to come before the sums.
Trepmeasanova repmeasanova(const Tmyarray& arr) {
  Trepmeasanova q;
  const int a = arr.numgroups1, b = arr.numgroups2, n = arr.numgroups3, M = arr.numrows;
  const QString once =
      QStringLiteral("Each subject must have exactly one entry for each combination of levels");
  // A factor of one level leaves its effect no degrees of freedom, and a single subject leaves
  // none to the error terms that every effect is tested against.
  for (const auto& [levels, name] : {std::pair{a, &arr.group1name}, std::pair{b, &arr.group2name}})
    if (levels < 2) {
      q.error = onelevelmessage(*name);
      return q;
    }
  if (n < 2) {
    q.error =
        QStringLiteral("Column \"%1\" has one subject: at least two subjects are needed").arg(arr.group3name);
    return q;
  }
  if (M % (a * b) != 0) {
    q.error = once;
    return q;
  }
  for (int i = 1; i <= M; ++i)
    if (ismissing(arr.arr.at(i, 1))) {
      q.error = QStringLiteral("Missing values not supported");
      return q;
    }
  // Every subject once in every cell: M = a b n entries, none twice.
  Tarray<std::uint8_t> seen(static_cast<std::ptrdiff_t>(a) * b * n + 1, 0);
  // The right number of rows is not enough, as one combination could occur twice and another not
  // at all. With M = a b n and no repeat, every combination must be present.
  bool complete = M == a * b * n;
  for (int i = 1; i <= M && complete; ++i) {
    // Numbers the combinations from 1 to a b n, B running fastest. With a = 2 and b = 3, subject 2
    // at A 1 and B 2 gives (1 * 2 + 0) * 3 + 2 = 8.
    const std::ptrdiff_t k =
        (static_cast<std::ptrdiff_t>(arr.group3nums.at(i) - 1) * a + arr.group1nums.at(i) - 1) * b +
        arr.group2nums.at(i);
    if (seen.at(k)) complete = false;
    seen.at(k) = 1;
  }
  if (!complete) {
    q.error = once;
    return q;
  }
  q.a = a;
  q.b = b;
  q.n = n;
  // Totals by cell, by A level and subject, and by B level and subject. The single-factor and
  // subject totals are added up from these instead of from the rows.
  TarrayDD T(a + 1, b + 1, 0.0), AS(a + 1, n + 1, 0.0), BS(b + 1, n + 1, 0.0);
  TarrayD At(a + 1, 0.0), Bt(b + 1, 0.0), St(n + 1, 0.0);
  // The sums are taken about the grand mean, exact for values near 1e15; the cell means add it back.
  double shift = 0;
  for (int i = 1; i <= M; ++i)
    shift += arr.arr.at(i, 1);
  shift /= M;
  double G = 0, Y = 0;
  for (int i = 1; i <= M; ++i) {
    const int ai = arr.group1nums.at(i), bj = arr.group2nums.at(i), s = arr.group3nums.at(i);
    const double x = arr.arr.at(i, 1) - shift;
    T.at(ai, bj) += x;
    AS.at(ai, s) += x;
    BS.at(bj, s) += x;
    G += x;
    Y += x * x;
  }
  for (int i = 1; i <= a; ++i)
    for (int j = 1; j <= b; ++j) {
      At[i] += T[i][j];
      Bt[j] += T[i][j];
    }
  for (int i = 1; i <= a; ++i)
    for (int s = 1; s <= n; ++s)
      St[s] += AS[i][s];
  q.meang = TarrayDD(a + 1, b + 1, 0.0);
  for (int i = 1; i <= a; ++i)
    for (int j = 1; j <= b; ++j)
      q.meang[i][j] = T[i][j] / n + shift;
  // Each term is the sum of squared totals divided by the number of values in one total: an A
  // total holds b * n values, a cell total n, an A-by-subject total b.
  const double bA = sumofsquares(At) / (b * n), bB = sumofsquares(Bt) / (a * n);
  const double bAB = sumofsquares(T) / n, bS = sumofsquares(St) / (a * b);
  const double bAS = sumofsquares(AS) / b, bBS = sumofsquares(BS) / a;
  const double CT = G * G / (double(a) * b * n);
  // Each interaction is its joint term less the terms of its parts, with CT added back because it
  // was taken off once too often.
  const double ssA = bA - CT, ssB = bB - CT, ssAB = bAB - bA - bB + CT;
  const double ssAS = bAS - bA - bS + CT, ssBS = bBS - bB - bS + CT;
  // The three-way remainder serves as the error for A x B.
  const double ssABS = Y - bAB - bAS - bBS + bA + bB + bS - CT;
  const double ssT = Y - G * G / M;
  const int dfA = a - 1, dfB = b - 1, dfAB = (a - 1) * (b - 1);
  // For a = 2, b = 3 and n = 4 the effects have 1, 2 and 2 and the error terms 3, 6 and 6, which
  // add up to 20. The other 3 of the total's 23 belong to the differences between subjects, which
  // the report does not list, so its lines do not add up to the total.
  const int dfAS = (a - 1) * (n - 1), dfBS = (b - 1) * (n - 1), dfABS = (a - 1) * (b - 1) * (n - 1);
  const double msA = ssA / dfA, msB = ssB / dfB, msAB = ssAB / dfAB;
  const double msAS = ssAS / dfAS, msBS = ssBS / dfBS, msABS = ssABS / dfABS;
  // Each effect is tested against its own interaction with the subjects: one of no variance (the
  // subjects respond alike to every level) gives no F ratio.
  for (const auto& [ms, term] :
       {std::pair{msAS, "A x subj"}, std::pair{msBS, "B x subj"}, std::pair{msABS, "A x B x sub"}})
    if (ms <= 0) {
      q.error =
          QStringLiteral("Zero variance in the error term \"%1\" - ANOVA failed").arg(QLatin1String(term));
      return q;
    }
  const double FA = msA / msAS, FB = msB / msBS, FAB = msAB / msABS;
  // Values too large for the sums: the floating-point check reports the fault, and nothing past it
  // runs, as under a trap.
  if (!std::isfinite(FA) || !std::isfinite(FB) || !std::isfinite(FAB)) {
    q.error = QStringLiteral("Invalid floating point operation");
    return q;
  }
  QString s = anovaheader();
  // Each p value takes the degrees of freedom of the error term that its F was divided by.
  s += anovaeffectline(QStringLiteral("Factor A"), ssA, dfA, msA, FA, fuppertail(FA, dfA, dfAS));
  s += anovaeffectline(QStringLiteral("Factor B"), ssB, dfB, msB, FB, fuppertail(FB, dfB, dfBS));
  s += anovaeffectline(QStringLiteral("A x B"), ssAB, dfAB, msAB, FAB, fuppertail(FAB, dfAB, dfABS));
  s += anovaerrorline(QStringLiteral("A x subj"), ssAS, dfAS, msAS);
  s += anovaerrorline(QStringLiteral("B x subj"), ssBS, dfBS, msBS);
  s += anovaerrorline(QStringLiteral("A x B x sub"), ssABS, dfABS, msABS);
  s += QStringLiteral("<b>Total:</b>") + anovatab(100) + anovanum(ssT, 6) + anovatab(200) +
       QString::number(M - 1);
  q.report = s;
  return q;
}

TtwowayrepmeasForm::TtwowayrepmeasForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("twowayrepmeasForm"),
                     QStringLiteral("Two-way repeated measures ANOVA"), 541, 409);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);
  anova_HTMLText =
      addreporttab(TabControl1, QStringLiteral("anova_HTMLText"), QStringLiteral("Two-way ANOVA"));
  means = addmeanspage(TabControl1, this, [this] { columnsplot(); });
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("twowayrepmeas.html"));
  placecontent(this, Layout1, bottomPanel);
  bottomPanel->copyhandler = [this] { copyshownresult(Layout1, {means.PaintBox1}); };
  TabControl1->setCurrentIndex(0);
}

TtwowayrepmeasForm::~TtwowayrepmeasForm() {
  // The main window may already be gone when this one is destroyed, so it is checked before the
  // copy is handed back.
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void TtwowayrepmeasForm::execute() {
  if (!takegroupedcopy(
          this, arr, 3,
          QStringLiteral("Must have at least 4 rows and exactly 4 columns (three group columns, one data)"),
          true))
    return;
  M = arr->numrows;
  if (!twoanova()) {
    hide();
    return;
  }
  columnsplot();
  TabControl1->update();
  show();
  bringtofront(this);
}

bool TtwowayrepmeasForm::twoanova() {
  if (!arr) return false;
  Trepmeasanova q;
  bool ok = false;
  // q is a local, so a failed run or a design with an error leaves the members and the report as
  // they were.
  runguarded([&] { q = repmeasanova(*arr); },
             [&] {
               if (!q.error.isEmpty()) {
                 platform::showerror(q.error);
                 return;
               }
               ok = true;
               r = q.a;
               c = q.b;
               meang = q.meang;
               anova_HTMLText->settext(q.report);
             });
  return ok;
}

void TtwowayrepmeasForm::columnsplot() {
  plotcopymeans(means, arr.get(), meang, r, c, [this] { columnsplot(); });
}

}  // namespace lumo
