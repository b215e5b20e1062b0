// The stages of a unitary associations run from the maximal cliques on: the cliques and their
// superpositions, the cycle breaking and the Z4 cycles, the longest path of cliques and the
// associations built along it, and the correlation of the samples with the associations.
#include <QLabel>
#include <algorithm>

#include "analyses/stratigraphy/unitaryUnit.h"
#include "app/numberbox.h"
#include "app/reporttext.h"
#include "app/resultgrid.h"
#include "platform/dialogs.h"

namespace lumo {

using platform::askquestion;
using platform::showerror;

namespace {

// What the taxa of two cliques say of their order: the weights of their superpositions below (a)
// and above (b), whether a hard one is among them, and how many pairs of taxa lie each way.
struct Tpairweight {
  // Sums over the pairs that are not hard, in 64 bits because makematrix_h caps them only
  // afterwards.
  std::int64_t a = 0, b = 0;
  bool hardbelow = false, hardabove = false;
  std::int32_t below = 0, above = 0;
};

// A positive BGD[x][y] puts x below y. Each pair adds its value plus one to one side only: two
// pairs with the values 3 and 1 below give a = 4 + 2 = 6 and below = 2. A hard pair raises its
// flag and is counted, but adds no weight. Pairs that are not superposed either way leave
// everything as it is.
Tpairweight pairweight(const std::vector<std::int32_t>& lower, const std::vector<std::int32_t>& upper,
                       const TarrayII& BGD) {
  Tpairweight w;
  for (const std::int32_t x : lower) {
    const std::int32_t* rx = BGD[x];
    for (const std::int32_t y : upper) {
      if (rx[y] > 0) {
        if (rx[y] == hardsuperpos)
          w.hardbelow = true;
        else
          w.a += static_cast<std::int64_t>(rx[y]) + 1;
        ++w.below;
      } else if (BGD[y][x] > 0) {
        if (BGD[y][x] == hardsuperpos)
          w.hardabove = true;
        else
          w.b += static_cast<std::int64_t>(BGD[y][x]) + 1;
        ++w.above;
      }
    }
  }
  return w;
}

std::vector<std::int32_t> taxonlist(const setofbyte16& taxa, std::int32_t N) {
  std::vector<std::int32_t> v;
  for (std::int32_t t = 1; t <= N; ++t)
    if (inset16(t, taxa)) v.push_back(t);
  return v;
}

// The loop ends when next finds no further member and returns a position at or past the size.
setofbyte16 toset(const Tbitset& b) {
  setofbyte16 s{};
  for (std::size_t t = b.next(0); t < b.size(); t = b.next(t + 1))
    includeset16(s, static_cast<std::int32_t>(t));
  return s;
}

}  // namespace

// The table is kept between calls and rebuilt only when N or its row count differs. A change of
// BGD under the same N is not noticed here.
const Tcooccurrence& Tuastate::cooccurrence(std::int32_t N) {
  if (cooccur.N != N || cooccur.row.size() != static_cast<std::size_t>(N) + 1) cooccur.build(BGD, N);
  return cooccur;
}

// Grows one clique from each horizon, so the result is not an enumeration of every possible
// clique: where two candidates exclude each other, the taxon with the lower number gets in. The
// cardinalities of BGC serve only for the order and are overwritten with -1 on the way.
void Tuastate::maximal_cliques(std::int32_t N) {
  const Tcooccurrence& co = cooccurrence(N);
  BGE = std::make_unique<Tlevellist>();
  setcardinality(*BGC, N);
  // The horizons from the largest down, the first of equals first: the order in which taking the
  // largest unused one each time visits them.
  std::vector<std::size_t> order(BGC->size());
  for (std::size_t p = 0; p < order.size(); ++p)
    order[p] = p;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return (*BGC)[a]->cardinality > (*BGC)[b]->cardinality;
  });
  const auto size = static_cast<std::size_t>(N) + 1;
  for (const std::size_t p : order) {
    stepped(static_cast<double>(BGE->size()) / static_cast<double>(order.size()));
    levelT& h = *(*BGC)[p];
    Tbitset clique = tobitset(h.taxa, size);
    // Taxa join in number order when they co-occur with every member so far.
    for (std::size_t i = 1; i < size; ++i)
      if (!clique.test(i) && clique.subsetof(co.row[i])) clique.set(i);
    levelP c = newlevel(*BGE, h.section, h.level, 0);
    c->taxa = toset(clique);
    c->levelabel = h.levelabel;
    // The asterisk marks a clique that holds taxa its own horizon does not have.
    if (!equalset(c->taxa, h.taxa)) c->levelabel += QLatin1Char('*');
    say(uashown::maxcliq, QString::number(BGE->size()));
    h.cardinality = -1;
  }
  // Different horizons can grow into the same clique. Of such equals the last survives, with the
  // label of its horizon.
  compactlist2(*BGE);
}

