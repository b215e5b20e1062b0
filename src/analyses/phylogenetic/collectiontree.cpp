/*
 * Gives the comparative windows their way into the main window's tree collection: it counts the
 * trees, picks the one a spin names, and checks that a tree fits the selected rows. The refusals
 * for an empty collection and for a taxon without a row show their message here, so a caller only
 * has to return on null or false.
 */
#include "analyses/phylogenetic/collectiontree.h"

#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>

#include "app/mainUnit.h"
#include "numlib/pgls.h"
#include "platform/dialogs.h"

namespace lumo {

int collectioncount() {
  TmainForm* m = mainForm();
  return m && m->mainForest ? static_cast<int>(m->mainForest->size()) : 0;
}

bool collectionholdstrees() {
  if (collectioncount() > 0) return true;
  platform::showerror(QStringLiteral("No trees in data collection"));
  return false;
}

const treeT* spintree(QSpinBox* spin) {
  if (!collectionholdstrees()) return nullptr;
  const int count = collectioncount();
  {
    const QSignalBlocker blocker(spin);
    spin->setMaximum(count);
  }
  // The maximum follows the count, but the minimum is the caller's affair, so the clamp keeps k -
  // 1 inside the list.
  const int k = std::clamp(spin->value(), 1, count);
  return (*mainForm()->mainForest)[static_cast<std::size_t>(k - 1)];
}

bool takecollectioncopy(TmyarrayP& copy) {
  TmainForm* m = mainForm();
  if (!m || !m->getarray(copy, false)) return false;
  if (collectionholdstrees()) return true;
  // The copy already exists when the collection turns out to be empty, so it is given back here
  // and the caller has nothing to release.
  m->freearray(copy);
  return false;
}

bool treetaxaareselectedrows(const treeT& tree, int numrows) {
  for (const std::int32_t t : leaftaxa(tree))
    if (t < 1 || t > numrows) {
      platform::showerror(QStringLiteral("Taxon ") + QString::number(t) +
                          QStringLiteral(" of the tree has no row in the selection of ") +
                          QString::number(numrows) +
                          QStringLiteral(" rows: select the rows the tree was made from"));
      return false;
    }
  return true;
}

void resetspin(QSpinBox* spin) {
  const QSignalBlocker blocker(spin);
  spin->setMaximum(std::max(collectioncount(), 1));
  spin->setValue(1);
}

}  // namespace lumo
