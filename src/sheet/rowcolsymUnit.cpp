/*
 * Sets colour and symbol group by group in a small table and carries the result into the
 * spreadsheet's rows. Everything rests on execute(), which takes the copy of the selection in arr
 * and fills the table from it. From then on the table holds the state: an edit or an automatic
 * button changes its cells, and updategrid() reads them back and writes them to the rows of each
 * group. colscaleButtonClick() goes round the table and colours rows straight from the copy's
 * first data column. Both ways find a sheet row through the copy's firstrow and end in
 * recordchange() if they wrote anything.
 */
#include "sheet/rowcolsymUnit.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "graph/grcolors.h"
#include "graph/grpalette.h"
#include "graph/symbitmaps.h"
#include "graph/symbolnames.h"
#include "numlib/colornames.h"
#include "platform/dialogs.h"
#include "platform/named.h"
#include "sheet/celldelegate.h"
#include "sheet/gridmodel.h"
#include "sheet/maingrid.h"

namespace lumo {

namespace {

// The header labels and the items made in execute() follow this order, so a change here has to be
// made there as well.
constexpr int groupcolumn = 0, colorcolumn = 1, symbolcolumn = 2;

// The text has to stay readable for colorfromtext(): symGridCellEditDone() turns it back into a
// colour, and so does the row header once it is in the sheet.
QString colortext(Talphacolor color) { return QString::fromStdString(colortotext(color)); }

// The editors of the group table: the spreadsheet's colour and symbol lists, or the colour dialog.
// A cell's row here is the table's row 1 for group 1, as the window's handlers count it.
class Tsymgriddelegate : public Tcelldelegate {
public:
  explicit Tsymgriddelegate(TrowcolsymForm* form) : Tcelldelegate(form), form_(form) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    const int col = index.column(), row = index.row() + 1;
    if (form_->symGridGetCellEditorType(col, row) != TrowcolsymForm::Teditor::colordialog)
      return Tcelldelegate::createEditor(parent, option, index);
    // The picker is modal and finishes the edit itself: no editor stays in the cell.
    QColorDialog dialog(QColor::fromRgba(form_->groupcolor(row)), form_);
    dialog.setWindowTitle(QStringLiteral("Color"));
    if (platform::execdialog(dialog) == QDialog::Accepted) {
      // The colour goes into the item before the edit is ended, because symGridCellEditDone()
      // reads the item again and then writes the sheet.
      form_->setgroupcolor(row, dialog.selectedColor().rgba());
      form_->symGridCellEditDone(col, row);
    }
    return nullptr;
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    // The handler called next reads the cell's text from the table, so the editor's value has to
    // be stored first; in the other order the previous value would go to the sheet.
    Tcelldelegate::setModelData(editor, model, index);
    form_->symGridCellEditDone(index.column(), index.row() + 1);
  }

protected:
  // Translates the form's answer for the base delegate. A colordialog cell has no counterpart and
  // falls to text; createEditor() deals with that case before it hands over to the base class.
  Tcelleditor editortype(const QModelIndex& index) const override {
    switch (form_->symGridGetCellEditorType(index.column(), index.row() + 1)) {
    case TrowcolsymForm::Teditor::colorlist:
      return Tcelleditor::color;
    case TrowcolsymForm::Teditor::symbollist:
      return Tcelleditor::symbol;
    default:
      return Tcelleditor::text;
    }
  }

private:
  // Not owned. The delegate keeps no state of its own and asks the form about the cell at hand.
  TrowcolsymForm* form_;
};

}  // namespace

