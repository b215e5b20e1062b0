/*
 * Edits the main window's landmark polygons through a working copy held in widgets. Each execute
 * discards the panels and rebuilds them from landmarkpolygons, and from then on the items of each
 * panel's list are the only record of the edits. Closing reads them back in panel order, replaces
 * the stored list if it differs, and drops the panels. The vector cpanels gives the order and must
 * match the panels alive under panelholder, so adding and deleting keep it, N and the panel
 * indexes in step.
 */
#include "analyses/landmarks/landlink3dUnit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "app/windowparts.h"

namespace lumo {

Tlandlink3dForm::Tcpanel::Tcpanel(QWidget* parent, int index) : QFrame(parent), index(index) {
  setFrameShape(QFrame::StyledPanel);
  setFixedSize(520, 48);
  addpointLabel = withname(new QLabel(QStringLiteral("Add landmark"), this), "addpointLabel");
  addpointCombo = withname(new QComboBox(this), "addpointCombo");
  deletebutton = withname(new QPushButton(QStringLiteral("Delete polygon"), this), "deletebutton");
  deletebutton->setFixedWidth(120);
  deletebutton->setAutoDefault(false);
  listeditor = withname(new QListWidget(this), "listeditor");
  listeditor->setFlow(QListView::LeftToRight);
  listeditor->setFixedSize(250, 40);
  auto* pick = new QVBoxLayout;
  pick->setContentsMargins(0, 0, 0, 0);
  pick->setSpacing(0);
  pick->addWidget(addpointLabel);
  pick->addWidget(addpointCombo);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  row->addLayout(pick);
  row->addWidget(deletebutton);
  row->addWidget(listeditor);
}

void Tlandlink3dForm::Tcpanel::additem(int k) {
  // Constructing the item with the list as parent appends it and gives the list ownership, so
  // nothing else has to free it.
  auto* item = new QListWidgetItem(QString::number(k), listeditor);
  item->setData(Qt::UserRole, k);
}

Tlandlink3dForm::Tlandlink3dForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("landlink3dForm"), QStringLiteral("Edit landmark lines/polygons"),
                     560, 420);
  ScrollBox1 = withname(new QScrollArea(this), "ScrollBox1");
  panelholder = withname(new QWidget, "panelholder");
  panellayout_ = new QVBoxLayout(panelholder);
  panellayout_->setContentsMargins(2, 4, 2, 4);
  panellayout_->setSpacing(2);
  // The stretch stays the last layout item and pushes the panels to the top; addpanel relies on it
  // when it inserts at count() - 1.
  panellayout_->addStretch(1);
  ScrollBox1->setWidget(panelholder);
  ScrollBox1->setWidgetResizable(true);
  addButton = withname(new QPushButton(QStringLiteral("Add line/polygon"), this), "addButton");
  closeButton = withname(new QPushButton(QStringLiteral("Update and close"), this), "closeButton");
  helpButton = withname(new QPushButton(QStringLiteral("Help"), this), "helpButton");
  for (QPushButton* b : {addButton, closeButton, helpButton})
    b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(addButton);
  buttons->addStretch(1);
  buttons->addWidget(closeButton);
  buttons->addWidget(helpButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ScrollBox1, 1);
  layout->addLayout(buttons);

  connect(addButton, &QPushButton::clicked, this, &Tlandlink3dForm::addButtonClick);
  connect(closeButton, &QPushButton::clicked, this, &Tlandlink3dForm::closeButtonClick);
  connect(helpButton, &QPushButton::clicked, this, &Tlandlink3dForm::helpButtonClick);
  FormCreate();
}

Tlandlink3dForm::~Tlandlink3dForm() {
  if (arr && mainForm()) mainForm()->freearray(arr);
}

void Tlandlink3dForm::FormCreate() {
  // Forgets panels without deleting them, so it suits only the empty state at construction;
  // clearpanels is the one that frees them.
  N = 0;
  cpanels.clear();
}

void Tlandlink3dForm::clearpanels() {
  // Deleting a panel at once also takes it out of its parent and layout. This is possible here
  // because no button of a panel is delivering a click, unlike in deleteButtonClick.
  for (Tcpanel* p : cpanels)
    delete p;
  cpanels.clear();
  N = 0;
}

