#include "numlib/randomgenerators.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace lumo {

namespace {

constexpr std::int32_t modulus = 2147483647;
constexpr std::int32_t multiplier = 16807;
constexpr std::int32_t schragequotient = 127773;
constexpr std::int32_t schrageremainder = 2836;
constexpr int tablesize = 32;
constexpr int warmup = 8;
constexpr std::int32_t slotdivisor = 1 + (modulus - 1) / tablesize;
constexpr double largest = 0.9999999;

class Tahead;

struct sharedgenerator {
  std::mutex lock;
  std::int32_t state = 0;
  std::int32_t held = 0;
  std::int32_t table[tablesize] = {};
  std::int32_t normalcached = 0;
  double normalvalue = 0;
  Tahead* ahead = nullptr;  // a thread drawing ahead for one reader (Tdrawahead)
};

// Where the uniform sequence stands: the congruential state, the value the table handed out last
// and the table.
struct Tgenstate {
  std::int32_t state = 0;
  std::uint32_t held = 0;
  std::int32_t table[tablesize] = {};
};

Tgenstate stateof(const sharedgenerator& g) {
  Tgenstate s;
  s.state = g.state;
  s.held = static_cast<std::uint32_t>(g.held);
  for (int j = 0; j < tablesize; ++j)
    s.table[j] = g.table[j];
  return s;
}

sharedgenerator& shared() {
  static sharedgenerator g;
  return g;
}

// The generator's lock, taken after any stream drawing ahead has settled.
std::unique_lock<std::mutex> holdgenerator(sharedgenerator& g);

// state x factor mod modulus for a state in 1 .. modulus - 1 and a factor below modulus: the product
// reduced modulo the Mersenne prime 2^31 - 1 by folding its high bits.
inline std::int32_t timesmod(std::int32_t state, std::uint64_t factor) {
  const std::uint64_t product = static_cast<std::uint64_t>(state) * factor;
  std::uint64_t r = (product & static_cast<std::uint64_t>(modulus)) + (product >> 31);
  if (r >= static_cast<std::uint64_t>(modulus)) r -= modulus;
  return static_cast<std::int32_t>(r);
}

// The congruential step, where the state stays in 1 .. modulus - 1: the same number as Schrage's
// division.
inline std::int32_t nextstate(std::int32_t state) { return timesmod(state, multiplier); }

// The deviate of a value the shuffle table hands out.
inline double deviateof(std::int32_t held) {
  const double r = held / static_cast<double>(modulus);
  return r > largest ? largest : r;
}

// A point drawn uniformly in the unit disc but its centre, as the polar method draws it; returns the
// squared radius.
template <class Tuniform>
double polarpoint(Tuniform uniform, double& r1, double& r2) {
  double rsq;
  do {
    r1 = 2 * uniform() - 1;
    r2 = 2 * uniform() - 1;
    rsq = r1 * r1 + r2 * r2;
  } while (rsq >= 1 || rsq == 0);
  return rsq;
}

// The caller holds the lock.
double uniformlocked(sharedgenerator& g) {
  // State 0 is a fixed point of the step (a seed of 0 after the table exists, or of the modulus
  // itself); restarting from 1 keeps 0 out of the results.
  if (g.state <= 0 || g.held == 0) {
    std::int64_t s = -static_cast<std::int64_t>(g.state);
    if (s >= modulus) s %= modulus;
    g.state = s < 1 ? 1 : static_cast<std::int32_t>(s);
    for (int j = tablesize + warmup - 1; j >= 0; --j) {
      g.state = congruentialstep(g.state);
      if (j < tablesize) g.table[j] = g.state;
    }
    g.held = g.table[0];
  }
  g.state = nextstate(g.state);
  int j = g.held / slotdivisor;
  g.held = g.table[j];
  g.table[j] = g.state;
  return deviateof(g.held);
}

struct secondgenerator {
  std::mutex lock;
  std::uint32_t seed =
      static_cast<std::uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
};

secondgenerator& second() {
  static secondgenerator g;
  return g;
}

std::uint32_t secondnext() {
  secondgenerator& g = second();
  std::lock_guard guard(g.lock);
  g.seed = g.seed * 134775813u + 1u;
  return g.seed;
}

// Successive ratios f(k)/f(k-1) of the binomial probabilities are g/k - r.
std::int64_t binomialinverse(std::int64_t n, double pp, double q) {
  double qn = std::pow(q, static_cast<double>(n));
  double r = pp / q;
  double g = r * (static_cast<double>(n) + 1);
  for (;;) {
    double u = uniformrandom();
    std::int64_t k = 0;
    double f = qn;
    bool restart = false;
    while (u >= f) {
      if (k > 110) {
        restart = true;
        break;
      }
      u -= f;
      ++k;
      f *= g / static_cast<double>(k) - r;
    }
    if (!restart) return k;
  }
}

double stirlingtail(double t) {
  double t2 = t * t;
  return (13860.0 - (462.0 - (132.0 - (99.0 - 140.0 / t2) / t2) / t2) / t2) / t / 166320.0;
}

std::int64_t binomialbtpe(std::int64_t n, double pp, double q, double mean) {
  double dn = static_cast<double>(n);
  double ffm = mean + pp;
  std::int64_t m = static_cast<std::int64_t>(ffm);
  double fm = static_cast<double>(m);
  double npq = mean * q;
  double p1 = std::trunc(2.195 * std::sqrt(npq) - 4.6 * q) + 0.5;
  double xm = fm + 0.5;
  double xl = xm - p1;
  double xr = xm + p1;
  double c = 0.134 + 20.5 / (15.3 + fm);
  double al = (ffm - xl) / (ffm - xl * pp);
  double xll = al * (1 + 0.5 * al);
  al = (xr - ffm) / (xr * q);
  double xlr = al * (1 + 0.5 * al);
  double p2 = p1 * (1 + 2 * c);
  double p3 = p2 + c / xll;
  double p4 = p3 + c / xlr;

  for (;;) {
    double u = uniformrandom() * p4;
    double v = uniformrandom();
    std::int64_t k;
    if (u <= p1) {  // triangle: accepted at once
      return static_cast<std::int64_t>(xm - p1 * v + u);
    } else if (u <= p2) {  // parallelogram
      double x = xl + (u - p1) / c;
      v = v * c + 1 - std::fabs(xm - x) / p1;
      if (v > 1 || v <= 0) continue;
      k = static_cast<std::int64_t>(x);
    } else if (u <= p3) {  // left exponential tail
      k = static_cast<std::int64_t>(xl + std::log(v) / xll);
      if (k < 0) continue;
      v = v * (u - p2) * xll;
    } else {  // right exponential tail
      k = static_cast<std::int64_t>(xr - std::log(v) / xlr);
      if (k > n) continue;
      v = v * (u - p3) * xlr;
    }

    std::int64_t d = k > m ? k - m : m - k;
    double dd = static_cast<double>(d);
    if (d <= 20 || dd >= npq / 2 - 1) {
      double f = 1;
      double r = pp / q;
      double g = (dn + 1) * r;
      if (m < k)
        for (std::int64_t i = m + 1; i <= k; ++i)
          f *= g / static_cast<double>(i) - r;
      else if (m > k)
        for (std::int64_t i = k + 1; i <= m; ++i)
          f /= g / static_cast<double>(i) - r;
      if (v <= f) return k;
      continue;
    }

    double amaxp = (dd / npq) * ((dd * (dd / 3 + 0.625) + 0.1666666666666) / npq + 0.5);
    double ynorm = -dd * dd / (2 * npq);
    double alv = std::log(v);
    if (alv < ynorm - amaxp) return k;
    if (alv > ynorm + amaxp) continue;
    double dk = static_cast<double>(k);
    double x1 = dk + 1;
    double f1 = fm + 1;
    double z = dn + 1 - fm;
    double w = dn - dk + 1;
    double bound = xm * std::log(f1 / x1) + (dn - fm + 0.5) * std::log(z / w) +
                   (dk - fm) * std::log(w * pp / (x1 * q)) + stirlingtail(f1) + stirlingtail(z) +
                   stirlingtail(x1) + stirlingtail(w);
    if (alv <= bound) return k;
  }
}

}  // namespace

