// The command bench of the windows that compute as background tasks.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <vector>

#include "support/commandbench.h"

namespace lumo::test {

// The bench of a window that computes as a background task: each step a user takes waits until the
// work it started has been handed over, so that the window shows its results as the step ends.
template <class Form>
class taskbench : public commandbench<Form> {
public:
  using commandbench<Form>::commandbench;
  Form* run(const QString& range = "all") {
    Form* w = commandbench<Form>::run(range);
    EXPECT_TRUE(this->waitidle());
    return w;
  }
  bool click(const QString& name, QString* error = nullptr) {
    const bool done = workbench::click(name, error);
    EXPECT_TRUE(this->waitidle());
    return done;
  }
  void setoption(const QString& name, const QString& value) {
    commandbench<Form>::setoption(name, value);
    EXPECT_TRUE(this->waitidle());
  }
};

// What the window shows as results: its grids and reports, and the named labels of its figures (the
// option boxes, which a run's own options edit, left out).
inline QString shownresults(QWidget* w, const std::vector<const char*>& labels) {
  QString text = resultstext(w);
  const qsizetype cut = text.indexOf(QStringLiteral("## label"));
  if (cut >= 0) text = text.left(cut);
  for (const char* name : labels)
    if (auto* label = w->findChild<QLabel*>(name))
      text += QStringLiteral("\n%1: %2").arg(name, label->text());
  return text;
}

}  // namespace lumo::test
