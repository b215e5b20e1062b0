/*
 * Runs the date and time conversion as a user would and compares the results as text. The bench
 * fills the sheet, runs the command on a range, sets list boxes, presses Convert and reads back
 * the first column of the result grid. List settings stay in force between conversions on one
 * bench, so later calls name just what changes and their order matters.
 */
#include <gtest/gtest.h>

#include <QListWidget>

#include "analyses/timeseries/timetransUnit.h"
#include "app/resultgrid.h"
#include "sheet/gridmodel.h"
#include "support/commandbench.h"

using namespace lumo;
using namespace lumo::test;

namespace test_timetrans {

const QString conversion = "Timeseries/Date/time conversion";

class timebench : public commandbench<TtimetransForm> {
public:
  timebench() : commandbench(conversion) {}
  // The cells from the first data cell on (lines by "\n", cells by "\t"), the range selected and the
  // command run.
  TtimetransForm* start(const QString& cells, const QString& range) {
    fill(cells);
    return run(range);
  }
  // The converted column after the list boxes are set and Convert is pressed.
  QStringList convert(std::initializer_list<std::pair<const char*, const char*>> settings) {
    // Settings are applied in the order given; an empty list converts with whatever the window
    // already shows.
    for (auto [name, value] : settings)
      setoption(name, value);
    // Messages from the start and from the settings are dropped here, so errors() afterwards holds
    // what this press of Convert raised.
    messages().clear();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can return only from a function of
    // type void.
    EXPECT_TRUE(click("goButton"));
    auto* w = qobject_cast<TtimetransForm*>(commandwindow());
    QStringList out;
    // Without the window the loop does not run and an empty list comes back, so the caller's
    // comparison fails instead of a null pointer being read.
    for (int r = 0; w && r < w->timeGrid->rowcount(); ++r)
      out << w->timeGrid->cell(0, r);
    return out;
  }
  std::vector<QString> errors() { return messages().texts(); }
};

// Day numbers: Python's (date(y, m, d) - date(1858, 11, 17)).days, the modified Julian day: 56883
// for 2014-08-14; from 1 January of year 0 (a leap year of the Gregorian calendar run backwards)
// date(2014, 8, 14).toordinal() - 1 + 366 = 735824 days, / 365.2425 = 2014.61768551031.
TEST(timetrans, datesofonecolumn) {
  timebench bench;
  TtimetransForm* w = bench.start("2014/8/14\n2014/8/15", "A1:A2");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Time transformation");
  EXPECT_FALSE(w->col2ListBox->isEnabled());
  EXPECT_EQ(w->col1ListBox->currentRow(), 0);
  EXPECT_EQ(w->col2ListBox->currentRow(), 3);
  EXPECT_EQ(w->col2ListBox->item(3)->text(), "Hours:mins:secs: 16:45:32.76");
  // Nothing is set, so this checks the opening choices: zero is the earlier date and the unit is
  // the year.
  EXPECT_EQ(bench.convert({}), (QStringList{"0", "0.00273790700698851"}));  // 1 / 365.2425
  // A Julian day is the modified one plus 2400000.5, and a date without a time counts from
  // midnight: 56883 + 2400000.5 = 2456883.5.
  EXPECT_EQ(bench.convert({{"startListBox", "Julian day"}, {"outListBox", "Days"}}),
            (QStringList{"2456883.5", "2456884.5"}));
  EXPECT_EQ(bench.convert({{"startListBox", "Year 0"}, {"outListBox", "Years"}}).value(0),
            "2014.61768551031");
  // 14 August is day 226 of 2014, and 1 January counts as 0, which gives 225.
  EXPECT_EQ(bench.convert({{"startListBox", "Start of first year"}, {"outListBox", "Days"}}),
            (QStringList{"225", "226"}));
  EXPECT_EQ(bench.convert({{"startListBox", "Smallest given time"}, {"outListBox", "Hours"}}),
            (QStringList{"0", "24"}));
  // The start is still the smallest given time from the call before; one day is 24 * 3600 = 86400
  // seconds.
  EXPECT_EQ(bench.convert({{"outListBox", "seconds"}}), (QStringList{"0", "86400"}));
  EXPECT_TRUE(bench.errors().empty());
}

// A day from 1 to 31 is accepted in a shorter month and runs on into the next: 31 February is 30
// days after 1 February, so it equals 3 March in 2014.
TEST(timetrans, daysarenotcheckedagainstthemonth) {
  timebench bench;
  ASSERT_TRUE(bench.start("31/2/2014\n3/3/2014", "A1:A2"));
  // 2014-03-03 is MJD 56719.
  EXPECT_EQ(bench.convert({{"col1ListBox", "Day/Month/Year: 14/8/2014"},
                           {"startListBox", "Julian day"},
                           {"outListBox", "Days"}}),
            (QStringList{"2456719.5", "2456719.5"}));
}

// 2014/8/14 16:45:30.5 is the zero: the earlier 06:00 and 03:00 lie on later days. By hand:
// 24 + 6 - 16.7584722 h and 48 + 3 - 16.7584722 h.
TEST(timetrans, datesandtimesintwocolumns) {
  timebench bench;
  TtimetransForm* w = bench.start("2014/8/15\t06:00:00\n2014/8/14\t16:45:30.5\n2014/8/16\t03:00:00", "A1:B3");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->col2ListBox->isEnabled());
  EXPECT_EQ(bench.convert({{"outListBox", "Hours"}}),
            (QStringList{"13.2415277777778", "0", "34.2415277777778"}));
  // Hours are still the unit. Zero moves to midnight of 14 August, the earliest date though it
  // stands in the second row: 24 + 6 = 30 and 48 + 3 = 51.
  EXPECT_EQ(bench.convert({{"startListBox", "Start of first day"}}),
            (QStringList{"30", "16.7584722222222", "51"}));
  // The times first, the dates second.
  bench.setcells(firstdatacol, firstdatarow, {"06:00:00", "16:45:30.5", "03:00:00"});
  // The window stays open while the cells change, so the next Convert has to read the sheet again.
  // The moments are the same, hence the same hours.
  bench.setcells(firstdatacol + 1, firstdatarow, {"2014/8/15", "2014/8/14", "2014/8/16"});
  EXPECT_EQ(bench.convert({{"col1ListBox", "Hours:mins:secs: 16:45:32.76"},
                           {"col2ListBox", "Year/Month/Day: 2014/8/14"},
                           {"startListBox", "Smallest given time"}}),
            (QStringList{"13.2415277777778", "0", "34.2415277777778"}));
  // Two time columns are refused, and the grid keeps the result of the conversion before, so the
  // old numbers are read back.
  EXPECT_EQ(bench.convert({{"col2ListBox", "Hours:minutes: 16:45"}}),
            (QStringList{"13.2415277777778", "0", "34.2415277777778"}));
  EXPECT_EQ(bench.errors(),
            std::vector<QString>{"Error: Can not have days in both columns or time in both columns"});
}