std::int32_t congruentialstep(std::int32_t state) {
  std::int32_t k = state / schragequotient;
  state = multiplier * (state - k * schragequotient) - schrageremainder * k;
  if (state < 0) state += modulus;
  return state;
}

void setrandomseed(std::int32_t s) {
  sharedgenerator& g = shared();
  const auto guard = holdgenerator(g);
  g.state = s;
}

void resetnormalcache(std::int32_t v) {
  sharedgenerator& g = shared();
  const auto guard = holdgenerator(g);
  g.normalcached = v;
}

namespace {

double normallocked(sharedgenerator& g) {
  if (g.normalcached != 0) {
    g.normalcached = 0;
    return g.normalvalue;
  }
  double r1, r2;
  const double rsq = polarpoint([&g] { return uniformlocked(g); }, r1, r2);
  g.normalvalue = polardeviate(r1, rsq);
  g.normalcached = 1;
  return polardeviate(r2, rsq);
}

// n draws of the shared generator into out under one hold of its lock.
template <class Tdraw>
void drawblock(double* out, std::int64_t n, Tdraw draw) {
  sharedgenerator& g = shared();
  const auto guard = holdgenerator(g);
  for (std::int64_t i = 0; i < n; ++i)
    out[i] = draw(g);
}

// The shared generator's draws for long blocks, the same numbers as uniformlocked gives: the
// generator copied into locals, so that nothing goes through memory but the shuffle table, and the
// congruential states made ahead in four interleaved runs (each run four steps at a time), so that
// the only chain left from one draw to the next is the table look-up. The caller holds the lock,
// has made one draw through uniformlocked (which starts the table after a seed) and ends with put.
class Tfastdraws {
public:
  explicit Tfastdraws(const sharedgenerator& g) : Tfastdraws(stateof(g)) {}
  explicit Tfastdraws(const Tgenstate& g) : held_(g.held), current_(g.state) {
    for (int j = 0; j < tablesize; ++j)
      table_[j] = g.table[j];
  }
  double draw() { return deviateof(drawheld()); }
  // The value the table hands out, whose deviate draw gives.
  std::int32_t drawheld() {
    if (next_ == ahead) refill();
    current_ = states_[next_++];
    const std::uint32_t j = held_ >> slotshift;
    held_ = static_cast<std::uint32_t>(table_[j]);
    table_[j] = current_;
    return static_cast<std::int32_t>(held_);
  }
  void put(sharedgenerator& g) const {
    g.state = current_;
    g.held = static_cast<std::int32_t>(held_);
    for (int j = 0; j < tablesize; ++j)
      g.table[j] = table_[j];
  }
  void put(Tgenstate& g) const {
    g.state = current_;
    g.held = held_;
    for (int j = 0; j < tablesize; ++j)
      g.table[j] = table_[j];
  }

private:
  static constexpr int ahead = 64;
  // The table slot of a held value: its quotient by slotdivisor, a power of two.
  static constexpr int slotshift = 26;
  static_assert(slotdivisor == (1 << slotshift), "slot by shift");
  // multiplier^4 mod modulus: four steps at once.
  static constexpr std::uint64_t fourstep = [] {
    std::uint64_t m = 1;
    for (int k = 0; k < 4; ++k)
      m = m * multiplier % modulus;
    return m;
  }();
  // The next states after the last one handed out.
  void refill() {
    states_[0] = nextstate(current_);
    for (int i = 1; i < 4; ++i)
      states_[i] = nextstate(states_[i - 1]);
    for (int i = 4; i < ahead; ++i)
      states_[i] = timesmod(states_[i - 4], fourstep);
    next_ = 0;
  }

