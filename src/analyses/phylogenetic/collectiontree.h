// How the comparative windows read the main window's tree collection: one tree each time they
// compute, chosen by their "Tree no.:" spin, never changed.
#pragma once

#include "numlib/trees.h"
#include "sheet/selectioncopy.h"

class QSpinBox;

namespace lumo {

// The number of trees in the collection now.
int collectioncount();
// Shows "No trees in data collection" and gives false when the collection is empty.
bool collectionholdstrees();
// The tree the spin names, its maximum first renewed to the count without a signal (a number
// beyond it falls back to the last tree); null, with the message shown, when there is none.
const treeT* spintree(QSpinBox* spin);
// The selection as a matrix into copy for a window that reads the collection; false, with nothing
// kept and the message shown, when the copy fails or the collection is empty.
bool takecollectioncopy(TmyarrayP& copy);
// The tree's taxon t is row t of a selection of numrows rows: false, with a message naming the first
// taxon that has no row there, when the selection is not the table the tree was made from.
bool treetaxaareselectedrows(const treeT& tree, int numrows);
// The spin reset to tree 1 of the collection's count, without a signal.
void resetspin(QSpinBox* spin);

}  // namespace lumo
