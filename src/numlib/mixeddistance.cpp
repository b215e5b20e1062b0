#include <algorithm>
#include <mutex>

#include "numlib/distanceprogress.h"
#include "numlib/distances.h"
#include "numlib/numlibmessage.h"

namespace lumo {

namespace {

using i32 = std::int32_t;

std::mutex choosermutex;
mixedchooser currentchooser;

// The mixedtype of a column's type text, compared exactly; -1 for any other text.
int typeoftext(const std::string& text) {
  static const char* const texts[4] = {"-", "Ordinal", "Nominal", "Binary"};
  for (int t = 0; t < 4; t++)
    if (text == texts[t]) return t;
  return -1;
}

}  // namespace

mixedcounts countmixedtypes(const std::vector<std::string>& datatypes) {
  mixedcounts counts{};
  for (const auto& text : datatypes)
    if (int t = typeoftext(text); t >= 0) counts[t]++;
  return counts;
}

const std::vector<mixedchoice>& mixedchoices(mixedtype type) {
  static const std::vector<mixedchoice> lists[4] = {
      {{"Gower", gowerdist},
       {"Chord", chorddist},
       {"Bray-Curtis", braycurtisdist},
       {"Cosine", cosinedist},
       {"Morisita", morisitadist},
       {"Horn", horndist},
       {"Correlation", correlationdist},
       {"Rho", rhodist},
       {"Dice", dicedist},
       {"Jaccard", jaccarddist},
       {"Ochiai", ochiaidist},
       {"Kulczynski", kulczynskidist},
       {"Simpson", simpsondist},
       {"Raup-Crick", raupcrickdist},
       {"Hamming/p-distance", hammingdist},
       {"Jukes-Cantor", jukescantordist},
       {"Kimura", kimuradist},
       {"Tajima-Nei", tajimaneidist}},
      {{"Gower", gowerdist},
       {"Correlation", correlationdist},
       {"Rho", rhodist},
       {"Hamming", hammingdist},
       {"Chord", chorddist}},
      {{"Hamming/p-distance", hammingdist},
       {"Jukes-Cantor", jukescantordist},
       {"Kimura", kimuradist},
       {"Tajima-Nei", tajimaneidist}},
      {{"Jaccard", jaccarddist},
       {"Dice", dicedist},
       {"Ochiai", ochiaidist},
       {"Kulczynski", kulczynskidist},
       {"Simpson", simpsondist},
       {"Raup-Crick", raupcrickdist},
       {"Hamming/p-distance", hammingdist}},
  };
  return lists[type];
}

void setmixedchooser(mixedchooser chooser) {
  std::lock_guard lock(choosermutex);
  currentchooser = std::move(chooser);
}

namespace {

// The type of each of the first m columns; a column the list does not reach has none.
std::vector<std::string> firsttypes(const std::vector<std::string>& datatypes, i32 m) {
  return std::vector<std::string>(datatypes.begin(),
                                  datatypes.begin() + std::clamp(i32(datatypes.size()), 0, std::max(m, 0)));
}

}  // namespace

void choosemixedindices(const std::vector<std::string>& datatypes, i32 m, std::array<i32, 4>& positions,
                        void* owner) {
  const mixedcounts counts = countmixedtypes(firsttypes(datatypes, m));
  mixedchooser chooser;
  {
    std::lock_guard lock(choosermutex);
    chooser = currentchooser;
  }
  std::array<i32, 4> chosen{};
  if (chooser) chooser(owner, counts, chosen);
  for (int t = 0; t < 4; t++)
    positions[t] = counts[t] > 0 ? chosen[t] : 0;
}

void mixeddist(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, const std::vector<std::string>& datatypes,
               i32& err, bool reuse, i32& contpos, i32& ordpos, i32& nompos, i32& binpos, void* owner) {
  i32* positions[4] = {&contpos, &ordpos, &nompos, &binpos};
  d = TarrayDD(std::max(n, 0) + 1, std::max(n, 0) + 1);
  const std::vector<std::string> types = firsttypes(datatypes, m);
  const mixedcounts counts = countmixedtypes(types);
  if (!reuse) {
    std::array<i32, 4> chosen{};
    choosemixedindices(types, m, chosen, owner);
    for (int t = 0; t < 4; t++)
      *positions[t] = chosen[t];
  }

  // Each type's matrix is added into d, weighted by its number of columns, as it is made, so that
  // one matrix of a type is held at a time; d is divided by the weights' sum at the end.
  TarrayDD typed;
  double w = 0;
  // One run for the progress of an enclosing scope: each type present its equal share.
  const int present = (counts[0] > 0) + (counts[1] > 0) + (counts[2] > 0) + (counts[3] > 0);
  int done = 0;
  for (int t = 0; t < 4; t++) {
    if (counts[t] == 0) continue;
    const Tdistanceprogress share(static_cast<double>(done) / present,
                                  static_cast<double>(done + 1) / present);
    ++done;
    TarrayDD columns(std::max(n, 0) + 1, counts[t] + 1);
    i32 c = 0;
    for (i32 k = 1; k <= m; k++) {
      if (k > i32(types.size()) || typeoftext(types[k - 1]) != t) continue;
      c++;
      for (i32 i = 1; i <= n; i++)
        columns[i][c] = data[i][k];
    }
    const auto& choices = mixedchoices(mixedtype(t));
    const i32 p = *positions[t];
    i32 failed = 0;
    // A position the list does not have counts as a failed index.
    // The routine takes most of the type's share, adding its matrix in the rest.
    if (p >= 0 && p < i32(choices.size())) {
      const Tdistanceprogress part(0, 0.9);
      choices[p].routine(columns, typed, n, c, failed, true);
    } else {
      failed = 1;
    }
    if (failed != 0) continue;
    w += c;
    for (i32 i = 1; i <= n; i++) {
      if (i % 64 == 1) reportdistancestep(0.9 + 0.1 * (i - 1) / n, 1);
      double* row = d[i];
      const double* add = typed[i];
      for (i32 j = 1; j <= n; j++)
        row[j] += c * add[j];
    }
  }

  if (w < 1 && n >= 1) {
    numlibmessage("Matrix contains too many unknowns", messagekind::error);
    err = 1;
    return;
  }
  for (i32 i = 1; i <= n; i++) {
    if (i % 64 == 1) reportdistancestep(1, 1);
    for (i32 j = 1; j <= n; j++)
      d[i][j] /= w;
  }
}

void mixedsim(const TarrayDD& data, TarrayDD& d, i32 n, i32 m, const std::vector<std::string>& datatypes,
              i32& err, bool reuse, i32& contpos, i32& ordpos, i32& nompos, i32& binpos, void* owner) {
  mixeddist(data, d, n, m, datatypes, err, reuse, contpos, ordpos, nompos, binpos, owner);
  if (err != 0) return;
  for (i32 i = 1; i <= n; i++)
    for (i32 j = 1; j <= n; j++)
      d[i][j] = 1 - d[i][j];
}

}  // namespace lumo
