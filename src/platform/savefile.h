// Saving a file whole or not at all. Every writer of the program goes through here: the bytes go to
// a temporary file beside the target, which is flushed, synced and closed with each step checked,
// and only then put in the target's place. A failure leaves an earlier file of that name byte for
// byte as it was and says why in the system's words ("No space left on device"). A save to a
// symbolic link writes the file the link leads to, and the link stays.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>

namespace lumo::platform {

class Tsavefile {
public:
  explicit Tsavefile(const QString& path);
  // Writing through a file object of the caller's (one the drawing code writes to as it goes),
  // which open() opens on the temporary file.
  Tsavefile(const QString& path, QFile& device);
  // Removes the temporary file unless it was committed.
  ~Tsavefile();
  Tsavefile(const Tsavefile&) = delete;
  Tsavefile& operator=(const Tsavefile&) = delete;

  // Creates the temporary file; false with error() set.
  bool open();
  // Where the contents are written, once open.
  QFile& device() { return *file_; }
  // Flushes, syncs and closes the temporary file, then renames it over the target; false with
  // error() set, and the target untouched, when any step fails.
  bool commit();
  // "Could not save "name": reason", or empty.
  const QString& error() const { return error_; }

private:
  bool fail(const QString& reason);

  QString path_, target_, temporary_;  // the name given, the file it leads to, the new contents
  QFile own_;
  QFile* file_;
  QString error_;
  bool committed_ = false;
};

// The bytes as the file at path. Empty on success, else the failure as Tsavefile words it.
QString savefile(const QString& path, const QByteArray& bytes);

// For tests of full disks where none can be mounted: while set, each commit asks it first, with the
// bytes the temporary file holds; a nonzero errno it returns fails the commit's flush as the system
// would have. Pass an empty function to end it.
void setsavefault(std::function<int(qint64 size)> fault);

}  // namespace lumo::platform
