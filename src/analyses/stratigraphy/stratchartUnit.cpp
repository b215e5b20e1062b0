#include "analyses/stratigraphy/stratchartUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "platform/dialogs.h"
#include "platform/named.h"
#include "platform/residentwindow.h"

namespace lumo {

namespace {

TstratchartForm* thechart = nullptr;

constexpr int panelwidth = 301;

QComboBox* columnchoice(const Tcolumns& columns, const char* name) {
  auto* combo = named(new QComboBox, name);
  for (const TcolumnP& col : columns.columnlist)
    combo->addItem(col->name);
  combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
  return combo;
}

}  // namespace

Tspanel::Tspanel(TstratchartForm& chart, const Tcolumns& columns, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("Tspanel"));
  setFrameShape(QFrame::StyledPanel);
  setFixedWidth(panelwidth);
  widthEdit = named(new Tnumberbox(0, 99999, 100), "widthEdit");
  titleEdit = named(new QLineEdit, "titleEdit");
  depthCombo = columnchoice(columns, "depthCombo");
  dataCombo = columnchoice(columns, "dataCombo");
  data2combo = columnchoice(columns, "data2combo");
  typecombo = named(new QComboBox, "typecombo");
  typecombo->addItems({QStringLiteral("Line"), QStringLiteral("Dots"), QStringLiteral("Line+dots"),
                       QStringLiteral("Silhouette"), QStringLiteral("Bars"), QStringLiteral("Stacked"),
                       QStringLiteral("Spindle"), QStringLiteral("Zones"), QStringLiteral("Lithology")});
  typecombo->setCurrentIndex(0);
  xstartEdit = named(new Tnumberbox(-99999, 99999, 0), "xstartEdit");
  xendEdit = named(new Tnumberbox(-99999, 99999, 0), "xendEdit");
  levelsCheck = named(new QCheckBox(QStringLiteral("Levels left")), "levelsCheck");
  levelsCheck->setChecked(true);
  levelsrCheck = named(new QCheckBox(QStringLiteral("Levels right")), "levelsrCheck");
  deleteButton = named(new QPushButton(QStringLiteral("Delete")), "deleteButton");
  leftButton = named(new QPushButton(QStringLiteral("<")), "leftButton");
  rightButton = named(new QPushButton(QStringLiteral(">")), "rightButton");

  auto* grid = new QGridLayout(this);
  int row = 0;
  auto add = [&](const char* label, QWidget* w) {
    grid->addWidget(new QLabel(QLatin1String(label)), row, 0);
    grid->addWidget(w, row++, 1);
  };
  add("Width:", widthEdit);
  add("Title:", titleEdit);
  add("Level:", depthCombo);
  add("Data start:", dataCombo);
  add("Data end:", data2combo);
  add("Type:", typecombo);
  add("X start:", xstartEdit);
  add("X end:", xendEdit);
  grid->addWidget(levelsCheck, row, 0);
  grid->addWidget(levelsrCheck, row++, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(deleteButton);
  buttons->addWidget(leftButton);
  buttons->addWidget(rightButton);
  grid->addLayout(buttons, row, 0, 1, 2);

  auto redraw = [&chart] { chart.redrawchart(false); };
  for (Tnumberbox* box : {widthEdit, xstartEdit, xendEdit})
    connect(box, &Tnumberbox::changed, this, redraw);
  for (QComboBox* combo : {depthCombo, dataCombo, data2combo, typecombo})
    connect(combo, &QComboBox::currentIndexChanged, this, redraw);
  for (QCheckBox* check : {levelsCheck, levelsrCheck})
    connect(check, &QCheckBox::toggled, this, redraw);
  connect(titleEdit, &QLineEdit::editingFinished, this, redraw);
  connect(deleteButton, &QPushButton::clicked, this, [this, &chart] { chart.deletegraph(this); });
  connect(leftButton, &QPushButton::clicked, this, [this, &chart] { chart.movegraph(this, -1); });
  connect(rightButton, &QPushButton::clicked, this, [this, &chart] { chart.movegraph(this, 1); });
}

TstratchartForm::TstratchartForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  platform::makeresidentwindow(this, QStringLiteral("Stratigraphic chart"), QStringLiteral("stratchartForm"));
  thechart = this;

