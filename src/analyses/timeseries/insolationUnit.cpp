/*
 * Computes a series of insolation values over past time from orbital elements and shows it in a
 * grid. insola checks the inputs, TRANSBIN loads the needed span of the orbital file into blocks
 * of 100 records, and series walks through the time steps. At each step Telor interpolates
 * eccentricity, obliquity and perihelion, which wjour, wjcal, wmcal or wam turns into W/m2. Telor
 * finds its records through ddate_pas and ddate_itdebut, so both must be set after TRANSBIN and
 * before series. Times are myr in the inputs, years in the computation, kyr in the table and the
 * grid.
 */
#include "analyses/timeseries/insolationUnit.h"

#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string_view>

#include "app/bottompanel.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "app/windowparts.h"
#include "numlib/mathfunctions.h"
#include "numlib/numtext.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

// The orbital solution La2004 for the first 100 kyr after the present, one record per kyr: time (kyr),
// eccentricity, obliquity (radians), longitude of perihelion from the moving equinox (radians).
// Laskar, J. et al. 2004. A long-term numerical solution for the insolation quantities of the Earth.
// Astronomy & Astrophysics 428, 261-285, doi:10.1051/0004-6361:20041335 (its file INSOLP.LA2004.BTL.ASC).
const double neartable[100][4] = {
    {0.000, 0.1670236225492288e-01, 0.4090928042223415e+00, 0.1796256991128036e+01},
    {1.000, 0.1627519714977170e-01, 0.4068337899307937e+00, 0.2098560774622779e+01},
    {2.000, 0.1585014989173078e-01, 0.4046314303285188e+00, 0.2397656662447144e+01},
    {3.000, 0.1533970553450452e-01, 0.4025410228521181e+00, 0.2705314878269721e+01},
    {4.000, 0.1483548077812866e-01, 0.4006169797694719e+00, 0.3009609116749589e+01},
    {5.000, 0.1431647243633636e-01, 0.3989009643996893e+00, 0.3313412726335608e+01},
    {6.000, 0.1377452858317541e-01, 0.3974365551364828e+00, 0.3626109866775195e+01},
    {7.000, 0.1320864570190611e-01, 0.3962542271929103e+00, 0.3933662662199989e+01},
    {8.000, 0.1257771336773313e-01, 0.3953768477282271e+00, 0.4244145361432192e+01},
    {9.000, 0.1203963610723036e-01, 0.3948181839808562e+00, 0.4557756073137259e+01},
    {10.000, 0.1138415500849486e-01, 0.3945853345435034e+00, 0.4872830962641849e+01},
    {11.000, 0.1073915631301862e-01, 0.3946720401314630e+00, 0.5187426632934143e+01},
    {12.000, 0.1016219139080416e-01, 0.3950691228797494e+00, 0.5506731940795374e+01},
    {13.000, 0.9476579424510695e-02, 0.3957572928143694e+00, 0.5825111448826774e+01},
    {14.000, 0.8868656367526862e-02, 0.3967117961147458e+00, 0.6151453004498277e+01},
    {15.000, 0.8211698998537232e-02, 0.3979020201358350e+00, 0.1866843765408319e+00},
    {16.000, 0.7603711281526577e-02, 0.3992941376536251e+00, 0.5172689572126572e+00},
    {17.000, 0.6971062443147833e-02, 0.4008484216004263e+00, 0.8512534121814053e+00},
    {18.000, 0.6318723642545676e-02, 0.4025258308928679e+00, 0.1180337520493885e+01},
    {19.000, 0.5721827451914762e-02, 0.4042828925814436e+00, 0.1526622014227398e+01},
    {20.000, 0.5150806153665704e-02, 0.4060768251415044e+00, 0.1875182256766904e+01},
    {21.000, 0.4487587402895977e-02, 0.4078678817950374e+00, 0.2244599485052895e+01},
    {22.000, 0.3979908081131560e-02, 0.4096139556469372e+00, 0.2619566829913481e+01},
    {23.000, 0.3454178378783511e-02, 0.4112781078873434e+00, 0.3028524851557370e+01},
    {24.000, 0.2989736539814954e-02, 0.4128266019836861e+00, 0.3487297443895345e+01},
    {25.000, 0.2629291373473849e-02, 0.4142284859181933e+00, 0.3963120653706588e+01},
    {26.000, 0.2402467234566218e-02, 0.4154550013101297e+00, 0.4495029814898467e+01},
    {27.000, 0.2402736178372211e-02, 0.4164848124266383e+00, 0.5063632424836285e+01},
    {28.000, 0.2432749086359023e-02, 0.4172955566587945e+00, 0.5603569960626030e+01},
    {29.000, 0.2733574728372175e-02, 0.4178722010786641e+00, 0.6110697546315459e+01},
    {30.000, 0.3050709057897540e-02, 0.4182009661644990e+00, 0.2744059955007563e+00},
    {31.000, 0.3465553030802111e-02, 0.4182752552207098e+00, 0.7019750778799336e+00},
    {32.000, 0.3897949362259476e-02, 0.4180886666926155e+00, 0.1086820244859845e+01},
    {33.000, 0.4306840416414067e-02, 0.4176438258952639e+00, 0.1440042827233223e+01},
    {34.000, 0.4811094418951328e-02, 0.4169434632327934e+00, 0.1793963904014232e+01},
    {35.000, 0.5227417786656635e-02, 0.4160000901079834e+00, 0.2121314391110978e+01},
    {36.000, 0.5644939699597085e-02, 0.4148270765298482e+00, 0.2452029631207884e+01},
    {37.000, 0.6101751559223077e-02, 0.4134457824953271e+00, 0.2760981075669882e+01},
    {38.000, 0.6505755660203742e-02, 0.4118795083744148e+00, 0.3078597593517269e+01},
    {39.000, 0.6881835663043395e-02, 0.4101609579242741e+00, 0.3390693530578631e+01},
    {40.000, 0.7295731568638944e-02, 0.4083219781971869e+00, 0.3686980646577786e+01},
    {41.000, 0.7651879080164638e-02, 0.4064024065010671e+00, 0.3997367357470924e+01},
    {42.000, 0.8037124826922835e-02, 0.4044466996966598e+00, 0.4297060576252777e+01},
    {43.000, 0.8358351307613752e-02, 0.4024984239171591e+00, 0.4593765597815278e+01},
    {44.000, 0.8712821721223854e-02, 0.4006056968905055e+00, 0.4892816076433340e+01},
    {45.000, 0.9074629158952159e-02, 0.3988204775258308e+00, 0.5188914741796671e+01},
    {46.000, 0.9327330533853224e-02, 0.3971879852478865e+00, 0.5484267714808442e+01},
    {47.000, 0.9693592569084588e-02, 0.3957554288908829e+00, 0.5776697853022114e+01},
    {48.000, 0.9976731605763657e-02, 0.3945702148896051e+00, 0.6068445409062975e+01},
    {49.000, 0.1024922769070069e-01, 0.3936675842109005e+00, 0.8006938256121643e-01},
    {50.000, 0.1053399894079009e-01, 0.3930833921849447e+00, 0.3679479083235693e+00},
    {51.000, 0.1080410920556134e-01, 0.3928446531375407e+00, 0.6548179295853327e+00},
    {52.000, 0.1106254163048534e-01, 0.3929662623376900e+00, 0.9509506343663503e+00},
    {53.000, 0.1128864993508802e-01, 0.3934563271753345e+00, 0.1230946824233563e+01},
    {54.000, 0.1153982965323986e-01, 0.3943146115702177e+00, 0.1519874116895002e+01},
    {55.000, 0.1179221834839666e-01, 0.3955211757694239e+00, 0.1806927883462331e+01},
    {56.000, 0.1197913865239046e-01, 0.3970551029194382e+00, 0.2089467669875985e+01},
    {57.000, 0.1220133407519370e-01, 0.3988800767433634e+00, 0.2372066266433480e+01},
    {58.000, 0.1246750515566144e-01, 0.4009496299602514e+00, 0.2654691036800216e+01},
    {59.000, 0.1260318901372543e-01, 0.4032132266877108e+00, 0.2934731598070293e+01},
    {60.000, 0.1285920718143669e-01, 0.4056174018640757e+00, 0.3214621502398161e+01},
    {61.000, 0.1304674100584453e-01, 0.4080958707806979e+00, 0.3489425476532727e+01},
    {62.000, 0.1323801277734370e-01, 0.4105897178539223e+00, 0.3769135660575015e+01},
    {63.000, 0.1343823261336282e-01, 0.4130381016290885e+00, 0.4042905061547241e+01},
    {64.000, 0.1362533205722262e-01, 0.4153757614544099e+00, 0.4314322820046925e+01},
    {65.000, 0.1382438206332450e-01, 0.4175457606380234e+00, 0.4590592087752779e+01},
    {66.000, 0.1401203073062542e-01, 0.4194956835575798e+00, 0.4859841444020204e+01},
    {67.000, 0.1414569431489824e-01, 0.4211693225214460e+00, 0.5129867179784356e+01},
    {68.000, 0.1440561088939268e-01, 0.4225289563137843e+00, 0.5400145921597704e+01},
    {69.000, 0.1451036396496929e-01, 0.4235357305621333e+00, 0.5669234902563396e+01},
    {70.000, 0.1467577816988778e-01, 0.4241573788733988e+00, 0.5937260480781856e+01},
    {71.000, 0.1487659022388920e-01, 0.4243793634818949e+00, 0.6204496719162440e+01},
    {72.000, 0.1498587180659110e-01, 0.4241895973232971e+00, 0.1894909377005440e+00},
    {73.000, 0.1512103379493170e-01, 0.4235835124424492e+00, 0.4592240362527740e+00},
    {74.000, 0.1526799505419831e-01, 0.4225764170462375e+00, 0.7225669527510243e+00},
    {75.000, 0.1536262235114066e-01, 0.4211841956903320e+00, 0.9957860194918409e+00},
    {76.000, 0.1547125126074086e-01, 0.4194326266214416e+00, 0.1262812445392711e+01},
    {77.000, 0.1554092540495394e-01, 0.4173644449305871e+00, 0.1531919434468555e+01},
    {78.000, 0.1562798991759902e-01, 0.4150208118417769e+00, 0.1804149739593797e+01},
    {79.000, 0.1570982055368068e-01, 0.4124559637397751e+00, 0.2075895066689059e+01},
    {80.000, 0.1568891227556949e-01, 0.4097322598995085e+00, 0.2348721094342942e+01},
    {81.000, 0.1580046960860794e-01, 0.4069117172074793e+00, 0.2622413077773256e+01},
    {82.000, 0.1579025106782522e-01, 0.4040645943720906e+00, 0.2898279242824646e+01},
    {83.000, 0.1577050089839086e-01, 0.4012686115431010e+00, 0.3174940853086612e+01},
    {84.000, 0.1581094687696586e-01, 0.3985894595984156e+00, 0.3450793739617486e+01},
    {85.000, 0.1576718620618538e-01, 0.3961021589697323e+00, 0.3728770108140727e+01},
    {86.000, 0.1573183426274070e-01, 0.3938773842136252e+00, 0.4009862364862130e+01},
    {87.000, 0.1568194302075705e-01, 0.3919713604074002e+00, 0.4284609132644839e+01},
    {88.000, 0.1563458215079256e-01, 0.3904375784033431e+00, 0.4565687310931768e+01},
    {89.000, 0.1555385067805892e-01, 0.3893244512576624e+00, 0.4845100591886450e+01},
    {90.000, 0.1546358476153822e-01, 0.3886534328574762e+00, 0.5119808312268956e+01},
    {91.000, 0.1536242105580531e-01, 0.3884461810658150e+00, 0.5399017819173542e+01},
    {92.000, 0.1530078630382262e-01, 0.3887076958018903e+00, 0.5672624870723761e+01},
    {93.000, 0.1512782640793512e-01, 0.3894210621073808e+00, 0.5946696930760858e+01},
    {94.000, 0.1504629599885469e-01, 0.3905639854489267e+00, 0.6216676559767101e+01},
    {95.000, 0.1494073024077627e-01, 0.3921028848904080e+00, 0.2016548018153452e+00},
    {96.000, 0.1478095779570299e-01, 0.3939830460755566e+00, 0.4678818849253430e+00},
    {97.000, 0.1468298465366511e-01, 0.3961534842734566e+00, 0.7296567102312332e+00},
    {98.000, 0.1457184275107043e-01, 0.3985531955332013e+00, 0.9854233098055465e+00},
    {99.000, 0.1445783220402744e-01, 0.4011111855345526e+00, 0.1246761709784040e+01},
};

