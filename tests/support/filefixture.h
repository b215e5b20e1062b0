// Fixture files written and read back by the file tests.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace lumo::test {

// Writes content to path and returns path; false in ok when the file could not be written.
inline QString writefile(const QString& path, const QByteArray& content, bool* ok = nullptr) {
  QFile f(path);
  bool done = f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
  if (ok) *ok = done;
  return path;
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readfile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

}  // namespace lumo::test
