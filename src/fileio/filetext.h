// Text files: decoding what was read and encoding what is written so that no character is lost,
// and writing a whole file so that a failed write leaves the file that was there before.
#pragma once

#include <QByteArray>
#include <QString>

namespace lumo {

// Bytes in the code page (Windows-1252) as text.
QString cp1252text(const char* bytes, qsizetype size);
inline QString cp1252text(const QByteArray& bytes) { return cp1252text(bytes.constData(), bytes.size()); }
// The encoding of a text file: by its byte-order mark (UTF-8, UTF-16), else UTF-8 when the bytes
// are well-formed UTF-8, else the code page.
enum class Ttextencoding { cp1252, utf8, utf16le, utf16be };
// The encoding the first bytes announce by a byte-order mark, and the mark's length; without a mark
// cp1252 and 0, and the caller decides between the code page and UTF-8.
Ttextencoding byteordermark(const QByteArray& head, int& marklength);
// The first bytes of a file after a UTF-8 byte-order mark (empty when it cannot be read), for the
// open dispatch's tests of a file's first word.
QByteArray filehead(const QString& filename, qint64 size);
// Text loaded whole, decoded by the rule above.
QString decodetext(const QByteArray& bytes);
// Text as a file holds it: in the code page when every character has a byte there (as the program
// always wrote it), else UTF-8 with a byte-order mark, which every reader of the program honours
// (without it when mark is false, for formats whose readers elsewhere take no mark).
QByteArray encodetext(const QString& text, bool mark = true);

// Writes the bytes as platform::savefile does: the target is replaced only once the whole new file
// is on disk. An empty text on success, else what went wrong, in the system's words.
QString savefilebytes(const QString& filename, const QByteArray& bytes);
// Writes the text, encoded as encodetext does, as savefilebytes does. 0 on success; 1 after showing
// the failure.
int savetextfile(const QString& filename, const QString& text, bool mark = true);

}  // namespace lumo