// The line end counts as blank because readLine leaves it on the line; it would otherwise stick to
// the last number of a record.
bool isblank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One record of the file: exactly nbel numbers separated by blanks, with "." as the decimal point
// whatever the program's own separator.
bool readrecord(const QByteArray& line, int nbel, double* values) {
  const char *p = line.constData(), *end = p + line.size();
  int count = 0;
  for (;;) {
    while (p < end && isblank(*p))
      ++p;
    if (p == end) break;
    const char* q = p;
    while (q < end && !isblank(*q))
      ++q;
    // values has room for nbel numbers only, so one too many is refused before it is stored. A
    // blank line ends the loop with count 0 and is refused by the last test.
    if (count == nbel) return false;
    double v;
    if (!strictstrtofloat(std::string_view(p, static_cast<std::size_t>(q - p)), '.', v) || !std::isfinite(v))
      return false;
    values[count++] = v;
    p = q;
  }
  return count == nbel;
}

// Neville's scheme through the points xa[1..n], ya[1..n], started from the abscissa nearest to x (the
// first of equally near ones); dy is the last correction added.
double neville(const double* xa, const double* ya, int n, double x, double& dy) {
  // Index 0 stays unused, so n may be 20 at most; the callers here pass 8 and 5.
  std::array<double, 21> c{}, d{};
  int ns = 1;
  double dif = std::fabs(x - xa[1]);
  for (int i = 1; i <= n; ++i) {
    const double dift = std::fabs(x - xa[i]);
    if (dift < dif) {
      ns = i;
      dif = dift;
    }
    c[i] = ya[i];
    d[i] = ya[i];
  }
  // The estimate starts as the ordinate of the nearest point. ns then drops by one, so that c[ns +
  // 1] and d[ns] are the two corrections next to the path through the tableau.
  double y = ya[ns--];
  dy = 0;
  // Pass m raises the order by one: c and d become the corrections that lead from polynomials
  // through m points to those through m + 1, and one entry fewer remains each time.
  for (int m = 1; m < n; ++m) {
    for (int i = 1; i <= n - m; ++i) {
      const double ho = xa[i] - x, hp = xa[i + m] - x;
      const double w = c[i + 1] - d[i];
      double den = ho - hp;
      // ho - hp equals xa[i] - xa[i + m], so it is zero only where two abscissae coincide; the
      // small number avoids a division by zero there.
      if (den == 0) den = 1e-7;
      den = w / den;
      d[i] = hp * den;
      c[i] = ho * den;
    }
    // The path stays as central as it can. With abscissae 1..8 and x = 4.3 the nearest is 4 and ns
    // is 3: m = 1 takes c[4] (6 < 7), m = 2 takes d[3] and lowers ns to 2 (6 is not below 6), m =
    // 3 takes c[3] (4 < 5).
    dy = 2 * ns < n - m ? c[ns + 1] : d[ns--];
    y += dy;
  }
  return y;
}