void Tlandlink3dForm::execute(int dims) {
  TmainForm* m = mainForm();
  // When the selection is refused, the panels and d stay as they were and the window is not shown
  // by this call.
  if (!m || !m->replacearray(arr, false)) return;
  // Chosen again while open: the panels are built afresh from the stored list, which is what this
  // window edits; changes not yet closed go.
  clearpanels();
  // Must be set before the first addpanel, which divides the column count by it.
  d = dims;
  for (const std::vector<int>& polygon : m->landmarkpolygons) {
    Tcpanel* p = addpanel();
    for (int k : polygon)
      p->additem(k);
  }
  show();
}

Tlandlink3dForm::Tcpanel* Tlandlink3dForm::addpanel() {
  ++N;
  auto* p = new Tcpanel(panelholder, N);
  // Integer division drops an incomplete landmark: 13 columns with d = 2 offer landmarks 1 to 6.
  // Without an array the list is empty.
  const int landmarks = arr ? arr->numcolumns / d : 0;
  for (int k = 1; k <= landmarks; k++)
    p->addpointCombo->addItem(QString::number(k));
  // activated, not a change of the current item: choosing the same landmark again adds it again.
  connect(p->addpointCombo, &QComboBox::activated, this, [this, p](int i) { addpointComboChange(p, i); });
  connect(p->deletebutton, &QPushButton::clicked, this, [this, p] { deleteButtonClick(p); });
  // Routes the list's key presses to eventFilter, where Delete removes the selected landmarks.
  p->listeditor->installEventFilter(this);
  panellayout_->insertWidget(panellayout_->count() - 1, p);
  // A child added to a window that is already visible stays hidden until it is shown explicitly.
  p->show();
  cpanels.push_back(p);
  return p;
}

void Tlandlink3dForm::addButtonClick() { addpanel(); }

void Tlandlink3dForm::addpointComboChange(Tcpanel* p, int position) {
  // Combo positions count from 0 and landmarks from 1, so position 0 adds landmark 1.
  if (position >= 0) p->additem(position + 1);
}

void Tlandlink3dForm::deleteButtonClick(Tcpanel* p) {
  auto it = std::find(cpanels.begin(), cpanels.end(), p);
  // A panel already taken out, but still waiting for its deferred deletion, is ignored, so N is
  // not lowered twice.
  if (it == cpanels.end()) return;
  cpanels.erase(it);
  // The panel's own button is still delivering its click.
  p->hide();
  panellayout_->removeWidget(p);
  p->deleteLater();
  // Closes the gap in the numbering: after panel 2 of 3 goes, the former panel 3 has index 2, and
  // N falls to 2 so that the next panel becomes 3.
  for (std::size_t k = 0; k < cpanels.size(); ++k)
    cpanels[k]->index = static_cast<int>(k) + 1;
  --N;
}

void Tlandlink3dForm::closeButtonClick() { close(); }

void Tlandlink3dForm::helpButtonClick() { openhelp(this, QStringLiteral("landlink.html")); }

// Every way of closing updates the list: a polygon is the numbers its editor holds at the close,
// and one of fewer than two landmarks joins nothing.
void Tlandlink3dForm::FormClose() {
  TmainForm* m = mainForm();
  // A window whose selection was refused never showed the stored list, so it has none to write.
  if (m && isVisible()) {
    std::vector<std::vector<int>> polygons;
    for (Tcpanel* p : cpanels) {
      if (p->listeditor->count() < 2) continue;
      std::vector<int> polygon;
      // Items are read from first to last, so the order in which landmarks are joined is kept,
      // repeated numbers included.
      for (int k = 0; k < p->listeditor->count(); ++k)
        polygon.push_back(p->listeditor->item(k)->data(Qt::UserRole).toInt());
      polygons.push_back(std::move(polygon));
    }
    // The list is saved with the data file, so a changed list is an unsaved change.
    if (polygons != m->landmarkpolygons) {
      m->landmarkpolygons = std::move(polygons);
      m->dirtyflag = true;
    }
  }
  // Runs even when nothing was written back; the next execute builds the panels again.
  clearpanels();
}

void Tlandlink3dForm::closeEvent(QCloseEvent* event) {
  // Qt hides the window only after this event, so the isVisible test in FormClose still sees an
  // open window. A further close while hidden finds it false and cannot overwrite the stored list
  // with an empty one.
  FormClose();
  QWidget::closeEvent(event);
}

bool Tlandlink3dForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
    if (auto* list = qobject_cast<QListWidget*>(watched)) {
      // selectedItems returns a separate list of pointers, so deleting an item, which also removes
      // it from the widget, does not disturb the loop. The key is consumed even if nothing is
      // selected.
      for (QListWidgetItem* item : list->selectedItems())
        delete item;
      return true;
    }
  return QWidget::eventFilter(watched, event);
}

}  // namespace lumo
