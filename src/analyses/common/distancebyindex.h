// The distance and similarity matrices of a selection's rows by the position of an index in the
// index boxes, which every distance-based window offers.
#pragma once

#include <QStringList>
#include <array>
#include <cstdint>

#include "numlib/arrays.h"
#include "numlib/distances.h"
#include "sheet/selectioncopy.h"

class QWidget;

namespace lumo {

// The distances between the rows of X (n rows, m columns) by the index at box position index of the
// standard list, every similarity entering as its distance form. types are the columns' data types,
// read by "Mixed", whose dialog belongs to owner and asks at every call. False when the index
// failed (its message shown).
// list names the choice box's list when it is not the standard one. With mixed, "Mixed" asks
// nothing and uses those indices (as choosemixedindices gave them), so that the call may run in a
// background task.
bool distancebyindex(int index, const TarrayDD& X, std::int32_t n, std::int32_t m, const QStringList& types,
                     QWidget* owner, TarrayDD& carr, distancelist list = distancelist::standard,
                     const std::array<std::int32_t, 4>* mixed = nullptr);
// The same by the index's similarity form ("Tamura" serves as its own).
bool similaritybyindex(int index, const TarrayDD& X, std::int32_t n, std::int32_t m, const QStringList& types,
                       QWidget* owner, TarrayDD& carr);

// The distances of all rows of arr by the index at box position index, the similarities as their
// distance form, "Mixed" asking owner's user for its indices; false, after the routine's message
// and "Error in distance computation", when the routine failed.
bool groupdistances(const Tmyarray& arr, int index, QWidget* owner, TarrayDD& d);

// The indices "Mixed" is to use for the columns of arr, asked of owner's user on the window's
// thread when index is "Mixed" in the standard list (nothing is asked otherwise), for a
// distancebyindex run later in the background.
std::array<std::int32_t, 4> askmixedindices(const Tmyarray& arr, int index, QWidget* owner);

}  // namespace lumo