// Typed numbers use the program's decimal separator, unlike those of the file. A NaN must be
// refused here because it would slip through every range comparison in insola.
bool readedit(const QLineEdit* edit, double& value) {
  return strictstrtofloat(edit->text().trimmed().toStdString(), decimalseparator(), value) &&
         std::isfinite(value);
}

}  // namespace

// Mean to true longitude by the series of the equation of centre up to e^3, in radians; x is the
// mean anomaly. The two longitudes agree at perihelion and aphelion. For e = 0.0167 and x = 90
// degrees they differ by about 0.033 radians, or 1.9 degrees.
void moyvrai(double hlm, double e, double pibar, double& hl) {
  const double x = hlm - pibar;
  hl = hlm + (2 * e - e * e * e / 4) * std::sin(x) + 1.25 * e * e * std::sin(2 * x) +
       13.0 / 12.0 * e * e * e * std::sin(3 * x);
}

void vraimoy(double hl, double e, double pibar, double& hlm) {
  const double beta = std::sqrt(1 - e * e), x = hl - pibar;
  hlm = hl - 2 * (e / 2 + e * e * e / 8) * (1 + beta) * std::sin(x) -
        e * e / 4 * (beta + 0.5) * std::sin(2 * x) + e * e * e * (beta + 1.0 / 3.0) * std::sin(3 * x);
}