// Takes the horizons over unchanged as cliques, with neither growth nor compaction, so equal or
// contained ones stay in the list.
void Tuastate::copyBGCtoBGE() {
  BGE = std::make_unique<Tlevellist>();
  for (const auto& h : *BGC) {
    levelP c = newlevel(*BGE, h->section, h->level, 0);
    c->taxa = h->taxa;
    c->levelabel = h->levelabel;
  }
}

// Fills BGF, in which a positive [j][l] puts clique j below clique l, lists the contradictory
// pairs in contralist and returns their number. The taxlist of every clique is filled first
// because pairweight reads it here and again in connexe.
std::int32_t Tuastate::makematrix_h(std::int32_t N) {
  const auto M = static_cast<std::int32_t>(BGE->size());
  BGF.setlength(0, 0);
  BGF.setlength(M + 1, M + 1, 0);
  contralist = std::make_unique<std::vector<contraT>>();
  for (auto& c : *BGE)
    c->taxlist = taxonlist(c->taxa, N);
  std::int32_t counter = 0;
  for (std::int32_t j = 1; j <= M; ++j) {
    stepped(static_cast<double>(j - 1) / M);
    const levelT& J = *(*BGE)[static_cast<std::size_t>(j - 1)];
    for (std::int32_t l = 1; l <= M; ++l) {
      const levelT& L = *(*BGE)[static_cast<std::size_t>(l - 1)];
      const Tpairweight w = pairweight(J.taxlist, L.taxlist, BGD);
      // A weight never reaches the marks of hard and uncontradicted superpositions.
      std::int64_t a = std::min<std::int64_t>(w.a, cleansuperpos - 1);
      std::int64_t b = std::min<std::int64_t>(w.b, cleansuperpos - 1);
      // One hard pair outranks any sum of ordinary weights on its side.
      if (w.hardbelow) a = hardsuperpos;
      if (w.hardabove) b = hardsuperpos;
      // Both directions have support, so the pair is contradictory. It is counted from j and again
      // from l, hence the halving at the end, but recorded only once, with the higher clique
      // number as cliq1.
      if (a > 0 && b > 0) {
        ++counter;
        if (l < j) {
          contraT r;
          r.levelabel1 = J.levelabel;
          r.levelabel2 = L.levelabel;
          r.ibelowj = w.below;
          r.jbelowi = w.above;
          r.cliq1 = j;
          r.cliq2 = l;
          // The third value of an arc carries the direction: positive when x of cliq1 lies below y
          // of cliq2, negative when it lies above.
          for (const std::int32_t x : J.taxlist)
            for (const std::int32_t y : L.taxlist)
              if (BGD[x][y] >= 1)
                r.arcs.push_back({x, y, BGD[x][y]});
              else if (BGD[y][x] >= 1)
                r.arcs.push_back({x, y, -BGD[y][x]});
          contralist->push_back(std::move(r));
        }
      }
      std::int64_t f;
      // Equal support, including none at all or hard pairs on both sides, leaves the cliques
      // unordered. The hard cases must come before the tests for zero, or an uncontradicted hard
      // superposition would be stored as a clean one. Otherwise the stronger side wins with its
      // own weight: a = 6 against b = 2 gives 6, a = 2 against b = 6 gives -6, and a = 6 against b
      // = 0 gives cleansuperpos.
      if (a == b)
        f = 0;
      else if (a == hardsuperpos)
        f = hardsuperpos;
      else if (b == hardsuperpos)
        f = -hardsuperpos;
      else if (b == 0)
        f = cleansuperpos;
      else if (a == 0)
        f = -cleansuperpos;
      else
        f = a > b ? a : -b;
      BGF[j][l] = static_cast<std::int32_t>(f);
    }
  }
  return counter / 2;
}