  std::int32_t table_[tablesize];
  std::uint32_t held_;
  std::int32_t current_;  // the state of the last draw
  std::int32_t states_[ahead] = {};
  int next_ = ahead;
};

// deviateof for n values, eight at a time so that the compiler does them side by side (a division
// gives the same bits in a vector lane as alone).
__attribute__((target_clones("avx2", "default"))) void deviatesof(const std::int32_t* held, double* out,
                                                                  std::int64_t n) {
  std::int64_t i = 0;
  for (; i + 8 <= n; i += 8)
    for (int k = 0; k < 8; ++k)
      out[i + k] = deviateof(held[i + k]);
  for (; i < n; ++i)
    out[i] = deviateof(held[i]);
}

// Whether the next draw must start the table afresh (after a seed) through uniformlocked.
bool needsstart(const sharedgenerator& g) { return g.state <= 0 || g.held == 0; }

// The uniform sequence drawn ahead of one reader by a thread of its own, in blocks, while the reader
// works on the deviates it has. The reader takes deviates in order under the generator's lock, as
// uniformrandoms would draw them; any other use of the generator first settles the stream: the
// thread stops and the generator is set to just after the last deviate the reader took, so that
// the other use draws what it would have drawn without the stream. The reader's next take starts
// the thread again from there.
class Tahead {
public:
  explicit Tahead(sharedgenerator& g) : g_(g), ring_(static_cast<std::size_t>(slots) * blocksize) {}
  ~Tahead() { stopthread(); }