// Loads the records for datedebut..datefin (myr, zero or negative) into bin(slot, row, p), one
// slot per 100 records. nbel is the count of numbers in a record; nbel1 must be nbel + 1, since
// the last number is stored as two rows. pasbin receives the record spacing in years. Returns
// false after showing a message.
bool Tinsolation::TRANSBIN(double datedebut, double datefin, const QString& filename, int nbel, int nbel1,
                           double& pasbin) {
  // The span is widened to whole myr and by one more block on the old side, so that the
  // interpolation finds neighbours at both ends. For -2..0 the blocks run from -21 to 0, which
  // gives slots 1..22 and the header in slot 23.
  const int S = static_cast<int>(std::floor(datedebut)), E = static_cast<int>(std::ceil(datefin));
  const int oldest = S * 10 - 1, youngest = E * 10;
  const int header = youngest - oldest + 2;
  // The table is reused when it has as many slots and its range lies inside the requested one.
  // Both together force the same whole-myr limits, hence the same blocks. A narrower request, such
  // as -1.9 after -2, fails the test and reads the file again.
  if (numbinfile > 0 && numbinfile == header + 1 && bin(header, 1, 1) >= datedebut &&
      bin(header, 1, 2) <= datefin) {
    pasbin = bin(header, 1, 3);
    return true;
  }
  QFile file(filename);
  // This return comes before the table is touched, so a table loaded earlier stays usable.
  if (filename.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    platform::showerror(QStringLiteral("La04 orbital file not found"));
    return false;
  }
  // A file that breaks off or holds garbage leaves no table: the next computation reads again.
  auto fail = [this](const QString& message) {
    // A zero count makes the reuse test fail next time, and the swap gives the memory back, which
    // clear would not.
    numbinfile = 0;
    std::vector<double>().swap(binfile);
    platform::showerror(message);
    return false;
  };
  binrows = nbel1;
  binfile.assign(static_cast<std::size_t>(header + 1) * static_cast<std::size_t>(binrows) * 100, 0.0);
  qint64 lineno = 0;
  QByteArray line;
  auto nextline = [&] {
    if (file.atEnd()) return false;
    line = file.readLine();
    ++lineno;
    return true;
  };
  auto ends = [&](int time) {
    return fail(QStringLiteral("Orbital file ends before the record of ") + QString::number(time) +
                QStringLiteral(" kyr"));
  };
  const int first = std::min(youngest, -1);
  // The file runs backwards from time 0, one record per kyr. The line for time 0 is passed over
  // because that record belongs to block 0, which is filled from neartable.
  if (!nextline()) return ends(first * 100 + 99);
  // Skips the records younger than the youngest block. For E = -1 these are 900 lines, -1 to -900
  // kyr, so the next line read is -901 kyr, the last record of block -10.
  if (E <= -1)
    for (int k = -(E * 1000 + 100); k > 0; --k)
      if (!nextline()) return ends(first * 100 + 99);
  std::vector<double> record(static_cast<std::size_t>(nbel));
  // The last number is an angle that jumps from 2 pi back to 0, as between 14 and 15 kyr in
  // neartable, and interpolating across the jump would give nonsense. Its cosine and sine are
  // smooth, so they are stored instead.
  auto store = [this, nbel](int slot, int p, const double* v) {
    for (int row = 1; row < nbel; ++row)
      bin(slot, row, p) = v[row - 1];
    bin(slot, nbel, p) = std::cos(v[nbel - 1]);
    bin(slot, nbel + 1, p) = std::sin(v[nbel - 1]);
  };
  // Block b holds the times b * 100 to b * 100 + 99 kyr. Blocks and records are both filled
  // downwards to follow the file, so time rises with p inside a slot: b = -1, p = 100 is -1 kyr
  // and p = 1 is -100 kyr.
  for (int b = first; b >= oldest; --b) {
    const int slot = b - oldest + 1;
    for (int p = 100; p >= 1; --p) {
      if (!nextline()) return ends(b * 100 + p - 1);
      if (!readrecord(line, nbel, record.data()))
        return fail(QStringLiteral("Invalid number in orbital file, line ") + QString::number(lineno));
      store(slot, p, record.data());
    }
    // The times are in kyr, so the factor 1000 makes the spacing one in years.
    pasbin = std::fabs(bin(slot, 1, 2) - bin(slot, 1, 1)) * 1000;
  }
  // Times close to the present need up to four records beyond them: at time 0 Telor uses -3 to +4
  // kyr. The built-in table supplies block 0, including the record of time 0 itself.
  if (E == 0) {
    const int slot = -oldest + 1;
    for (int p = 1; p <= 100; ++p)
      store(slot, p, neartable[p - 1]);
    pasbin = std::fabs(bin(slot, 1, 2) - bin(slot, 1, 1)) * 1000;
  }
  // The slot after the last block keeps the range and spacing for the reuse test. It and
  // numbinfile are written last, once every block is complete.
  bin(header, 1, 1) = datedebut;
  bin(header, 1, 2) = datefin;
  bin(header, 1, 3) = pasbin;
  numbinfile = header + 1;
  return true;
}

// Copies slot nrec into working table n (1 or 2) and notes which slot that table now holds, so
// that Telor can tell whether a copy is needed.
void Tinsolation::Listableau(int n, int nrec) {
  for (int row = 1; row <= 5; ++row)
    for (int p = 1; p <= 100; ++p)
      telor_Taux[n][row][p] = bin(nrec, row, p);
  (n == 1 ? telor_nreccour1 : telor_nreccour2) = nrec;
}

// Gives the other one of the two working tables.
void Tinsolation::calncour(int n, int& m) { m = n == 1 ? 2 : 1; }

// Gathers the 8 interpolation points: m consecutive records of table n1 from p1 on, the rest from
// table n2 from p2 on. Times become years in telor_ta; rows 2..5 become telor_ya 1..4, which are
// eccentricity, obliquity, and the cosine and sine of the perihelion.
void Tinsolation::Remplistableau(int n1, int p1, int m, int n2, int p2) {
  for (int i = 1; i <= 8; ++i) {
    const int n = i <= m ? n1 : n2, p = i <= m ? p1 + i - 1 : p2 + i - m - 1;
    telor_ta[i] = telor_Taux[n][1][p] * 1000;
    for (int j = 1; j <= 4; ++j)
      telor_ya[j][i] = telor_Taux[n][j + 1][p];
  }
}

