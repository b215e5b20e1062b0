/*
 * Converts between the bytes of a text file and QString, and passes finished bytes on to be saved.
 * Reading tries a byte-order mark first, then well-formed UTF-8, then the code page; writing tries
 * the code page first and falls back to UTF-8 for the whole text, so one file never mixes the two.
 */
#include "fileio/filetext.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include "numlib/codepage.h"
#include "platform/dialogs.h"
#include "platform/savefile.h"

namespace lumo {

QString cp1252text(const char* bytes, qsizetype size) {
  QString s(size, Qt::Uninitialized);
  QChar* out = s.data();
  for (qsizetype i = 0; i < size; ++i) {
    // char may be signed; without the cast, bytes from 0x80 up could turn negative and pass the
    // test for ASCII.
    auto b = static_cast<unsigned char>(bytes[i]);
    out[i] = b < 0x80 ? QChar(b) : QChar(static_cast<char16_t>(cp1252tounicode(b)));
  }
  return s;
}

// A head shorter than the mark counts as having none, so callers may pass what a very short file
// gave them.
Ttextencoding byteordermark(const QByteArray& head, int& marklength) {
  marklength = 0;
  if (head.startsWith("\xEF\xBB\xBF")) {
    marklength = 3;
    return Ttextencoding::utf8;
  }
  if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
    marklength = 2;
    return head.startsWith("\xFF\xFE") ? Ttextencoding::utf16le : Ttextencoding::utf16be;
  }
  return Ttextencoding::cp1252;
}

QByteArray filehead(const QString& filename, qint64 size) {
  QFile file(filename);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Three bytes more than asked for, so that size bytes remain once a mark is removed: for size 1,
  // EF BB BF 3E gives ">".
  QByteArray head = file.read(size + 3);
  if (head.startsWith("\xEF\xBB\xBF")) head.remove(0, 3);
  return head.left(size);
}

QString decodetext(const QByteArray& bytes) {
  int mark = 0;
  const Ttextencoding encoding = byteordermark(bytes, mark);
  if (encoding == Ttextencoding::utf8)
    return QString::fromUtf8(bytes.constData() + mark, bytes.size() - mark);
  if (encoding != Ttextencoding::cp1252) {
    QStringDecoder decoder(encoding == Ttextencoding::utf16le ? QStringConverter::Utf16LE
                                                              : QStringConverter::Utf16BE);
    return decoder(bytes.mid(mark));
  }
  // Without a mark, well-formed UTF-8 is read as such: text in the code page with any byte above
  // 0x7F is almost never well-formed UTF-8, and pure ASCII reads the same either way.
  if (isvalidutf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
    return QString::fromUtf8(bytes);
  // A lone E9 at the end of a word is not well-formed UTF-8, so it arrives here and becomes é.
  return cp1252text(bytes);
}

QByteArray encodetext(const QString& text, bool mark) {
  QByteArray out(text.size(), Qt::Uninitialized);
  char* b = out.data();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const int byte = unicodetocp1252(text[i].unicode());  // a surrogate has none
    // The first character without a byte discards what was filled so far and encodes the text
    // anew: "é" alone is the byte E9, but "éα" becomes C3 A9 CE B1, after the mark if one is
    // wanted.
    if (byte < 0) return mark ? QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8() : text.toUtf8();
    b[i] = static_cast<char>(byte);
  }
  return out;
}

QString savefilebytes(const QString& filename, const QByteArray& bytes) {
  return platform::savefile(filename, bytes);
}

int savetextfile(const QString& filename, const QString& text, bool mark) {
  QString error = savefilebytes(filename, encodetext(text, mark));
  if (error.isEmpty()) return 0;
  platform::showerror(error);
  return 1;
}

}  // namespace lumo