  heightNumber = named(new Tnumberbox(0, 99999, 375), "heightNumber");
  bottomlevelNumber = named(new Tnumberbox(-99999, 99999, 0), "bottomlevelNumber");
  toplevelNumber = named(new Tnumberbox(-99999, 99999, 0), "toplevelNumber");
  depthCheck = named(new QCheckBox(QStringLiteral("Levels are depths")), "depthCheck");
  FontNamePicker1 = named(new QComboBox, "FontNamePicker1");
  FontNamePicker1->setEditable(true);
  FontNamePicker1->addItems(QFontDatabase::families());
  FontNamePicker1->setCurrentText(QStringLiteral("Arial"));
  FontSizePicker1 = named(new QComboBox, "FontSizePicker1");
  FontSizePicker1->setEditable(true);
  for (int size : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72})
    FontSizePicker1->addItem(QString::number(size));
  FontSizePicker1->setCurrentText(QStringLiteral("10"));
  leveltickSpinBox = named(new QSpinBox, "leveltickSpinBox");
  leveltickSpinBox->setRange(1, 25);
  leveltickSpinBox->setValue(11);

  auto* top = new QHBoxLayout;
  auto label = [](const char* text) { return new QLabel(QLatin1String(text)); };
  top->addWidget(label("Height:"));
  top->addWidget(heightNumber);
  top->addWidget(label("Bottom:"));
  top->addWidget(bottomlevelNumber);
  top->addWidget(label("Top:"));
  top->addWidget(toplevelNumber);
  top->addWidget(depthCheck);
  top->addWidget(FontNamePicker1);
  top->addWidget(FontSizePicker1);
  top->addWidget(label("Level ticks:"));
  top->addWidget(leveltickSpinBox);
  top->addStretch(1);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  strip_ = new QWidget;
  striplayout_ = new QHBoxLayout(strip_);
  striplayout_->setContentsMargins(0, 0, 0, 0);
  striplayout_->setSpacing(0);
  striplayout_->addStretch(1);
  PaintBox1 = named(new QWidget, "PaintBox1");
  column->addWidget(strip_);
  column->addWidget(PaintBox1);
  column->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setWidget(content);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(scroll, 1);
  resize(800, 600);

  connect(heightNumber, &Tnumberbox::changed, this, &TstratchartForm::heightNumberChange);
  connect(bottomlevelNumber, &Tnumberbox::changed, this, &TstratchartForm::bottomlevelNumberChange);
  connect(toplevelNumber, &Tnumberbox::changed, this, &TstratchartForm::toplevelNumberChange);
  connect(depthCheck, &QCheckBox::toggled, this, &TstratchartForm::depthCheckChange);
  redrawchart(true);
}

TstratchartForm::~TstratchartForm() {
  if (thechart == this) thechart = nullptr;
}

void TstratchartForm::execute() {
  TmainForm* main = mainForm();
  if (!main) return;
  TcolumnsP set;
  main->getcolumns_silent = true;
  bool ok = main->getcolumns(set);
  main->getcolumns_silent = false;
  columns.reset();
  if (!ok) return;
  if (set->numcolumns == 0) {
    platform::showerror(QStringLiteral("No data selected"));
    main->freecolumns(set);
    return;
  }
  columns = std::move(set);
  redrawchart(true);
  show();
  raise();
}

void TstratchartForm::addgraph() {
  if (!columns) return;
  auto* panel = new Tspanel(*this, *columns, strip_);
  striplayout_->insertWidget(static_cast<int>(graphs.size()), panel);
  graphs.push_back(panel);
  layoutpanels();
}

void TstratchartForm::clearpanels() {
  for (Tspanel* panel : graphs)
    delete panel;
  graphs.clear();
  layoutpanels();
}

void TstratchartForm::deletegraph(Tspanel* panel) {
  auto it = std::find(graphs.begin(), graphs.end(), panel);
  if (it == graphs.end()) return;
  graphs.erase(it);
  panel->deleteLater();
  panel->hide();
  layoutpanels();
  redrawchart(false);
}

void TstratchartForm::movegraph(Tspanel* panel, int by) {
  auto it = std::find(graphs.begin(), graphs.end(), panel);
  if (it == graphs.end()) return;
  auto k = it - graphs.begin(), to = k + by;
  if (to < 0 || to >= static_cast<std::ptrdiff_t>(graphs.size())) return;
  std::swap(graphs[k], graphs[to]);
  striplayout_->removeWidget(panel);
  striplayout_->insertWidget(static_cast<int>(to), panel);
  redrawchart(false);
}

void TstratchartForm::layoutpanels() {
  int width = panelwidth * static_cast<int>(graphs.size());
  strip_->setFixedWidth(std::max(width, 1));
  PaintBox1->setFixedWidth(std::max(width, 1));
}

// The chart's drawing comes with the chart's own computations; until then the paint box only takes
// the chart's size.
void TstratchartForm::redrawchart(bool) {
  PaintBox1->setFixedHeight(std::max(chartheight, 1));
  layoutpanels();
}

void TstratchartForm::heightNumberChange() {
  chartheight = static_cast<int>(heightNumber->value());
  redrawchart(false);
}

void TstratchartForm::bottomlevelNumberChange() {
  bottomlevel = bottomlevelNumber->value();
  redrawchart(false);
}

void TstratchartForm::toplevelNumberChange() {
  toplevel = toplevelNumber->value();
  redrawchart(false);
}

void TstratchartForm::depthCheckChange() { redrawchart(false); }

TstratchartForm* stratchartForm() { return thechart; }

}  // namespace lumo
