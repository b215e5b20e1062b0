/*
 * Keeps a list of thumbnails and a vector of graph copies in step, so that a row number in the
 * list is also an index into the vector. Graphs come in through add, which the load handler also
 * uses for graphs read from a file, and leave through the delete handler or the destructor, which
 * free the copies. The show and merge handlers pass an index, or -1, to a child view that reads
 * the vector by reference. Saving and loading go through the basket file functions, whose
 * exceptions end here as an error dialog.
 */
#include "graph/basketUnit.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "graph/basketfile.h"
#include "graph/basketmergeUnit.h"
#include "platform/dialogs.h"
#include "platform/named.h"
#include "platform/residentwindow.h"
#include "platform/savefile.h"

namespace lumo {

namespace {

// Set by the constructor and cleared by the destructor, so instance() gives null outside the
// window's lifetime.
TbasketForm* thebasket = nullptr;

// With these sizes the list asks for at least 8 * 100 + 24 = 824 by 3 * 104 + 8 = 320 pixels.
constexpr int cellwidth = 100, cellheight = 104;  // one thumbnail and its name

}  // namespace

TbasketForm::TbasketForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  platform::makeresidentwindow(this, QStringLiteral("Graphic basket"), QStringLiteral("basketForm"));
  thebasket = this;

  TMSFMXBitmapSelector1 = new QListWidget(this);
  TMSFMXBitmapSelector1->setObjectName(QStringLiteral("TMSFMXBitmapSelector1"));
  TMSFMXBitmapSelector1->setViewMode(QListView::IconMode);
  TMSFMXBitmapSelector1->setIconSize(QSize(thumbnailsize, thumbnailsize));
  TMSFMXBitmapSelector1->setGridSize(QSize(cellwidth, cellheight));
  TMSFMXBitmapSelector1->setMovement(QListView::Static);
  TMSFMXBitmapSelector1->setResizeMode(QListView::Adjust);
  TMSFMXBitmapSelector1->setSelectionMode(QAbstractItemView::SingleSelection);
  // 3 rows of 8 cells in view; more entries scroll.
  TMSFMXBitmapSelector1->setMinimumSize(8 * cellwidth + 24, 3 * cellheight + 8);

  auto* selected = new QGroupBox(QStringLiteral("Selected graphic:"), this);
  showButton = namedbutton(QStringLiteral("Show"), "showButton", selected);
  deleteButton = namedbutton(QStringLiteral("Delete"), "deleteButton", selected);
  auto* sl = new QHBoxLayout(selected);
  sl->addWidget(showButton);
  sl->addWidget(deleteButton);

  auto* all = new QGroupBox(QStringLiteral("All graphics:"), this);
  mergeButton = namedbutton(QStringLiteral("Show merged"), "mergeButton", all);
  auto* al = new QHBoxLayout(all);
  al->addWidget(mergeButton);

  saveButton = namedbutton(QStringLiteral("Save"), "saveButton", this);
  loadButton = namedbutton(QStringLiteral("Load"), "loadButton", this);
  closeButton = namedbutton(QStringLiteral("Close"), "closeButton", this);

  auto* row = new QHBoxLayout;
  row->addWidget(selected);
  row->addWidget(all);
  row->addStretch(1);
  row->addWidget(saveButton);
  row->addWidget(loadButton);
  row->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TMSFMXBitmapSelector1, 1);
  layout->addLayout(row);

  connect(showButton, &QPushButton::clicked, this, &TbasketForm::showButtonClick);
  connect(deleteButton, &QPushButton::clicked, this, &TbasketForm::deleteButtonClick);
  connect(mergeButton, &QPushButton::clicked, this, &TbasketForm::mergeButtonClick);
  connect(saveButton, &QPushButton::clicked, this, &TbasketForm::saveButtonClick);
  connect(loadButton, &QPushButton::clicked, this, &TbasketForm::loadButtonClick);
  connect(closeButton, &QPushButton::clicked, this, &TbasketForm::closeButtonClick);
}

// The static pointer is cleared only while it still names this window, since a second window would
// have overwritten it. The vector holds raw pointers, so its graphs have to be freed by hand.
TbasketForm::~TbasketForm() {
  if (thebasket == this) thebasket = nullptr;
  for (grcontextP& g : basket)
    freegraph(g);
}

TbasketForm* TbasketForm::instance() { return thebasket; }

// The list row and the vector entry are both appended, which gives the new graph the same index in
// both. Adding to only one of them would make later selections act on the wrong graph.
void TbasketForm::add(grcontextP gr) {
  grcontextP copy = nullptr;
  copygraph(gr, copy);
  TMSFMXBitmapSelector1->setUpdatesEnabled(false);
  new QListWidgetItem(QIcon(QPixmap::fromImage(copy->thumbnail)), gr->name, TMSFMXBitmapSelector1);
  TMSFMXBitmapSelector1->setUpdatesEnabled(true);
  basket.push_back(copy);
}

int TbasketForm::selectedindex() const {
  const QList<QListWidgetItem*> items = TMSFMXBitmapSelector1->selectedItems();
  return items.isEmpty() ? -1 : TMSFMXBitmapSelector1->row(items.first());
}

// A view that is still open is reused; a closed one deletes itself, so a new one is then made. The
// view gets the vector itself, not a copy, and so sees later additions and deletions when it plots
// again.
void TbasketForm::showview(int index) {
  auto* view = findChild<TbasketmergeForm*>(QString(), Qt::FindDirectChildrenOnly);
  if (!view) view = new TbasketmergeForm(this, basket);
  view->raise();
  view->execute(index);
}

void TbasketForm::showButtonClick() {
  const int index = selectedindex();
  if (basket.empty() || index < 0) return;
  showview(index);
}

void TbasketForm::deleteButtonClick() {
  const int index = selectedindex();
  if (index < 0) return;
  // takeItem hands the item over to the caller, hence the delete. The row, the graph and the
  // vector slot must go together: removing index 1 of three moves the last entry to index 1 in
  // both lists.
  delete TMSFMXBitmapSelector1->takeItem(index);
  freegraph(basket[index]);
  basket.erase(basket.begin() + index);
}

void TbasketForm::mergeButtonClick() { showview(-1); }

void TbasketForm::saveButtonClick() {
  const QString path = platform::getsavefilename(QStringLiteral("Save"), {});
  if (path.isEmpty()) return;
  platform::Tsavefile file(path);
  try {
    // Failures to open, write or commit all leave through basketerror, so commit is reached only
    // after writebasket has finished without an error.
    if (!file.open()) throw basketerror(file.error().toStdString());
    writebasket(file.device(), basket);
    if (!file.commit()) throw basketerror(file.error().toStdString());
  } catch (const basketerror& e) {
    platform::showerror(QString::fromUtf8(e.what()));
  }
}

void TbasketForm::loadButtonClick() {
  const QString path = platform::getopenfilename(QStringLiteral("Load"), {});
  if (path.isEmpty()) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    platform::showerror(file.errorString());
    return;
  }
  try {
    // Loaded graphs go behind those already in the basket, which is not emptied first.
    readbasket(file, [this](grcontextP g) { add(g); });
  } catch (const basketerror& e) {
    platform::showerror(QString::fromUtf8(e.what()));
  }
}

void TbasketForm::closeButtonClick() { hide(); }

}  // namespace lumo
