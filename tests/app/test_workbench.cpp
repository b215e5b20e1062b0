/*
 * Checks the harness that drives the program: selecting by spreadsheet notation, setting and
 * clicking controls as a user would, answering dialogs, listing labels, and running lumo-probe.
 * The first tests work inside this process and look at the grid, at a log of fired handlers or at
 * a dialog's result. The last passes files and argument lists to lumo-probe and sees just the exit
 * status and the output texts.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "app/mainUnit.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "support/filefixture.h"
#include "support/proberun.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

namespace lumo {
// Lets googletest print a selection in words when a comparison fails. The library finds it by
// argument-dependent lookup, so it has to stand in the namespace of Tgridselection.
void PrintTo(const Tgridselection& s, std::ostream* os) {
  *os << "columns " << s.left() << ".." << s.right() << " rows " << s.top() << ".." << s.bottom();
}
}  // namespace lumo

TEST(workbench, selectsinspreadsheetnotation) {
  workbench bench;
  const Tmaingrid& view = *bench.mainform().MainGrid;
  struct selectcase {
    const char* range;
    int left, top, right, bottom;
  };
  // Data cell A1 is grid cell (4, 3), so a letter adds its distance from A to 4 and a number, less
  // one, adds to 3: B2 is (5, 4) and Z99 is (29, 101). Corners given in reverse come out sorted,
  // C10:A1 as A1:C10.
  const selectcase good[] = {{"B2", 5, 4, 5, 4},
                             {"A1:C10", 4, 3, 6, 12},
                             {"C10:A1", 4, 3, 6, 12},
                             {"Z99", 29, 101, 29, 101},
                             {"all", 4, 3, 4, 3}};  // the empty sheet: its first data cell
  for (const selectcase& k : good) {
    QString error;
    EXPECT_TRUE(bench.select(k.range, &error)) << k.range << ": " << error.toStdString();
    EXPECT_EQ(view.selection(), Tgridselection::cellrange(k.left, k.top, k.right, k.bottom)) << k.range;
  }
  // Refused are a column past Z, a row past the 99 of the fresh sheet, small letters, row 0, a
  // missing or a third corner, and the empty text. Row 100 is a limit of the sheet and not of the
  // notation: lumo-probe selects B150 below in a longer file.
  for (const char* range : {"AA1", "A100", "a1", "A0", "A1:", "1A", "", "A1:B2:C3", "A-1"}) {
    QString error;
    EXPECT_FALSE(bench.select(range, &error)) << range;
    EXPECT_TRUE(error.contains(QString("\"%1\"").arg(range))) << error.toStdString();
  }
  // The used block: the data cells up to the last row and column holding one.
  bench.fill("1\t2\n\t\n5\t6", 5, 4);
  // The text covers columns 5 and 6 of rows 4 to 6, its middle line blank. The block still begins
  // at the first data cell, (4, 3), and runs across the blank row to (6, 6).
  EXPECT_TRUE(bench.select("all"));
  EXPECT_EQ(view.selection(), Tgridselection::cellrange(4, 3, 6, 6));
  EXPECT_EQ(bench.mainform().grid().cell(6, 6), "6");
  EXPECT_FALSE(bench.mainform().dirtyflag);  // a fixture, not a user's edit
}

namespace test_workbench {

// A window with one control of each kind the workbench sets, logging the handlers that fire.
struct controlwindow : QWidget {
  // Entries in the order the handlers ran. The test compares the whole list, so a missing, extra
  // or misplaced signal fails it.
  QStringList log;
  QComboBox* combo = new QComboBox(this);
  QCheckBox* check = new QCheckBox(this);
  QRadioButton* radio1 = new QRadioButton(this);
  QRadioButton* radio2 = new QRadioButton(this);
  QLineEdit* edit = new QLineEdit(this);
  QSpinBox* spin = new QSpinBox(this);
  QDoubleSpinBox* number = new QDoubleSpinBox(this);
  QPushButton* button = new QPushButton(this);
  QPushButton* off = new QPushButton(this);

  controlwindow() : QWidget(nullptr, Qt::Window) {
    // Keeps this window out of the count by which Qt quits the application when the last window
    // closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    const std::pair<QWidget*, const char*> names[] = {
        {combo, "methodCombo"},  {check, "logCheck"},       {radio1, "oneRadio"},
        {radio2, "twoRadio"},    {edit, "titleEdit"},       {spin, "countSpin"},
        {number, "levelNumber"}, {button, "computeButton"}, {off, "offButton"}};
    for (auto [w, name] : names) {
      w->setObjectName(name);
      layout->addWidget(w);
    }
    // The starting state is set before the connections below: adding items moves the combo's index
    // from -1 to 0, which would otherwise be logged.
    combo->addItems({"Euclidean", "Bray-Curtis"});
    radio1->setChecked(true);
    spin->setRange(0, 100);
    // The default range starts at 0 and would not take the -2.5 the test enters.
    number->setRange(-10, 10);
    off->setEnabled(false);
    // Qt sends activated and clicked, and textEdited further down, for a user's action and not for
    // setCurrentIndex, setChecked or setText. Their entries in the log thus show that the harness
    // acts through the control and does not merely assign its value.
    connect(combo, &QComboBox::activated, this, [this](int i) { log << QString("activated %1").arg(i); });
    connect(combo, &QComboBox::currentIndexChanged, this,
            [this](int i) { log << QString("index %1").arg(i); });
    connect(check, &QCheckBox::toggled, this, [this](bool on) { log << QString("toggled %1").arg(on); });
    connect(radio2, &QRadioButton::clicked, this, [this] { log << "radio2 clicked"; });
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& t) { log << "edited " + t; });
    connect(edit, &QLineEdit::editingFinished, this, [this] { log << "edit finished"; });
    // The test expects one entry, 42, so the number has to arrive whole and not as 4 and then 42.
    connect(spin, &QSpinBox::valueChanged, this, [this](int v) { log << QString("spin %1").arg(v); });
    connect(number, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { log << QString("number %1").arg(v); });
    connect(number, &QDoubleSpinBox::editingFinished, this, [this] { log << "number finished"; });
    connect(button, &QPushButton::clicked, this, [this] { log << "compute"; });
  }
};

TEST(workbench, setsandclickscontrolsasauser) {
  workbench bench;
  controlwindow window;
  window.show();
  bench.processevents();
  // The rows run in order on one window: the second logCheck row finds the box already ticked by
  // the first. A bool formats as 1, hence "toggled 1".
  const std::tuple<const char*, const char*, QStringList> changes[] = {
      {"methodCombo", "Bray-Curtis", {"index 1", "activated 1"}},
      {"logCheck", "true", {"toggled 1"}},
      {"logCheck", "true", {}},  // already so: no handler fires
      {"twoRadio", "true", {"radio2 clicked"}},
      {"titleEdit", "Site 1", {"edited Site 1", "edit finished"}},
      {"countSpin", "42", {"spin 42"}},
      {"levelNumber", "-2.5", {"number -2.5", "number finished"}},
  };
  for (const auto& [name, value, fired] : changes) {
    window.log.clear();
    QString error;
    EXPECT_TRUE(bench.set(name, value, &error)) << name << ": " << error.toStdString();
    EXPECT_EQ(window.log, fired) << name;
  }
  EXPECT_EQ(window.combo->currentText(), "Bray-Curtis");
  EXPECT_TRUE(window.radio2->isChecked());
  EXPECT_EQ(window.edit->text(), "Site 1");
  EXPECT_EQ(window.spin->value(), 42);
  EXPECT_EQ(window.number->value(), -2.5);

  window.log.clear();
  EXPECT_TRUE(bench.click("computeButton"));
  EXPECT_EQ(window.log, QStringList{"compute"});

  window.log.clear();
  // In turn: a text not in the list, a word that is not true or false, a radio button asked to
  // clear itself, an unknown name and a disabled control.
  const std::pair<const char*, const char*> refused[] = {{"methodCombo", "Cosine"},
                                                         {"logCheck", "yes"},
                                                         {"twoRadio", "false"},
                                                         {"noSuchControl", "1"},
                                                         {"offButton", "x"}};
  for (auto [name, value] : refused) {
    QString error;
    EXPECT_FALSE(bench.set(name, value, &error)) << name;
    EXPECT_TRUE(error.contains(name)) << error.toStdString();
  }
  QString error;
  EXPECT_FALSE(bench.click("offButton", &error));
  EXPECT_FALSE(bench.click("methodCombo", &error));
  EXPECT_FALSE(bench.click("noSuchButton", &error));
  // The log was last cleared before the refused settings, so this covers them and the three
  // clicks.
  EXPECT_TRUE(window.log.isEmpty());
  EXPECT_EQ(window.combo->currentText(), "Bray-Curtis");
}

// A dialog answered by typing: each box takes its text in order, and OK runs the dialog's own check
// of what was typed; a box the dialog lacks, or a text a box refuses, cancels it.
TEST(workbench, typesintoadialog) {
  struct Tasking : QDialog {
    QLineEdit* name = new QLineEdit(this);
    QSpinBox* count = new QSpinBox(this);
    QComboBox* kind = new QComboBox(this);
    Tasking() {
      name->setObjectName("nameEdit");
      count->setObjectName("countSpin");
      count->setRange(1, 9);
      kind->setObjectName("kindCombo");
      kind->addItems({"first", "second"});
    }
    // Refuses an empty name, as the program's dialogs check their boxes on OK.
    void accept() override {
      // With an empty name the dialog stays open and result() keeps its initial 0, which is
      // Rejected.
      if (!name->text().isEmpty()) QDialog::accept();
    }
  };
  {
    Tasking d;
    QString error;
    typeintodialog({{"nameEdit", "r7"}, {"countSpin", "4"}, {"kindCombo", "second"}}, &error)(d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(d.name->text(), "r7");
    EXPECT_EQ(d.count->value(), 4);
    EXPECT_EQ(d.kind->currentText(), "second");
  }
  {
    Tasking d;
    typeintodialog({{"countSpin", "4"}})(d);
    EXPECT_EQ(d.result(), QDialog::Rejected) << "the dialog's own check of OK is bypassed";
  }
  for (const auto& [box, text] : {std::pair{"noSuchBox", "1"}, std::pair{"kindCombo", "third"}}) {
    Tasking d;
    QString error;
    typeintodialog({{"nameEdit", "r7"}, {box, text}}, &error)(d);
    EXPECT_EQ(d.result(), QDialog::Rejected) << box;
    EXPECT_FALSE(error.isEmpty()) << box;
  }
}

// The labels of every tab, each named after its tab (and the tab around it); none that the window
// hides, on its page or as a tab; none of the result grids or of another window.
TEST(workbench, labelsofeverytab) {
  QWidget window(nullptr, Qt::Window);
  window.setAttribute(Qt::WA_QuitOnClose, false);
  auto* layout = new QVBoxLayout(&window);
  auto label = [](QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    if (parent->layout()) parent->layout()->addWidget(l);
    return l;
  };
  label(&window, "topLabel", "on no tab");
  auto* tabs = new QTabWidget(&window);
  layout->addWidget(tabs);
  auto page = [](QTabWidget* in, const char* caption) {
    auto* p = new QWidget;
    new QVBoxLayout(p);
    in->addTab(p, caption);
    return p;
  };
  // The ampersand marks a shortcut key and is absent from the heading expected below. Shepard plot
  // is not the current tab, so its labels are off screen and still wanted: isVisible() alone would
  // drop them.
  QWidget* first = page(tabs, "&Summary");
  QWidget* second = page(tabs, "Shepard plot");
  QWidget* third = page(tabs, "Hidden");
  label(first, "nLabel", "12");
  label(second, "stressLabel", "0.14");
  // Left out for two different reasons: this label is hidden itself, the next lies on a page whose
  // tab is hidden.
  label(second, "goneLabel", "x")->hide();
  label(third, "neverLabel", "y");
  tabs->setTabVisible(2, false);
  auto* inner = new QTabWidget(second);
  second->layout()->addWidget(inner);
  label(page(inner, "Axis 1"), "r1Label", "0.7");
  label(page(inner, "Axis 2"), "r2Label", "0.6");
  // A child of the window by ownership but a window of its own by its flag, so a plain search of
  // the children would also find its label.
  auto* other = new QWidget(&window, Qt::Window);
  label(other, "otherLabel", "z");
  other->show();
  window.show();
  const QString text = labelstext(&window);
  for (const char* shown :
       {"## label topLabel\non no tab\n", "## label Summary/nLabel\n12\n",
        "## label Shepard plot/stressLabel\n0.14\n", "## label Shepard plot/Axis 1/r1Label\n0.7\n",
        "## label Shepard plot/Axis 2/r2Label\n0.6\n"})
    EXPECT_TRUE(text.contains(shown)) << shown << " in\n" << text.toStdString();
  // Five headings in all, which rules out goneLabel, neverLabel and otherLabel.
  EXPECT_EQ(text.count("## label "), 5) << text.toStdString();
}

namespace {

// A native file of 150 data rows, more than the empty sheet has.
QString anyfile() { return (QString(LUMO_TEST_DATA) + QStringLiteral("/rows150.dat")); }

}  // namespace

TEST(lumoprobe, exitstatusandreports) {
  // An item with nothing behind it.
  const QString notbuilt = "Geometry/Outlines (2D)/Elliptic Fourier/EFA linear regression, 1 indep.";
  // Status 1 means the program was asked properly and refused or failed; 2, as for the unknown
  // plot next, means the request itself was wrong.
  proberun r = probe({anyfile(), "--command", notbuilt});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("\"" + notbuilt + "\" is disabled")) << r.err.toStdString();

  r = probe({anyfile(), "--command", "Plot/No such plot"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.err.contains("\"Plot/No such plot\"")) << r.err.toStdString();

  r = probe({anyfile(), "--select", "A1:B3", "--command", "File/Exit"});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();

  // The file is open: its last row can be selected.
  r = probe({anyfile(), "--select", "B150", "--command", "File/Exit"});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  // A file that cannot be opened ends the run as a failed command does.
  r = probe({QCoreApplication::applicationDirPath(), "--command", "File/Exit"});
  // The folder exists, so the argument passes and the opening fails. A path that does not exist,
  // last in the list below, gives 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.contains("message: Error: Could not open file")) << r.out.toStdString();
  // A file no reader takes goes through the text import: its two data rows can be selected.
  QTemporaryDir dir;
  QString text = lumo::test::writefile(dir.filePath("t.txt"), "x\ta\r\nr1\t1\r\nr2\t2\r\n");
  r = probe({text, "--select", "A2", "--command", "File/Exit"});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  r = probe({text, "--select", "A3", "--command", "File/Exit"});
  EXPECT_EQ(r.status, 2);

  // In turn: no command, no file, an unknown option, row 0, a setting without an equals sign,
  // --svg without a value, and a missing file.
  const QStringList bad[] = {{anyfile()},
                             {"--command", "File/Exit"},
                             {anyfile(), "--command", "File/Exit", "--bogus"},
                             {anyfile(), "--select", "A0", "--command", "File/Exit"},
                             {anyfile(), "--command", "File/Exit", "--set", "noequals"},
                             {anyfile(), "--command", "File/Exit", "--svg"},
                             {"/no/such/file", "--command", "File/Exit"}};
  for (const QStringList& args : bad)
    EXPECT_EQ(probe(args).status, 2) << args.join(' ').toStdString();
}

}  // namespace test_workbench
