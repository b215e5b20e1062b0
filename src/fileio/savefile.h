// Writing a whole file so that a failed write leaves the file that was there before.
#pragma once

#include <QByteArray>
#include <QString>

namespace lumo {

// Writes through a temporary file that replaces the target only once complete. An empty text on
// success, else what went wrong.
QString savefilebytes(const QString& filename, const QByteArray& bytes);

}  // namespace lumo