// Interpolates nbf functions over the same abscissae into y[1..nbf]; the error estimate of neville
// is dropped.
void Tinsolation::PINT(const double* xa, const std::array<std::array<double, 9>, 5>& ya, int n, double x,
                       int nbf, double* y) {
  double dy;
  for (int f = 1; f <= nbf; ++f)
    y[f] = neville(xa, ya[f].data(), n, x, dy);
}

// The orbital elements at tps (years) go into Tel[1..4]. Work is saved in two stages: the same
// time returns the last result, and a time between the same two records keeps the 8 gathered
// points and only interpolates again.
void Tinsolation::Telor(double tps, double* Tel) {
  if (telor_firstcall) {
    // These start values lie below every time insola admits at a spacing of 1 kyr, and no slot is
    // numbered -1, so the first call after a reset gathers its points anew.
    telor_ittprev = -2000000;
    telor_ttprev = -2e9;
    telor_nreccour1 = telor_nreccour2 = -1;
    telor_firstcall = false;
  }
  const double v = tps / ddate_pas;
  if (v != telor_ttprev) {
    telor_ttprev = v;
    const int r = static_cast<int>(std::floor(v));
    if (r != telor_ittprev) {
      telor_ittprev = r;
      // k counts records from the start of slot 1, B is the slot and p the record at or just
      // before the time. With itdebut = -2100 and a spacing of 1000, the time -2000000 gives r =
      // -2000, k = 100, B = 2, p = 1.
      const int k = r - ddate_itdebut;
      const int B = k / 100 + 1;
      const int p = k - (B - 1) * 100 + 1;
      auto holding = [this](int slot) {
        return telor_nreccour1 == slot ? 1 : telor_nreccour2 == slot ? 2 : 0;
      };
      // The points are records p - 3 to p + 4, which keeps the time in the middle interval. For p
      // from 4 to 96 they all lie in one block.
      if (p >= 4 && p <= 96) {
        telor_ncour1 = holding(B);
        if (telor_ncour1 == 0) Listableau(telor_ncour1 = 1, B);
        Remplistableau(telor_ncour1, p - 3, 8, telor_ncour1, 1);
      } else {
        // The 8 records straddle block B and its older (p < 4) or younger neighbour.
        const int first = p < 4 ? B - 1 : B, second = p < 4 ? B : B + 1;
        telor_ncour1 = holding(first);
        telor_ncour2 = holding(second);
        if (telor_ncour1 == 0 && telor_ncour2 == 0) {
          Listableau(first == B ? 1 : 2, first);
          Listableau(second == B ? 1 : 2, second);
          telor_ncour1 = first == B ? 1 : 2;
          telor_ncour2 = second == B ? 1 : 2;
        } else if (telor_ncour1 == 0) {
          // The missing block goes into the table that does not hold its neighbour; loading it
          // into the other would overwrite records needed just below.
          calncour(telor_ncour2, telor_ncour1);
          Listableau(telor_ncour1, first);
        } else if (telor_ncour2 == 0) {
          calncour(telor_ncour1, telor_ncour2);
          Listableau(telor_ncour2, second);
        }
        // For p = 2 these are records 99 and 100 of the older block and 1 to 6 of B. For p = 97
        // they are records 94 to 100 of B and record 1 of the younger block.
        if (p < 4)
          Remplistableau(telor_ncour1, p + 97, 4 - p, telor_ncour2, 1);
        else
          Remplistableau(telor_ncour1, p - 3, 104 - p, telor_ncour2, 1);
      }
    }
    PINT(telor_ta.data(), telor_ya, 8, tps, 4, telor_y.data());
  }
  for (int i = 1; i <= 4; ++i)
    Tel[i] = telor_y[i];
}

// Mean insolation over one day at latitude phi when the Sun's true longitude is wd, all angles in
// radians. pibar is the Sun's longitude at perihelion, already turned by pi by the callers.
void Tinsolation::cwj(double wd, double e, double pibar, double eps, double phi, double& w) const {
  // rho is the distance to the Sun in units of the semi-major axis; the flux falls with its
  // square.
  const double rho = (1 - e * e) / (1 + e * std::cos(wd - pibar));
  // The Sun's declination: zero at the equinox wd = 0 and equal to the obliquity at wd = 90
  // degrees.
  const double delta = std::asin(std::sin(eps) * std::sin(wd));
  const double limit = pi / 2 - std::fabs(delta);
  // Here the Sun rises and sets. The strict limits keep the product of the tangents between -1 and
  // 1, so acos is defined. H0 is the hour angle of sunset: on the equator at an equinox it is pi /
  // 2, and with rho = 1 the result is 1368 / pi, about 435 W/m2.
  if (-limit < phi && phi < limit) {
    const double H0 = std::acos(-std::tan(phi) * std::tan(delta));
    w = cdo_so * (H0 * std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::sin(H0)) /
        (pi * rho * rho);
  } else if (phi >= pi / 2 - delta || phi <= -(pi / 2 + delta)) {
    w = cdo_so * std::sin(phi) * std::sin(delta) / (rho * rho);  // the Sun stays up all day
  } else {
    w = 0;  // polar night
  }
}

// date is the true longitude in degrees. pibarh is the perihelion as seen from the Sun; adding pi
// gives the direction of the Sun as seen from the Earth, which cwj works with.
void Tinsolation::wjour(double date, double e, double eps, double pibarh, double phi, double& w) const {
  cwj(date * pi / 180, e, pibarh + pi, eps, phi, w);
}