// Answers from BGG, the relation after cycle breaking, so connexe has to run first.
void Tuastate::findpredecessorsfast(std::int32_t vertex, Tbitset& pred, std::int32_t M) const {
  findpredecessors(vertex, pred, M, BGG);
}

void Tuastate::findsuccessorsfast(std::int32_t vertex, Tbitset& succ, std::int32_t M) const {
  findsuccessors(vertex, succ, M, BGG);
}

// Turns BGF into the relation BGG without cycles, on which the path search relies. It needs the
// taxon lists left by makematrix_h and returns what breakcycles reports.
std::int32_t Tuastate::connexe(std::int32_t N) {
  const auto M = static_cast<std::int32_t>(BGE->size());
  MMM = M;
  BGG = BGF;
  Tcliquearcs arcs = cliquearcs(BGG, M);
  for (std::int32_t p = 1; p <= M; ++p) {
    stepped(static_cast<double>(p - 1) / M);
    const auto& lower = (*BGE)[static_cast<std::size_t>(p - 1)]->taxlist;
    for (Tcliquearc& arc : arcs[static_cast<std::size_t>(p)]) {
      const Tpairweight w = pairweight(lower, (*BGE)[static_cast<std::size_t>(arc.to - 1)]->taxlist, BGD);
      // The weight is the share of contradiction, weaker side over stronger: 6 against 2 gives
      // 0.33, an even contest gives 1 and an uncontradicted arc 0. The uncapped sums are used, not
      // the entries of BGF.
      const double s1 = static_cast<double>(w.a), s2 = static_cast<double>(w.b);
      // A hard arc goes only when every arc of its group is hard.
      arc.weight = w.hardbelow || w.hardabove ? -1.0
                   : std::max(s1, s2) > 0     ? std::min(s1, s2) / std::max(s1, s2)
                                              : 0.0;
    }
  }
  const std::int32_t incycle = breakcycles(arcs, [this](std::int32_t pass) {
    say(uashown::status, QStringLiteral("Removing cycles pass ") + QString::number(pass));
  });
  // An arc that breakcycles has dropped comes back with the value 0, and just these are cleared in
  // BGG.
  for (std::int32_t p = 1; p <= M; ++p)
    for (const Tcliquearc& arc : arcs[static_cast<std::size_t>(p)])
      if (arc.value == 0) BGG[p][arc.to] = 0;
  // The lists have served their purpose. Another call of connexe needs makematrix_h before it, as
  // empty lists would give every arc the weight 0.
  for (auto& c : *BGE)
    c->taxlist.clear();
  (void)N;
  return incycle;
}

// Counts the cycles and lists them up to z4listlimit. Once the limit is met without all, z4more is
// set and no further cycle is listed, which tells showZ4 to ask the user.
void Tuastate::countZ4(bool all) {
  const std::int32_t N = arr->numcolumns;
  const Tcooccurrence& co = cooccurrence(N);
  z4listed.clear();
  z4more = false;
  z4count = countz4(co, [&](std::int64_t count, const Tz4cycle& c) {
    stepped(0);
    if (count == z4listlimit && !all) z4more = true;
    if (z4more) return false;
    z4listed.push_back(c);
    return true;
  });
}

void TunitaryForm::showZ4() {
  // The question of a long list is the user's, asked once the cycles are counted; a list in full
  // is then made again.
  if (z4more && !askquestion(QStringLiteral("Truncate list after 10000 cycles, to save memory?")))
    countZ4(true);
  const std::int32_t N = arr->numcolumns;
  {
    // The block closes the grid update before the labels below are set.
    Tresultupdate update(*Z4Grid);
    Z4Grid->setfixedrows(0);
    Z4Grid->setsize(4, static_cast<int>(z4listed.size()));
    auto name = [&](std::int32_t t) { return arr->colnames.value(t - 1); };
    for (std::size_t r = 0; r < z4listed.size(); ++r) {
      const Tz4cycle& c = z4listed[r];
      const int row = static_cast<int>(r);
      Z4Grid->setcell(0, row, name(c.i));
      Z4Grid->setcell(1, row, name(c.j));
      Z4Grid->setcell(2, row, name(c.m));
      Z4Grid->setcell(3, row, name(c.n));
    }
  }
  z4Label->setText(QString::number(z4count));
  // A cycle takes four taxa, so with three or fewer there is no maximum to divide by and the label
  // keeps its text.
  if (N > 3) z4satLabel->setText(formatnumber(static_cast<double>(z4count) / z4maximum(N), 4));
}