TrowcolsymForm::TrowcolsymForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("rowcolsymForm"));
  setWindowTitle(QStringLiteral("Row colors/symbols"));
  // close() makes Qt delete the window, so a pointer to it must not be used afterwards. The
  // deletion is deferred, which lets execute() return normally after closing.
  setAttribute(Qt::WA_DeleteOnClose);
  // An open or closed colour window has no part in Qt's decision to quit the program with its last
  // window.
  setAttribute(Qt::WA_QuitOnClose, false);

  Label2 = named(new QLabel(QStringLiteral("Set color and symbol according to group"), this), "Label2");
  symGrid = named(new QTableWidget(0, 3, this), "symGrid");
  symGrid->setHorizontalHeaderLabels(
      {QStringLiteral("Group"), QStringLiteral("Color"), QStringLiteral("Symbol")});
  symGrid->verticalHeader()->hide();
  symGrid->horizontalHeader()->setDefaultSectionSize(100);
  symGrid->verticalHeader()->setDefaultSectionSize(20);
  symGrid->verticalHeader()->setMinimumSectionSize(1);
  // With nothing selected, no highlight covers the background colour a cell is there to show.
  symGrid->setSelectionMode(QAbstractItemView::NoSelection);
  symGrid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  symGrid->setItemDelegate(new Tsymgriddelegate(this));
  // As in the spreadsheet, the colour and symbol editors open on the first click.
  connect(symGrid, &QTableWidget::cellClicked, this, [this](int row, int col) {
    const QModelIndex index = symGrid->model()->index(row, col);
    // indexWidget() returns the editor of a cell that is already being edited, so another click
    // there does not start a second edit. Group labels are left to the ordinary edit triggers.
    if (col != groupcolumn && !symGrid->indexWidget(index)) symGrid->edit(index);
  });

  Label1 = named(new QLabel(QStringLiteral("Load image symbol"), this), "Label1");
  // Addresses of the members, so that the loop can fill them by number. The list needs
  // Tsymbitmaps::count entries, and imagebutton() has to name the buttons in the same order.
  QPushButton** buttons[] = {&imageButton1, &imageButton2, &imageButton3, &imageButton4,
                             &imageButton5, &imageButton6, &imageButton7, &imageButton8};
  for (int k = 1; k <= Tsymbitmaps::count; ++k) {
    auto* b = new QPushButton(QStringLiteral("Image %1").arg(k), this);
    b->setObjectName(QStringLiteral("imageButton%1").arg(k));
    b->setIconSize(QSize(20, 20));
    // k is captured by value, so each button keeps its own number after the loop has moved on.
    connect(b, &QPushButton::clicked, this, [this, k] { imageButtonClick(k); });
    *buttons[k - 1] = b;
  }
  colorCheck = named(new QCheckBox(QStringLiteral("Alternative color selector"), this), "colorCheck");
  keepcolCheck = named(new QCheckBox(QStringLiteral("Keep row colors"), this), "keepcolCheck");
  keepsymCheck = named(new QCheckBox(QStringLiteral("Keep row symbols"), this), "keepsymCheck");
  autocolorButton = named(new QPushButton(QStringLiteral("Auto colors"), this), "autocolorButton");
  schemeCombo = named(new QComboBox(this), "schemeCombo");
  // The position in this list is what makepalette() receives as the scheme, so entries can't be
  // reordered here alone.
  schemeCombo->addItems({QStringLiteral("Blue-yellow"), QStringLiteral("Pastels"),
                         QStringLiteral("Primaries"), QStringLiteral("Grays")});
  colscaleButton = named(new QPushButton(QStringLiteral("Value colors"), this), "colscaleButton");
  colorCombo = named(new QComboBox(this), "colorCombo");
  // As with the schemes, the position counts and not the text: color_map() passes it on as the
  // gradient's colorscheme.
  colorCombo->addItems({QStringLiteral("Cold-hot"), QStringLiteral("Grayscale"), QStringLiteral("Flame"),
                        QStringLiteral("Autumn"), QStringLiteral("Correlation"),
                        QStringLiteral("Blue-yellow")});
  autosymbolButton = named(new QPushButton(QStringLiteral("Auto symbols"), this), "autosymbolButton");
  closeButton = named(new QPushButton(QStringLiteral("Close"), this), "closeButton");

  auto* left = new QVBoxLayout;
  left->addWidget(Label2);
  left->addWidget(symGrid, 1);
  // Two buttons to a row: image 1 goes to (0, 0), image 2 to (0, 1), image 3 to (1, 0) and image 8
  // to (3, 1).
  auto* images = new QGridLayout;
  for (int k = 1; k <= Tsymbitmaps::count; ++k)
    images->addWidget(imagebutton(k), (k - 1) / 2, (k - 1) % 2);
  auto* right = new QVBoxLayout;
  right->addWidget(Label1);
  right->addLayout(images);
  for (QWidget* w : {static_cast<QWidget*>(colorCheck), static_cast<QWidget*>(keepcolCheck),
                     static_cast<QWidget*>(keepsymCheck)})
    right->addWidget(w);
  for (auto [button, combo] :
       {std::pair{autocolorButton, schemeCombo}, std::pair{colscaleButton, colorCombo}}) {
    auto* row = new QHBoxLayout;
    row->addWidget(button);
    row->addWidget(combo, 1);
    right->addLayout(row);
  }
  right->addWidget(autosymbolButton);
  right->addStretch();
  auto* closerow = new QHBoxLayout;
  closerow->addWidget(helpbutton(this, QStringLiteral("rowcolsym.html")));
  closerow->addStretch(1);
  closerow->addWidget(closeButton);
  right->addLayout(closerow);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(right);
  resize(580, 400);

  connect(autocolorButton, &QPushButton::clicked, this, &TrowcolsymForm::autocolorButtonClick);
  connect(autosymbolButton, &QPushButton::clicked, this, &TrowcolsymForm::autosymbolButtonClick);
  connect(colscaleButton, &QPushButton::clicked, this, &TrowcolsymForm::colscaleButtonClick);
  // Toggling a keep box writes nothing to the sheet. It switches the matching automatic button,
  // and updategrid() looks at the box the next time it runs.
  connect(keepcolCheck, &QCheckBox::toggled, this, &TrowcolsymForm::keepcolCheckChange);
  connect(keepsymCheck, &QCheckBox::toggled, this, &TrowcolsymForm::keepsymCheckChange);
  connect(closeButton, &QPushButton::clicked, this, &TrowcolsymForm::closeButtonClick);
}

