/*
 * Builds the bottom panel that the Transform windows share and checks a copied block for columns
 * without values before column means are put in for missing cells.
 */
#include "analyses/sheet/transformparts.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "app/bottompanel.h"
#include "app/windowparts.h"
#include "numlib/arrays.h"

namespace lumo {

Tbottompanel* placetransformpanel(QWidget* window, QWidget* content, const QString& helppage,
                                  const QString& caption, QPushButton** computeButton) {
  // An empty help page leaves out the Help bit, so the panel has Close alone.
  const int buttons = Tbottompanel::closebutton | (helppage.isEmpty() ? 0 : Tbottompanel::helpbutton);
  auto* panel = new Tbottompanel(window, content, helppage, buttons);
  // The pointer decides whether the button is made, not the caption; the caller connects its
  // click.
  if (computeButton) {
    *computeButton = withname(new QPushButton(caption, panel), "computeButton");
    panel->row()->addWidget(*computeButton);
  }
  placecontent(window, content, panel);
  return panel;
}

QString emptycolumnerror(const Tmyarray& block) {
  for (int j = 1; j <= block.numcolumns; j++) {
    bool known = false;
    for (int i = 1; i <= block.numrows && !known; i++)
      known = !ismissing(block.arr[i][j]);
    if (!known) {
      // Names count from 0 and block columns from 1. An unnamed column whose datacolnums entry is
      // 4 is reported as "1".
      const QString name = block.colnames.value(j - 1);
      return QStringLiteral("No values in column \"%1\"")
          .arg(name.isEmpty() ? QString::number(block.datacolnums[j] - 3) : name);
    }
  }
  return QString();
}

}  // namespace lumo
