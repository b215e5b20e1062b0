// Detrended correspondence analysis of a table of abundances (samples x species) by reciprocal
// averaging: four axes, each found by a Lanczos-accelerated power iteration, detrended by segments
// against the earlier axes and rescaled so that species turn over at an even rate along it; or,
// without detrending, plain reciprocal averaging with the axes made orthogonal. The table is held
// only as its positive values, so every pass costs in proportion to their number.
#pragma once

#include <array>
#include <cstdint>

#include "numlib/arrays.h"
#include "numlib/parallelfor.h"

namespace lumo {

class Tdetrendcomputation {
public:
  static constexpr std::int32_t maxdata = 1000000;

  // dcarr[j][i] is species j in sample i, for species 1..dcaM and samples 1..dcaN; values <= 0 are
  // absent. ira 0 detrends and rescales, 1 only orthogonalises. mk: the number of detrending segments
  // plus 4 (14..50).
  Tdetrendcomputation(const TarrayDD& dcarr, std::int32_t dcaM, std::int32_t dcaN, std::int32_t ira,
                      std::int32_t mk);

  // The whole analysis, letting events run between its steps, or, with step set, telling step how
  // far it has come instead (at every pass of the eigenanalysis; it may end the run by throwing).
  // False, after "No more space for data", when the table has more than ndat positive values;
  // nothing is computed then.
  bool run(std::int32_t ndat = maxdata);
  Tstepfunction step;

  // Results. axes counts the axes whose eigenanalysis succeeded (0..4); those after a failed one are
  // not extracted. Kept sample k (1..MI, table order) is table row samplerow[k]; kept species k
  // (1..keptspecies) is table column speciescol[k]. Scores are 100 times the axis units, truncated.
  std::int32_t axes = 0;
  std::array<double, 5> eig{};  // axes 1..4
  std::int32_t MI = 0, keptspecies = 0;
  TarrayI samplerow, speciescol;
  std::array<TarrayI, 4> sampscores, specscores;  // axes 1..3, indexed by kept position

  // The steps, public so that their rules can be checked one by one.
  bool QUIKIN(std::int32_t MMAX, std::int32_t NMAX, std::int32_t NDAT);
  void totals();
  static void XMAXMI(const TarrayD& X, std::int32_t M, double& AXMAX, double& AXMIN);
  void XYMULT(const TarrayD& X, TarrayD& Y) const;
  void YXMULT(const TarrayD& Y, TarrayD& X) const;
  void CUTUP(const TarrayD& X, TarrayI& IX, std::int32_t MK) const;
  void DETRND(TarrayD& X, const TarrayI& IX, std::int32_t MK) const;
  void TRANS(const TarrayD& Y, TarrayD& YY, TarrayD& X, std::int32_t NEIG) const;
  using Tsegments = std::array<double, 101>;
  void SEGMNT(TarrayD& X, TarrayD& Y, std::int32_t MK, Tsegments& ZN, Tsegments& ZV) const;
  static void SMOOTH(Tsegments& Z, std::int32_t MK);
  void STRTCH(TarrayD& X, TarrayD& Y) const;
  // 0 on success, 1 when the axis could not be extracted.
  std::int32_t EIGY(TarrayD& X, TarrayD& Y, double& EIG, std::int32_t NEIG);

  // The condensed table and the totals.
  TarrayI IDAT, IX4, IEND, INFLAG;
  TarrayD QIDAT, AIDOT, ADOTJ;
  std::int32_t N = 0;  // highest species number holding a positive value

private:
  // Between the steps of run: step told how many of the four axes are done, or events run.
  void between(double done);

  const TarrayDD& dcarr_;
  std::int32_t dcaM_, dcaN_, IRA, MK, IRESC, SHORT = 0;
  std::array<TarrayD, 4> XEIG;   // sample scores of axes 1..3
  std::array<TarrayI, 4> IXSEG;  // their segment numbers
};

}  // namespace lumo
