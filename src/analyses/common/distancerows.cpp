#include "analyses/common/distancerows.h"

#include <QString>

#include "analyses/common/distancebyindex.h"
#include "numlib/distances.h"
#include "platform/dialogs.h"

namespace lumo {

std::unique_ptr<Tdistancerows> groupdistancerows(const Tmyarray& arr, int index, QWidget* owner, TarrayDD& storage) {
  storage = TarrayDD();
  std::int32_t err = 0;
  std::unique_ptr<Tdistancerows> rows = rowwisedistances(distanceindices().at(static_cast<std::size_t>(index)),
                                                         arr.arr, arr.numrows, arr.numcolumns, err);
  if (err != 0) {
    platform::showerror(QStringLiteral("Error in distance computation"));
    return nullptr;
  }
  if (rows) return rows;
  if (!groupdistances(arr, index, owner, storage)) return nullptr;
  return std::make_unique<Tmatrixrows>(storage, arr.numrows);
}

}  // namespace lumo
