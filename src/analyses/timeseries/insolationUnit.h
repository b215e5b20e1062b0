// Timeseries > "Insolation": the insolation at the top of the atmosphere over a span of time, from the
// Earth's orbital elements (eccentricity, obliquity, longitude of perihelion) that an orbital solution
// file gives one record per kyr back from the present, and a table of the first 100 kyr after it.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumo {

class Tbottompanel;
class Tresultgrid;

// Longitudes in radians, x measured from the longitude of perihelion pibar: mean to true and true to
// mean longitude.
void moyvrai(double hlm, double e, double pibar, double& hl);
void vraimoy(double hl, double e, double pibar, double& hlm);

// The orbital elements kept in blocks of 100 records and what is computed from them. The blocks read
// stay for the next computation over the same whole-myr bounds.
class Tinsolation {
public:
  enum Toutput { truelongitude = 1, meanlongitude = 2, month = 3, annualmean = 4 };

  // Brings the blocks for datedebut .. datefin (myr, datedebut <= datefin) into binfile, from the
  // named file unless the kept ones serve; nbel numbers per record, nbel1 stored rows. False, after
  // the message, when the file cannot be opened or does not hold every record needed.
  bool TRANSBIN(double datedebut, double datefin, const QString& filename, int nbel, int nbel1,
                double& pasbin);
  // Tel[1..4]: eccentricity, obliquity, cosine and sine of the longitude of perihelion at tps (years).
  void Telor(double tps, double* Tel);
  void Listableau(int n, int nrec);
  static void calncour(int n, int& m);
  void Remplistableau(int n1, int p1, int m, int n2, int p2);
  // nbf functions ya[f][1..n] at the abscissas xa[1..n], interpolated at x into y[1..nbf].
  static void PINT(const double* xa, const std::array<std::array<double, 9>, 5>& ya, int n, double x, int nbf,
                   double* y);

  // Daily insolation (W/m2) at true longitude wd with the longitude of perihelion pibar (radians).
  void cwj(double wd, double e, double pibar, double eps, double phi, double& w) const;
  // pibarh is the longitude of perihelion as the solution gives it, phi the latitude (radians).
  void wjour(double date, double e, double eps, double pibarh, double phi, double& w) const;
  void wjcal(double datecal, double e, double eps, double pibarh, double phi, double& w) const;
  void wmcal(int mois, double e, double eps, double pibarh, double phi, double& w);
  void wam(double e, double& w) const;
  double F(double hlm) const;
  void QROMB(double A, double B, double& SS);
  void TRAPZD(double A, double B, double& S, int N);
  // Points XA[L+1..L+N], YA[L+1..L+N] interpolated at X, with the error estimate DY.
  static void POLINT(int L, const double* XA, const double* YA, int N, double X, double& Y, double& DY);

  // The N values of one output at the times t1, t1 + step, ... (years), after TRANSBIN has read the
  // blocks; the times go to t in kyr. parameter is the true or mean longitude (degrees) or the month.
  void series(Toutput output, double t1, double step, std::int64_t N, double phi, double parameter,
              std::vector<double>& t, std::vector<double>& W);

  // binfile(slot, row, position): slots 0 .. numbinfile - 1, rows 1..binrows, positions 1..100.
  double& bin(int slot, int row, int position) {
    return binfile[(static_cast<std::size_t>(slot) * static_cast<std::size_t>(binrows) + (row - 1)) * 100 +
                   (position - 1)];
  }

  std::vector<double> binfile;
  int binrows = 5;
  int numbinfile = 0;
  double ddate_pas = 1000;
  int ddate_itdebut = 0;
  std::array<std::array<std::array<double, 101>, 6>, 3> telor_Taux{};
  int telor_ncour1 = 1, telor_ncour2 = 2, telor_nreccour1 = -1, telor_nreccour2 = -1;
  std::array<double, 9> telor_ta{};
  std::array<std::array<double, 9>, 5> telor_ya{};
  std::array<double, 5> telor_y{};
  double telor_ttprev = -2e9;
  int telor_ittprev = -2000000;
  bool telor_firstcall = true;
  double cdo_so = 1368;
  double cfunc_e = 0, cfunc_eps = 0, cfunc_pibar = 0, cfunc_phi = 0;
  int trapzd_it = 1;
  QString insolationfilename;
};

class TinsolationForm : public QWidget, public Tinsolation {
  Q_OBJECT
public:
  explicit TinsolationForm(QWidget* owner);

  void FormCreate();
  void execute();
  void computeButtonClick();
  void insola();
  void RadioButton1Change(bool checked);
  void RadioButton2Change(bool checked);
  void RadioButton3Change(bool checked);
  void RadioButton4Change(bool checked);

  bool computing = false;

  QWidget* Layout1;
  QTabWidget* TabControl1;
  QGroupBox *outputGroup, *datesGroup;
  std::array<QRadioButton*, 17> RadioButton{};  // RadioButton[1..16]
  QLabel *startLabel, *endLabel, *stepLabel, *latLabel, *longLabel, *meanlongLabel, *statusLabel;
  QLineEdit *startEdit, *endEdit, *stepEdit, *latEdit, *longEdit, *meanlongEdit;
  QListWidget* ListBox1;
  QPushButton* computeButton;
  Tresultgrid* TMSFMXGrid1;
  Tbottompanel* bottomPanel;

private:
  void enableinputs(bool truelong, bool meanlong, bool months);
};

}  // namespace lumo
