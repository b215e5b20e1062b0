/*
 * Builds and serves the common part of the tree windows: a scrolled graph beside a column of
 * options. A window calls buildtreeview, adds its options to the returned view, and closes with
 * placetreeview, which creates the layout joining the two. The remaining functions are independent
 * of that sequence: they check a new selection, fit the bitmap to the space available, and write
 * the tree to a file.
 */
#include "analyses/clustering/treewindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "analyses/clustering/clusterUnit.h"
#include "app/mainUnit.h"
#include "app/numberbox.h"
#include "app/windowparts.h"
#include "fileio/nexustreefile.h"
#include "graph/zoomgraphbox.h"
#include "numlib/distances.h"
#include "platform/dialogs.h"

namespace lumo {

Ttreeview buildtreeview(QWidget* window, QSize bitmap) {
  Ttreeview v;
  v.content = withname(new QWidget(window), "Layout1");
  v.ScrollBox1 = withname(new QScrollArea(v.content), "ScrollBox1");
  // With resizing off and a fixed size policy, the graph keeps its bitmap's size and the scroll
  // box scrolls over it instead of stretching it.
  v.ScrollBox1->setWidgetResizable(false);
  v.PaintBox1 = withname(new Tzoomgraphbox(window), "PaintBox1");
  v.PaintBox1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  v.PaintBox1->setbitmapsize(bitmap, 1);
  v.ScrollBox1->setWidget(v.PaintBox1);
  v.grc = v.PaintBox1->graph();

  v.panel = withname(new QWidget(v.content), "optionPanel");
  v.panel->setFixedWidth(200);
  v.options = new QVBoxLayout(v.panel);
  return v;
}

// The entries keep the order of distancelabels(), so the list's current index is a position in
// that vector.
QComboBox* addindexlist(const Ttreeview& view) {
  view.options->addWidget(new QLabel(QStringLiteral("Similarity index"), view.panel));
  auto* list = withname(new QComboBox(view.panel), "corrCombo");
  for (const std::string& label : distancelabels())
    list->addItem(QString::fromStdString(label));
  view.options->addWidget(list);
  return list;
}

Tnumberbox* addbootbox(const Ttreeview& view, const char* name, int most) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Boot N:"), view.panel));
  auto* box = withname(new Tnumberbox(0, most, 0, view.panel), name);
  row->addWidget(box);
  view.options->addLayout(row);
  return box;
}

// Call it after the last option is added: the stretch pushes the options to the top, and a later
// one would land below it. The graph takes all spare width, as the panel's is fixed.
void placetreeview(const Ttreeview& view) {
  view.options->addStretch(1);
  auto* hl = new QHBoxLayout(view.content);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->addWidget(view.ScrollBox1, 1);
  hl->addWidget(view.panel);
}

// Refuses by returning null. Without a main form or a copy it adds no message of its own; a copy
// of the wrong size is reported and freed. The limits are inclusive: 2 and 8000 rows pass, 1 and
// 8001 do not.
TmyarrayP taketreeselection() {
  TmainForm* m = mainForm();
  TmyarrayP copy;
  if (!m || !m->getarray(copy, false)) return TmyarrayP();
  const int rows = copy->numrows;
  if (rows < 2 || rows > 8000) {
    platform::showerror(rows < 2 ? QStringLiteral("At least 2 rows required")
                                 : QStringLiteral("Can not cluster more than 8000 rows"));
    m->freearray(copy);
    return TmyarrayP();
  }
  return copy;
}

void fittreebitmap(QWidget* window, QScrollArea* box, Tzoomgraphbox* graph, grcontext* grc, bool twoway,
                   bool rotated, bool bigdata, int M, int N, double maxqlabelwidth, double maxrlabelwidth,
                   double zoom) {
  // A hidden child lays itself out only once shown: the layouts are run here.
  for (QWidget* w : {window, box->parentWidget()})
    if (QLayout* l = w->layout()) l->activate();
  // The viewport's size as if no scroll bars were needed, so bars showing for the present bitmap
  // do not shrink the next one.
  const QSize viewport = box->maximumViewportSize();
  const clusterbitmap b = clusterbitmapsize(twoway, rotated, bigdata, M, N, maxqlabelwidth, maxrlabelwidth,
                                            viewport.width(), viewport.height(), grc->fontsize);
  // The present font size went into the calculation and is replaced by its result, before the
  // redraw that uses it.
  grc->fontsize = static_cast<float>(b.fontsize);
  graph->setbitmapsize({b.width, b.height}, zoom);
  graph->replot();
}

// The tree is written out only once a file is chosen, so cancelling costs nothing. text must run
// before savenexustree, because it also fills names, which the file's leaf numbers refer to.
void savetreenexus(const std::function<std::string(std::vector<std::string>&)>& text, bool rooted) {
  const QString filename = platform::getsavefilename(QStringLiteral("Save Nexus"), QString());
  if (filename.isEmpty()) return;
  std::vector<std::string> names;
  const std::string tree = text(names);
  if (const QString error = savenexustree(filename, names, tree, rooted); !error.isEmpty())
    platform::showerror(error);
}

}  // namespace lumo
