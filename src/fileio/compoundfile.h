// A Compound File (the container of Excel 97 workbooks) holding one stream in the root storage:
// version 3, 512-byte sectors, the stream in the FAT's sectors, no mini stream.
#pragma once

#include <QByteArray>
#include <QString>

namespace lumo {

// The whole file for a stream of that name (at most 31 characters). A stream shorter than 4096
// bytes is padded with zeros to 4096, so that it is a regular stream and no mini stream is needed.
QByteArray compoundfile(const QString& streamname, QByteArray stream);

}  // namespace lumo