void TunitaryForm::computeZ4() {
  countZ4(false);
  showZ4();
}

// Finds the longest chain of cliques in BGG, enters its taxa in BGH by path position and taxon,
// and then places each clique off the path: merged into a position, or left out with a range
// ua1..ua2 of positions. Returns 1 when there is no chain; BGH and bghM are then not renewed, so
// the later stages must not follow.
std::int32_t Tuastate::maximumpath(std::int32_t N) {
  const auto M = static_cast<std::int32_t>(BGE->size());
  pathmax = std::make_unique<std::vector<std::int32_t>>(longestchain(BGG, M));
  if (pathmax->empty()) {
    showerror(QStringLiteral("No superpositions between cliques - no stratigraphic information"));
    return 1;
  }
  const std::vector<std::int32_t>& path = *pathmax;
  bghM = static_cast<std::int32_t>(path.size());
  const auto size = static_cast<std::size_t>(M) + 1;
  auto clique = [&](std::int32_t c) -> levelT& { return *(*BGE)[static_cast<std::size_t>(c - 1)]; };
  BGH.setlength(0, 0);
  BGH.setlength(bghM + 1, N + 1, 0);
  std::vector<std::int32_t> position(size, 0);
  Tbitset onpath(size);
  for (std::int32_t p = 1; p <= bghM; ++p) {
    const std::int32_t c = path[static_cast<std::size_t>(p - 1)];
    position[static_cast<std::size_t>(c)] = p;
    onpath.set(static_cast<std::size_t>(c));
    for (std::int32_t t = 1; t <= N; ++t)
      if (inset16(t, clique(c).taxa)) BGH[p][t] = 1;
  }
  // What lies below and above each clique, for all at once in the order of the relation: the cliques
  // below one are known before it, those above after it.
  const TarrayI ordering = topologicalorder(BGG, M);
  // Each set includes the clique itself. One pass upwards and one downwards suffice because BGG
  // has no cycles: when a clique is reached, the sets of its direct neighbours on that side are
  // already complete.
  std::vector<Tbitset> below(size, Tbitset(size)), above(size, Tbitset(size));
  for (std::int32_t k = 1; k <= M; ++k) {
    stepped(0.5 * (k - 1) / M);
    const std::int32_t v = ordering[k];
    if (v <= 0) continue;
    Tbitset& b = below[static_cast<std::size_t>(v)];
    b.set(static_cast<std::size_t>(v));
    for (std::int32_t u = 1; u <= M; ++u)
      if (BGG[v][u] < 0) b |= below[static_cast<std::size_t>(u)];
  }
  for (std::int32_t k = M; k >= 1; --k) {
    stepped(0.5 + 0.5 * (M - k) / M);
    const std::int32_t v = ordering[k];
    if (v <= 0) continue;
    Tbitset& a = above[static_cast<std::size_t>(v)];
    a.set(static_cast<std::size_t>(v));
    for (std::int32_t u = 1; u <= M; ++u)
      if (BGG[v][u] > 0) a |= above[static_cast<std::size_t>(u)];
  }
  // A negative setting counts as 0, and a fraction is cut off, so 66.7 becomes 66.
  const double setting = mergesetting;
  const std::int32_t threshold = setting < 0 ? 0 : static_cast<std::int32_t>(setting);
  bool unmerged = false;
  for (std::int32_t v = 1; v <= M; ++v) {
    if (onpath.test(static_cast<std::size_t>(v))) continue;
    levelT& V = clique(v);
    const Tbitset& pred = below[static_cast<std::size_t>(v)];
    const Tbitset& succ = above[static_cast<std::size_t>(v)];
    bool pathbelow = false, pathabove = false;
    std::vector<std::int32_t> candidates;
    // A path clique that is neither below nor above V is one it may be merged with. V is a cherry
    // when the path has nothing below it or nothing above it.
    for (const std::int32_t c : path) {
      const bool b = pred.test(static_cast<std::size_t>(c)), a = succ.test(static_cast<std::size_t>(c));
      pathbelow = pathbelow || b;
      pathabove = pathabove || a;
      if (!b && !a) candidates.push_back(c);
    }
    V.cherry = !pathbelow || !pathabove;
    // Sorted by clique number, so that among candidates sharing equally many taxa the lowest
    // number wins, not the lowest position.
    std::sort(candidates.begin(), candidates.end());
    std::int32_t chosen = 0, shared = 0, joined = 0;
    for (const std::int32_t c : candidates) {
      setofbyte16 both, either;
      intersect(both, V.taxa, clique(c).taxa);
      const std::int32_t n = countset(both, N);
      if (n > shared) {
        addsets(either, V.taxa, clique(c).taxa);
        shared = n;
        joined = countset(either, N);
        chosen = c;
      }
    }
    std::int32_t into = 0;
    // The test is shared taxa as a percentage of the united taxa, strictly above the threshold: 4
    // shared of 10 gives 40 and passes a threshold of 30 but not one of 40. A chosen candidate
    // shares at least one taxon, so joined is not zero.
    if (chosen > 0 && shared * 100.0 / joined > threshold) into = position[static_cast<std::size_t>(chosen)];
    // Failing that, V fits position p when the path clique just before p lies below it and the one
    // just after p above it, whatever taxa they share. The vector is 0-based, so index p - 2 is
    // position p - 1 and index p is position p + 1.
    if (into == 0)
      for (std::int32_t p = 2; p <= bghM - 1; ++p)
        if (pred.test(static_cast<std::size_t>(path[static_cast<std::size_t>(p - 2)])) &&
            succ.test(static_cast<std::size_t>(path[static_cast<std::size_t>(p)])))
          into = p;
    if (into > 0) {
      // The taxa of V join those already at the position. The gaps this may open in a taxon's
      // range are closed by continuity.
      for (std::int32_t t = 1; t <= N; ++t)
        if (inset16(t, V.taxa)) BGH[into][t] = 1;
      continue;
    }
    V.notmerged = true;
    unmerged = true;
    // Nothing on the path lies below V, so it may sit anywhere from the start up to just before
    // the first path clique above it. If that one is at position 4, the range is 1..3; if there is
    // none, it is the whole path.
    if (V.cherry && !pathbelow) {
      V.ua1 = 1;
      V.ua2 = bghM;
      for (std::int32_t q = 2; q <= bghM; ++q)
        if (succ.test(static_cast<std::size_t>(path[static_cast<std::size_t>(q - 1)]))) {
          V.ua2 = q - 1;
          break;
        }
    } else if (V.cherry) {
      // The mirror case: from just after the highest path clique below V to the end. On a path of
      // 6 with that clique at position 4, the range is 5..6.
      V.ua2 = bghM;
      V.ua1 = 1;
      for (std::int32_t q = bghM - 1; q >= 1; --q)
        if (pred.test(static_cast<std::size_t>(path[static_cast<std::size_t>(q - 1)]))) {
          V.ua1 = q + 1;
          break;
        }
    } else {
      // V is tied to the path on both sides, so its range runs from the lowest to the highest
      // position among the candidates. The starting values lie outside the positions, so the first
      // candidate replaces both.
      V.ua1 = 99999;
      V.ua2 = 0;
      for (const std::int32_t c : candidates) {
        V.ua1 = std::min(V.ua1, position[static_cast<std::size_t>(c)]);
        V.ua2 = std::max(V.ua2, position[static_cast<std::size_t>(c)]);
      }
    }
  }
  // Reported once for all such cliques, and the run goes on without their taxa in BGH.
  if (unmerged)
    showerror(QStringLiteral("Some cliques left unconnected - compositing of sections recommended"));
  return 0;
}

