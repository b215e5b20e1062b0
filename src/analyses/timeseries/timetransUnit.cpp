/*
 * Converts dates and times, written as text in one or two spreadsheet columns, to numbers in a
 * chosen unit counted from a chosen start. execute settles which columns and rows are meant and
 * shows the window. goButtonClick then reads those cells afresh at each press, splits and checks
 * them, finds the earliest entry, derives the zero point from it and fills the table. Dates become
 * whole day numbers through julianday and times become seconds of the day, and the two are joined
 * in the last loop. One illegal cell ends the conversion with a message.
 */
#include "analyses/timeseries/timetransUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>
#include <vector>

#include "app/bottompanel.h"
#include "app/mainUnit.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"
#include "sheet/gridmodel.h"
#include "sheet/gridselection.h"
#include "sheet/maingrid.h"

namespace lumo {

namespace {

// These are row numbers in the two column lists, whose order must stay dates first (0 and 1), then
// times (2 and 3).
enum { daymonthyearitem = 1, hourminitem = 2 };
bool isdateitem(int item) { return item <= daymonthyearitem; }

// s split at the first two separators: the three parts, or false when one is missing.
bool splitthree(const QString& s, QChar sep, QString& a, QString& b, QString& c, int& err) {
  // err is 1 without any separator and 2 with just one; on success it is left for the caller to
  // set. Further separators stay in the last part, so 1/2/3/4 gives 3/4 there, which is then
  // refused as a number.
  const qsizetype i = s.indexOf(sep);
  if (i < 0) {
    err = 1;
    return false;
  }
  const qsizetype j = s.indexOf(sep, i + 1);
  if (j < 0) {
    err = 2;
    return false;
  }
  a = s.left(i);
  b = s.mid(i + 1, j - i - 1);
  c = s.mid(j + 1);
  return true;
}

namespace timetransunit {
// A whole number, blanks around it allowed.
bool wholenumber(const QString& s, int& value) {
  bool ok = false;
  // Empty text, or a number too large for an int, fails and leaves 0 in value.
  value = s.trimmed().toInt(&ok);
  return ok;
}
}  // namespace timetransunit

// The test stops at the first bad part, so the parts after it are not written. err 3, 4 or 5 tells
// which of the three failed, in the order they stand in the text.
void readparts(const QString& a, const QString& b, const QString& c, int& x, int& y, int& z, int& err) {
  err = !timetransunit::wholenumber(a, x)   ? 3
        : !timetransunit::wholenumber(b, y) ? 4
        : !timetransunit::wholenumber(c, z) ? 5
                                            : 0;
}

}  // namespace

// The parts are checked for being whole numbers, not for their range; that is left to the caller.
void split_year_month_day(const QString& s, int& year, int& month, int& day, int& err) {
  QString a, b, c;
  if (splitthree(s, u'/', a, b, c, err)) readparts(a, b, c, year, month, day, err);
}

// The text order differs but the output order does not: 14/8/2014 gives day 14, month 8 and year
// 2014.
void split_day_month_year(const QString& s, int& year, int& month, int& day, int& err) {
  QString a, b, c;
  if (splitthree(s, u'/', a, b, c, err)) readparts(a, b, c, day, month, year, err);
}

void split_hour_min(const QString& s, int& hour, int& minute, int& err) {
  const qsizetype i = s.indexOf(u':');
  // Everything after the first colon must be the minutes, so 16:45:32 fails with 4.
  err = i < 0                                               ? 1
        : !timetransunit::wholenumber(s.left(i), hour)      ? 3
        : !timetransunit::wholenumber(s.mid(i + 1), minute) ? 4
                                                            : 0;
}

void split_hour_min_sec(const QString& s, int& hour, int& minute, double& second, int& err) {
  QString a, b, c;
  if (!splitthree(s, u':', a, b, c, err)) return;
  // Only the seconds may have a fraction, written with the decimal separator in force; infinities
  // and NaN are refused.
  err = !timetransunit::wholenumber(a, hour)     ? 3
        : !timetransunit::wholenumber(b, minute) ? 4
        : !strictstrtofloat(c.trimmed().toStdString(), decimalseparator(), second) || !std::isfinite(second)
            ? 5
            : 0;
}

// Day number counted from 17 November 1858, which is the Julian date less 2400000.5. For 2014/8/14
// the terms are 2458132 + 275 + 14 - 13 - 2401525 = 56883.
int julianday(int year, int month, int day, bool juliancal) {
  // January and February count as months 13 and 14 of the year before, so that a leap day comes at
  // the end of the counted year.
  if (month <= 2) {
    --year;
    month += 12;
  }
  int B = 0;
  // The Gregorian calendar drops three leap days in 400 years, which B corrects: for 2014, A is 20
  // and B is 2 - 20 + 5 = -13.
  if (!juliancal) {
    const int A = year / 100;
    B = 2 - A + A / 4;
  }
  return static_cast<int>(std::trunc((year + 4716) * 365.25)) +
         static_cast<int>(std::trunc((month + 1) * 30.6001)) + day + B - 2401525;
}

TtimetransForm::TtimetransForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("timetransForm"), QStringLiteral("Time transformation"), 620, 400);
  Layout1 = withname(new QWidget(this), "Layout1");
  auto* layout = new QHBoxLayout(Layout1);
  auto* options = new QGridLayout;
  const QStringList kinds{QStringLiteral("Year/Month/Day: 2014/8/14"),
                          QStringLiteral("Day/Month/Year: 14/8/2014"), QStringLiteral("Hours:minutes: 16:45"),
                          QStringLiteral("Hours:mins:secs: 16:45:32.76")};
  // Each list takes two grid rows, its caption and the box below, so the pairs start at rows 0 and
  // 2 and the button goes in row 4.
  auto list = [&](const char* name, const char* caption, const QStringList& items, int row, int col) {
    auto* box = withname(new QListWidget, name);
    box->addItems(items);
    options->addWidget(new QLabel(QLatin1String(caption)), row, col);
    options->addWidget(box, row + 1, col);
    return box;
  };
  col1ListBox = list("col1ListBox", "First column contains:", kinds, 0, 0);
  col2ListBox = list("col2ListBox", "Second column contains:", kinds, 0, 1);
  // The row numbers of this list and the next are the cases of the switches in goButtonClick, so
  // the orders must agree.
  outListBox = list("outListBox", "Output unit:",
                    {QStringLiteral("Years"), QStringLiteral("Days"), QStringLiteral("Hours"),
                     QStringLiteral("Minutes"), QStringLiteral("seconds")},
                    2, 0);
  startListBox =
      list("startListBox", "Starting (zero) time:",
           {QStringLiteral("Smallest given time"), QStringLiteral("Start of first day"),
            QStringLiteral("Start of first year"), QStringLiteral("Year 0"), QStringLiteral("Julian day")},
           2, 1);
  goButton = withname(new QPushButton(QStringLiteral("Convert")), "goButton");
  goButton->setAutoDefault(false);
  options->addWidget(goButton, 4, 0);
  layout->addLayout(options);
  timeGrid = withname(new Tresultgrid(Layout1), "timeGrid");
  timeGrid->setSelectionMode(QAbstractItemView::NoSelection);
  timeGrid->setsize(1, 0);
  layout->addWidget(timeGrid, 1);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("datetime.html"));
  placecontent(this, Layout1, bottomPanel);
  connect(goButton, &QPushButton::clicked, this, &TtimetransForm::goButtonClick);
}

