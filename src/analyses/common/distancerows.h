// The distances of a selection's rows read a row at a time, for the commands that need no m x m
// matrix of them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "numlib/arrays.h"
#include "numlib/distancerows.h"
#include "sheet/selectioncopy.h"

class QWidget;

namespace lumo {

// The distances groupdistances gives, one row at a time: computed when a row is asked for where
// the index allows it, else read from the matrix, which is then held in storage. nullptr after the
// same messages when the routine fails. arr and storage must outlive the rows.
std::unique_ptr<Tdistancerows> groupdistancerows(const Tmyarray& arr, int index, QWidget* owner,
                                                 TarrayDD& storage);
// The same rows made where no question may be asked (a background task): "Mixed" uses the indices
// mixed (askmixedindices on the window's thread gave them). nullptr after the routine's own
// message, the caller to show "Error in distance computation", when the routine fails.
std::unique_ptr<Tdistancerows> taskdistancerows(const Tmyarray& arr, int index,
                                                const std::array<std::int32_t, 4>& mixed, TarrayDD& storage);

}  // namespace lumo
