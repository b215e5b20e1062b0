// What the hierarchical clustering and neighbour joining windows share: the scrolled tree graph
// beside a column of options, the check of a new selection, the graph's bitmap fitted to the
// viewport, and the tree saved as a Nexus file.
#pragma once

#include <QSize>
#include <functional>
#include <string>
#include <vector>

#include "graph/grcontext.h"
#include "sheet/selectioncopy.h"

class QComboBox;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace lumo {

class Tnumberbox;
class Tzoomgraphbox;

struct Ttreeview {
  QWidget* content = nullptr;  // "Layout1"
  QScrollArea* ScrollBox1 = nullptr;
  Tzoomgraphbox* PaintBox1 = nullptr;
  grcontext* grc = nullptr;
  QWidget* panel = nullptr;  // "optionPanel"
  QVBoxLayout* options = nullptr;
};
// The content of window: the graph of the bitmap's size in its scroll box, and the option panel,
// 200 px wide, for the caller to fill before placetreeview.
Ttreeview buildtreeview(QWidget* window, QSize bitmap);
// "Similarity index" and its list of the distance indices, added to the options.
QComboBox* addindexlist(const Ttreeview& view);
// "Boot N:" beside its box of 0..most, of objectName name, added to the options.
Tnumberbox* addbootbox(const Ttreeview& view, const char* name, int most);
// The options closed by a stretch, the graph beside them.
void placetreeview(const Ttreeview& view);

// A new selection for a tree window: the copy, or null when there is none or it has fewer than 2 or
// more than 8000 rows (with the message).
TmyarrayP taketreeselection();

// The graph's bitmap fitted to its scroll box's viewport as the layouts of window leave it (also
// before the window is first shown), in the size and font clusterbitmapsize gives, then redrawn.
void fittreebitmap(QWidget* window, QScrollArea* box, Tzoomgraphbox* graph, grcontext* grc, bool twoway,
                   bool rotated, bool bigdata, int M, int N, double maxqlabelwidth, double maxrlabelwidth,
                   double zoom);

// The tree, as text writes it (its leaves numbered, their names added to the list given), to a
// Nexus file the user names; rooted marks it so.
void savetreenexus(const std::function<std::string(std::vector<std::string>&)>& text, bool rooted);

}  // namespace lumo