void TtimetransForm::execute() {
  TmainForm* m = mainForm();
  if (!m) return;
  // A cell still being edited is completed first, so that its text is seen below.
  m->MainGrid->finishediting();
  // The dates and times are texts, so the spreadsheet's cells are read as they stand.
  const Tgridselection& sel = m->MainGrid->selection();
  const Tgridmodel& grid = m->grid();
  const int c0 = std::max(sel.left(), firstdatacol), c1 = std::min(sel.right(), grid.colcount() - 1);
  const int r0 = std::max(sel.top(), firstdatarow), r1 = std::min(sel.bottom(), grid.rowcount() - 1);
  // first and last span the filled rows of all the chosen columns together, so that two columns
  // share one row range.
  int first = INT_MAX, last = -1, found = 0;
  int cols[2] = {0, 0};
  for (int c = c0; c <= c1; ++c) {
    if (!sel.iscolumnselected(c)) continue;
    bool counted = false;
    for (int r = r0; r <= r1; ++r)
      if (!grid.cell(c, r).isEmpty()) {
        counted = true;
        first = std::min(first, r);
        last = std::max(last, r);
      }
    if (!counted) continue;
    // Columns past the second are counted, for the message below, but not kept.
    if (found < 2) cols[found] = c;
    ++found;
  }
  if (found != 1 && found != 2) {
    platform::showerror(QStringLiteral("One or two columns required"));
    hide();
    return;
  }
  numcols = found;
  left = cols[0];
  second = cols[1];
  top = first;
  // At least one filled cell was found, so M is 1 or more. An empty cell inside the range still
  // belongs to it and is refused at conversion.
  M = last - top + 1;
  col2ListBox->setEnabled(numcols == 2);
  col1ListBox->setCurrentRow(0);
  col2ListBox->setCurrentRow(3);
  outListBox->setCurrentRow(0);
  startListBox->setCurrentRow(0);
  show();
}

