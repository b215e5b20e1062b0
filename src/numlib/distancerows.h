// Distances read one row at a time, for the commands that walk the rows in turn and need no n x n
// matrix of them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

struct distanceindex;

// The distances from one row to all n rows, asked for a row at a time.
class Tdistancerows {
public:
  virtual ~Tdistancerows() = default;
  virtual std::int32_t count() const = 0;
  // The distances from row i to rows 1..n at [1..n], in buffer or in storage of its own.
  virtual const double* row(std::int32_t i, std::vector<double>& buffer) const = 0;
  // The rows as points data[1..n][1..columns] where every distance is euclideanrowdistance of two
  // of them, and the values are finite and small enough that no sum of squares overflows: a spatial
  // index may then find the near rows without reading every distance. False otherwise.
  virtual bool points(const TarrayDD*& data, std::int32_t& columns) const {
    (void)data, (void)columns;
    return false;
  }
};

// The "Euclidean" distance of two complete rows x[1..m] and y[1..m] as the rows above give it (the
// same value for either order of the two).
double euclideanrowdistance(const double* x, const double* y, std::int32_t m);

// The rows of a distance matrix d[1..n][1..n].
class Tmatrixrows : public Tdistancerows {
public:
  Tmatrixrows(const TarrayDD& d, std::int32_t n) : d_(d), n_(n) {}
  std::int32_t count() const override { return n_; }
  const double* row(std::int32_t i, std::vector<double>& buffer) const override;

private:
  const TarrayDD& d_;
  std::int32_t n_;
};

// The distances of entry (of distanceindices) between the rows of data[1..n][1..m], a row at a
// time and the same values its matrix routine gives, for "Euclidean" and "Manhattan"; nullptr for
// the other indices (those need their matrix), and nullptr with err = 1 after the routine's message
// where the matrix routine would fail.
std::unique_ptr<Tdistancerows> rowwisedistances(const distanceindex& entry, const TarrayDD& data, std::int32_t n,
                                                std::int32_t m, std::int32_t& err);

}  // namespace lumo