// The copy goes with the window.
TrowcolsymForm::~TrowcolsymForm() { freearray(arr); }

// num counts from 1. at() throws for a number out of range; 0 is caught too, since num - 1 then
// becomes the largest std::size_t.
QPushButton* TrowcolsymForm::imagebutton(int num) const {
  const std::array<QPushButton*, Tsymbitmaps::count> buttons = {imageButton1, imageButton2, imageButton3,
                                                                imageButton4, imageButton5, imageButton6,
                                                                imageButton7, imageButton8};
  return buttons.at(static_cast<std::size_t>(num - 1));
}

// The number of table rows, 0 before a copy exists. A copy without a group column still has
// numgroups1 = 1, the group "All" holding every row, so numgroups has to be asked first or the
// whole selection would be recoloured as one group.
int TrowcolsymForm::groupcount() const {
  // Without a group column no row belongs to a group.
  return arr && arr->numgroups >= 1 ? arr->numgroups1 : 0;
}

// Can run again on an open window: the copy is replaced and the table built anew from the current
// selection.
void TrowcolsymForm::execute() {
  TmainForm* main = mainForm();
  if (!main || !main->getarray(arr, true)) {
    // The copy is gone, so nothing may be written from the table any more.
    close();
    return;
  }
  // With n = 0 the table stays empty, but the window still opens, since value colours and image
  // symbols need no groups.
  const int n = groupcount();
  // A group keeps a symbol or colour its rows all share.
  std::vector<std::optional<QString>> symbols(n + 1);
  // Entry 0 is unused so that group numbers index directly. An empty optional means that no row of
  // the group has been met yet.
  std::vector<std::optional<Talphacolor>> colors(n + 1);
  std::vector<bool> mixedsymbol(n + 1, false), mixedcolor(n + 1, false);
  for (int i = 1; i <= arr->numrows; ++i) {
    const int g = arr->group1nums[i];
    // A group cell of "?" is stored as missinggroup, which this range test drops.
    if (g < 1 || g > n) continue;
    // rowsymbols is a list counted from 0, while group1nums and rowcolors count rows from 1.
    const QString& symbol = arr->rowsymbols[i - 1];
    // The first row sets the group's symbol and later rows are only compared with it: Plus, Plus,
    // X marks the group as mixed, and the table then offers Dot.
    if (!symbols[g])
      symbols[g] = symbol;
    else if (*symbols[g] != symbol)
      mixedsymbol[g] = true;
    const Talphacolor color = arr->rowcolors[i];
    if (!colors[g])
      colors[g] = color;
    else if (*colors[g] != color)
      mixedcolor[g] = true;
  }

  symGrid->clearContents();
  symGrid->setRowCount(n);
  for (int g = 1; g <= n; ++g) {
    symGrid->setItem(g - 1, groupcolumn, new QTableWidgetItem(arr->group1names[g - 1]));
    symGrid->setItem(g - 1, colorcolumn, new QTableWidgetItem);
    symGrid->setItem(g - 1, symbolcolumn, new QTableWidgetItem);
    // The colour item has to be in place by now, because setgroupcolor() quietly does nothing
    // without one. Mixed colours start as opaque black.
    setgroupcolor(g, colors[g] && !mixedcolor[g] ? *colors[g] : opaqueblack);
    symGrid->item(g - 1, symbolcolumn)
        ->setText(symbols[g] && !mixedsymbol[g] ? *symbols[g] : QStringLiteral("Dot"));
  }

  for (int k = 1; k <= Tsymbitmaps::count; ++k)
    showimage(k);
  enableautobuttons();
  show();
  // show() changes nothing for a window that is already visible; these calls bring it to the
  // front.
  raise();
  activateWindow();
}