void TtimetransForm::goButtonClick() {
  TmainForm* m = mainForm();
  if (!m) return;
  m->MainGrid->finishediting();
  const Tgridmodel& grid = m->grid();
  timeGrid->setsize(1, M);

  const int item1 = col1ListBox->currentRow(), item2 = col2ListBox->currentRow();
  // A column number of -1 means that there are no dates, or no times.
  int datecol = -1, timecol = -1, dateitem = 0, timeitem = 0;
  if (numcols == 1) {
    (isdateitem(item1) ? datecol : timecol) = left;
    (isdateitem(item1) ? dateitem : timeitem) = item1;
  } else {
    // Two columns must be one of dates and one of times, in either order.
    if (isdateitem(item1) == isdateitem(item2)) {
      platform::showerror(QStringLiteral("Can not have days in both columns or time in both columns"));
      return;
    }
    datecol = isdateitem(item1) ? left : second;
    dateitem = isdateitem(item1) ? item1 : item2;
    timecol = isdateitem(item1) ? second : left;
    timeitem = isdateitem(item1) ? item2 : item1;
  }
  // The sheet may have shrunk since execute; a cell no longer there reads as empty and is refused
  // like any other empty one.
  auto text = [&](int c, int r) -> QString {
    return c < grid.colcount() && r < grid.rowcount() ? grid.cell(c, r) : QString();
  };

  const auto n = static_cast<std::size_t>(M);
  std::vector<int> years(n), months(n), days(n);
  std::vector<double> seconds(n);
  std::size_t earliest = 0;
  if (datecol >= 0) {
    for (std::size_t i = 0; i < n; ++i) {
      const QString s = text(datecol, top + static_cast<int>(i));
      int err;
      if (dateitem == 0)
        split_year_month_day(s, years[i], months[i], days[i], err);
      else
        split_day_month_year(s, years[i], months[i], days[i], err);
      if (err != 0 || months[i] < 1 || months[i] > 12 || days[i] < 1 || days[i] > 31) {
        platform::showerror(QStringLiteral("Illegal date"));
        return;
      }
      auto key = [&](std::size_t k) { return std::tuple(years[k], months[k], days[k]); };
      // Tuples compare by year, then month, then day; among equal dates the first row is kept.
      if (key(i) < key(earliest)) earliest = i;
    }
  }
  double earliestsec = 0;
  if (timecol >= 0) {
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
      const QString s = text(timecol, top + static_cast<int>(i));
      int h, mi, err;
      double sec = 0;
      if (timeitem == hourminitem)
        split_hour_min(s, h, mi, err);
      else
        split_hour_min_sec(s, h, mi, sec, err);
      // err is tested first because h and mi may hold nothing yet when the split fails. Hour 24 is
      // accepted, so 24:00 can stand for the end of a day.
      if (err != 0 || h < 0 || h > 24 || mi < 0 || mi > 59 || sec < 0 || sec >= 60) {
        platform::showerror(QStringLiteral("Illegal time"));
        return;
      }
      // 16:45:32.76 gives 57600 + 2700 + 32.76 = 60332.76.
      seconds[i] = h * 3600.0 + mi * 60.0 + sec;
      // With dates, only the rows of the earliest date can hold the earliest time.
      const bool candidate = datecol < 0 || (years[i] == years[earliest] && months[i] == months[earliest] &&
                                             days[i] == days[earliest]);
      // any marks that a time has been taken; without it the starting 0 would stay below every
      // time later than midnight.
      if (candidate && (!any || seconds[i] < earliestsec)) {
        earliestsec = seconds[i];
        any = true;
      }
    }
  }

  double zeroday = 0, zerosec = 0;
  // zeroday is in the day numbers of julianday and zerosec in seconds of the day. Where zerosec
  // stays 0, counting starts at midnight, also for a column of times without dates.
  switch (startListBox->currentRow()) {
  case 0:
    if (datecol >= 0) zeroday = julianday(years[earliest], months[earliest], days[earliest], false);
    zerosec = earliestsec;
    break;
  case 1:
    if (datecol >= 0) zeroday = julianday(years[earliest], months[earliest], days[earliest], false);
    break;
  case 2:
    if (datecol >= 0) zeroday = julianday(years[earliest], 1, 1, false);
    break;
  case 3:
    // This is day -678941, so 2014/8/14 lies 56883 + 678941 = 735824 days after it.
    zeroday = julianday(0, 1, 1, false);
    break;
  default:
    // Subtracting this adds back the offset that julianday leaves out: 56883 becomes 2456883.5,
    // the Julian date at midnight.
    zeroday = -2400000.5;
    break;
  }

  const int unit = outListBox->currentRow();
  Tresultupdate update(*timeGrid);
  for (std::size_t i = 0; i < n; ++i) {
    // A missing column adds 0. The seconds may be negative, as when a later day has an earlier
    // hour than the start, and then reduce the day count.
    const double d = datecol >= 0 ? julianday(years[i], months[i], days[i], false) - zeroday : 0;
    const double s = timecol >= 0 ? seconds[i] - zerosec : 0;
    double v;
    switch (unit) {
    case 0:
      // 365.2425 is the mean length of a Gregorian year in days, so whole calendar years come out
      // close to whole numbers, not exactly.
      v = (d + s / 86400) / 365.2425;
      break;
    case 1:
      v = d + s / 86400;
      break;
    case 2:
      v = d * 24 + s / 3600;
      break;
    case 3:
      v = d * 1440 + s / 60;
      break;
    default:
      v = d * 86400 + s;
      break;
    }
    // Seconds since year 0 take 11 digits for present dates, so 15 digits still leave four
    // decimals.
    timeGrid->setcell(0, static_cast<int>(i), formatnumber(v, 15));
  }
}

}  // namespace lumo