// Makes the levels of BG1 from the path and fills each taxon in between its first and last
// position: one found at 2 and 5 is added at 3 and 4.
void Tuastate::continuity(std::int32_t N) {
  BG1 = std::make_unique<Tlevellist>();
  for (std::int32_t p = 1; p <= bghM; ++p) {
    levelP l = newlevel(*BG1, 0, p, 0);
    for (std::int32_t t = 1; t <= N; ++t)
      if (BGH[p][t] == 1) includeset16(l->taxa, t);
  }
  for (std::int32_t t = 1; t <= N; ++t) {
    std::int32_t lo = 0, hi = 0;
    for (std::int32_t p = 1; p <= bghM; ++p)
      if (BGH[p][t] == 1) {
        if (lo == 0) lo = p;
        hi = p;
      }
    // A taxon found nowhere has lo = 0, and the test p >= 1 keeps the loop from running.
    for (std::int32_t p = lo; p >= 1 && p <= hi; ++p)
      includeset16((*BG1)[static_cast<std::size_t>(p - 1)]->taxa, t);
  }
  // Filling in can make one level contain another. The cliques are passed along so that the ranges
  // set by maximumpath follow the removals.
  compactlist(*BG1, BGE.get());
}

// Restores observed superpositions that the sequence reverses, by stretching the ranges of the two
// taxa until they share a level. Returns how many were found. Ranges are read from BG1 and changes
// go to BGM, so no pair is judged on what an earlier pair has added.
std::int32_t Tuastate::insertedge(std::int32_t N) {
  BGM = std::make_unique<Tlevellist>();
  for (const auto& l : *BG1) {
    levelP c = newlevel(*BGM, l->section, l->level, 0);
    c->taxa = l->taxa;
  }
  const auto L1 = static_cast<std::int32_t>(BG1->size());
  auto level1 = [&](std::int32_t p) -> const setofbyte16& {
    return (*BG1)[static_cast<std::size_t>(p - 1)]->taxa;
  };
  auto add = [&](std::int32_t from, std::int32_t to, std::int32_t t) {
    for (std::int32_t q = from; q <= to; ++q)
      includeset16((*BGM)[static_cast<std::size_t>(q - 1)]->taxa, t);
  };
  // Where each taxon ends (its highest position) and begins (its lowest) in the sequence.
  std::vector<std::int32_t> highest(static_cast<std::size_t>(N) + 1, 0), lowest(highest.size(), nolevel);
  for (std::int32_t p = 1; p <= L1; ++p)
    for (std::int32_t t = 1; t <= N; ++t)
      if (inset16(t, level1(p))) {
        highest[static_cast<std::size_t>(t)] = p;
        lowest[static_cast<std::size_t>(t)] = std::min(lowest[static_cast<std::size_t>(t)], p);
      }
  std::int32_t count = 0;
  for (std::int32_t i = 1; i <= N; ++i)
    for (std::int32_t k = 1; k <= N; ++k) {
      if (k == 1) stepped(static_cast<double>(i - 1) / N);
      if (BGDOrig[k][i] <= 0) continue;
      const std::int32_t hi = highest[static_cast<std::size_t>(i)], lo = lowest[static_cast<std::size_t>(k)];
      // A taxon missing from the sequence keeps 0 or nolevel and is dropped here, as is a pair
      // whose ranges already meet or lie in the observed order.
      if (!(0 < hi && hi < lo && lo < nolevel)) continue;
      // The sequence ends i below the start of k, which was seen below i.
      ++count;
      // U gathers the taxa that i would newly meet if stretched up to lo, L those that k would
      // newly meet if stretched down to hi.
      setofbyte16 U{}, L{};
      for (std::int32_t q = hi + 1; q <= lo; ++q)
        addtoset(U, level1(q));
      subtractsets(U, U, level1(hi));
      for (std::int32_t q = hi; q <= lo - 1; ++q)
        addtoset(L, level1(q));
      subtractsets(L, L, level1(lo));
      // The cost of each way: j counts the taxa in U that i was seen below, l the taxa in L that
      // were seen below k. Stretching would turn these superpositions into co-occurrences, so the
      // taxon with the smaller count is stretched.
      std::int32_t j = 0, l = 0;
      for (std::int32_t x = 1; x <= N; ++x) {
        if (inset16(x, U) && BGDOrig[i][x] > 0) ++j;
        if (inset16(x, L) && BGDOrig[x][k] > 0) ++l;
      }
      if (l < j) {
        add(hi, lo - 1, k);
      } else if (j < l) {
        add(hi + 1, lo, i);
      } else if (lo == hi + 1) {
        // Equal cost on neighbouring levels: each taxon is added to the other's level.
        add(hi, hi, k);
        add(lo, lo, i);
      } else {
        // Equal cost with levels between: both stretch to the middle and meet there. With hi = 3
        // and lo = 8, mid is 5, so i is added at 4 and 5 and k at 5, 6 and 7.
        const std::int32_t mid = hi + (lo - hi) / 2;
        for (std::int32_t q = hi + 1; q <= lo - 1; ++q) {
          if (q <= mid) add(q, q, i);
          if (q >= mid) add(q, q, k);
        }
      }
    }
  compactlist(*BGM, BGE.get());
  return count;
}