// The item's background is where the colour is kept, and the text is only its written form. A
// group without a table row gives black.
Talphacolor TrowcolsymForm::groupcolor(int g) const {
  const QTableWidgetItem* item = symGrid->item(g - 1, colorcolumn);
  return item ? item->background().color().rgba() : opaqueblack;
}

// Text and background must change together: symGridCellEditDone() reads the text, updategrid() the
// background.
void TrowcolsymForm::setgroupcolor(int g, Talphacolor color) {
  QTableWidgetItem* item = symGrid->item(g - 1, colorcolumn);
  if (!item) return;
  item->setText(colortext(color));
  item->setBackground(QColor::fromRgba(color));
}

// colorCheck is read whenever a cell is about to be edited, so switching it applies from the next
// cell opened.
TrowcolsymForm::Teditor TrowcolsymForm::symGridGetCellEditorType(int col, int row) const {
  if (row < 1) return Teditor::text;
  if (col == colorcolumn) return colorCheck->isChecked() ? Teditor::colordialog : Teditor::colorlist;
  if (col == symbolcolumn) return Teditor::symbollist;
  return Teditor::text;
}

// An editor leaves only text behind, while updategrid() takes the colour from the background, so
// an edited colour is converted before the rows are written. An edited group label has no effect
// on them.
void TrowcolsymForm::symGridCellEditDone(int col, int row) {
  if (col == colorcolumn && row >= 1 && row <= groupcount()) {
    // What the editor left becomes the text form of the colour it names; a text naming none is black.
    const QString text = symGrid->item(row - 1, colorcolumn)->text().trimmed();
    setgroupcolor(row, colorfromtext(text.toStdString()).value_or(opaqueblack));
  }
  updategrid();
}

// Rows are tied to the table by group number alone. Without groups, or with both keep boxes
// checked, it returns before the sheet or its history is touched.
void TrowcolsymForm::updategrid() {
  TmainForm* main = mainForm();
  const int n = groupcount();
  if (!main || n == 0) return;
  const bool colors = !keepcolCheck->isChecked(), symbols = !keepsymCheck->isChecked();
  if (!colors && !symbols) return;
  // The texts are made once per group rather than once for each row written.
  std::vector<Talphacolor> color(n + 1);
  std::vector<QString> colortexts(n + 1), symbolnames(n + 1);
  for (int g = 1; g <= n; ++g) {
    color[g] = groupcolor(g);
    colortexts[g] = colortext(color[g]);
    symbolnames[g] = symGrid->item(g - 1, symbolcolumn)->text();
  }
  Tgridmodel& grid = main->grid();
  bool wrote = false;
  {
    // The inner braces end this bracket before recordchange() runs.
    Tgridupdate bracket(grid);
    for (int i = 1; i <= arr->numrows; ++i) {
      const int g = arr->group1nums[i];
      // Copy row i counts from 1: with firstrow 5, copy row 1 is sheet row 5 and copy row 3 is
      // sheet row 7.
      const int r = arr->firstrow + i - 1;
      // The sheet may have lost rows since the copy was taken.
      if (g < 1 || g > n || r >= grid.rowcount()) continue;
      if (colors) {
        // The text is what later copies and the row header read back as the row's colour; the
        // background tints the cell itself.
        grid.setcell(colorcol, r, colortexts[g]);
        grid.setbackground(colorcol, r, color[g]);
      }
      if (symbols) grid.setcell(symbolcol, r, symbolnames[g]);
      wrote = true;
    }
  }
  if (wrote) recordchange();
}

// Expects the main window to exist, which its callers have checked. It is called once for a whole
// batch of rows, not for each row.
void TrowcolsymForm::recordchange() {
  TmainForm* main = mainForm();
  main->dirtyflag = true;
  main->undosave(true);
}

void TrowcolsymForm::autocolorButtonClick() {
  const int n = groupcount();
  TarrayCol palette;
  // The palette counts from 0, so group g takes entry g - 1.
  makepalette(palette, n, schemeCombo->currentIndex());
  for (int g = 1; g <= n; ++g)
    setgroupcolor(g, palette[g - 1]);
  updategrid();
}

