/*
 * Writes a fitted CABFAC model as text, reads it back with checks, and applies it to new samples.
 * The text holds four counts, the eigenvector rows, the scaled training rows, then the coefficient
 * count and coefficients, and writer and reader must keep that same order. The rotated score
 * coefficients are not stored, so reconstruction repeats the varimax from the stored rows before
 * it predicts.
 */
#include "analyses/calibration/cabfacfile.h"

#include <QStringList>
#include <cmath>
#include <cstdint>

#include "numlib/numtext.h"

namespace lumo {

namespace {

constexpr qint64 maxvalues = 10000000;

QString coefficient(double x) {
  // A positive value gets a space where the minus would stand, and readnumber trims it off again.
  return QLatin1String(x < 0 ? "-" : " ") + QString::fromStdString(formatscientific(std::abs(x), 15, 4, '.'));
}

// Moves at past the line even when the number is malformed; at the end of the text it leaves both
// at and value alone.
bool readcount(const QStringList& lines, int& at, int& value) {
  if (at >= lines.size()) return false;
  bool ok = false;
  value = lines[at++].trimmed().toInt(&ok);
  return ok;
}

// The line with either decimal separator turned into the program's.
QString localised(QString line) {
  const QChar sep = QLatin1Char(decimalseparator());
  line.replace(QLatin1Char(sep == QLatin1Char(',') ? '.' : ','), sep);
  return line;
}

bool readnumber(const QString& text, double& v) {
  return strictstrtofloat(text.trimmed().toStdString(), decimalseparator(), v) && std::isfinite(v);
}

// Exactly count values, each ended by a tab or the line's end.
bool readblockline(const QString& line, int count, double* out) {
  const QStringList parts = localised(line).split(QLatin1Char('\t'));
  int got = 0;
  for (const QString& p : parts) {
    if (p.trimmed().isEmpty()) continue;
    // The count is tested before the write, so a surplus value is refused instead of landing
    // beyond the row. Values go to out[1..count]; blank parts, such as the one after the closing
    // tab, are skipped.
    if (got == count || !readnumber(p, out[++got])) return false;
  }
  return got == count;
}

}  // namespace

QString cabfacfiletext(const Tcabfacmodel& m) {
  const QString crlf = QStringLiteral("\r\n");
  QString s;
  for (int v : {m.N, m.M, m.eigensretain, m.factorsn})
    s += QString::number(v) + crlf;
  for (int j = 1; j <= m.N; ++j) {
    for (int c = 1; c <= m.eigensretain; ++c)
      s += QString::fromStdString(formatg(m.Fpca[j][c])) + QLatin1Char('\t');
    s += crlf;
  }
  for (int i = 1; i <= m.M; ++i) {
    for (int j = 1; j <= m.N; ++j)
      s += QString::fromStdString(formatg(m.abund[i][j])) + QLatin1Char('\t');
    s += crlf;
  }
  // Element 0 of b is unused, so c is one less than its length.
  const int c = static_cast<int>(m.b.length()) - 1;
  s += QString::number(c) + crlf;
  for (int t = 1; t <= c; ++t)
    s += coefficient(m.b[t]) + crlf;
  return s;
}

cabfacread readcabfacfile(const QString& text, int taxa, Tcabfacfile& f,
                          const std::function<void(int lines)>& onlines) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  int at = 0;
  if (!readcount(lines, at, f.N)) return cabfacread::invalid;
  // Tested before the other counts, so a file for another number of taxa gives unequal even if the
  // rest is malformed.
  if (f.N != taxa) return cabfacread::unequal;
  if (!readcount(lines, at, f.M) || !readcount(lines, at, f.r) || !readcount(lines, at, f.k))
    return cabfacread::invalid;
  if (f.k < 1 || f.k > f.r || f.r > f.N || f.M < 1) return cabfacread::invalid;
  // Widened to 64 bits because the product of two int counts can overflow, and tested before the
  // arrays are sized: 100000 samples by 200 taxa, 20000000 values, is refused.
  if (static_cast<qint64>(f.M) * f.N > maxvalues || static_cast<qint64>(f.N) * f.r > maxvalues)
    return cabfacread::invalid;
  f.V = TarrayDD(f.N + 1, f.r + 1);
  for (int j = 1; j <= f.N; ++j)
    if (at >= lines.size() || !readblockline(lines[at++], f.r, f.V[j])) return cabfacread::invalid;
  f.W = TarrayDD(f.M + 1, f.N + 1);
  for (int i = 1; i <= f.M; ++i) {
    if (onlines && i % 256 == 0) onlines(at);
    if (at >= lines.size() || !readblockline(lines[at++], f.N, f.W[i])) return cabfacread::invalid;
  }
  int c = 0;
  // The count must fit the factors: k = 2 needs 1 intercept + 2 squares + 1 product + 2 linear
  // terms = 6.
  if (!readcount(lines, at, c) || c != cabfaccoefficients(f.k)) return cabfacread::invalid;
  f.b = TarrayD(c + 1);
  for (int t = 1; t <= c; ++t)
    if (at >= lines.size() || !readnumber(localised(lines[at++]), f.b[t])) return cabfacread::invalid;
  return cabfacread::ok;
}

TarrayD cabfacreconstruct(const Tcabfacfile& f, const TarrayDD& rows, int n,
                          const std::function<void(int rows)>& onrows) {
  const int N = f.N, k = f.k;
  // The rotation of the saved model found again from its training rows.
  Tcabfacmodel m;
  m.M = f.M;
  m.N = N;
  m.abund = f.W;
  m.Fpca = f.V;
  cabfacrotate(m, k);
  const TarrayDD& U = m.USS;
  TarrayD out(n + 1), g(k + 1);
  for (int i = 1; i <= n; ++i) {
    if (onrows && i % 1024 == 0) onrows(i);
    double ss = 0;
    for (int j = 1; j <= N; ++j)
      ss += rows[i][j] * rows[i][j];
    const double len = std::sqrt(ss);
    for (int c = 1; c <= k; ++c) {
      double s = 0;
      for (int j = 1; j <= N; ++j)
        s += rows[i][j] / len * U[j][c];
      // The loading on factor c is the sample, scaled to unit length like the training rows, times
      // column c of U.
      g[c] = s;
    }
    out[i] = cabfacpredict(f.b, g.data(), k);
  }
  return out;
}

}  // namespace lumo
