#include "fileio/filetext.h"

#include <QDir>
#include <QSaveFile>
#include <QStringDecoder>

#include "numlib/codepage.h"
#include "platform/dialogs.h"

namespace lumo {

QString cp1252text(const char* bytes, qsizetype size) {
  QString s(size, Qt::Uninitialized);
  QChar* out = s.data();
  for (qsizetype i = 0; i < size; ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    out[i] = b < 0x80 ? QChar(b) : QChar(static_cast<char16_t>(cp1252tounicode(b)));
  }
  return s;
}

QString decodetext(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    auto encoding = bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
    QStringDecoder decoder(encoding);
    return decoder(bytes.mid(2));
  }
  return cp1252text(bytes);
}

QString savefilebytes(const QString& filename, const QByteArray& bytes) {
  QSaveFile file(filename);
  if (!file.open(QIODevice::WriteOnly))
    return QStringLiteral("Cannot create file \"%1\". %2")
        .arg(QDir::toNativeSeparators(filename), file.errorString());
  if (file.write(bytes) != bytes.size() || !file.commit()) {
    QString error = file.errorString();
    return error.isEmpty()
               ? QStringLiteral("Cannot write file \"%1\"").arg(QDir::toNativeSeparators(filename))
               : error;
  }
  return QString();
}

int savetextfile(const QString& filename, const QString& text) {
  std::string bytes = utf8tocp1252(text.toStdString());
  QString error = savefilebytes(filename, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (error.isEmpty()) return 0;
  platform::showerror(error);
  return 1;
}

}  // namespace lumo