void TrowcolsymForm::autosymbolButtonClick() {
  const int n = groupcount();
  for (int g = 1; g <= n; ++g) {
    QString name = QStringLiteral("Dot");
    // The symbols repeat: group symbolcodecount + 1 gets the one of group 1 again. The name starts
    // as "Dot" in case the call leaves it unset.
    symbolname((g - 1) % symbolcodecount, name);
    symGrid->item(g - 1, symbolcolumn)->setText(name);
  }
  updategrid();
}

// The context is made on first use and kept, but scheme and range are set on every call, so a new
// choice in colorCombo counts at once. The header only declares grcontext, which is why its
// creation belongs in this file.
Talphacolor TrowcolsymForm::color_map(double val, double minval, double maxval) {
  if (!gradient_) gradient_ = std::make_unique<grcontext>();
  gradient_->colorscheme = colorCombo->currentIndex();
  gradient_->colorscalemin = minval;
  gradient_->colorscalemax = maxval;
  gradient_->invertgradient = false;
  return gradientcolor(gradient_.get(), val);
}

// Takes two passes, because a row's colour depends on the smallest and largest value of all. The
// group table is neither read nor changed.
void TrowcolsymForm::colscaleButtonClick() {
  TmainForm* main = mainForm();
  if (!main || !arr || arr->numcolumns < 1) return;
  double minval = 0, maxval = 0;
  bool any = false;
  for (int i = 1; i <= arr->numrows; ++i) {
    const double v = arr->arr[i][1];
    if (ismissing(v)) continue;
    // The first value starts both ends of the range: 5 and 8 give 5 to 8, where starting from 0
    // would give 0 to 8.
    minval = any ? std::min(minval, v) : v;
    maxval = any ? std::max(maxval, v) : v;
    any = true;
  }
  if (!any) return;
  Tgridmodel& grid = main->grid();
  bool wrote = false;
  {
    Tgridupdate bracket(grid);
    for (int i = 1; i <= arr->numrows; ++i) {
      const double v = arr->arr[i][1];
      const int r = arr->firstrow + i - 1;
      // A row without a value keeps the colour it has.
      if (ismissing(v) || r >= grid.rowcount()) continue;
      const Talphacolor color = color_map(v, minval, maxval);
      grid.setcell(colorcol, r, colortext(color));
      grid.setbackground(colorcol, r, color);
      wrote = true;
    }
  }
  if (wrote) recordchange();
}

// An empty slot gets an empty icon, which leaves the button with its text alone.
void TrowcolsymForm::showimage(int num) {
  QPushButton* button = imagebutton(num);
  const QImage& image = symbitmaps()[num];
  button->setUpdatesEnabled(false);
  button->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
  button->setUpdatesEnabled(true);
}

void TrowcolsymForm::openimage(const QString& fname, int num) {
  TmainForm* main = mainForm();
  if (num < 1 || num > Tsymbitmaps::count) return;
  QImage image;
  // Loading goes into a local image, so a failure leaves the slot's present bitmap alone and only
  // its file name is cleared.
  const bool loaded = image.load(fname);
  // Slot 0 is unused, hence count + 1 entries. The list has to be long enough before either branch
  // below writes entry num.
  if (main && main->symbitmapnames.size() <= static_cast<std::size_t>(num))
    main->symbitmapnames.resize(Tsymbitmaps::count + 1);
  if (!loaded) {
    if (main) main->symbitmapnames[num].clear();
    return;
  }
  symbitmaps()[num] = image;
  if (main) {
    main->symbitmapnames[num] = fname;
    // Rows showing this image in their header draw the new one.
    main->MainGrid->viewport()->update();
    // The header paints on a viewport of its own, which updating the grid's viewport does not
    // reach.
    main->MainGrid->verticalHeader()->viewport()->update();
  }
  showimage(num);
}

void TrowcolsymForm::imageButtonClick(int num) {
  const QString fname = platform::getopenfilename(QStringLiteral("Open"), QString());
  // An empty name means that the dialog was cancelled.
  if (fname.isEmpty()) return;
  openimage(fname, num);
}

// While a keep box is checked, updategrid() leaves that column alone and an automatic button would
// change only the table, so the button is disabled.
void TrowcolsymForm::enableautobuttons() {
  autocolorButton->setEnabled(!keepcolCheck->isChecked());
  autosymbolButton->setEnabled(!keepsymCheck->isChecked());
}

void TrowcolsymForm::keepcolCheckChange() { enableautobuttons(); }

void TrowcolsymForm::keepsymCheckChange() { enableautobuttons(); }

void TrowcolsymForm::closeButtonClick() { close(); }

}  // namespace lumo
