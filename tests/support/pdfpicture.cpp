/*
 * Inspects PDF files by running command line tools and parsing what they write. readpdf has qpdf
 * unpack the file and searches the plain text for pages and an image, while the text and font
 * functions capture the output of pdftotext and pdffonts. Failures come back as empty results, not
 * as errors.
 */
#include "support/pdfpicture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace lumo::test {

pdfpicture readpdf(const QString& path) {
  pdfpicture out;
  QString plain = path + ".qdf";
  QProcess::execute("qpdf", {"--qdf", "--object-streams=disable", path, plain});
  QFile f(plain);
  if (!f.open(QIODevice::ReadOnly)) return out;
  QString text = QString::fromLatin1(f.readAll());
  // The word boundary keeps the page tree's "/Type /Pages" out of the count.
  out.pages = int(text.count(QRegularExpression("/Type /Page\\b")));
  static const QRegularExpression drawex(
      "([-\\d.]+) 0 0 ([-\\d.]+) ([-\\d.]+) ([-\\d.]+) cm\\s+([-\\d.]+) 0 0 ([-\\d.]+) 0 [-\\d.]+ "
      "cm\\s*/Im\\d+\\s+Do");
  QRegularExpressionMatch m = drawex.match(text);
  if (m.hasMatch()) {
    auto n = [&](int i) { return m.captured(i).toDouble(); };
    // The two matrices are multiplied: "0.5 0 0 0.5 10 20 cm" then "200 0 0 -100 0 100 cm" gives a
    // rectangle at 10, 20 of size 100 x 50.
    out.rect = QRectF(n(3), n(4), n(1) * n(5), n(2) * -n(6));
  }
  return out;
}

QString pdftext(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"),
                                        QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  // A missing tool, a run over 30 seconds, a crash and a non-zero exit code all give an empty
  // string.
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdffonts(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdffonts"), {path});
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

std::vector<pdffontrow> pdffontrows(const QString& path) {
  // Two lines of heading, then one a font: name, type (one or two words), encoding, emb, sub, uni,
  // object and generation.
  std::vector<pdffontrow> rows;
  const QStringList lines = pdffonts(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (const QString& line : lines.mid(2)) {
    const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() < 7) continue;
    // Columns are counted from the end because a two-word type shifts those after it: generation
    // is 1, object 2, uni 3, sub 4 and emb 5.
    auto yes = [&](qsizetype k) { return fields[fields.size() - k] == QLatin1String("yes"); };
    rows.push_back({fields[0], yes(5), yes(4), yes(3)});
  }
  return rows;
}

}  // namespace lumo::test
