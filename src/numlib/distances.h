// Similarity and distance indices between the rows of a data matrix, the list the distance-based
// commands choose from, and the mixed-type distance that combines one index per column type.
//
// Every routine reads data[1..n][1..m] (missing values allowed), sizes d to (n + 1) x (n + 1) and
// fills d[1..n][1..n]. A pair of rows is compared over its commonly known columns. err is only ever
// set to 1 (callers clear it); on failure d is left partly filled and the caller discards it. quiet
// suppresses a routine's messages, except those the routine always shows. A similarity routine
// converts nothing when err is set on return, whether it was set by the call or before it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

// Quantitative indices. Euclidean, Manhattan and Mahalanobis scale their sums from the c commonly
// known columns up to all m and always report a pair without common known values.
void euclideandist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err);
void euclideansim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err);
void gowerdist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
               bool quiet);
void gowersim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
              bool quiet);
void chorddist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
               bool quiet);
void chordsim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
              bool quiet);
void manhattandist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err);
void manhattansim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err);
void braycurtisdist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                    bool quiet);
void braycurtissim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                   bool quiet);
void cosinedist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                bool quiet);
void cosinesim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
               bool quiet);
void morisitadist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                  bool quiet);
void morisitasim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                 bool quiet);
void horndist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
              bool quiet);
void hornsim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
             bool quiet);
// Inverts the covariance matrix with Gauss, whose messages are shown; stops when that fails.
void mahalanobisdist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err);
void mahalanobissim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err);
void correlationdist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                     bool quiet);
void correlationsim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                    bool quiet);
// Spearman's rank correlation over all m columns, a row's missing values replaced by its mean.
void rhodist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
             bool quiet);
void rhosim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err, bool quiet);

// Presence-absence indices: a value is present when it is > 0.
void dicedist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
              bool quiet);
void dicesim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
             bool quiet);
void jaccarddist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                 bool quiet);
void jaccardsim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                bool quiet);
void ochiaidist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                bool quiet);
void ochiaisim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
               bool quiet);
void kulczynskidist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                    bool quiet);
void kulczynskisim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                   bool quiet);
void simpsondist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                 bool quiet);
void simpsonsim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                bool quiet);
// Probabilistic: 1000 trials per pair drawn from the shared generator.
void raupcrickdist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                   bool quiet);
void raupcricksim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                  bool quiet);

// Sequence indices on nucleotide codes A = 1, T = 2, C = 3, G = 4.
void hammingdist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                 bool quiet);
void hammingsim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                bool quiet);
void jukescantordist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                     bool quiet);
void jukescantorsim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                    bool quiet);
void kimuradist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                bool quiet);
void kimurasim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
               bool quiet);
void tajimaneidist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                   bool quiet);
void tajimaneisim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                  bool quiet);
// Serves as its own similarity form.
void tamuradist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                bool quiet);

// The selection is the matrix itself: an n x n block of which the first n columns are read. Fewer
// columns than rows is refused with a message.
void usersimilaritydist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err);
void usersimilaritysim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err);
void userdistancedist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err);
void userdistancesim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err);

// Metres on the WGS-84 ellipsoid (Vincenty) between points with latitude in column 1 and longitude in
// column 2, decimal degrees. A pair that does not converge gets NaN and err = 1, silently; the other
// pairs are still computed, and the caller reports the failure.
void geodist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err);

// Mixed types. The column types are the spreadsheet's type texts, compared exactly.
enum mixedtype { mixednumeric, mixedordinal, mixednominal, mixedbinary };
using mixedcounts = std::array<std::int32_t, 4>;  // indexed by mixedtype
mixedcounts countmixedtypes(const std::vector<std::string>& datatypes);

// The indices offered for one column type, in the order of the dialog's items.
struct mixedchoice {
  const char* label;
  void (*routine)(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m, std::int32_t& err,
                  bool quiet);
};
const std::vector<mixedchoice>& mixedchoices(mixedtype type);

// Asks the user for an index per column type: owner is the calling window, counts the number of
// columns of each type, positions (all 0 on entry) receive the chosen item of each type. The
// application sets it at start; without one the positions stay 0.
using mixedchooser =
    std::function<void(void* owner, const mixedcounts& counts, std::array<std::int32_t, 4>& positions)>;
void setmixedchooser(mixedchooser chooser);

// The chooser's index for each type present among the first m of the column types given, as
// mixeddist asks for them; the positions of absent types are 0.
void choosemixedindices(const std::vector<std::string>& datatypes, std::int32_t m,
                        std::array<std::int32_t, 4>& positions, void* owner);

// The average of one distance per column type present, weighted by the type's number of columns. A
// type whose index fails drops out silently; when none is left, "Matrix contains too many unknowns".
// reuse false asks the chooser and stores its choice in the four positions; reuse true uses them.
void mixeddist(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m,
               const std::vector<std::string>& datatypes, std::int32_t& err, bool reuse,
               std::int32_t& contpos, std::int32_t& ordpos, std::int32_t& nompos, std::int32_t& binpos,
               void* owner);
void mixedsim(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m,
              const std::vector<std::string>& datatypes, std::int32_t& err, bool reuse, std::int32_t& contpos,
              std::int32_t& ordpos, std::int32_t& nompos, std::int32_t& binpos, void* owner);

// The distance index list of the commands' choice boxes. Every entry is called the same way; the
// fields beyond quiet are read by "Mixed" only.
struct distanceoptions {
  bool quiet = false;
  const std::vector<std::string>* datatypes = nullptr;
  bool reuse = false;
  std::array<std::int32_t, 4>* mixedpositions = nullptr;  // nullptr: positions of the call only
  void* owner = nullptr;
};
using distanceroutine = void (*)(const TarrayDD& data, TarrayDD& d, std::int32_t n, std::int32_t m,
                                 std::int32_t& err, const distanceoptions& options);

struct distanceindex {
  const char* label;
  distanceroutine distance;
  distanceroutine similarity;  // nullptr for "Geographical distance"
};

enum class distancelist {
  standard,             // the 25 indices
  withgeographic,       // "Geographical distance" between "Tamura" and "Mixed"
  geographicfortamura,  // "Geographical distance" in the place of "Tamura"
  withoutmixed,         // the 24 without "Mixed"
  simper,               // "Bray-Curtis", "Euclidean", "Cosine", "Chord"
};

// Position p of a choice box is element p.
const std::vector<distanceindex>& distanceindices(distancelist list = distancelist::standard);
std::vector<std::string> distancelabels(distancelist list = distancelist::standard);

}  // namespace lumo
