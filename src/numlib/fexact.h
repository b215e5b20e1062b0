// Fisher's exact test of independence for an r x c table of counts by the network algorithm of
// Mehta and Patel, fully exact: the p value is the total probability, under fixed margins, of the
// tables no more probable than the observed one (within a tolerance). The routines keep the roles of
// the published routine family; they share nothing between runs, so two runs on two threads are
// independent, and a run reports through its own state and never prints.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "numlib/arrays.h"

namespace lumo {

// One run: its results, its error flag and message, the slot kept between f5xact calls, and the
// elapsed seconds that another thread counts up while the run goes on.
struct Tfexactrun {
  explicit Tfexactrun(const std::atomic<int>& seconds) : exact_seconds(seconds) {}
  double prt = 0.0;  // probability of the observed table
  double pre = 0.0;  // the p value; not limited to 1
  bool exact_err = false;
  std::string errmsg;
  std::int32_t f5xact_itp = 0;
  const std::atomic<int>& exact_seconds;
  // Work tables allocated by this run and not yet released, and the most alive at once.
  int livetables = 0;
  int peaktables = 0;
  // Called with how far the run has come (done of total) at every node of the network, every daughter
  // of a node and every state of a shortest-path search: where a caller shows progress, or ends the
  // run by throwing.
  std::function<void(double done, double total)> onstep;
  double stepdone = 0, steptotal = 1;
};

inline constexpr int fexactldkey = 100000;
inline constexpr int fexactldstp = 3000000;
inline constexpr int fexactldst = 200;

// table[1..nrow][1..ncol]; ldtabl is the number of rows of the table. exact_err is set and errmsg
// filled on every failure; exact_err is never cleared here. The three work-table sizes are the
// node-key slots per stage half, the accumulated-path entries per stage half and the slots per half
// of f3xact's own table.
void fexact(std::int32_t nrow, std::int32_t ncol, const TarrayII& table, std::int32_t ldtabl, Tfexactrun& run,
            std::int32_t ldkey = fexactldkey, std::int32_t ldstp = fexactldstp,
            std::int32_t ldst = fexactldst);

// ln Gamma(x) for x > 0; ifault 1 when x <= 0.
double alogam(double x, std::int32_t& ifault);
// The regularized lower incomplete gamma P(p, y); ifault 1 for y < 0 or p <= 0.
double gammds(double y, double p, std::int32_t& ifault);
// Ascending sort of ix[1..n].
void isort(std::int32_t n, std::int32_t* ix);

}  // namespace lumo
