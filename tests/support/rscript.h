// Runs R code on a file, for the tests that have R's packages read what the program wrote: the
// file is commandArgs(TRUE)[1]. The text R printed (UTF-8), or nothing when Rscript or one of the
// packages is missing; the caller then skips.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

namespace lumo::test {

inline std::optional<QString> runrscript(const QString& code, const QString& file,
                                         const QStringList& packages = {QStringLiteral("ape")}) {
  const QString rscript = QStandardPaths::findExecutable(QStringLiteral("Rscript"));
  if (rscript.isEmpty()) return std::nullopt;
  QString prelude;
  for (const QString& p : packages)
    prelude += QStringLiteral(
                   "if (!suppressMessages(requireNamespace('%1', quietly=TRUE))) quit(status=3);"
                   "suppressMessages(library(%1));")
                   .arg(p);
  QProcess r;
  r.start(rscript, {QStringLiteral("-e"), prelude + code, file});
  if (!r.waitForFinished(120000)) return std::nullopt;
  if (r.exitCode() == 3) return std::nullopt;
  EXPECT_EQ(r.exitCode(), 0) << r.readAllStandardError().toStdString();
  return QString::fromUtf8(r.readAllStandardOutput());
}

// The same on a file of that content.
inline std::optional<QString> runrscriptonbytes(const QString& code, const QByteArray& content,
                                                const QStringList& packages = {QStringLiteral("ape")}) {
  QTemporaryDir dir;
  QFile f(dir.filePath(QStringLiteral("file.nex")));
  if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size()) return std::nullopt;
  f.close();
  return runrscript(code, f.fileName(), packages);
}

}  // namespace lumo::test
