// The silhouette of a partition, as the k-means and k-medoids windows show it: each row's
// silhouette width, their average, a bar plot grouped by cluster on the tab "Silhouette" and the
// table on the tab "Silh. table". The windows hand in the distance they cluster with.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "numlib/arrays.h"
#include "numlib/partition.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace lumo {

class Tbottompanel;
class Tgraphbox;
class Tpooltask;
class Tresultgrid;
struct Tmyarray;

class Tsilhouette {
public:
  // Adds the tabs "Silhouette" and "Silh. table" to tabs; owner is the window they belong to.
  Tsilhouette(QWidget* owner, QTabWidget* tabs);

  // The widths of the partition c[1..N] of the rows of data into k clusters, the distance of rows i
  // and j given by dist(i, j); the average goes to silLabel with 5 significant digits. The rows'
  // names and colours are kept with the widths, so the plot can be redrawn whatever the window's
  // copy of the selection becomes.
  template <class Distance>
  void computesilhouette(const Tmyarray& data, std::int32_t N, std::int32_t k, const TarrayI& c,
                         Distance dist, QLabel* silLabel) {
    TarrayD widths;
    silhouettewidths(N, k, c, dist, widths);
    takesilhouette(std::move(widths), data, N, k, c, silLabel);
  }
  // Widths computed elsewhere (by a background task) put in place as computesilhouette puts its own.
  void takesilhouette(TarrayD widths, const Tmyarray& data, std::int32_t N, std::int32_t k, const TarrayI& c,
                      QLabel* silLabel);
  // Rebuilds the graph and the table from the widths; also the graph's replot callback.
  void plotsilhouette();
  // No widths: silLabel shows "-", the graph and the table are emptied, and why (when given) is
  // shown on both tabs.
  void clearsilhouette(QLabel* silLabel, const QString& why = {});
  // Copy for the two tabs: the graph's bitmap or the table as text; false for another tab.
  bool copytab(QWidget* tab) const;

  TarrayD sil;         // silhouette of each row, from 1
  TarrayI clusters;    // the partition the widths belong to
  std::int32_t N = 0;  // rows
  std::int32_t k = 0;  // clusters
  QStringList rownames;
  TarrayCol rowcolors;

  QWidget *silhouetteTab, *tableTab;
  Tgraphbox* PaintBox1;
  QLabel* silhouetteNote;  // why no widths are shown; hidden while they are
  QCheckBox* ylabelsCheck;
  QPushButton* graphsetButton;
  Tresultgrid* silhouetteGrid;

private:
  void keep(const Tmyarray& data, std::int32_t n, std::int32_t nc, const TarrayI& c);
  void showaverage(QLabel* silLabel) const;
  bool graphmade_ = false;
};

// The table of a partition: "Item" and "Cluster", then each row's name and cluster c[1..n].
void fillclustergrid(Tresultgrid& grid, const QStringList& rownames, const TarrayI& c, std::int32_t n);

// The frame both partitional clustering windows share: Layout1 with the tabs, the first tab holding
// the table of each row's cluster beside the option panel, which starts with "Number of clusters:";
// then the silhouette tabs and the bottom panel, whose Copy acts on the tab shown.
struct Tpartitionframe {
  Tpartitionframe(QWidget* window, const QString& caption, const QString& tabname, const char* gridname,
                  const QString& helppage);
  ~Tpartitionframe();

  // The table: "Item" and "Cluster", then each row's name and cluster c[i].
  void fillgrid(const QStringList& rownames, const TarrayI& c, std::int32_t n);
  void copyButtonClick() const;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  Tresultgrid* grid;
  QWidget* panel;
  QVBoxLayout* panellayout;  // the window adds its further options
  QSpinBox* groupSpin;
  std::unique_ptr<Tsilhouette> silhouette;
  Tbottompanel* bottomPanel;
  QProgressBar* TMSFMXProgressBar1;
  // The window's computations run as background tasks that Stop ends.
  bool processing = false;
  std::unique_ptr<Tpooltask> task;  // after processing, which it sets
};

}  // namespace lumo
