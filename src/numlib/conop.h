// Constrained optimization of a composite sequence: the first (FAD) and last (LAD) appearances of
// taxa observed at levels in several sections, ordered into one sequence by simulated annealing
// under a placement penalty, with random single-event moves that keep every pair of taxa that
// coexisted somewhere overlapping. Event t is the FAD of taxon t, event NSPC + t its LAD; a
// sequence holds the position of every event, 1 (lowest, oldest) to TWOSPC (highest, youngest).
#pragma once

#include <functional>
#include <vector>

#include "numlib/arrays.h"

namespace lumo {

// Index sorts: L[1..N] := the order that sorts X[1..N] ascending, by a Shell sort whose order of
// equal keys is part of the result (it decides the start sequence and the order of equal levels).
void ASORT(const TarrayD& X, TarrayI& L, int N);
void IASORT(const TarrayI& IX, TarrayI& L, int N);
// The first gap of the sorts of N keys: 2^floor(log2 N) - 1.
int asortgap(int N);

// What the annealing reports to its window while it runs.
struct Tannealhooks {
  std::function<void(int)> progress;             // percent of the cooling steps done
  std::function<void(double)> temperature;       // the temperature of the step starting
  std::function<void(double)> penalty;           // the best penalty so far
  std::function<void()> processmessages;         // lets the user interface run
  std::function<void()> trial;                   // before every trial: may throw to end the run
};

class Tconop {
public:
  static constexpr int LARGE = 77;  // penalty factor for contradicting an observation
  // Draws in a row that a move may discard before a trial keeps the sequence as it stands.
  static constexpr int maxdraws = 10000;

  int NSCT = 0, NSPC = 0, TWOSPC = 0, NOBS = 0;
  TarrayDD A, B;            // [taxon][section] FAD and LAD levels; 0 = not observed
  TarrayII EXIST;           // [taxon][1..2]: the FAD / LAD observed in some section
  TarrayDDD W;              // [type][taxon][section] penalty weights
  TarrayDD BLDSCT;          // per section s: columns 3s-2 taxon, 3s-1 type, 3s level; last column work
  TarrayI NSE, HOFROW, LOLROW;
  TarrayII ROWREF;          // [taxon][2s-1] target row of the FAD in s, [taxon][2s] of the LAD
  TarrayII COEXST;          // [taxon][taxon] 1 when the two coexisted
  TarrayDD EVENTS;          // event list of the sequence last scored (top of the sequence first)

  // Allocates every table for nsct sections and nspc taxa, zeroed.
  void allocate(int nsct, int nspc);
  // Builds the tables from data[1..NSCT][1..2 NSPC] (FAD and LAD column of each taxon); a missing
  // value counts as not observed, as 0 does. Returns the sections without any observed event,
  // which are left out of the event lists.
  std::vector<int> build(const TarrayDD& data);

  // The steps of build, in their order.
  void readdata(const TarrayDD& data);
  std::vector<int> BBSCT();
  void FTGTS();
  void BROREF();
  void weights();
  void countobserved();
  void BCOXST();

  // Start sequence ordered by section JSTART, events missing there at random places at the bottom
  // (FADs) and top (LADs), then one pass that swaps a LAD below the FAD of a coexisting taxon.
  void START(int JSTART, TarrayI& INIPRM);
  // Penalty of a sequence; leaves EVENTS describing it.
  double FNABR(const TarrayI& PERM);
  void BVENT(const TarrayI& PERM);
  double SCTPEN(int JOPT);
  void BTGT(int JOPT);
  double PLACES(int JOPT);
  double EPEN(int INOW, double ZPOS, int JOPT) const;
  double DPPEN(int INOW, int IPREV, int ITRIAL, int JOPT) const;
  // A neighbour of HPERM: one event moved, its own range and every coexistence kept. False when
  // maxdraws draws in a row were discarded; NXTPRM is then HPERM unchanged.
  bool NABR(const TarrayI& HPERM, TarrayI& NXTPRM);
  // The search from HPERM: NBIG cooling steps of NSMALL trials, T cooled by R after each step.
  // Thistory[k] is the temperature after step k, Phistory[k] the best penalty up to it.
  void ANNEAL(TarrayI& HPERM, int NBIG, int NSMALL, double& BSTPEN, TarrayI& BSTPRM, double R, double& T,
              TarrayD& Thistory, TarrayD& Phistory, const Tannealhooks& hooks = {});

  // Whether some taxon's LAD lies below the FAD of another taxon it coexisted with.
  bool breakscoexistence(const TarrayI& PERM) const;

private:
  TarrayI L_, LN_;  // work vectors of the sorts and moves
  // Work columns of the placement in one section.
  std::vector<double> level_, rowpen_, weight_, target_;
  std::vector<int> placed_;
  std::vector<char> fad_;
};

// Random numbers of the search, from the second generator.
int IRAND(int N);  // 1..N
double UNIF();     // [0, 1)

}  // namespace lumo
