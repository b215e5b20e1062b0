// How far the matrix routines of the distance indices have come, for a background task.
#pragma once

#include <functional>

namespace lumo {

// While one lives on a thread, the matrix routines of the pairwise indices on that thread tell step
// how many of their pairs are done before each row (done of total), so that a background task can
// show how far they have come and stop them: step may end the routine by throwing.
// Tells the scope that lives on this thread how far a routine has come, as the matrix routines do
// (nothing without one); it may end the routine by throwing.
void reportdistancestep(double done, double total);

class Tdistanceprogress {
public:
  explicit Tdistanceprogress(std::function<void(double done, double total)> step);
  // A part of the run of the scope that encloses it on this thread: the routines' steps count as
  // the share from..to of that run (and reach nothing when no scope encloses it).
  Tdistanceprogress(double from, double to);
  ~Tdistanceprogress();
  Tdistanceprogress(const Tdistanceprogress&) = delete;
  Tdistanceprogress& operator=(const Tdistanceprogress&) = delete;

private:
  std::function<void(double, double)> step_;
  std::function<void(double, double)>* outer_;  // the step of an enclosing scope
};

}  // namespace lumo
