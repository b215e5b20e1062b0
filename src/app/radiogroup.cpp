/*
 * Builds radio buttons without a parent and stacks widgets in a titled box, whose layout makes the
 * box their parent and so their owner.
 */
#include "app/radiogroup.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lumo {

QRadioButton* namedradiobutton(const char* name, const char* caption, bool on) {
  auto* b = new QRadioButton(QLatin1String(caption));
  b->setObjectName(QLatin1String(name));
  b->setChecked(on);
  return b;
}

QGroupBox* titledgroup(const char* title, std::initializer_list<QWidget*> members) {
  auto* box = new QGroupBox(QLatin1String(title));
  auto* l = new QVBoxLayout(box);
  for (QWidget* w : members)
    l->addWidget(w);
  return box;
}

}  // namespace lumo
