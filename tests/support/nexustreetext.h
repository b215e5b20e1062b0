// The tree of a NEXUS tree file with its leaves named: the numbers of the tree line replaced by
// their names in the file's translate table, as written there (quoted where the name needs it).
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>

namespace lumo::test {

inline QByteArray nexustreenamed(const QByteArray& file) {
  QMap<QString, QString> names;
  QString tree = QStringLiteral("(none)");
  bool translating = false;
  for (QByteArray raw : file.split('\n')) {
    const QString line = QString::fromLatin1(raw).trimmed();
    if (line == QLatin1String("translate")) {
      translating = true;
    } else if (translating && line == QLatin1String(";")) {
      translating = false;
    } else if (translating) {
      QString entry = line.endsWith(u',') ? line.chopped(1) : line;
      const qsizetype blank = entry.indexOf(u' ');
      names.insert(entry.left(blank), entry.mid(blank + 1));
    } else if (line.startsWith(QLatin1String("tree "))) {
      tree = line.mid(line.indexOf(QLatin1String("] ")) + 2);
    }
  }
  static const QRegularExpression leaf(QStringLiteral("([(,])(\\d+):"));
  QString out;
  qsizetype at = 0;
  for (auto m = leaf.globalMatch(tree); m.hasNext();) {
    auto match = m.next();
    out +=
        tree.mid(at, match.capturedStart(2) - at) + names.value(match.captured(2), match.captured(2)) + u':';
    at = match.capturedEnd(0);
  }
  out += tree.mid(at);
  return out.toLatin1();
}

}  // namespace lumo::test
