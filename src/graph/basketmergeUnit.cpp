/*
 * Builds one graph from the basket's entries and draws it in a graph box with buttons to copy,
 * print and adjust it. execute renews the box's graph, stores the index and calls columnsplot,
 * which copies objects from the entries, sets the scale and draws. The entries are held by
 * reference and read only while plotting, so the picture shown does not follow later changes to
 * the basket.
 */
#include "graph/basketmergeUnit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "graph/graphbox.h"
#include "graph/grrender.h"
#include "graph/grscale.h"
#include "platform/named.h"

namespace lumo {

namespace {

// A static inside a function is made at its first use, so the hook can be set before this file's
// own globals would be ready.
std::function<void(QWidget*)>& printhook() {
  static std::function<void(QWidget*)> hook;
  return hook;
}

}  // namespace

void setbasketprinthook(std::function<void(QWidget*)> hook) { printhook() = std::move(hook); }

TbasketmergeForm::TbasketmergeForm(QWidget* owner, const std::vector<grcontextP>& entries)
    : QWidget(owner, Qt::Window), entries_(entries) {
  // Closing destroys the window, so the basket window can tell an open view by finding it among
  // its children.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("basketmergeForm"));
  setWindowTitle(QStringLiteral("Merged basket graphics"));

  Layout1 = new QWidget(this);
  Layout1->setObjectName(QStringLiteral("Layout1"));
  PaintBox1 = new Tgraphbox(this, Layout1);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox1->resize(392, 360);
  auto* ll = new QVBoxLayout(Layout1);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->addWidget(PaintBox1);

  copyButton = namedbutton(QStringLiteral("Copy"), "copyButton", this);
  printButton = namedbutton(QStringLiteral("Print"), "printButton", this);
  graphsetButton = namedbutton(QStringLiteral("Graph settings"), "graphsetButton", this);
  closeButton = namedbutton(QStringLiteral("Close"), "closeButton", this);
  auto* row = new QHBoxLayout;
  row->addWidget(closeButton);
  row->addWidget(copyButton);
  row->addWidget(printButton);
  row->addStretch(1);
  row->addWidget(graphsetButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Layout1, 1);
  layout->addLayout(row);
  resize(392 + 24, 360 + 60);

  connect(copyButton, &QPushButton::clicked, this, &TbasketmergeForm::copyButtonClick);
  connect(printButton, &QPushButton::clicked, this, &TbasketmergeForm::printButtonClick);
  connect(graphsetButton, &QPushButton::clicked, this, &TbasketmergeForm::graphsetButtonClick);
  connect(closeButton, &QPushButton::clicked, this, &TbasketmergeForm::closeButtonClick);
}

void TbasketmergeForm::execute(int index) {
  // This comes first because the callback below has to be set on the graph the box holds
  // afterwards.
  PaintBox1->renewgraph();
  // The objects are copies: a replot from the preferences window redraws them as they are.
  PaintBox1->graph()->plotcallback = [box = PaintBox1] { box->replot(); };
  indx = index;
  columnsplot();
  show();
}

void TbasketmergeForm::columnsplot() {
  // The graph is emptied first, so plotting again does not pile objects on the earlier ones. An
  // index past the end copies nothing and leaves the graph empty.
  grcontextP grc = PaintBox1->graph();
  cleargraph(grc);
  const std::vector<grcontextP>& entries = entries_;
  if (indx < 0) {
    for (grcontextP e : entries)
      copyobjects(grc, e->grobjects);
  } else if (indx < static_cast<int>(entries.size())) {
    const grcontext& e = *entries[indx];
    copyobjects(grc, e.grobjects);
    // A single entry brings its own limits, which must be in place before setscale.
    grc->xscalestart = e.xscalestart;
    grc->yscalestart = e.yscalestart;
    grc->ellipselevel = e.ellipselevel;
    grc->symbolsize = e.symbolsize;
    grc->xscaleend = e.xscaleend;
    grc->yscaleend = e.yscaleend;
    grc->penwidth = e.penwidth;
  }
  setscale(grc);
  // Merged entries have no common limits to copy, so these are worked out from the objects; a
  // single entry keeps the range it was stored with.
  if (indx == -1) autoscale(grc, true, true);
  drawgraph(grc);
  PaintBox1->update();
}

void TbasketmergeForm::copyButtonClick() {
  QGuiApplication::clipboard()->setImage(PaintBox1->graph()->bitmap);
}

void TbasketmergeForm::printButtonClick() {
  // Without a hook the button does nothing.
  if (printhook()) printhook()(Layout1);
}

void TbasketmergeForm::graphsetButtonClick() { PaintBox1->graphsettingsButtonClick(); }

void TbasketmergeForm::closeButtonClick() { close(); }

}  // namespace lumo
