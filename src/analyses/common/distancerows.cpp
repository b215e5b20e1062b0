/*
 * Supplies the distances between rows through one row-reading interface, whichever way they are
 * obtained. It first tries a row-wise form of the index and falls back on a full matrix in the
 * caller's storage. The interactive entry point asks for the "Mixed" indices up front and then
 * runs the task version.
 */
#include "analyses/common/distancerows.h"

#include <QString>

#include "analyses/common/distancebyindex.h"
#include "numlib/distances.h"
#include "platform/dialogs.h"

namespace lumo {

std::unique_ptr<Tdistancerows> groupdistancerows(const Tmyarray& arr, int index, QWidget* owner,
                                                 TarrayDD& storage) {
  std::unique_ptr<Tdistancerows> rows =
      taskdistancerows(arr, index, askmixedindices(arr, index, owner), storage);
  if (!rows) platform::showerror(QStringLiteral("Error in distance computation"));
  return rows;
}

std::unique_ptr<Tdistancerows> taskdistancerows(const Tmyarray& arr, int index,
                                                const std::array<std::int32_t, 4>& mixed, TarrayDD& storage) {
  // Dropping an old matrix first means storage stays empty when the row-wise form is used.
  storage = TarrayDD();
  std::int32_t err = 0;
  std::unique_ptr<Tdistancerows> rows = rowwisedistances(
      distanceindices().at(static_cast<std::size_t>(index)), arr.arr, arr.numrows, arr.numcolumns, err);
  // The error is tested before the pointer, because a null pointer without an error means that
  // this index has to go through the matrix.
  if (err != 0) return nullptr;
  if (rows) return rows;
  storage = TarrayDD(arr.numrows + 1, arr.numrows + 1, 0.0);
  // No owner is needed, since passing mixed means no dialog is opened.
  if (!distancebyindex(index, arr.arr, arr.numrows, arr.numcolumns, arr.datatypes, nullptr, storage,
                       distancelist::standard, &mixed))
    return nullptr;
  return std::make_unique<Tmatrixrows>(storage, arr.numrows);
}

}  // namespace lumo
