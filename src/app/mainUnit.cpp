#include "app/mainUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "analyses/sheet/expressionUnit.h"
#include "analyses/stratigraphy/stratchartUnit.h"
#include "app/busyguard.h"
#include "app/getform.h"
#include "app/helpUnit.h"
#include "app/menudispatch.h"
#include "app/printing.h"
#include "app/windoworder.h"
#include "fileio/nexusUnit.h"
#include "graph/basketUnit.h"
#include "graph/graphbox.h"
#include "graph/symbitmaps.h"
#include "numlib/randomgenerators.h"
#include "platform/dialogs.h"
#include "platform/finddialogs.h"
#include "platform/named.h"
#include "scripting/scriptUnit.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"
#include "sheet/selectioncopy.h"

namespace lumo {

namespace {

TmainForm* theform = nullptr;
bool rowattributespending = false;  // a refresh of the copies' row attributes is queued

// Each open window draws again from its copy of the selection, which now carries the spreadsheet's
// row colours, symbols and names: through its graphs' replot routines, or else by running again.
void redrawopenwindows(QWidget* mainwindow) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == mainwindow || !w->isVisible()) continue;
    bool replotted = false;
    for (Tgraphbox* box : w->findChildren<Tgraphbox*>()) {
      grcontextP grc = box->graph();
      if (grc && grc->plotcallback) {
        grc->plotcallback();
        replotted = true;
      }
    }
    if (replotted) continue;
    auto* recompute = w->findChild<QPushButton*>(QStringLiteral("recomputeButton"));
    if (recompute && recompute->isEnabled()) recompute->click();
  }
}

constexpr int toolbarheight = 73;

// The tool bar is only 73 high: its groups keep their margins small.
template <class L>
L* tight(L* layout) {
  layout->setContentsMargins(4, 0, 4, 2);
  layout->setSpacing(2);
  return layout;
}

// The width that shows every menu of the bar on one line, as the style sizes its items.
int menubarwidth(const QMenuBar& bar) {
  const QStyle* style = bar.style();
  const QFontMetrics metrics = bar.fontMetrics();
  const int spacing = style->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, &bar);
  int width = 2 * (style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, &bar) +
                   style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, &bar));
  for (QAction* action : bar.actions()) {
    if (!action->isVisible()) continue;
    QStyleOptionMenuItem option;
    option.initFrom(&bar);
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.text = action->text();
    const QSize text(metrics.horizontalAdvance(QString(action->text()).remove(QLatin1Char('&'))),
                     metrics.height());
    width += style->sizeFromContents(QStyle::CT_MenuBarItem, &option, text, &bar).width() + spacing;
  }
  return width + 8;  // a little slack against rounding of the text widths
}

}  // namespace

