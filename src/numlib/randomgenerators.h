// The program's two pseudo-random sources, both process-wide and safe to draw from any thread.
//
// The shared generator (minimal standard congruential generator behind a 32-slot shuffle table)
// is seeded with -2 when the main window is created and never reseeded, so the procedures that
// draw from it repeat their results from one run to the next. The second generator is a 32-bit
// linear congruential generator seeded from the clock at process start.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace lumo {

// One step of the congruential sequence: state x 16807 mod 2147483647 in 32-bit arithmetic.
std::int32_t congruentialstep(std::int32_t state);

// A negative s makes the next draw rebuild the shuffle table from -s (-1 and 0 both start from 1).
void setrandomseed(std::int32_t s);
// Callers pass 0, which drops a cached normal deviate.
void resetnormalcache(std::int32_t v);
// Uniform deviate in [1/2147483647, 0.9999999]; never 0.
double uniformrandom();
// n deviates of the shared generator into out[0..n-1], the same as n calls of uniformrandom, under
// one hold of the generator: for loops that draw a million deviates a second.
void uniformrandoms(double* out, std::int64_t n);
// While one lives, the uniform deviates this thread draws from the shared generator (uniformrandom,
// uniformrandoms and what draws through them) are drawn ahead by a thread of its own, so that the
// work on one block of deviates overlaps the drawing of the next. The deviates, and those any other
// use of the generator gets, are the same as without it; it is for one long loop of shuffles or
// resamples. Only one thread reads ahead at a time: one made while another lives does nothing.
class Tdrawahead {
public:
  Tdrawahead();
  ~Tdrawahead();
  Tdrawahead(const Tdrawahead&) = delete;
  Tdrawahead& operator=(const Tdrawahead&) = delete;

private:
  bool mine_ = false;
};
// Standard normal deviate (polar method; every second call returns the cached partner).
double normalrandom();
// n deviates into out[0..n-1], the same as n calls of normalrandom, under one hold of the generator.
void normalrandoms(double* out, std::int64_t n);
// The same n deviates with the polar method's last step left to the caller, who may take it on
// other threads: deviate i is polardeviate(v[i], s[i]).
void normalrandomspolar(double* v, double* s, std::int64_t n);
// A coordinate v of an accepted point with squared radius s, as a normal deviate; s = 0 marks a v
// that is a deviate already.
inline double polardeviate(double v, double s) { return s == 0 ? v : v * std::sqrt(-2 * std::log(s) / s); }
// Gamma deviate of integer shape a and scale 1; 0 when a < 1.
double gammarandom(std::int32_t a);
// Binomial deviate of n trials with success probability p.
std::int64_t binomialrandom(std::int64_t n, double p);
// A multinomial deviate of n trials over k categories of weights w[0..k-1] (>= 0, not all needed
// positive) into out[0..k-1], drawn as a chain of binomials from the shared generator: k draws
// whatever n is. Categories whose share is below binomialrandom's floor of 1e-7 still get their
// due (by thinning), so totals in the billions keep their rare categories. n <= 0, or no positive
// weight, gives all zeros.
void multinomialrandom(std::int64_t n, const double* w, std::int64_t k, std::int64_t* out);

void secondrandomseed(std::uint32_t s);
// Uniform deviate in [0, 1).
double secondrandom();
// count deviates of the second generator, as count calls of secondrandom give them.
void secondrandoms(double* out, std::size_t count);
// Integer in [0, b) for b > 0.
std::int32_t secondrandomint(std::int32_t b);

// The second generator's sequence taken in blocks: secondrandomtake(count) returns the state
// before the next count draws and moves the generator past them, so that a caller (or several
// threads, each from its own offset by secondrandomjump) makes the same draws without the lock.
std::uint32_t secondrandomtake(std::uint64_t count);
// The state k draws after seed.
std::uint32_t secondrandomjump(std::uint32_t seed, std::uint64_t k);
// One draw from a taken block: the next state, whose value / 2^32 is what secondrandom returns.
inline std::uint32_t secondrandomstep(std::uint32_t seed) { return seed * 134775813u + 1u; }
// What secondrandomint(b) returns for the state a draw leaves.
inline std::int32_t secondrandomintof(std::uint32_t seed, std::int32_t b) {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(b) * seed) >> 32);
}

}  // namespace lumo
