#include "analyses/sheet/transformparts.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "app/bottompanel.h"
#include "app/windowparts.h"

namespace lumo {

Tbottompanel* placetransformpanel(QWidget* window, QWidget* content, const QString& helppage,
                                  const QString& caption, QPushButton** computeButton) {
  const int buttons = Tbottompanel::closebutton | (helppage.isEmpty() ? 0 : Tbottompanel::helpbutton);
  auto* panel = new Tbottompanel(window, content, helppage, buttons);
  if (computeButton) {
    *computeButton = withname(new QPushButton(caption, panel), "computeButton");
    panel->row()->addWidget(*computeButton);
  }
  placecontent(window, content, panel);
  return panel;
}

}  // namespace lumo
