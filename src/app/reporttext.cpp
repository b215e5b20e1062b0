/*
 * Turns report markup into plain text in one left-to-right scan, in which tagend finds where a tag
 * ends, and formats numbers through numlib.
 */
#include "app/reporttext.h"

#include "numlib/numtext.h"

namespace lumo {

QString formatnumber(double x, int precision) { return QString::fromStdString(formatg(x, precision)); }

qsizetype tagend(const QString& text, qsizetype i) {
  return i + 1 < text.size() ? text.indexOf(u'>', i + 2) : -1;
}

QString richtexttoplain(const QString& text) {
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i] != u'<') {
      out += text[i++];
      continue;
    }
    qsizetype close = tagend(text, i);
    if (close < 0) {
      out += QStringView(text).mid(i);
      break;
    }
    QStringView tag = QStringView(text).mid(i, close - i + 1);
    if (tag == u"<br>")
      out += QStringLiteral("\r\n");
    else if (tag.startsWith(u"<ind"))
      out += u'\t';
    i = close + 1;
  }
  // Decoded last, after the scan, so that a less-than sign made here cannot be taken for the start
  // of a tag.
  out.replace(QStringLiteral("&lt;"), QStringLiteral("<"), Qt::CaseInsensitive);
  return out;
}

}  // namespace lumo