// 24:00 is a legal time and means the end of the day, 1440 minutes. Against the smallest time,
// 0:30, each value drops by 30: 1005 becomes 975.
TEST(timetrans, timesofonecolumn) {
  timebench bench;
  ASSERT_TRUE(bench.start("16:45\n24:00\n0:30", "A1:A3"));
  EXPECT_EQ(bench.convert({{"col1ListBox", "Hours:minutes: 16:45"},
                           {"startListBox", "Start of first day"},
                           {"outListBox", "Minutes"}}),
            (QStringList{"1005", "1440", "30"}));
  EXPECT_EQ(bench.convert({{"startListBox", "Smallest given time"}}), (QStringList{"975", "1410", "0"}));
  EXPECT_TRUE(bench.errors().empty());
}

TEST(timetrans, illegalcells) {
  // The cases go just past a limit (minute 60, second 60, hour 25, month 13, day 32) or have the
  // wrong form: seconds under a format without them, an empty cell, dashes for slashes.
  const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
      // cells, first list, message
      {"23:59\n23:60", "Hours:minutes: 16:45", "Error: Illegal time"},
      {"16:45:59.9\n16:45:60", "Hours:mins:secs: 16:45:32.76", "Error: Illegal time"},
      {"16:45:30\n16:45", "Hours:minutes: 16:45", "Error: Illegal time"},
      {"25:00\n1:00", "Hours:minutes: 16:45", "Error: Illegal time"},
      {"2014/8/14\n\n2014/8/16", "Year/Month/Day: 2014/8/14", "Error: Illegal date"},
      {"2014/13/1\n2014/1/1", "Year/Month/Day: 2014/8/14", "Error: Illegal date"},
      {"2014/1/32\n2014/1/1", "Year/Month/Day: 2014/8/14", "Error: Illegal date"},
      {"2014-1-1\n2014/1/1", "Year/Month/Day: 2014/8/14", "Error: Illegal date"},
  };
  for (const auto& [cells, kind, message] : cases) {
    SCOPED_TRACE(cells);
    timebench bench;
    ASSERT_TRUE(bench.start(cells, "A1:A3"));
    bench.convert({{"col1ListBox", kind}});
    // The whole list is compared, so a second message would fail the test too.
    EXPECT_EQ(bench.errors(), std::vector<QString>{message});
  }
}

TEST(timetrans, selectedcolumns) {
  {
    timebench bench;
    TtimetransForm* w = bench.start("2014/8/14\t1:00\t2:00", "A1:C1");
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    // No conversion has cleared the messages, so this one comes from running the command itself;
    // the window object exists but stays hidden.
    EXPECT_EQ(bench.errors(), std::vector<QString>{"Error: One or two columns required"});
  }
  // Columns B and D marked: D is the second column, not C beside B.
  timebench bench;
  // Columns A and C hold text that is neither a date nor a time, so reading either by mistake
  // could not give the expected hours.
  bench.fill("x\t2014/8/15\tjunk\t06:00:00\nx\t2014/8/14\tjunk\t16:45:30.5\nx\t2014/8/16\tjunk\t03:00:00");
  bench.selectcolumns({firstdatacol + 1, firstdatacol + 3});
  // The command is run directly because start() would select one block of cells and lose the two
  // separate columns.
  ASSERT_EQ(bench.command(conversion).status, workbench::outcome::ran);
  auto* w = qobject_cast<TtimetransForm*>(bench.commandwindow());
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_EQ(w->numcols, 2);
  EXPECT_EQ(bench.convert({{"outListBox", "Hours"}}),
            (QStringList{"13.2415277777778", "0", "34.2415277777778"}));
}

}  // namespace test_timetrans
