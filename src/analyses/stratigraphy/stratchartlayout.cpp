/*
 * Computes what the chart's axes and panels are drawn from, without drawing anything. For an axis,
 * SCALE turns a range into a first tick, a step, an end and a number of decimals; scaleticks
 * expands the first three into tick positions and scalelabel writes a position with those
 * decimals. For a panel, sortlevels puts the rows that have a level in order and records where
 * each came from. pairvalues and pairtext follow that record into the data columns, so sortlevels
 * has to run before them. zonecolour stands apart, as a lookup in a fixed table.
 */
#include "analyses/stratigraphy/stratchartlayout.h"

#include <QHash>
#include <cmath>

#include "graph/graxes.h"
#include "numlib/descriptivestats.h"
#include "numlib/numtext.h"

namespace lumo {

// Takes the engine's results into locals first, so that a refused range leaves the caller's values
// as they were. Then it walks the ticks once to count decimals: 0, 0.25, 0.5 and 0.75 below an end
// of 1 give maxdecimals 2.
void SCALE(double FMN, double FMX, int N, double& VALMIN, double& STEP, double& VALMAX, int& IFAULT,
           int& maxdecimals) {
  // Stays 1 through the early return below; the caller must then not take the other results for a
  // new scale.
  IFAULT = 1;
  // The step, first and last tick are those of the graph engine's axes; only the decimals differ.
  double first = 0, step = 0, last = 0;
  bool degenerate = true, exponent = false, largerange = false;
  // Like exponent and largerange, it only receives a result of niceticks that is not read here;
  // the loop below counts the decimals itself.
  int enginedecimals = 0;
  niceticks(FMN, FMX, N, first, step, last, degenerate, enginedecimals, exponent, largerange);
  if (degenerate) return;
  IFAULT = 0;
  VALMIN = first;
  STEP = step;
  VALMAX = last;

  // The loop only ever raises this count, so a value left from an earlier scale has to be cleared
  // first.
  maxdecimals = 0;
  double v = VALMIN;
  while (v < VALMAX) {
    // The sums miss 0 by a rounding error, which would count as decimals of their own. Measured
    // against the step, so that a panel of values below 1e-10 still walks its ticks to the end.
    if (std::fabs(v) < 1e-6 * STEP) v = 0;
    // The scale may start below FMN; a tick outside the data range adds no decimals.
    if (FMN <= v && v <= FMX) {
      const std::string text = formatgeneral(v, 5, 0, '.');
      const std::size_t point = text.find('.');
      if (point != std::string::npos) {
        const std::size_t e = text.find('E');
        // Counts the digits from the point to the exponent or the end of the text: "0.25" gives 4
        // - 1 - 1 = 2, "1.5E-7" gives 3 - 1 - 1 = 1.
        const int d = static_cast<int>((e == std::string::npos ? text.size() : e) - point - 1);
        if (d > maxdecimals) maxdecimals = d;
      }
    }
    const double next = v + STEP;
    // A step too small to change v in double precision, such as 1 added to 1e17, would keep the
    // loop running for ever. The negated test stops on NaN too.
    if (!(next > v)) break;
    v = next;
  }
}

// From 0 by 25 to 100 this gives 0, 25, 50 and 75. Unlike in SCALE, the running sum is not set to
// 0 near zero, so a tick there can carry a tiny rounding remainder.
std::vector<double> scaleticks(double valmin, double step, double valmax) {
  std::vector<double> ticks;
  // The negated form turns away a NaN step together with zero and negative ones, and the result is
  // then empty.
  if (!(step > 0)) return ticks;
  for (double v = valmin; v < valmax;) {
    ticks.push_back(v);
    const double next = v + step;
    if (!(next > v)) break;
    v = next;
  }
  return ticks;
}

std::string scalelabel(double v, int decimals) {
  double rounded = v;
  // Writing 7 digits and reading them back removes the remainder that summed ticks carry, before
  // the decimals are cut: 1234.56789 becomes 1234.568 and, with 2 decimals, "1234.57". Infinities
  // and NaN skip this step.
  if (std::isfinite(v)) strictstrtofloat(formatscientific(v, 7, 0, '.'), '.', rounded);
  // The test looks at the rounded value, so 9999999.7, which rounds to 1e7, already takes the
  // general format.
  if (std::fabs(rounded) >= 1e7) return formatgeneral(rounded, 7, 0, '.');
  return formatfixed(rounded, decimals, '.');
}

Tpanellevels sortlevels(const Tcolumn& levels) {
  Tpanellevels out;
  // Rows count from 1 and slot 0 is unused, so a vec of length 1 or less has no rows. Taking the
  // smaller of nall and the last index keeps both loops within the stored values.
  const int n = levels.vec.length() > 1 ? std::min<int>(levels.nall, static_cast<int>(levels.vec.high())) : 0;
  int count = 0;
  for (int k = 1; k <= n; ++k)
    if (!ismissing(levels.vec[k])) ++count;
  // P holds row numbers as doubles because it is sorted together with L as an array of the same
  // type; a double holds every int exactly, so the conversion back below loses nothing.
  TarrayD L(count + 1, 0.0), P(count + 1, 0.0);
  int i = 0;
  for (int k = 1; k <= n; ++k)
    if (!ismissing(levels.vec[k])) {
      L[++i] = levels.vec[k];
      P[i] = k;
    }
  // Moves each row number along with its level. Levels 30, missing, 10 arrive as L = 30, 10 with P
  // = 1, 3 and leave as L = 10, 30 with P = 3, 1.
  sortpair(count, L, P);
  out.N = count;
  out.L = std::move(L);
  out.P.setlength(count + 1, 0);
  for (int k = 1; k <= count; ++k)
    out.P[k] = static_cast<std::int32_t>(P[k]);
  return out;
}

// The result has the same indexes as levels.L, so v[k] belongs to L[k]. With P = 3, 1 and a column
// of two values, v[1] stays missing and v[2] is vec[1].
TarrayD pairvalues(const Tcolumn& column, const Tpanellevels& levels) {
  TarrayD v(levels.N + 1, missingvalue);
  const int n = std::min<int>(column.nall, static_cast<int>(column.vec.high()));
  for (int k = 1; k <= levels.N; ++k)
    if (levels.P[k] <= n) v[k] = column.vec[levels.P[k]];
  return v;
}

bool pairtext(const Tcolumn& column, const Tpanellevels& levels, int k, QString& text) {
  if (k < 1 || k > levels.N) return false;
  const int p = levels.P[k];
  // P counts rows from 1 but strings counts from 0, hence p - 1 below. A column that ends before
  // row p leaves text untouched.
  if (p > column.strings.size()) return false;
  text = column.strings[p - 1];
  return true;
}

namespace {

// An entry from which zonecolour fills its hash, with colour parts from 0 to 255. If a name were
// entered twice, the later entry would replace the earlier one.
struct Tunitcolour {
  const char* name;
  int red, green, blue;
};

// The units of the geological time scale with their colours. Names match exactly, so a zone column
// must spell them as here ("Upper Pennnsylvanian" included).
const Tunitcolour unitcolours[] = {
    {"Hadean", 174, 2, 126},
    {"Eoarchean", 218, 3, 127},
    {"Paleoarchean", 244, 68, 159},
    {"Mesoarchean", 247, 104, 169},
    {"Neoarchean", 249, 155, 193},
    {"Archean", 240, 4, 127},
    {"Siderian", 247, 79, 124},
    {"Rhyacian", 247, 91, 137},
    {"Orosirian", 247, 104, 152},
    {"Statherian", 248, 117, 167},
    {"Paleoproterozoic", 247, 67, 112},
    {"Calymmian", 253, 192, 122},
    {"Ectasian", 253, 204, 138},
    {"Stenian", 254, 217, 154},
    {"Mesoproterozoic", 253, 180, 98},
    {"Tonian", 254, 191, 78},
    {"Cryogenian", 254, 204, 92},
    {"Ediacarian", 254, 217, 106},
    {"Neoproterozoic", 254, 179, 66},
    {"Proterozoic", 247, 53, 99},
    {"Precambrian", 247, 53, 99},
    {"Fortunian", 153, 181, 117},
    {"Stage 2", 166, 186, 128},
    {"Stage 3", 166, 197, 131},
    {"Stage 4", 179, 202, 142},
    {"Stage 5", 179, 212, 146},
    {"Drumian", 191, 217, 157},
    {"Guzhangian", 204, 223, 170},
    {"Paibian", 204, 235, 174},
    {"Jiangshanian", 217, 240, 187},
    {"Stage 10", 230, 245, 201},
    {"Terreneuvian", 140, 176, 108},
    {"Series 2", 153, 192, 120},
    {"Series 3", 166, 207, 134},
    {"Furongian", 179, 224, 149},
    {"Cambrian", 127, 160, 86},
    {"Tremadocian", 51, 169, 126},
    {"Floian", 65, 176, 135},
    {"Lower Ordovician", 26, 157, 111},
    {"Dapingian", 102, 192, 146},
    {"Darriwilian", 116, 198, 156},
    {"Middle Ordovician", 77, 180, 126},
    {"Sandbian", 140, 208, 148},
    {"Katian", 153, 214, 159},
    {"Hirnantian", 166, 219, 171},
    {"Upper Ordovician", 127, 202, 147},
    {"Ordovician", 0, 146, 112},
    {"Rhuddanian", 166, 220, 181},
    {"Aeronian", 179, 225, 194},
    {"Telychian", 191, 230, 207},
    {"Llandovery", 153, 215, 179},
    {"Sheinwoodian", 191, 230, 195},
    {"Homerian", 204, 235, 209},
    {"Wenlock", 179, 225, 194},
    {"Gorstian", 204, 236, 221},
    {"Ludfordian", 217, 240, 223},
    {"Ludlow", 191, 230, 207},
    {"Pridoli", 230, 245, 225},
    {"Silurian", 179, 225, 182},
    {"Lochkovian", 229, 183, 90},
    {"Pragian", 229, 196, 104},
    {"Emsian", 229, 208, 117},
    {"Lower Devonian", 229, 172, 77},
    {"Eifelian", 241, 213, 118},
    {"Givetian", 241, 225, 133},
    {"Middle Devonian", 241, 200, 104},
    {"Frasnian", 242, 237, 173},
    {"Famennian", 242, 237, 197},
    {"Upper Devonian", 241, 225, 157},
    {"Devonian", 203, 140, 55},
    {"Tournaisian", 140, 176, 108},
    {"Visean", 166, 185, 108},
    {"Serpukhovian", 191, 194, 107},
    {"Lower Mississippian", 128, 171, 108},
    {"Middle Mississippian", 153, 180, 108},
    {"Upper Mississippian", 179, 190, 108},
    {"Mississippian", 103, 143, 102},
    {"Bashkirian", 153, 194, 181},
    {"Moscovian", 179, 203, 185},
    {"Kasimovian", 191, 208, 197},
    {"Gzhelian", 204, 212, 199},
    {"Lower Pennsylvanian", 140, 190, 180},
    {"Middle Pennsylvanian", 166, 199, 183},
    {"Upper Pennnsylvanian", 191, 208, 186},
    {"Pennsylvanian", 153, 194, 181},
    {"Carboniferous", 103, 165, 153},
    {"Asselian", 227, 99, 80},
    {"Sakmarian", 227, 111, 92},
    {"Artinskian", 227, 123, 104},
    {"Kungurian", 227, 135, 118},
    {"Cisuralian", 239, 88, 69},
    {"Roadian", 251, 128, 105},
    {"Wordian", 251, 141, 118},
    {"Capitanian", 251, 154, 133},
    {"Guadalupian", 251, 116, 92},
    {"Wuchiapingian", 252, 180, 162},
    {"Changhsingian", 252, 192, 178},
    {"Lopingian", 251, 167, 148},
    {"Permian", 240, 64, 40},
    {"Paleozoic", 153, 192, 141},
    {"Induan", 164, 70, 159},
    {"Olenekian", 176, 81, 165},
    {"Lower Triassic", 152, 57, 153},
    {"Anisian", 188, 117, 183},
    {"Ladinian", 201, 131, 191},
    {"Middle Triassic", 177, 104, 177},
    {"Carnian", 201, 155, 203},
    {"Norian", 214, 170, 211},
    {"Rhaetian", 227, 185, 219},
    {"Upper Triassic", 189, 140, 195},
    {"Triassic", 129, 43, 146},
    {"Hettangian", 78, 179, 211},
    {"Sinemurian", 103, 188, 216},
    {"Pliensbachian", 128, 197, 221},
    {"Toarcian", 153, 206, 227},
    {"Lower Jurassic", 66, 174, 208},
    {"Aalenian", 154, 217, 221},
    {"Bajocian", 166, 221, 224},
    {"Bathonian", 179, 226, 227},
    {"Callovian", 191, 231, 229},
    {"Middle Jurassic", 128, 207, 216},
    {"Oxfordian", 191, 231, 241},
    {"Kimmeridgian", 204, 236, 244},
    {"Tithonian", 217, 241, 247},
    {"Upper Jurassic", 179, 227, 238},
    {"Jurassic", 52, 178, 201},
    {"Berriasian", 140, 205, 96},
    {"Valanginian", 153, 211, 106},
    {"Hauterivian", 166, 217, 117},
    {"Barremian", 179, 223, 127},
    {"Aptian", 191, 228, 138},
    {"Albian", 204, 234, 151},
    {"Lower Cretaceous", 140, 205, 87},
    {"Cenomanian", 179, 222, 83},
    {"Turonian", 191, 227, 93},
    {"Coniacian", 204, 233, 104},
    {"Santonian", 217, 239, 116},
    {"Campanian", 230, 244, 127},
    {"Maastrichtian", 242, 250, 140},
    {"Upper Cretaceous", 166, 216, 74},
    {"Cretaceous", 127, 198, 78},
    {"Mesozoic", 103, 197, 202},
    {"Danian", 253, 180, 98},
    {"Selandian", 254, 191, 101},
    {"Thanetian", 253, 191, 111},
    {"Paleocene", 253, 167, 95},
    {"Ypresian", 252, 167, 115},
    {"Lutetian", 252, 180, 130},
    {"Bartonian", 253, 192, 145},
    {"Priabonian", 253, 205, 161},
    {"Eocene", 253, 180, 108},
    {"Rupelian", 254, 217, 154},
    {"Chattian", 254, 230, 170},
    {"Oligocene", 253, 192, 122},
    {"Paleogene", 253, 154, 82},
    {"Aquitanian", 255, 255, 51},
    {"Burdigalian", 255, 255, 65},
    {"Langhian", 255, 255, 77},
    {"Serravallian", 255, 255, 89},
    {"Tortonian", 255, 255, 102},
    {"Messinian", 255, 255, 115},
    {"Miocene", 255, 255, 0},
    {"Zanclean", 255, 255, 179},
    {"Piacenzian", 255, 255, 191},
    {"Pliocene", 255, 255, 153},
    {"Neogene", 255, 230, 25},
    {"Gelasian", 255, 237, 179},
    {"Calabrian", 255, 242, 186},
    {"Ionian", 255, 242, 199},
    {"Upper Pleistocene", 255, 242, 211},
    {"Pleistocene", 255, 242, 174},
    {"Holocene", 254, 242, 224},
    {"Quaternary", 249, 249, 127},
    {"Cenozoic", 242, 249, 29},
    {"Phanerozoic", 154, 217, 221},
};

}  // namespace

QColor zonecolour(const QString& name) {
  // Filled by the lambda on the first call and reused afterwards, so a change to unitcolours needs
  // no other edit.
  static const QHash<QString, QColor> table = [] {
    QHash<QString, QColor> t;
    for (const Tunitcolour& u : unitcolours)
      t.insert(QString::fromLatin1(u.name), QColor(u.red, u.green, u.blue));
    return t;
  }();
  // "Permian" gives 240, 64, 40, while "permian" or the name with a trailing blank falls through
  // to white.
  return table.value(name, QColor(255, 255, 255));
}

}  // namespace lumo