TmainForm::TmainForm(QWidget* parent) : QMainWindow(parent) {
  trackwindoworder();
  notewindow(this);
  setObjectName(QStringLiteral("mainForm"));
  setWindowTitle(QStringLiteral("Untitled"));
  theform = this;

  grid_ = new Tgridmodel(this);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildtoolbar());
  MainGrid = new Tmaingrid(grid_, central);
  layout->addWidget(MainGrid, 1);
  setCentralWidget(central);
  buildmenubar(*this);
  // The client area, below the menu bar, is 768 x 576, or wider where the menu needs it to show
  // every menu ("Help" last) without the overflow button.
  resize(std::max(768, menubarwidth(*menuBar())), 576 + menuBar()->sizeHint().height());

  connect(grid_, &Tgridmodel::celledited, this, &TmainForm::MainGridCellEditDone);
  // A refresh queued by a main window closed before it ran died with that window: this one starts
  // with none, or its edits would never reach its windows.
  rowattributespending = false;
  // Edits of the row colour, symbol or name columns (view columns 0 to 2) reach the open windows
  // once the event loop is free, so a command that colours many rows redraws them once.
  connect(grid_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex&) {
    if (from.column() + 1 > namecol || rowattributespending) return;
    rowattributespending = true;
    QTimer::singleShot(0, this, [this] {
      rowattributespending = false;
      if (refreshrowattributes(*grid_)) redrawopenwindows(this);
    });
  });
  connect(MainGrid, &Tmaingrid::cellclicked, this, &TmainForm::MainGridCellClick);
  connect(MainGrid, &Tmaingrid::fixedcellclicked, this, &TmainForm::MainGridFixedCellClick);
  connect(MainGrid, &Tmaingrid::fixedcelldoubleclicked, this, &TmainForm::MainGridFixedCellDblClick);
  connect(MainGrid, &Tmaingrid::columndropped, this, &TmainForm::MainGridBeforeColumnDrop);
  connect(MainGrid, &Tmaingrid::rowdropped, this, &TmainForm::MainGridRowDrop);
  connect(rowAttribCheck, &QCheckBox::toggled, this, &TmainForm::rowAttribCheckChange);
  connect(colAttribCheck, &QCheckBox::toggled, this, &TmainForm::colAttribCheckChange);
  connect(selectRadio, &QRadioButton::toggled, this, &TmainForm::selectRadioChange);
  connect(dragRadio, &QRadioButton::toggled, this, &TmainForm::dragRadioChange);
  connect(bandCheck, &QCheckBox::toggled, this, &TmainForm::bandCheckChange);
  connect(squareCheck, &QCheckBox::toggled, this, &TmainForm::squareCheckChange);
  connect(decimalCombo, &QComboBox::currentIndexChanged, this, &TmainForm::decimalComboChange);
  connect(recoverButton, &QPushButton::clicked, this, &TmainForm::recoverButtonClick);
  connect(MainGrid, &Tmaingrid::filedropped, this, &TmainForm::openfile);
  connect(cutButton, &QToolButton::clicked, this, &TmainForm::cutButtonClick);
  connect(copyButton, &QToolButton::clicked, this, &TmainForm::copyButtonClick);
  connect(pasteButton, &QToolButton::clicked, this, &TmainForm::pasteButtonClick);
  connect(selectallButton, &QToolButton::clicked, this, &TmainForm::selectallButtonClick);
  FindDialog1 = new platform::Tfinddialog(this);
  ReplaceDialog1 = new platform::Treplacedialog(this);
  connect(FindDialog1, &platform::Tfinddialog::find, this, &TmainForm::TMSFMXFindDialog1Find);
  connect(FindDialog1, &platform::Tfinddialog::findprevious, this, &TmainForm::TMSFMXFindDialog1FindPrevious);
  connect(ReplaceDialog1, &platform::Treplacedialog::replace, this, &TmainForm::TMSFMXReplaceDialog1Replace);
  FormCreate();
}

TmainForm::~TmainForm() {
  disposetreelist(mainForest);
  if (theform == this) theform = nullptr;
}

