// A Compound File (the container of Excel 97 workbooks): the writer of one holding one stream in the
// root storage (version 3, 512-byte sectors, the stream in the FAT's sectors, no mini stream), and
// the check of a file's structure before a workbook reader is let at it.
#pragma once

#include <QByteArray>
#include <QString>

namespace lumo {

// The whole file for a stream of that name (at most 31 characters). A stream shorter than 4096
// bytes is padded with zeros to 4096, so that it is a regular stream and no mini stream is needed.
QByteArray compoundfile(const QString& streamname, QByteArray stream);

// Whether file is a sound Compound File holding a workbook stream ("Workbook" or "Book") whose BIFF
// records fit it: the header, every FAT, DIFAT, mini FAT and directory sector and every stream's
// chain inside the file, no chain running in a loop, the directory a tree, each record no longer
// than BIFF allows. When not, why names the fault.
bool issoundworkbook(const QByteArray& file, QString& why);

}  // namespace lumo