// Builds the associations BGI from BGM, splitting a level in which one taxon ends and another
// begins although the first was seen below the second. Neighbours are looked up in BGM, so earlier
// splits do not affect later ones.
void Tuastate::residualarcs(std::int32_t N) {
  BGI = std::make_unique<Tlevellist>();
  const auto count = static_cast<std::int32_t>(BGM->size());
  auto levelM = [&](std::int32_t p) -> const setofbyte16& {
    return (*BGM)[static_cast<std::size_t>(p - 1)]->taxa;
  };
  for (std::int32_t p = 1; p <= count; ++p) {
    const levelT& c = *(*BGM)[static_cast<std::size_t>(p - 1)];
    levelP lower = newlevel(*BGI, c.section, c.level, 0);
    lower->taxa = c.taxa;
    // The first level has no predecessor and the last no successor, so there all taxa count as
    // starting or ending.
    setofbyte16 starts = c.taxa, ends = c.taxa;
    if (p > 1) subtractsets(starts, c.taxa, levelM(p - 1));
    if (p < count) subtractsets(ends, c.taxa, levelM(p + 1));
    const std::vector<std::int32_t> ending = taxonlist(ends, N), starting = taxonlist(starts, N);
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    for (const std::int32_t x : ending)
      for (const std::int32_t y : starting)
        if (BGD[x][y] > 0) pairs.emplace_back(x, y);
    if (pairs.empty()) continue;
    // A taxon that ends here was seen below one that begins here: the association splits in two.
    const auto at = static_cast<std::int32_t>(BGI->size());
    levelP upper = newlevel(*BGI, c.section, c.level, 0);
    upper->taxa = c.taxa;
    // The ranges of the cliques count in the list as it grows, in which the lower part is at.
    for (auto& e : *BGE) {
      // With the lower part at position 3, a range 3..5 becomes 3..6 and 4..5 becomes 5..6, while
      // 3..3 stays on the lower part.
      if (at < e->ua1) ++e->ua1;
      if (at < e->ua2) ++e->ua2;
    }
    setofbyte16 X{}, Y{};
    // The ending taxa stay in the lower part and the starting ones in the upper, the rest in both:
    // {1, 2, 3} with 1 seen below 3 becomes {1, 2} and {2, 3}.
    for (const auto& [x, y] : pairs) {
      subtractfrom(upper->taxa, x);
      subtractfrom(lower->taxa, y);
      includeset16(X, x);
      includeset16(Y, y);
    }
    // Taxa taken apart by different pairs may still have been seen together. Both are then put
    // back, so that the co-occurrence remains in an association.
    for (const std::int32_t y : taxonlist(Y, N))
      for (const std::int32_t x : taxonlist(X, N))
        if (BGD[y][x] == -1) {
          includeset16(lower->taxa, y);
          includeset16(upper->taxa, x);
        }
  }
  compactlist(*BGI, BGE.get());
  say(uashown::ua, QString::number(BGI->size()));
}

