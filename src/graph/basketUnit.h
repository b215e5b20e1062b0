// The graphics basket, created at start and kept for the whole run: copies of graphs put in it from
// any graph's preferences window, shown alone or merged, saved to a basket file and loaded back.
#pragma once

#include <QWidget>
#include <vector>

#include "graph/grcontext.h"

class QListWidget;
class QPushButton;

namespace lumo {

class TbasketForm : public QWidget {
  Q_OBJECT
public:
  explicit TbasketForm(QWidget* owner = nullptr);
  ~TbasketForm() override;

  // The program's one basket, or null before it is made: the preferences windows add through it.
  static TbasketForm* instance();

  // Shows gr's thumbnail and name and keeps a copy of gr.
  void add(grcontextP gr);
  const std::vector<grcontextP>& entries() const { return basket; }
  // The selected entry's index, or -1.
  int selectedindex() const;

  void showButtonClick();
  void deleteButtonClick();
  void mergeButtonClick();
  void saveButtonClick();
  void loadButtonClick();
  void closeButtonClick();

  QListWidget* TMSFMXBitmapSelector1;
  QPushButton *showButton, *deleteButton, *mergeButton, *saveButton, *loadButton, *closeButton;

private:
  void showview(int index);

  std::vector<grcontextP> basket;  // owned copies, in the selector's order
};

}  // namespace lumo
