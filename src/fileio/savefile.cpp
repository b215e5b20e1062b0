/*
 * Saves a block of bytes under a file name and hands a failure back as text for the caller to
 * show.
 */
#include "fileio/savefile.h"

#include <QDir>
#include <QSaveFile>

namespace lumo {

QString savefilebytes(const QString& filename, const QByteArray& bytes) {
  QSaveFile file(filename);
  if (!file.open(QIODevice::WriteOnly))
    return QStringLiteral("Cannot create file \"%1\". %2")
        .arg(QDir::toNativeSeparators(filename), file.errorString());
  if (file.write(bytes) != bytes.size() || !file.commit()) {
    QString error = file.errorString();
    // An empty text would read as success, so a failure without its own message gets a general
    // one.
    return error.isEmpty()
               ? QStringLiteral("Cannot write file \"%1\"").arg(QDir::toNativeSeparators(filename))
               : error;
  }
  return QString();
}

}  // namespace lumo
