// Running lumo-probe from a test of the program's front: test_app and lumo-probe are built into one
// folder.
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace lumo::test {

struct proberun {
  int status;  // the exit status, -1 when it did not end normally within a minute
  QString out, err;
};

inline proberun probe(const QStringList& args) {
  QProcess p;
  p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/lumo-probe"), args);
  p.waitForFinished(60000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// The text of the line after "## label NAME" in lumo-probe's output, its blanks trimmed.
inline QString probelabel(const QString& out, const QString& name) {
  const QStringList lines = out.split(u'\n');
  const qsizetype at = lines.indexOf(QStringLiteral("## label ") + name);
  return at >= 0 && at + 1 < lines.size() ? lines[at + 1].trimmed() : QStringLiteral("(no label)");
}

}  // namespace lumo::test
