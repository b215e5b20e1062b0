// Geometry > Landmarks (2D) > "2D Edit landmark lines/polygons" and Landmarks (3D) > "Edit landmark
// lines/polygons": edits the main window's list of the lines and polygons that join landmarks in the
// landmark plots, one panel per polygon. The list is rewritten when the window closes.
#pragma once

#include <QFrame>
#include <QWidget>
#include <vector>

#include "sheet/selectioncopy.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace lumo {

class Tlandlink3dForm : public QWidget {
  Q_OBJECT
public:
  // One polygon: its landmark numbers in order, each an item of listeditor with the number as its
  // text and as an integer in Qt::UserRole.
  class Tcpanel : public QFrame {
  public:
    Tcpanel(QWidget* parent, int index);
    QLabel* addpointLabel;
    QComboBox* addpointCombo;
    QPushButton* deletebutton;
    QListWidget* listeditor;
    int index;  // the panel's position, from 1
    // Appends landmark number k to the polygon.
    void additem(int k);
  };

  explicit Tlandlink3dForm(QWidget* owner = nullptr);
  ~Tlandlink3dForm() override;

  void execute(int dims);
  Tcpanel* addpanel();
  void addButtonClick();
  void addpointComboChange(Tcpanel* p, int position);
  void deleteButtonClick(Tcpanel* p);
  void closeButtonClick();
  void helpButtonClick();
  void FormCreate();
  void FormClose();

  TmyarrayP arr;  // read only for its column count
  int d = 2;      // the dimension: 2 or 3 coordinates per landmark
  int N = 0;      // panels made so far, the number of the newest
  std::vector<Tcpanel*> cpanels;

  QScrollArea* ScrollBox1;
  QWidget* panelholder;
  QPushButton *addButton, *closeButton, *helpButton;

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void clearpanels();
  QVBoxLayout* panellayout_;
};

}  // namespace lumo
