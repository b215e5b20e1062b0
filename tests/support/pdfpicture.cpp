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
  out.pages = int(text.count(QRegularExpression("/Type /Page\\b")));
  static const QRegularExpression drawex(
      "([-\\d.]+) 0 0 ([-\\d.]+) ([-\\d.]+) ([-\\d.]+) cm\\s+([-\\d.]+) 0 0 ([-\\d.]+) 0 [-\\d.]+ "
      "cm\\s*/Im\\d+\\s+Do");
  QRegularExpressionMatch m = drawex.match(text);
  if (m.hasMatch()) {
    auto n = [&](int i) { return m.captured(i).toDouble(); };
    out.rect = QRectF(n(3), n(4), n(1) * n(5), n(2) * -n(6));
  }
  return out;
}

}  // namespace lumo::test
