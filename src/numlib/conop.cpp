/*
 * Searches by simulated annealing for one sequence of the FADs and LADs of all taxa that fits the
 * levels observed in the sections at the least penalty. allocate comes first, then build turns the
 * data into the tables the search reads. START makes a first permutation; ANNEAL then lets NABR
 * propose a change and FNABR price it, section by section. A permutation gives each event its
 * position, 1 at the bottom, where event t is the FAD of taxon t and NSPC + t its LAD. EVENTS and
 * BLDSCT are working space shared by these steps.
 */
#include "numlib/conop.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "numlib/randomgenerators.h"

namespace lumo {

namespace {

// The Shell sort on an index vector shared by the two key types. An element being inserted moves
// below earlier elements of its gap chain with equal keys; callers depend on that order.
template <class V>
void indexsort(const V& X, TarrayI& L, int N) {
  if (L.length() < N + 1) L.setlength(N + 1);
  for (int i = 1; i <= N; ++i)
    L[i] = i;
  for (int m = asortgap(N); m > 0; m /= 2) {
    for (int j = 1; j <= N - m; ++j) {
      if (!(X[L[j]] > X[L[j + m]])) continue;
      const int t = L[j + m];
      L[j + m] = L[j];
      if (j <= m) {
        L[j] = t;
        continue;
      }
      int i = j - m;
      for (;;) {
        if (X[t] > X[L[i]]) {
          L[i + m] = t;
          break;
        }
        L[i + m] = L[i];
        i -= m;
        if (i < 1) {
          L[i + m] = t;
          break;
        }
      }
    }
  }
}

}  // namespace

int asortgap(int N) {
  if (N < 1) return 0;
  // One less than the largest power of two not above N, so that halving ends at a gap of 1, which
  // the sort needs to finish: N = 10 gives 7, then 3, then 1.
  return static_cast<int>(std::bit_floor(static_cast<unsigned>(N))) - 1;
}

void ASORT(const TarrayD& X, TarrayI& L, int N) { indexsort(X, L, N); }
void IASORT(const TarrayI& IX, TarrayI& L, int N) { indexsort(IX, L, N); }

int IRAND(int N) { return 1 + secondrandomint(N); }
double UNIF() { return secondrandom(); }

// BLDSCT has three columns for each section s (taxon at 3s - 2, type at 3s - 1, level at 3s) and
// further on one for the row penalties. EVENTS has taxon, type, target level, target row and
// placed row, then the placed level in each section.
void Tconop::allocate(int nsct, int nspc) {
  NSCT = nsct;
  NSPC = nspc;
  TWOSPC = 2 * nspc;
  NOBS = 0;
  A = TarrayDD(NSPC + 1, NSCT + 1);
  B = TarrayDD(NSPC + 1, NSCT + 1);
  EXIST = TarrayII(NSPC + 1, 3);
  W = TarrayDDD(3, NSPC + 1, NSCT + 1);
  BLDSCT = TarrayDD(TWOSPC + 1, 3 * NSCT + 2);
  NSE = TarrayI(NSCT + 1);
  HOFROW = TarrayI(NSCT + 1);
  LOLROW = TarrayI(NSCT + 1);
  ROWREF = TarrayII(NSPC + 1, 2 * NSCT + 1);
  COEXST = TarrayII(NSPC + 1, NSPC + 1);
  // Wide enough for the placed level of every section (column 5 + s) also with one or two sections.
  EVENTS = TarrayDD(TWOSPC + 1, std::max(3 * NSCT, NSCT + 5) + 1);
  L_ = TarrayI(TWOSPC + 1);
  LN_ = TarrayI(TWOSPC + 1);
}

std::vector<int> Tconop::build(const TarrayDD& data) {
  // The order matters: BBSCT sets the row counts that FTGTS scans, and BROREF needs the rows FTGTS
  // finds. readdata clears nothing, so build expects freshly allocated tables.
  readdata(data);
  std::vector<int> empty = BBSCT();
  FTGTS();
  BROREF();
  weights();
  countobserved();
  BCOXST();
  return empty;
}

void Tconop::readdata(const TarrayDD& data) {
  for (int j = 1; j <= NSCT; ++j)
    for (int k = 1; k <= TWOSPC; ++k) {
      const double v = data[j][k];
      // A blank cell says as little as a 0: the event was not seen there.
      if (v == 0 || ismissing(v)) continue;
      // Each taxon has two neighbouring columns, FAD then LAD: columns 5 and 6 both give t = 3 and
      // go to A and B.
      const int t = (k - 1) / 2 + 1;
      if ((k - 1) % 2 == 0) {
        A[t][j] = v;
        EXIST[t][1] = 1;
      } else {
        B[t][j] = v;
        EXIST[t][2] = 1;
      }
    }
}

std::vector<int> Tconop::BBSCT() {
  std::vector<int> empty;
  TarrayD X(TWOSPC + 1);
  TarrayI L(TWOSPC + 1);
  for (int s = 1; s <= NSCT; ++s) {
    for (int t = 1; t <= NSPC; ++t) {
      X[t] = A[t][s];
      X[NSPC + t] = B[t][s];
    }
    ASORT(X, L, TWOSPC);
    // Zero means not observed, and zeros sort before the positive levels. If the first level is at
    // j = 3 of 6, the section has 4 rows, the lowest being row 1.
    int j = 1;
    while (j <= TWOSPC && X[L[j]] == 0)
      ++j;
    if (j > TWOSPC) {
      empty.push_back(s);  // this section alone stays out of the event lists
      NSE[s] = 0;
      continue;
    }
    NSE[s] = TWOSPC - j + 1;
    for (int l = j; l <= TWOSPC; ++l) {
      const int r = l - j + 1;
      const int e = L[l];
      const bool lad = e > NSPC;
      const int t = lad ? e - NSPC : e;
      BLDSCT[r][3 * s - 2] = t;
      BLDSCT[r][3 * s - 1] = lad ? 2 : 1;
      BLDSCT[r][3 * s] = lad ? B[t][s] : A[t][s];
    }
  }
  return empty;
}

void Tconop::FTGTS() {
  for (int s = 1; s <= NSCT; ++s) {
    // Row 1 stands when the section has no LAD, just as the top row stands below when it has no
    // FAD.
    LOLROW[s] = 1;
    for (int r = 1; r <= NSE[s]; ++r)
      if (std::lround(BLDSCT[r][3 * s - 1]) == 2) {
        LOLROW[s] = r;
        break;
      }
    HOFROW[s] = NSE[s];
    for (int r = NSE[s]; r >= 1; --r)
      if (std::lround(BLDSCT[r][3 * s - 1]) == 1) {
        HOFROW[s] = r;
        break;
      }
  }
}

void Tconop::BROREF() {
  ROWREF.fill(0);
  // Each event seen anywhere first gets a default row in every section; the loop below then
  // overwrites it where the event was observed. Missing a default row costs nothing, since the
  // weight there is 0.
  for (int t = 1; t <= NSPC; ++t)
    for (int s = 1; s <= NSCT; ++s) {
      if (EXIST[t][1] == 1) ROWREF[t][2 * s - 1] = HOFROW[s];
      if (EXIST[t][2] == 1) ROWREF[t][2 * s] = LOLROW[s];
    }
  for (int s = 1; s <= NSCT; ++s)
    for (int r = 1; r <= NSE[s]; ++r) {
      const int t = static_cast<int>(std::lround(BLDSCT[r][3 * s - 2]));
      const int type = static_cast<int>(std::lround(BLDSCT[r][3 * s - 1]));
      ROWREF[t][type == 1 ? 2 * s - 1 : 2 * s] = r;
    }
}

void Tconop::weights() {
  for (int t = 1; t <= NSPC; ++t)
    for (int s = 1; s <= NSCT; ++s) {
      W[1][t][s] = A[t][s] == 0 ? 0 : 1;
      W[2][t][s] = B[t][s] == 0 ? 0 : 1;
    }
}

void Tconop::countobserved() {
  NOBS = 0;
  for (int t = 1; t <= NSPC; ++t)
    NOBS += EXIST[t][1] + EXIST[t][2];
}

void Tconop::BCOXST() {
  COEXST.fill(0);
  auto coexist = [this](int l, int j) {
    COEXST[l][j] = 1;
    COEXST[j][l] = 1;
  };
  for (int s = 1; s <= NSCT; ++s)
    for (int l = 1; l <= NSPC; ++l) {
      const double al = A[l][s], bl = B[l][s];
      if (al == 0 && bl == 0) continue;
      for (int j = 1; j <= NSPC; ++j) {
        const double aj = A[j][s], bj = B[j][s];
        // Tests whether an end of j's range falls within l's. With l at 10 to 20 and j at 5 to 30
        // neither end does, but the pass with the two exchanged finds 10 between 5 and 30. A
        // missing LAD leaves the range open upwards, a missing FAD downwards.
        if (al > 0) {
          if (al == aj || al == bj || (al < aj && aj <= bl) || (al < bj && bj <= bl) ||
              (bl == 0 && (aj > al || al < bj)))
            coexist(l, j);
        }
        if (bl > 0) {
          if (bl == bj)
            coexist(l, j);
          else if (al == 0 && ((0 < bj && bj < bl) || (0 < aj && aj < bl)))
            coexist(l, j);
        }
      }
    }
  // Two taxa seen wholly below each other in opposite orders must have lived together somewhere.
  for (int l = 1; l <= NSPC; ++l)
    for (int m = l + 1; m <= NSPC; ++m) {
      if (COEXST[l][m] != 0) continue;
      bool lbelow = false, mbelow = false;
      for (int s = 1; s <= NSCT && !(lbelow && mbelow); ++s) {
        if (0 < B[l][s] && B[l][s] < A[m][s]) lbelow = true;
        if (0 < B[m][s] && B[m][s] < A[l][s]) mbelow = true;
      }
      if (lbelow && mbelow) coexist(l, m);
    }
}

void Tconop::START(int JSTART, TarrayI& INIPRM) {
  INIPRM = TarrayI(TWOSPC + 1);
  TarrayD Y(TWOSPC + 1);
  int i = 0, l = 0;
  for (int t = 1; t <= NSPC; ++t) {
    Y[t] = A[t][JSTART];
    Y[NSPC + t] = B[t][JSTART];
    if (A[t][JSTART] == 0 && EXIST[t][1] == 1) ++i;
    if (B[t][JSTART] == 0 && EXIST[t][2] == 1) ++l;
  }
  TarrayI L(TWOSPC + 1);
  ASORT(Y, L, TWOSPC);
  // With eight events all seen somewhere, i = 1 and l = 2, the observed ones take places 2 to 6,
  // leaving 1 for the missing FAD and 7 and 8 for the missing LADs.
  for (int m = i + l + 1; m <= TWOSPC; ++m)
    INIPRM[L[m]] = m - l;

  // The events missing from the start section take random places below and above the others.
  auto randomplaces = [&](int count, int first, int offset) {
    TarrayD U(count + 1);
    for (int k = 1; k <= count; ++k)
      U[k] = UNIF();
    TarrayI P(count + 1);
    ASORT(U, P, count);
    int k = 0;
    for (int e = first; e < first + NSPC; ++e)
      if (INIPRM[e] == 0 && k < count) INIPRM[e] = P[++k] + offset;
  };
  if (i > 0) randomplaces(i, 1, 0);
  if (l > 0) randomplaces(l, NSPC + 1, TWOSPC - l);

  // Swaps a LAD with the FAD of a coexisting taxon that lies above it. A swap only raises a LAD
  // and lowers a FAD, so it cannot spoil a pair already in order, and one pass is enough.
  for (int o = 1; o <= NSPC; ++o) {
    if (INIPRM[NSPC + o] == 0) continue;
    for (int t = 1; t <= NSPC; ++t)
      if (INIPRM[NSPC + o] < INIPRM[t] && COEXST[o][t] == 1 && o != t) std::swap(INIPRM[NSPC + o], INIPRM[t]);
  }
}

double Tconop::FNABR(const TarrayI& PERM) {
  // Pricing overwrites the working tables, so after a search they describe the last trial. Price
  // the best permutation again before reading its placement from them.
  BVENT(PERM);
  double total = 0;
  for (int s = 1; s <= NSCT; ++s)
    total += SCTPEN(s);
  return total;
}

void Tconop::BVENT(const TarrayI& PERM) {
  for (int r = 1; r <= TWOSPC; ++r)
    std::fill(EVENTS[r] + 1, EVENTS[r] + NSCT + 6, 0.0);
  // The positions are a permutation, so inverting it gives what sorting them would.
  for (int e = 1; e <= TWOSPC; ++e)
    L_[PERM[e]] = e;
  for (int r = 1; r <= NOBS; ++r) {
    const int e = L_[TWOSPC - r + 1];
    const bool lad = e > NSPC;
    EVENTS[r][1] = lad ? e - NSPC : e;
    EVENTS[r][2] = lad ? 2 : 1;
  }
}

double Tconop::SCTPEN(int JOPT) {
  BTGT(JOPT);
  return PLACES(JOPT);
}

void Tconop::BTGT(int JOPT) {
  for (int r = 1; r <= NOBS; ++r) {
    const int t = static_cast<int>(EVENTS[r][1]);
    const int row = EVENTS[r][2] == 1 ? ROWREF[t][2 * JOPT - 1] : ROWREF[t][2 * JOPT];
    EVENTS[r][4] = row;
    EVENTS[r][3] = BLDSCT[row][3 * JOPT];
    EVENTS[r][5] = 0;
  }
}

// The penalty of an event of target level d placed at level z: contracting its range (a FAD raised,
// a LAD lowered) costs LARGE times the distance, extending it the distance.
inline double placementpenalty(bool fad, double weight, double d, double z) {
  // The factor carries the sign of z - d, so the cost is positive on both sides. A FAD of weight 1
  // and target 10 costs 3 at level 7 and 2 * LARGE at level 12.
  double factor;
  if (d < z)
    factor = fad ? Tconop::LARGE : 1;
  else
    factor = fad ? -1 : -Tconop::LARGE;
  return weight * factor * (z - d);
}

double Tconop::PLACES(int JOPT) {
  const int a = 3 * NSCT + 1;
  const int c = 3 * JOPT;
  const int top = NSE[JOPT];
  // The placement walks groups of events up the rows many times: it works on short contiguous
  // copies of the columns it reads and writes, and puts the results into the tables at the end.
  level_.resize(TWOSPC + 1);
  rowpen_.assign(TWOSPC + 1, 0.0);
  // Row 0 is copied as well, because in an empty section top is 0 and the events are placed there.
  for (int r = 0; r <= top; ++r)
    level_[r] = BLDSCT[r][c];
  fad_.resize(NOBS + 1);
  weight_.resize(NOBS + 1);
  target_.resize(NOBS + 1);
  placed_.resize(NOBS + 1);
  for (int b = 1; b <= NOBS; ++b) {
    const int t = static_cast<int>(EVENTS[b][1]);
    const int y = static_cast<int>(EVENTS[b][2]);
    fad_[b] = y == 1;
    weight_[b] = W[y][t][JOPT];
    target_[b] = EVENTS[b][3];
  }
  // Events come from the top of the sequence down, so each is placed no higher than the one
  // before. cur is the row of the latest event, and rowpen_[r] the summed cost of the events
  // placed at r.
  int cur = top;
  for (int b = 1; b <= NOBS; ++b) {
    const int cb = static_cast<int>(std::lround(EVENTS[b][4]));
    if (cb <= cur) {
      placed_[b] = cb;
      cur = cb;
      continue;
    }
    // Higher in the section than the sequence allows: it joins the events at the current row, and
    // the group moves up while that costs no more than staying.
    placed_[b] = cur;
    rowpen_[cur] += placementpenalty(fad_[b], weight_[b], target_[b], level_[cur]);
    for (;;) {
      const int next = cur + 1;
      if (next > top) break;
      const double z = level_[next];
      double m = 0;
      for (int i = b; i >= 1 && placed_[i] == cur; --i)
        m += placementpenalty(fad_[i], weight_[i], target_[i], z);
      // m is the cost of the whole run of events at cur, one row higher. Equal cost also moves the
      // run, which then merges with the events already at next and is tried again from there.
      if (rowpen_[cur] < m) break;
      for (int i = b; i >= 1 && placed_[i] == cur; --i)
        placed_[i] = next;
      rowpen_[next] += m;
      rowpen_[cur] = 0;
      cur = next;
    }
  }
  for (int r = 1; r <= TWOSPC; ++r)
    BLDSCT[r][a] = rowpen_[r];
  for (int r = 1; r <= NOBS; ++r) {
    EVENTS[r][5] = placed_[r];
    EVENTS[r][JOPT + 5] = level_[placed_[r]];
  }
  double pen = 0;
  for (int r = 1; r <= top; ++r)
    pen += rowpen_[r];
  return pen;
}

// Needs SCTPEN to have run last for the same section, since EVENTS holds the target levels of one
// section at a time.
double Tconop::EPEN(int INOW, double ZPOS, int JOPT) const {
  const int t = static_cast<int>(EVENTS[INOW][1]);
  const int y = static_cast<int>(EVENTS[INOW][2]);
  return placementpenalty(y == 1, W[y][t][JOPT], EVENTS[INOW][3], ZPOS);
}

double Tconop::DPPEN(int INOW, int IPREV, int ITRIAL, int JOPT) const {
  const double z = BLDSCT[ITRIAL][3 * JOPT];
  double sum = 0;
  for (int i = INOW; i >= 1 && std::lround(EVENTS[i][5]) == IPREV; --i)
    sum += EPEN(i, z, JOPT);
  return sum;
}

bool Tconop::breakscoexistence(const TarrayI& PERM) const {
  // A coexisting pair is broken when one LAD lies below the other's FAD. COEXST is symmetric, so
  // the double loop tests both directions.
  for (int i = 1; i <= NSPC; ++i) {
    const int lad = PERM[NSPC + i];
    const std::int32_t* row = COEXST[i];
    for (int j = 1; j <= NSPC; ++j)
      if (j != i && row[j] == 1 && lad < PERM[j]) return true;
  }
  return false;
}

bool Tconop::NABR(const TarrayI& HPERM, TarrayI& NXTPRM) {
  for (int e = 1; e <= TWOSPC; ++e)
    LN_[HPERM[e]] = e;
  if (NXTPRM.length() != HPERM.length()) NXTPRM = TarrayI(HPERM.length());
  for (int draw = 0; draw < maxdraws; ++draw) {
    const int p = IRAND(NOBS);
    const int e = LN_[p + TWOSPC - NOBS];
    const int partner = e > NSPC ? e - NSPC : e + NSPC;
    // The partner's position bounds the move, so that a FAD stays below its own LAD. With NOBS = 8
    // and the LAD at 6, the FAD may go to 1 to 5; with the FAD at 2, the LAD may go to 3 to 8.
    const int q = HPERM[partner];
    int n;
    if (q == 0) {
      n = IRAND(NOBS);
    } else if (e <= NSPC) {
      if (q - 1 < 1) continue;  // nothing lies below its LAD: no place for this FAD
      n = IRAND(q - 1);
    } else {
      if (NOBS - q < 1) continue;
      n = IRAND(NOBS - q) + q;
    }
    if (n == p) continue;
    for (int k = 1; k < HPERM.length(); ++k) {
      // Events between the old and the new place shift by one to fill the gap: a move from 2 to 5
      // takes 3, 4 and 5 to 2, 3 and 4, so no position occurs twice.
      const int pos = HPERM[k];
      int moved = pos;
      if (pos == p)
        moved = n;
      else if (p < n && p < pos && pos <= n)
        moved = pos - 1;
      else if (n < p && n <= pos && pos < p)
        moved = pos + 1;
      if (pos <= NOBS) NXTPRM[k] = moved;
      else NXTPRM[k] = pos;
    }
    if (breakscoexistence(NXTPRM)) continue;
    return true;
  }
  // Every draw broke a coexistence the present sequence breaks too: the trial keeps it.
  for (int k = 0; k < HPERM.length(); ++k)
    NXTPRM[k] = HPERM[k];
  return false;
}

void Tconop::ANNEAL(TarrayI& HPERM, int NBIG, int NSMALL, double& BSTPEN, TarrayI& BSTPRM, double R, double& T,
                    TarrayD& Thistory, TarrayD& Phistory, const Tannealhooks& hooks) {
  double PEN = FNABR(HPERM);
  BSTPEN = PEN;
  BSTPRM = HPERM;
  Thistory = TarrayD(NBIG + 1);
  Phistory = TarrayD(NBIG + 1);
  TarrayI NXTPRM(HPERM.length());
  for (int k = 1; k <= NBIG; ++k) {
    if (k % 10 == 0) {
      if (hooks.progress) hooks.progress(static_cast<int>(std::trunc(static_cast<double>(k) / NBIG * 100)));
      if (hooks.temperature) hooks.temperature(T);
      if (hooks.processmessages) hooks.processmessages();
    }
    for (int trial = 1; trial <= NSMALL; ++trial) {
      if (hooks.trial) hooks.trial();
      // The result can be ignored: when no change is found, the trial equals the present sequence
      // and is accepted at delta 0.
      NABR(HPERM, NXTPRM);
      const double NXTPEN = FNABR(NXTPRM);
      const double delta = NXTPEN - PEN;
      if (delta <= 0) {
        PEN = NXTPEN;
        std::swap(HPERM, NXTPRM);
        // Testing only here is enough: BSTPEN never exceeds PEN, so a worse trial cannot be a new
        // best.
        if (NXTPEN < BSTPEN) {
          BSTPEN = NXTPEN;
          BSTPRM = HPERM;
        }
      } else if (std::exp(-delta / T) > UNIF()) {
        // A worse sequence is taken with chance exp(-delta / T), about 0.61 for delta 2 at T 4.
        // UNIF is drawn only for worse trials, so an extra draw would change the course of the
        // run.
        PEN = NXTPEN;
        std::swap(HPERM, NXTPRM);
      }
    }
    // Cooling comes before the record, so Thistory[k] is the temperature that step k + 1 uses.
    T *= R;
    if (k % 10 == 0) {
      if (hooks.processmessages) hooks.processmessages();
      if (hooks.penalty) hooks.penalty(BSTPEN);
    }
    Thistory[k] = T;
    Phistory[k] = BSTPEN;
  }
}

}  // namespace lumo
