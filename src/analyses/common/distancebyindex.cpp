/*
 * Computes distance or similarity matrices between rows, with the index chosen by its position in
 * a list. The distance and similarity entry points share one helper and differ in the member
 * function pointer they hand it. The helper converts the data types, fills the options and reduces
 * the routine's error code to a bool. Choosing the columns for "Mixed" can be split off and done
 * beforehand, so that the matrix call itself needs no dialog.
 */
#include "analyses/common/distancebyindex.h"

#include <QString>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace lumo {

namespace {

namespace distancebyindexunit {

// form selects which routine of the table entry runs, so both kinds of matrix get the same options
// and error handling.
bool matrixbyindex(distanceroutine distanceindex::*form, int index, const TarrayDD& X, std::int32_t n,
                   std::int32_t m, const QStringList& types, QWidget* owner, TarrayDD& carr,
                   distancelist list, const std::array<std::int32_t, 4>* mixed) {
  // at() throws when index lies outside the list, so a combo box's -1 for no selection must be
  // caught before this call.
  const distanceindex& entry = distanceindices(list).at(static_cast<std::size_t>(index));
  std::vector<std::string> datatypes;
  for (const QString& t : types)
    datatypes.push_back(t.toStdString());
  distanceoptions options;
  options.quiet = false;
  options.datatypes = &datatypes;
  // The options hold pointers to this array and to datatypes, both locals that live until the
  // routine returns. Working on a copy keeps the caller's mixed const.
  std::array<std::int32_t, 4> positions = mixed ? *mixed : std::array<std::int32_t, 4>{};
  options.reuse = mixed != nullptr;
  options.mixedpositions = &positions;
  options.owner = owner;
  std::int32_t err = 0;
  (entry.*form)(X, carr, n, m, err, options);
  return err == 0;
}

}  // namespace distancebyindexunit

}  // namespace

bool distancebyindex(int index, const TarrayDD& X, std::int32_t n, std::int32_t m, const QStringList& types,
                     QWidget* owner, TarrayDD& carr, distancelist list,
                     const std::array<std::int32_t, 4>* mixed) {
  return distancebyindexunit::matrixbyindex(&distanceindex::distance, index, X, n, m, types, owner, carr,
                                            list, mixed);
}

bool similaritybyindex(int index, const TarrayDD& X, std::int32_t n, std::int32_t m, const QStringList& types,
                       QWidget* owner, TarrayDD& carr) {
  return distancebyindexunit::matrixbyindex(&distanceindex::similarity, index, X, n, m, types, owner, carr,
                                            distancelist::standard, nullptr);
}

bool groupdistances(const Tmyarray& arr, int index, QWidget* owner, TarrayDD& d) {
  // Rows and columns are numbered from 1, hence the extra element each way; the matrix starts out
  // as zeros.
  d = TarrayDD(arr.numrows + 1, arr.numrows + 1, 0.0);
  if (distancebyindex(index, arr.arr, arr.numrows, arr.numcolumns, arr.datatypes, owner, d)) return true;
  platform::showerror(QStringLiteral("Error in distance computation"));
  return false;
}

std::array<std::int32_t, 4> askmixedindices(const Tmyarray& arr, int index, QWidget* owner) {
  std::array<std::int32_t, 4> positions{};
  // For another index the four zeros go back unused by any dialog, so callers can ask without
  // testing the index first.
  if (distancelabels().at(static_cast<std::size_t>(index)) != "Mixed") return positions;
  std::vector<std::string> datatypes;
  for (const QString& t : arr.datatypes)
    datatypes.push_back(t.toStdString());
  choosemixedindices(datatypes, arr.numcolumns, positions, owner);
  return positions;
}

}  // namespace lumo