// datecal counts degrees of mean longitude from the vernal equinox, so it advances evenly with
// time. It has to become a true longitude before cwj can use it.
void Tinsolation::wjcal(double datecal, double e, double eps, double pibarh, double phi, double& w) const {
  const double pibar = pibarh + pi;
  double hlm0, hl;
  vraimoy(0, e, pibar, hlm0);  // the mean longitude of the vernal equinox
  moyvrai(datecal * pi / 180 + hlm0, e, pibar, hl);
  cwj(hl, e, pibar, eps, phi, w);
}

// Averages the daily insolation over 30 degrees of mean longitude. The elements pass to the
// integrand F through the cfunc_ fields, which must therefore be set before QROMB runs.
void Tinsolation::wmcal(int mois, double e, double eps, double pibarh, double phi, double& w) {
  cfunc_e = e;
  cfunc_eps = eps;
  cfunc_pibar = pibarh + pi;
  cfunc_phi = phi;
  double hlm0;
  vraimoy(0, e, cfunc_pibar, hlm0);
  // Month 4 starts at the vernal equinox.
  const double a = hlm0 + (mois - 4) * 30 * pi / 180, b = a + pi / 6;
  double ss;
  QROMB(a, b, ss);
  // Divides the integral by the interval's length, 30 degrees or pi / 6 in radians, to make it a
  // mean.
  w = ss / 30 / pi * 180;
}

// The mean over the whole globe and year, which depends on neither latitude nor obliquity. For e =
// 0.0167 it is about 342.05 W/m2, against 342 for a circular orbit.
void Tinsolation::wam(double e, double& w) const { w = cdo_so / (4 * std::sqrt(1 - e * e)); }

// The integrand of wmcal. Integrating over mean longitude weights each day equally, although the
// Sun's true longitude moves unevenly.
double Tinsolation::F(double hlm) const {
  double hl, w;
  moyvrai(hlm, cfunc_e, cfunc_pibar, hl);
  cwj(hl, cfunc_e, cfunc_pibar, cfunc_eps, cfunc_phi, w);
  return w;
}

// Refines a trapezoidal estimate in place. It must be called with N = 1, 2, 3 and so on for one
// integral, with S still holding the previous estimate, because trapzd_it carries the number of
// new points from call to call.
void Tinsolation::TRAPZD(double A, double B, double& S, int N) {
  if (N == 1) {
    S = 0.5 * (B - A) * (F(A) + F(B));
    trapzd_it = 1;
    return;
  }
  // Only the midpoints of the present intervals are evaluated: one point for N = 2, two for N = 3,
  // four for N = 4.
  const double tnm = trapzd_it, del = (B - A) / tnm;
  double x = A + 0.5 * del, sum = 0;
  for (int j = 1; j <= trapzd_it; ++j, x += del)
    sum += F(x);
  // Averaging the old estimate with the midpoint sum gives the trapezoidal rule at half the
  // spacing without evaluating earlier points again.
  S = 0.5 * (S + (B - A) * sum / tnm);
  trapzd_it *= 2;
}

// Interpolates through elements L + 1 to L + N of the arrays; moving the pointers by L keeps the
// counting from 1 that neville expects.
void Tinsolation::POLINT(int L, const double* XA, const double* YA, int N, double X, double& Y, double& DY) {
  Y = neville(XA + L, YA + L, N, X, DY);
}

// Romberg integration: the last K trapezoidal estimates are extrapolated to a spacing of zero. h
// stands for the square of the relative spacing, since the error of the rule is a series in even
// powers of it; halving the spacing therefore multiplies h by 0.25.
void Tinsolation::QROMB(double A, double B, double& SS) {
  constexpr int JMAX = 20, K = 5;
  // Two elements more than JMAX, because index 0 is unused and the last pass still writes element
  // JMAX + 1.
  std::array<double, JMAX + 2> s{}, h{};
  h[1] = 1;
  SS = 0;
  for (int j = 1; j <= JMAX; ++j) {
    TRAPZD(A, B, s[j], j);
    if (j >= K) {
      double dss;
      POLINT(j - K, h.data(), s.data(), K, 0.0, SS, dss);
      // Equality must count as converged: in a month of polar night both sides are zero, and a
      // strict comparison would run through all 20 passes and end in the error. The earliest exit
      // is at j = 5, after 17 evaluations.
      if (std::fabs(dss) <= 1e-6 * std::fabs(SS)) return;
    }
    // TRAPZD refines the value it is handed, so the next element starts as a copy of this one.
    s[j + 1] = s[j];
    h[j + 1] = 0.25 * h[j];
  }
  // SS keeps the last extrapolated value in this case, and the series goes on with it.
  platform::showerror(QStringLiteral("Too many steps"));
}

// Fills t (kyr) and W (W/m2) with N values from t1 on, where t1 and step are in years and phi is
// in radians. parameter is a longitude in degrees or a month from 1 to 12, according to output;
// the annual mean ignores it and phi.
void Tinsolation::series(Toutput output, double t1, double step, std::int64_t N, double phi, double parameter,
                         std::vector<double>& t, std::vector<double>& W) {
  t.resize(static_cast<std::size_t>(N));
  W.resize(static_cast<std::size_t>(N));
  double Tel[5];
  double ti = t1;
  for (std::size_t i = 0; i < t.size(); ++i) {
    Telor(ti, Tel);
    // atan2 recovers the perihelion from its interpolated sine and cosine. Only their ratio and
    // signs matter, so the pair need not have length 1 after interpolation.
    const double e = Tel[1], eps = Tel[2], pibarh = std::atan2(Tel[4], Tel[3]);
    double w = 0;
    switch (output) {
    case truelongitude:
      wjour(parameter, e, eps, pibarh, phi, w);
      break;
    case meanlongitude:
      wjcal(parameter, e, eps, pibarh, phi, w);
      break;
    case month:
      wmcal(static_cast<int>(parameter), e, eps, pibarh, phi, w);
      break;
    case annualmean:
      wam(e, w);
      break;
    }
    t[i] = ti * 0.001;
    W[i] = w;
    ti += step;
  }
}