  // The caller holds the lock.
  void take(double* out, std::int64_t n) {
    if (n <= 0) return;
    if (!running_) {
      if (needsstart(g_)) {
        *out++ = uniformlocked(g_);
        if (--n == 0) return;
      }
      start();
    }
    while (n > 0) {
      if (taken_ == available_) refresh();
      const std::int64_t count = std::min(n, available_ - taken_);
      // The deviates are made here rather than by the drawing thread, whose chain of look-ups is
      // what every reader waits for.
      deviatesof(&ring_[slotindex(taken_)], out, count);
      out += count;
      n -= count;
      taken_ += count;
    }
  }

  // The next deviate; the caller holds the lock. The deviates of the block it reads from are made
  // all at once, side by side.
  double next() {
    if (!running_) {
      if (needsstart(g_)) return uniformlocked(g_);
      start();
    }
    const std::int64_t block = taken_ / blocksize;
    if (block != madeblock_) {
      if (taken_ == available_) refresh();
      deviatesof(&ring_[slotindex(block * blocksize)], made_.data(), blocksize);
      madeblock_ = block;
    }
    return made_[static_cast<std::size_t>(taken_++ % blocksize)];
  }

  // The caller holds the lock. The generator afterwards stands just after the deviates taken.
  void settle() {
    if (!running_) return;
    stopthread();
    running_ = false;
    const std::int64_t block = taken_ / blocksize;
    Tfastdraws d(before_[block % (slots + 1)]);
    for (std::int64_t i = taken_ % blocksize; i > 0; --i)
      d.draw();
    d.put(g_);
  }

private:
  static constexpr std::int64_t blocksize = 1 << 15;
  static constexpr std::int64_t slots = 8;

  std::size_t slotindex(std::int64_t draw) const {
    return static_cast<std::size_t>((draw / blocksize % slots) * blocksize + draw % blocksize);
  }

  // At the start of a block: the blocks before it go back to the drawing thread, and the reader
  // waits until this one is drawn.
  void refresh() {
    const std::int64_t block = taken_ / blocksize;
    std::unique_lock wait(sync_);
    if (released_ < block) {
      released_ = block;
      ready_.notify_all();
    }
    ready_.wait(wait, [&] { return produced_ > block; });
    available_ = (block + 1) * blocksize;
  }

  // The caller holds the lock; the table has started.
  void start() {
    before_[0] = stateof(g_);
    taken_ = available_ = produced_ = released_ = 0;
    madeblock_ = -1;
    stop_ = false;
    thread_ = std::thread([this] { produce(); });
    running_ = true;
  }

  void stopthread() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard hold(sync_);
      stop_ = true;
      ready_.notify_all();
    }
    thread_.join();
  }

  // Block b is drawn into slot b mod slots once the reader has released block b - slots; the state
  // before block b is kept in before_[b mod (slots + 1)], which lives until the reader has released
  // block b, so that settle finds the state at any place the reader can have reached.
  void produce() {
    Tfastdraws d(before_[0]);
    for (std::int64_t block = 0;; ++block) {
      {
        std::unique_lock wait(sync_);
        ready_.wait(wait, [&] { return stop_ || block - released_ < slots; });
        if (stop_) return;
      }
      std::int32_t* __restrict out = &ring_[static_cast<std::size_t>((block % slots) * blocksize)];
      for (std::int64_t i = 0; i < blocksize; ++i)
        out[i] = d.drawheld();
      d.put(before_[(block + 1) % (slots + 1)]);
      std::lock_guard hold(sync_);
      produced_ = block + 1;
      ready_.notify_all();
    }
  }

  sharedgenerator& g_;
  std::vector<std::int32_t> ring_;  // the values the table handed out
  Tgenstate before_[slots + 1];
  std::int64_t taken_ = 0;      // deviates the reader took since the thread started
  std::int64_t available_ = 0;  // the end of the block the reader is in, once it is drawn
  std::vector<double> made_ = std::vector<double>(blocksize);  // the deviates of block madeblock_
  std::int64_t madeblock_ = -1;
  bool running_ = false;
  std::thread thread_;
  std::mutex sync_;
  std::condition_variable ready_;
  std::int64_t produced_ = 0;  // blocks drawn, under sync_
  std::int64_t released_ = 0;  // blocks the reader is done with, under sync_
  bool stop_ = false;
};

