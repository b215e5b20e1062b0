// Text files in the program's code page: decoding what was read and writing a whole file so that a
// failed write leaves the file that was there before.
#pragma once

#include <QByteArray>
#include <QString>

namespace lumo {

// Bytes in the code page (Windows-1252) as text.
QString cp1252text(const char* bytes, qsizetype size);
inline QString cp1252text(const QByteArray& bytes) { return cp1252text(bytes.constData(), bytes.size()); }
// Text loaded whole: decoded by its byte-order mark (UTF-8, UTF-16), else in the code page.
QString decodetext(const QByteArray& bytes);

// Writes the bytes through a temporary file that replaces the target only once complete. An empty
// text on success, else what went wrong.
QString savefilebytes(const QString& filename, const QByteArray& bytes);
// Writes text in the code page (a character it lacks becomes "?") through a temporary file that
// replaces the target only once complete. 0 on success; 1 after showing the failure.
int savetextfile(const QString& filename, const QString& text);

}  // namespace lumo