TinsolationForm::TinsolationForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setupcommandwindow(this, QStringLiteral("insolationForm"), QStringLiteral("Insolation"), 600, 460);
  Layout1 = withname(new QWidget(this), "Layout1");
  TabControl1 = addtabcontrol(Layout1);

  auto* control = new QWidget;
  auto* columns = new QHBoxLayout(control);
  auto* left = new QVBoxLayout;
  outputGroup = withname(new QGroupBox(QStringLiteral("Output")), "outputGroup");
  auto* og = new QVBoxLayout(outputGroup);
  // insola casts the index of the checked button to Toutput, so the order of these captions is
  // tied to the values of that enumeration.
  const char* outputs[] = {"Daily insolation/true longitude", "Daily insolation/mean longitude",
                           "Insolation in a given month", "Mean annual insolation"};
  for (int i = 1; i <= 4; ++i) {
    RadioButton[i] = new QRadioButton(QLatin1String(outputs[i - 1]), outputGroup);
    RadioButton[i]->setObjectName(QStringLiteral("RadioButton") + QString::number(i));
    og->addWidget(RadioButton[i]);
  }
  RadioButton[3]->setChecked(true);
  left->addWidget(outputGroup);

  auto* edits = new QGridLayout;
  auto edit = [&](QLabel*& label, const char* labelname, const char* caption, QLineEdit*& e, const char* name,
                  const char* text) {
    label = withname(new QLabel(QLatin1String(caption)), labelname);
    e = withname(new QLineEdit(QLatin1String(text)), name);
    const int row = edits->rowCount();
    edits->addWidget(label, row, 0);
    edits->addWidget(e, row, 1);
  };
  edit(startLabel, "startLabel", "Start time (myr):", startEdit, "startEdit", "-2");
  edit(endLabel, "endLabel", "End time (myr):", endEdit, "endEdit", "0");
  edit(stepLabel, "stepLabel", "Step size (years):", stepEdit, "stepEdit", "1000");
  edit(latLabel, "latLabel", "Earth latitude (degrees):", latEdit, "latEdit", "0");
  edit(longLabel, "longLabel", "True longitude (degrees):", longEdit, "longEdit", "0");
  edit(meanlongLabel, "meanlongLabel", "Mean longitude (degrees):", meanlongEdit, "meanlongEdit", "0");
  left->addLayout(edits);
  computeButton = withname(new QPushButton(QStringLiteral("Compute")), "computeButton");
  computeButton->setAutoDefault(false);
  left->addWidget(computeButton);
  statusLabel = withname(new QLabel, "statusLabel");
  left->addWidget(statusLabel);
  left->addStretch();
  columns->addLayout(left);

  // Which mean longitude falls on which date; for reading only.
  ListBox1 = withname(new QListWidget, "ListBox1");
  ListBox1->addItems({QStringLiteral("0:   21. March"), QStringLiteral("30:  21. April"),
                      QStringLiteral("60:  21. May"), QStringLiteral("90:  21. June"),
                      QStringLiteral("120: 21. July"), QStringLiteral("150: 21. August"),
                      QStringLiteral("180: 21. September"), QStringLiteral("210: 21. October"),
                      QStringLiteral("240: 21. November"), QStringLiteral("270: 21. December"),
                      QStringLiteral("300: 21. January"), QStringLiteral("330: 21. February")});
  columns->addWidget(ListBox1);

  datesGroup = withname(new QGroupBox(QStringLiteral("Approximate dates")), "datesGroup");
  auto* dg = new QVBoxLayout(datesGroup);
  const char* months[] = {
      "21. December - 20. January",  "21. January - 20. February", "21. February - 20. March",
      "21. March - 20. April",       "21. April - 20. May",        "21. May - 20. June",
      "21. June - 20. July",         "21. July - 20. August",      "21. August - 20. September",
      "21. September - 20. October", "21. October - 20. November", "21. November - 20. December"};
  // Buttons 5 to 16 stand for months 1 to 12 of wmcal. Month 1 starts three months before the
  // vernal equinox, on 21 December, so the captions have to keep this order.
  for (int i = 5; i <= 16; ++i) {
    RadioButton[i] = new QRadioButton(QLatin1String(months[i - 5]), datesGroup);
    RadioButton[i]->setObjectName(QStringLiteral("RadioButton") + QString::number(i));
    dg->addWidget(RadioButton[i]);
  }
  RadioButton[5]->setChecked(true);
  columns->addWidget(datesGroup);
  TabControl1->addTab(control, QStringLiteral("Control"));

  TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("TMSFMXGrid1"), QStringLiteral("Output"));
  TMSFMXGrid1->setsize(2, 1);
  TMSFMXGrid1->setfixedrows(1);
  bottomPanel = new Tbottompanel(this, Layout1, QStringLiteral("insolation.html"));
  placecontent(this, Layout1, bottomPanel);

  // Button 3 was checked before its signal was connected, so the matching state of the inputs is
  // set here by hand.
  enableinputs(false, false, true);
  connect(RadioButton[1], &QRadioButton::toggled, this, &TinsolationForm::RadioButton1Change);
  connect(RadioButton[2], &QRadioButton::toggled, this, &TinsolationForm::RadioButton2Change);
  connect(RadioButton[3], &QRadioButton::toggled, this, &TinsolationForm::RadioButton3Change);
  connect(RadioButton[4], &QRadioButton::toggled, this, &TinsolationForm::RadioButton4Change);
  connect(computeButton, &QPushButton::clicked, this, &TinsolationForm::computeButtonClick);
  FormCreate();
}