// The stream this thread reads, if any.
thread_local Tahead* reading = nullptr;

std::unique_lock<std::mutex> holdgenerator(sharedgenerator& g) {
  std::unique_lock hold(g.lock);
  if (g.ahead) g.ahead->settle();
  return hold;
}

// Uniform deviates for this thread from its stream, when it reads one; false otherwise.
bool takeahead(double* out, std::int64_t n) {
  if (!reading) return false;
  sharedgenerator& g = shared();
  std::lock_guard hold(g.lock);
  reading->take(out, n);
  return true;
}

// The first draw of a block goes through uniformlocked, which starts the table when a seed asks for it.
template <class Tbody>
void fastblock(std::int64_t n, Tbody body) {
  sharedgenerator& g = shared();
  const auto guard = holdgenerator(g);
  if (n <= 0) return;
  body(g);
}

}  // namespace

double uniformrandom() {
  double u = 0;
  if (takeahead(&u, 1)) return u;
  drawblock(&u, 1, uniformlocked);
  return u;
}

void uniformrandoms(double* out, std::int64_t n) {
  if (takeahead(out, n)) return;
  // A short block does not repay the copies of the fast draws.
  if (n < 128) return drawblock(out, n, uniformlocked);
  fastblock(n, [&](sharedgenerator& g) {
    out[0] = uniformlocked(g);
    Tfastdraws d(g);
    for (std::int64_t i = 1; i < n; ++i)
      out[i] = d.draw();
    d.put(g);
  });
}

Tdrawahead::Tdrawahead() {
  sharedgenerator& g = shared();
  std::lock_guard hold(g.lock);
  // One stream at a time: a second reader, or a nested one, draws as before.
  if (g.ahead) return;
  g.ahead = new Tahead(g);
  reading = g.ahead;
  mine_ = true;
}

Tdrawahead::~Tdrawahead() {
  if (!mine_) return;
  sharedgenerator& g = shared();
  std::lock_guard hold(g.lock);
  g.ahead->settle();
  delete g.ahead;
  g.ahead = nullptr;
  reading = nullptr;
}

double normalrandom() {
  double z = 0;
  drawblock(&z, 1, normallocked);
  return z;
}

namespace {

// The polar method over the fast draws, as normallocked takes it: emit(v, s) for each deviate, s the
// squared radius whose factor turns v into the deviate, or 0 when v is one already.
// The polar method's deviates i .. n - 1 from uniform(), as normallocked takes them: emit(i, v, s)
// for each, s the squared radius whose factor turns v into the deviate, or 0 when v is one already.
template <class Tuniform, class Emit>
void polarloop(sharedgenerator& g, std::int64_t i, std::int64_t n, Tuniform uniform, Emit emit) {
  for (; i < n; ++i) {
    if (g.normalcached != 0) {
      g.normalcached = 0;
      emit(i, g.normalvalue, 0.0);
      continue;
    }
    double r1, r2;
    const double rsq = polarpoint(uniform, r1, r2);
    emit(i, r2, rsq);
    if (i + 1 < n) {
      emit(i + 1, r1, rsq);  // the partner, used at once
      ++i;
    } else {
      g.normalvalue = polardeviate(r1, rsq);
      g.normalcached = 1;
    }
  }
}

// The polar method over the fast draws, or over the stream this thread reads.
template <class Emit>
void polarblock(std::int64_t n, Emit emit) {
  if (reading) {
    sharedgenerator& g = shared();
    std::lock_guard hold(g.lock);
    polarloop(g, 0, n, [] { return reading->next(); }, emit);
    return;
  }
  fastblock(n, [&](sharedgenerator& g) {
    // The first deviates as single calls give them, until the table has started.
    std::int64_t i = 0;
    do {
      emit(i, normallocked(g), 0.0);
      ++i;
    } while (i < n && (g.state <= 0 || g.held == 0));
    Tfastdraws d(g);
    polarloop(g, i, n, [&d] { return d.draw(); }, emit);
    d.put(g);
  });
}

}  // namespace

void normalrandoms(double* out, std::int64_t n) {
  if (n < 64) return drawblock(out, n, normallocked);
  polarblock(n, [out](std::int64_t i, double v, double s) { out[i] = polardeviate(v, s); });
}