// Gives each sample the first and last association that hold all its taxa. One that fits 2 and 5
// gets 2..5, even if 3 does not hold it. An empty sample, or one that fits nowhere, keeps noua and
// 0, which later loops treat as an empty range.
void Tuastate::correlate() {
  const auto U = static_cast<std::int32_t>(BGI->size());
  for (auto& l : *BGA) {
    l->ua1 = noua;
    l->ua2 = 0;
    if (empty(l->taxa)) continue;
    for (std::int32_t k = 1; k <= U; ++k)
      if (setsetin(l->taxa, (*BGI)[static_cast<std::size_t>(k - 1)]->taxa)) {
        l->ua1 = std::min(l->ua1, k);
        l->ua2 = k;
      }
  }
}

// Fills BGL, by association and section, with the marks that reproductionmarks gives the samples
// of a section. A mark is spread over the sample's whole range, and where ranges overlap the later
// sample's mark stands.
void Tuastate::reproducibility() {
  const auto U = static_cast<std::int32_t>(BGI->size());
  BGL.setlength(0, 0);
  BGL.setlength(U + 1, numsections + 1, 0);
  std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> ranges(
      static_cast<std::size_t>(numsections) + 1);
  for (const auto& l : *BGA)
    if (l->section >= 1 && l->section <= numsections)
      ranges[static_cast<std::size_t>(l->section)].emplace_back(l->ua1, l->ua2);
  for (std::int32_t s = 1; s <= numsections; ++s) {
    const auto& r = ranges[static_cast<std::size_t>(s)];
    const std::vector<std::int32_t> mark = reproductionmarks(r);
    for (std::size_t q = 0; q < r.size(); ++q)
      if (mark[q] > 0)
        for (std::int32_t u = std::max(r[q].first, 1); u <= std::min(r[q].second, U); ++u)
          BGL[u][s] = mark[q];
  }
}