QWidget* TmainForm::buildtoolbar() {
  auto* bar = named(new QWidget, "toolBar");
  bar->setFixedHeight(toolbarheight);
  // The window may be narrower than the tool bar wants; the bar is then cut at the right.
  bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(4);

  showGroup = named(new QGroupBox(QStringLiteral("Show")), "showGroup");
  rowAttribCheck = named(new QCheckBox(QStringLiteral("Row attributes")), "rowAttribCheck");
  colAttribCheck = named(new QCheckBox(QStringLiteral("Column attributes")), "colAttribCheck");
  auto* show = tight(new QVBoxLayout(showGroup));
  show->addWidget(rowAttribCheck);
  show->addWidget(colAttribCheck);

  clickmodeGroup = named(new QGroupBox(QStringLiteral("Click mode")), "clickmodeGroup");
  selectRadio = named(new QRadioButton(QStringLiteral("Select")), "selectRadio");
  dragRadio = named(new QRadioButton(QStringLiteral("Drag rows/columns")), "dragRadio");
  selectRadio->setChecked(true);
  auto* click = tight(new QVBoxLayout(clickmodeGroup));
  click->addWidget(selectRadio);
  click->addWidget(dragRadio);

  editGroup = named(new QGroupBox(QStringLiteral("Edit")), "editGroup");
  auto speed = [](const char* caption, const char* name) {
    auto* b = named(new QToolButton, name);
    b->setText(QLatin1String(caption));
    b->setAutoRaise(true);
    return b;
  };
  cutButton = speed(" Cut", "cutButton");
  copyButton = speed(" Copy", "copyButton");
  pasteButton = speed(" Paste", "pasteButton");
  selectallButton = speed(" Select all", "selectallButton");
  auto* edit = tight(new QGridLayout(editGroup));
  edit->addWidget(cutButton, 0, 0);
  edit->addWidget(copyButton, 0, 1);
  edit->addWidget(pasteButton, 1, 0);
  edit->addWidget(selectallButton, 1, 1);

  viewGroup = named(new QGroupBox(QStringLiteral("View")), "viewGroup");
  bandCheck = named(new QCheckBox(QStringLiteral("Bands")), "bandCheck");
  squareCheck = named(new QCheckBox(QStringLiteral("Binary")), "squareCheck");
  decimalLabel = named(new QLabel(QStringLiteral("Decimals:")), "decimalLabel");
  decimalCombo = named(new QComboBox, "decimalCombo");
  decimalCombo->addItems({QStringLiteral("-"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                          QStringLiteral("3"), QStringLiteral("4")});
  decimalCombo->setCurrentIndex(0);
  decimalLabel->setBuddy(decimalCombo);
  recoverButton = named(new QPushButton(QStringLiteral("Recover windows")), "recoverButton");
  auto* view = tight(new QHBoxLayout(viewGroup));
  auto* checks = new QVBoxLayout;
  checks->addWidget(bandCheck);
  checks->addWidget(squareCheck);
  auto* decimals = new QVBoxLayout;
  decimals->addWidget(decimalLabel);
  decimals->addWidget(decimalCombo);
  view->addLayout(checks);
  view->addLayout(decimals);
  view->addWidget(recoverButton);

  for (QGroupBox* g : {showGroup, clickmodeGroup, editGroup, viewGroup})
    row->addWidget(g);
  row->addStretch(1);
  return bar;
}

void TmainForm::FormCreate() {
  initializeGrid();
  doundo = true;
  dictionarynum = 0;
  dirtyflag = false;
  first = true;
  pasting = false;
  getcolumns_silent = false;
  undostatelist = Tundolist();
  undopt = 0;
  undosave(false);
  // Every run draws the same stream from the shared generator.
  setrandomseed(-2);
  resetnormalcache(0);
  landmarkpolygons.clear();
  disposetreelist(mainForest);
  mainForest = new Ttreelist;
  symbitmaps().clear();
  symbitmapnames.assign(9, QString());
  translatenames.assign(10000, QString());
  dictionarycode.assign(3001, QString());
  dictionaryname.assign(3001, QString());
  findstartcol = rowAttribCheck->isChecked() ? 1 : 4;
  findstartrow = colAttribCheck->isChecked() ? 1 : 3;
  ReplaceDialog1->addsearchtext(QStringLiteral("empty"));
}

void TmainForm::initializeGrid() {
  grid_->initializeGrid();
  for (int r : {typerow, namerow})
    MainGrid->setrowheight(r, 0);
  for (int c : {colorcol, symbolcol, namecol})
    MainGrid->setcolwidth(c, 0);
  rowAttribCheck->setChecked(false);
  colAttribCheck->setChecked(false);
  MainGrid->setfocuscell(1, 1);
  MainGrid->setselection(Tgridselection::cellrange(firstdatacol, firstdatarow, firstdatacol, firstdatarow));
}

void TmainForm::fixgrid() { grid_->fixgrid(); }

void TmainForm::boundgrid(int& maxrow, int& maxcol) const { grid_->boundgrid(maxrow, maxcol); }

QString TmainForm::validsymbol(const QString& s) const { return lumo::validsymbol(s); }

bool TmainForm::getarray(TmyarrayP& arr, bool acceptempty) {
  return lumo::getarray(*grid_, MainGrid->selection(), arr, acceptempty);
}

void TmainForm::freearray(TmyarrayP& arr) { lumo::freearray(arr); }

int TmainForm::boundselected(int& toprow, int& botrow, int& leftcol, int& rightcol) const {
  return lumo::boundselected(*grid_, MainGrid->selection(), toprow, botrow, leftcol, rightcol);
}

void TmainForm::changecommas(QString& s) const { lumo::changecommas(s); }

bool TmainForm::getcolumns(TcolumnsP& columns) {
  return lumo::getcolumns(*grid_, MainGrid->selection(), getcolumns_silent, columns);
}

void TmainForm::getgroups_ascolumns(const TcolumnsP& srcols, TcolumnsP& destcols) {
  lumo::getgroups_ascolumns(srcols, destcols);
}

void TmainForm::freecolumns(TcolumnsP& columns) { lumo::freecolumns(columns); }

bool TmainForm::replacearray(TmyarrayP& held, bool acceptempty) {
  TmyarrayP copy;
  if (!getarray(copy, acceptempty)) return false;
  held = std::move(copy);
  return true;
}

bool TmainForm::replacecolumns(TcolumnsP& held) {
  TcolumnsP copy;
  if (!getcolumns(copy)) return false;
  held = std::move(copy);
  return true;
}

void TmainForm::FormCloseQuery(bool& CanClose) {
  // A command window computing with the event loop running would be destroyed under its loop.
  if (anywindowbusy()) {
    CanClose = false;
    return;
  }
  if (dirtyflag &&
      !platform::askquestion(QStringLiteral("There are unsaved changes. Do you really want to quit?"))) {
    CanClose = false;
    return;
  }
  // Work that Stop ends goes with the windows: it is stopped, as their own closing would stop it.
  stopallstoppable(this);
}

void TmainForm::closeEvent(QCloseEvent* event) {
  // A running script ends first: it runs inside the event loop that closing ends.
  if (auto* script = findChild<TscriptForm*>(QString(), Qt::FindDirectChildrenOnly)) script->stoprun();
  bool canclose = true;
  FormCloseQuery(canclose);
  if (canclose)
    event->accept();
  else
    event->ignore();
}

// Command windows hidden behind the main window come back into view; hidden windows stay hidden.
void TmainForm::recoverButtonClick() {
  for (QWidget* w : windowsinorder())
    if (w != this && w->isVisible()) w->raise();
}

void TmainForm::MenuExitClick() { close(); }

// The start-up windows are the main window's own; these items reach them directly.
void TmainForm::MenuItemBasketClick() {
  if (auto* basket = findChild<TbasketForm*>(QString(), Qt::FindDirectChildrenOnly)) {
    basket->show();
    bringtofront(basket);
  }
}

void TmainForm::MenuItemStratchartClick() {
  if (auto* chart = findChild<TstratchartForm*>(QString(), Qt::FindDirectChildrenOnly)) chart->execute();
}

void TmainForm::MenuItemScript2Click() {
  if (auto* script = findChild<TscriptForm*>(QString(), Qt::FindDirectChildrenOnly)) script->execute();
}

void TmainForm::MenuItemExprClick() { getform<TexpressionForm>(this)->execute(); }

void TmainForm::printform(QWidget* layout) {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printlayout(layout, *printer_);
}

// The manual's index: the manual is a folder of pages, installed with the program.
void TmainForm::MenuItemHelp2Click() { openhelp(this, QStringLiteral("index.html")); }

bool TmainForm::isnexusFile(const QString& fname) const { return lumo::isnexusFile(fname); }

int TmainForm::ReadNexusFile(const QString& fname) {
  return lumo::ReadNexusFile(fname, {*grid_, mainForest, translatenames});
}

int TmainForm::writeNexus(const QString& filename) {
  int result = lumo::writeNexus(filename, *grid_, mainForest);
  if (result == 0) dirtyflag = false;
  return result;
}

TmainForm* mainForm() { return theform; }

}  // namespace lumo