void normalrandomspolar(double* v, double* s, std::int64_t n) {
  polarblock(n, [v, s](std::int64_t i, double vi, double si) {
    v[i] = vi;
    s[i] = si;
  });
}

double gammarandom(std::int32_t a) {
  if (a < 1) return 0;
  if (a < 6) {
    double x = 1;
    for (std::int32_t j = 1; j <= a; ++j)
      x *= uniformrandom();
    return -std::log(x);
  }
  double am = a - 1;
  double s = std::sqrt(2 * am + 1);
  for (;;) {
    double t1, t2;
    do {
      t1 = 2 * uniformrandom() - 1;
      t2 = 2 * uniformrandom() - 1;
    } while (t1 * t1 + t2 * t2 > 1);
    double y = t2 / t1;
    double x = s * y + am;
    if (x <= 0) continue;
    double e = (1 + y * y) * std::exp(am * std::log(x / am) - s * y);
    if (uniformrandom() <= e) return x;
  }
}

std::int64_t binomialrandom(std::int64_t n, double p) {
  if (p >= 0.9999999) return n;
  if (!(p > 1e-7) || n <= 0) return 0;  // also a p that is not a number
  double pp = p < 1 - p ? p : 1 - p;
  double q = 1 - pp;
  double mean = static_cast<double>(n) * pp;
  std::int64_t k = mean <= 30 ? binomialinverse(n, pp, q) : binomialbtpe(n, pp, q, mean);
  return p > 0.5 ? n - k : k;
}

namespace {

// Binomial deviate of n trials with p in [0, 0.5]. Below binomialrandom's floor the trials are
// thinned first: a binomial of q of a binomial of p / q of n trials is one of p.
std::int64_t binomialthinned(std::int64_t n, double p) {
  constexpr double floor = 1e-7, step = 1e-4;
  while (n > 0 && p > 0 && p <= floor) {
    n = binomialrandom(n, step);
    p /= step;
  }
  return binomialrandom(n, p);
}

}  // namespace

void multinomialrandom(std::int64_t n, const double* w, std::int64_t k, std::int64_t* out) {
  // The weights after each category, summed from the end so that no share is a difference of sums.
  std::vector<double> after(static_cast<std::size_t>(std::max<std::int64_t>(k, 0)), 0.0);
  for (std::int64_t i = k - 1; i > 0; --i)
    after[static_cast<std::size_t>(i - 1)] = after[static_cast<std::size_t>(i)] + std::max(w[i], 0.0);
  for (std::int64_t i = 0; i < k; ++i) {
    const double mine = std::max(w[i], 0.0), rest = after[static_cast<std::size_t>(i)];
    std::int64_t d = 0;
    if (n > 0 && mine > 0) {
      // The smaller share is drawn: binomialrandom would give all of n for a share above 1 - 1e-7.
      if (rest <= 0)
        d = n;
      else if (mine <= rest)
        d = binomialthinned(n, mine / (mine + rest));
      else
        d = n - binomialthinned(n, rest / (mine + rest));
    }
    out[i] = d;
    n -= d;
  }
}

void secondrandomseed(std::uint32_t s) {
  secondgenerator& g = second();
  std::lock_guard guard(g.lock);
  g.seed = s;
}

double secondrandom() { return secondnext() / 4294967296.0; }

void secondrandoms(double* out, std::size_t count) {
  secondgenerator& g = second();
  std::lock_guard guard(g.lock);
  for (std::size_t i = 0; i < count; ++i) {
    g.seed = g.seed * 134775813u + 1u;
    out[i] = g.seed / 4294967296.0;
  }
}

std::int32_t secondrandomint(std::int32_t b) { return secondrandomintof(secondnext(), b); }

std::uint32_t secondrandomjump(std::uint32_t seed, std::uint64_t k) {
  // k steps of x -> a x + c compose to x -> A x + C; squaring the step doubles its length.
  std::uint32_t A = 1, C = 0, a = 134775813u, c = 1u;
  for (; k > 0; k >>= 1) {
    if (k & 1) {
      A *= a;
      C = C * a + c;
    }
    c *= a + 1;
    a *= a;
  }
  return A * seed + C;
}

std::uint32_t secondrandomtake(std::uint64_t count) {
  secondgenerator& g = second();
  std::lock_guard guard(g.lock);
  const std::uint32_t start = g.seed;
  g.seed = secondrandomjump(start, count);
  return start;
}

}  // namespace lumo