// Orders every two associations that carry the mark 2 in the same section: with 2, 5 and 7 so
// marked, Bp[2][5], Bp[2][7] and Bp[5][7] become 1 and their transposes -1. The order comes from
// the numbers, so sections cannot disagree. Needs BGL from reproducibility.
std::int32_t Tuastate::computeBp(std::int32_t N) {
  (void)N;
  const auto U = static_cast<std::int32_t>(BGI->size());
  Bp.setlength(0, 0);
  Bp.setlength(U + 1, U + 1, 0);
  for (std::int32_t s = 1; s <= numsections; ++s) {
    std::vector<std::int32_t> alone;
    for (std::int32_t u = 1; u <= U; ++u)
      if (BGL[u][s] == 2) alone.push_back(u);
    for (const std::int32_t i : alone)
      for (const std::int32_t j : alone)
        if (i != j) Bp[i][j] = i < j ? 1 : -1;
  }
  return 0;
}

// Suggests for each association off the longest chain of Bp a merge with the chain member that
// shares most taxa with it, the lowest number among equals. It only marks Bp and leaves BGI alone.
// The chain has to be found before the marks are written, since they change the entries it is read
// from.
void Tuastate::reducebiozones(std::int32_t N) {
  const auto U = static_cast<std::int32_t>(BGI->size());
  if (U < 1) return;
  // With no two associations found alone in one section there is no chain, and no merge is
  // suggested.
  const std::vector<std::int32_t> chain = U == 1 ? std::vector<std::int32_t>{1} : longestchain(Bp, U);
  if (chain.empty()) return;
  Tbitset onchain(static_cast<std::size_t>(U) + 1);
  for (const std::int32_t u : chain)
    onchain.set(static_cast<std::size_t>(u));
  auto taxa = [&](std::int32_t u) -> const setofbyte16& {
    return (*BGI)[static_cast<std::size_t>(u - 1)]->taxa;
  };
  for (std::int32_t v = 1; v <= U; ++v) {
    if (onchain.test(static_cast<std::size_t>(v))) continue;
    std::int32_t w = 0, most = 0;
    for (std::int32_t u = 1; u <= U; ++u) {
      if (u == v || !onchain.test(static_cast<std::size_t>(u))) continue;
      setofbyte16 both;
      intersect(both, taxa(v), taxa(u));
      const std::int32_t n = countset(both, N);
      if (n > most) {
        most = n;
        w = u;
      }
    }
    // Sharing no taxon with the chain means no suggestion.
    if (w == 0) continue;
    // The mark adds 10 to the size of the entry and keeps its sign, so the order stays readable: 0
    // becomes 10, 1 becomes 11 and -1 becomes -11. Entries already marked are left as they are.
    for (std::int32_t* e : {&Bp[v][w], &Bp[w][v]}) {
      if (*e == 0)
        *e = 10;
      else if (*e == 1)
        *e = 11;
      else if (*e == -1)
        *e = -11;
    }
  }
}

}  // namespace lumo
