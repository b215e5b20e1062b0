#include "app/placeholderUnit.h"

#include <QMap>
#include <array>

#include "app/getform.h"
#include "app/mainUnit.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// Every command window is built now, so no placeholder is left; tests still install stand-ins.
const std::array<Tplaceholderrow, 0> rows{};

std::span<const Tplaceholderrow> standins;

QMap<QString, QString>& checkfailures() {
  static QMap<QString, QString> failures;
  return failures;
}

}  // namespace

std::span<const Tplaceholderrow> placeholdertable() { return rows; }

const Tplaceholderrow* findplaceholder(const QString& classname) {
  for (const Tplaceholderrow& row : rows)
    if (classname == QLatin1String(row.classname)) return &row;
  return findstandin(classname);
}

void setstandins(std::span<const Tplaceholderrow> rows) { standins = rows; }

const Tplaceholderrow* findstandin(const QString& classname) {
  for (const Tplaceholderrow& row : standins)
    if (classname == QLatin1String(row.classname)) return &row;
  return nullptr;
}

void setplaceholdercheck(const QString& classname, const QString& failure) {
  if (failure.isEmpty())
    checkfailures().remove(classname);
  else
    checkfailures()[classname] = failure;
}

Tplaceholderform::Tplaceholderform(const Tplaceholderrow& row, QWidget* owner)
    : QWidget(owner, Qt::Window), row_(row) {
  setWindowTitle(QString::fromUtf8(row.caption));
  // TpcaForm is pcaForm, as the other windows are named.
  setObjectName(classname().mid(1));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(400, 300);
}

Tplaceholderform::~Tplaceholderform() = default;

int Tplaceholderform::copiesheld() const {
  return (arr_ != nullptr) + (columns_ != nullptr);
}

void Tplaceholderform::release() {
  freearray(arr_);
  freecolumns(columns_);
}

void Tplaceholderform::showwindow() {
  show();
  bringtofront(this);
}

// A window whose input failed holds no copy and is not on screen, so nothing can recompute from a
// copy that is gone.
void Tplaceholderform::fail() {
  release();
  // close() leads to deletion through WA_DeleteOnClose, but Qt defers it, so execute can still
  // return through this object.
  if (row_.onfail == Tonfail::closes)
    close();
  else
    hide();
}

bool Tplaceholderform::takecopy(int& numrows, int& numcolumns) {
  TmainForm& form = *mainForm();
  // Zeroed first, so a run recorded after a failed copy shows 0 x 0.
  numrows = numcolumns = 0;
  switch (row_.copy) {
  case Tcopy::none:
    return true;
  case Tcopy::matrix:
  case Tcopy::matrixempty:
    if (!form.getarray(arr_, row_.copy == Tcopy::matrixempty)) return false;
    numrows = arr_->numrows;
    numcolumns = arr_->numcolumns;
    return true;
  case Tcopy::columns:
  case Tcopy::columnsandmatrix:
    if (!form.getcolumns(columns_)) return false;
    if (row_.copy == Tcopy::columnsandmatrix && !form.getarray(arr_, true)) return false;
    numrows = columns_->numrows;
    numcolumns = columns_->numcolumns;
    return true;
  case Tcopy::boundcolumns: {
    int toprow = 0, botrow = 0, leftcol = 0, rightcol = 0;
    int n = form.boundselected(toprow, botrow, leftcol, rightcol);
    if (n != 1 && n != 2) {
      platform::showerror(QStringLiteral("One or two columns required"));
      return false;
    }
    // Both bounds are inclusive: rows 3 to 7 give 5. Only the size is noted here; no copy is held.
    numrows = botrow - toprow + 1;
    numcolumns = n;
    return true;
  }
  }
  return false;
}

void Tplaceholderform::execute(int argument) {
  int numrows = 0, numcolumns = 0;
  switch (row_.special) {
  case Tspecial::showsfirst:
    showwindow();
    // The result is ignored: the window stays up and the run is recorded even when the copy fails.
    takecopy(numrows, numcolumns);
    break;
  case Tspecial::showsanyway: {
    int toprow = 0, botrow = 0, leftcol = 0, rightcol = 0;
    if (mainForm()->boundselected(toprow, botrow, leftcol, rightcol) > 0) takecopy(numrows, numcolumns);
    showwindow();
    break;
  }
  case Tspecial::alwaysshows:
    showwindow();
    break;
  case Tspecial::none:
  case Tspecial::asksfile: {
    if (!takecopy(numrows, numcolumns)) {
      fail();
      return;
    }
    // Asked only after a good copy, so a failing copy reports its own message and not this one.
    if (QString failure = checkfailures().value(classname()); !failure.isEmpty()) {
      platform::showerror(failure);
      fail();
      return;
    }
    if (row_.special == Tspecial::asksfile) {
      file_ = platform::getopenfilename(QStringLiteral("Open"), QStringLiteral("All files (*)"));
      // An empty name means the dialog was cancelled; the copy is released and onfail decides
      // between closing and hiding.
      if (file_.isEmpty()) {
        fail();
        return;
      }
    }
    showwindow();
    break;
  }
  }
  calls_.push_back({argument, numrows, numcolumns});
}

Tplaceholderform* getplaceholder(const QString& classname, QWidget* owner) {
  const Tplaceholderrow* row = findplaceholder(classname);
  if (!row) return nullptr;
  return getformwhere<Tplaceholderform>([&](Tplaceholderform* w) { return w->classname() == classname; },
                                        [&] { return new Tplaceholderform(*row, owner); });
}

}  // namespace lumo
