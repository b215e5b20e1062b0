// Timeseries > "Date/time conversion": one or two spreadsheet columns of calendar dates and clock
// times, as text, turned into the time elapsed since a chosen zero in a chosen unit.
#pragma once

#include <QString>
#include <QWidget>

class QListWidget;
class QPushButton;

namespace lumo {

class Tbottompanel;
class Tresultgrid;

// The parsers of one cell: err 0 on success, else 1 to 5 for the part that failed.
void split_year_month_day(const QString& s, int& year, int& month, int& day, int& err);
void split_day_month_year(const QString& s, int& year, int& month, int& day, int& err);
void split_hour_min(const QString& s, int& hour, int& minute, int& err);
void split_hour_min_sec(const QString& s, int& hour, int& minute, double& second, int& err);
// The modified Julian day number of a date (Julian day - 2400000.5), in the Gregorian calendar
// unless juliancal.
int julianday(int year, int month, int day, bool juliancal);

class TtimetransForm : public QWidget {
  Q_OBJECT
public:
  explicit TtimetransForm(QWidget* owner);

  void execute();
  void goButtonClick();

  int M = 0;        // the rows converted
  int numcols = 0;  // the selected columns holding text, 1 or 2
  int top = 0;      // the first grid row
  int left = 0;     // the first grid column
  int second = 0;   // the grid column of the second one

  QWidget* Layout1;
  QListWidget *col1ListBox, *col2ListBox, *outListBox, *startListBox;
  QPushButton* goButton;
  Tresultgrid* timeGrid;
  Tbottompanel* bottomPanel;
};

}  // namespace lumo