// Runs at the end of the constructor because it needs statusLabel. The orbital file is asked for
// once per window and only its name is kept; TRANSBIN opens it at the first computation and turns
// an empty name down.
void TinsolationForm::FormCreate() {
  numbinfile = 0;
  computing = false;
  statusLabel->clear();
  platform::showinformation(QStringLiteral("Please open the orbital parameters file (see LUMO manual)"));
  insolationfilename = platform::getopenfilename(QStringLiteral("Open"), QString());
}

void TinsolationForm::execute() {
  startEdit->setText(QStringLiteral("-2"));
  show();
}

// Leaves usable only the inputs that the chosen output reads; the list of dates goes with the mean
// longitude it explains.
void TinsolationForm::enableinputs(bool truelong, bool meanlong, bool months) {
  longEdit->setEnabled(truelong);
  longLabel->setEnabled(truelong);
  meanlongEdit->setEnabled(meanlong);
  meanlongLabel->setEnabled(meanlong);
  ListBox1->setEnabled(meanlong);
  datesGroup->setEnabled(months);
}

// toggled also fires for the button being switched off, so each of these four handlers acts only
// when its own button goes on.
void TinsolationForm::RadioButton1Change(bool checked) {
  if (checked) enableinputs(true, false, false);
}
void TinsolationForm::RadioButton2Change(bool checked) {
  if (checked) enableinputs(false, true, false);
}
void TinsolationForm::RadioButton3Change(bool checked) {
  if (checked) enableinputs(false, false, true);
}
void TinsolationForm::RadioButton4Change(bool checked) {
  if (checked) enableinputs(false, false, false);
}

// insola lets pending events run while it works, so a second click can arrive in the middle;
// computing keeps it from starting a nested run.
void TinsolationForm::computeButtonClick() {
  if (!computing) insola();
}

void TinsolationForm::insola() {
  // Whichever way the computation ends, the status says so and a new one may start.
  struct finish {
    TinsolationForm* w;
    ~finish() {
      w->statusLabel->setText(QStringLiteral("Done"));
      w->computing = false;
    }
  } done{this};
  auto refuse = [](const char* message) { platform::showerror(QLatin1String(message)); };

  // The flux in W/m2 at rho = 1, which cwj and wam scale.
  cdo_so = 1368;
  double step, start, end;
  if (!readedit(stepEdit, step)) return refuse("Invalid numerical value for step size");
  if (step < 1) return refuse("Step size must be greater than 1 year");
  if (!readedit(startEdit, start)) return refuse("Invalid numerical value for start time");
  if (!readedit(endEdit, end)) return refuse("Invalid numerical value for end time");
  if (start < -250 || end < -250) return refuse("Oldest possible age is -250 myr");
  if (start > 0 || end > 0) return refuse("The future is not implemented in LUMO (use negative time values)");
  if (start > end) return refuse("Start time must not be later than end time");
  const double t1 = start * 1e6;
  // Both ends count when the step fits: -2 to 0 myr at 1000 years gives 2001 rows. Otherwise the
  // last row falls short of the end time, so the series does not run past the loaded records. The
  // count stays a double until it has been checked, so a huge value cannot overflow the
  // conversion.
  const double rows = std::trunc(std::fabs(end * 1e6 - t1) / step + 1);
  // One typed number could otherwise ask for hundreds of millions of rows.
  if (rows > 1000000) return refuse("At most 1000000 time steps");
  const auto N = static_cast<std::int64_t>(rows);

  // Set before processEvents, which shows the new status text but also delivers clicks.
  computing = true;
  statusLabel->setText(QStringLiteral("Reading file"));
  QCoreApplication::processEvents();
  if (!TRANSBIN(start, end, insolationfilename, 4, 5, ddate_pas)) return;
  // The record number of the table's first entry, from which Telor counts. For a start of -2 myr
  // the table begins at -2100 kyr, so this is -2100.
  ddate_itdebut = static_cast<int>(std::trunc(bin(1, 1, 1) * 1000 / ddate_pas));

  Toutput output = annualmean;
  for (int i = 1; i <= 4; ++i)
    if (RadioButton[i]->isChecked()) {
      output = static_cast<Toutput>(i);
      break;
    }
  double phi = 0, parameter = 0;
  // The annual mean does not depend on latitude, so whatever stands in that field cannot stop it.
  if (output != annualmean) {
    if (!readedit(latEdit, phi)) return refuse("Invalid numerical value for latitude");
    phi *= pi / 180;
  }
  if (output == truelongitude && !readedit(longEdit, parameter))
    return refuse("Invalid numerical value for longitude");
  if (output == meanlongitude && !readedit(meanlongEdit, parameter))
    return refuse("Invalid numerical value for longitude");
  if (output == month)
    for (int i = 5; i <= 16; ++i)
      if (RadioButton[i]->isChecked()) {
        parameter = i - 4;
        break;
      }

  // TRANSBIN may have put other blocks under the same slot numbers, so the working tables and the
  // last result of Telor must not be carried over from an earlier run.
  telor_firstcall = true;
  statusLabel->setText(QStringLiteral("Computing"));
  QCoreApplication::processEvents();
  // The grid's cell function outlives this method, so it shares ownership of the two arrays
  // through its captured pointers.
  auto t = std::make_shared<std::vector<double>>();
  auto W = std::make_shared<std::vector<double>>();
  series(output, t1, step, N, phi, parameter, *t, *W);

  Tresultupdate update(*TMSFMXGrid1);
  // Row 0 holds the units, which is why there is one row more than time steps and row r shows
  // element r - 1.
  TMSFMXGrid1->setcellsource(2, static_cast<int>(N) + 1, [t, W](int c, int r) {
    if (r == 0) return c == 0 ? QStringLiteral("kyr") : QStringLiteral("W/m2");
    const auto i = static_cast<std::size_t>(r - 1);
    return c == 0 ? formatnumber((*t)[i], 15) : formatnumber((*W)[i], 6);
  });
}

}  // namespace lumo
