#include "platform/savefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lumo::platform {

namespace {

namespace savefileunit {
std::function<int(qint64)>& fault() {
  static std::function<int(qint64)> f;
  return f;
}
std::atomic<unsigned> serial{0};
}  // namespace savefileunit

QString systemreason(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// The folder's entry for the renamed file is made durable too; a folder that cannot be synced
// (some network file systems) leaves the file saved all the same.
void syncfolder(const QString& path) {
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  const int fd = ::open(folder.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The file a save to path writes: through a symbolic link (or a chain of them) to the file it names,
// so that the rename replaces that file and leaves the link a link. A link to nothing yet gives the
// path it names, made as a new file when its folder exists. Empty with errno set when the chain
// loops or cannot be read.
QString linktarget(const QString& path) {
  QString at = path;
  for (int depth = 0; depth < 40; ++depth) {
    const QByteArray name = QFile::encodeName(at);
    struct stat entry {};
    if (::lstat(name.constData(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return at;
    QByteArray link(entry.st_size > 0 ? entry.st_size + 1 : 4096, '\0');
    const ssize_t n = ::readlink(name.constData(), link.data(), std::size_t(link.size()));
    if (n < 0) return {};
    link.truncate(n);
    const QString next = QFile::decodeName(link);
    // A relative link is read from the link's own folder.
    at = QDir::isAbsolutePath(next) ? next : QFileInfo(at).absolutePath() + QLatin1Char('/') + next;
  }
  errno = ELOOP;
  return {};
}

}  // namespace

Tsavefile::Tsavefile(const QString& path) : path_(path), file_(&own_) {}

Tsavefile::Tsavefile(const QString& path, QFile& device) : path_(path), file_(&device) {}

Tsavefile::~Tsavefile() {
  if (file_->isOpen()) file_->close();
  if (!committed_ && !temporary_.isEmpty()) ::unlink(QFile::encodeName(temporary_).constData());
}

bool Tsavefile::fail(const QString& reason) {
  error_ = QStringLiteral("Could not save \"%1\": %2").arg(QDir::toNativeSeparators(path_), reason);
  if (file_->isOpen()) file_->close();
  if (!temporary_.isEmpty()) ::unlink(QFile::encodeName(temporary_).constData());
  temporary_.clear();
  return false;
}

bool Tsavefile::open() {
  target_ = linktarget(path_);
  if (target_.isEmpty()) return fail(systemreason(errno));
  const QByteArray target = QFile::encodeName(target_);
  struct stat old {};
  const bool replacing = ::stat(target.constData(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) return fail(QStringLiteral("Not a regular file"));
  // The rename would replace a file nobody may write to as readily as any other; a read-only file
  // is refused as writing into it would be. Asked with the effective rights, as the open would be.
  if (replacing && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
    return fail(systemreason(errno));
  // Beside the target, so that the rename stays on one file system and replaces it in one step; the
  // name is new each time (O_EXCL), and the mode the umask gives a new file.
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary_ = target_ + QStringLiteral(".%1-%2.tmp").arg(::getpid()).arg(savefileunit::serial++);
    fd = ::open(QFile::encodeName(temporary_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int code = errno;
    temporary_.clear();
    return fail(systemreason(code));
  }
  // A file replaced keeps who may read and write it.
  if (replacing) ::fchmod(fd, old.st_mode & 07777);
  if (!file_->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return fail(file_->errorString());
  }
  return true;
}

bool Tsavefile::commit() {
  if (!file_->isOpen()) return error_.isEmpty() ? fail(QStringLiteral("The file was not opened")) : false;
  // Every step is checked: a write that fitted the buffer fails only at the flush, and a full disk
  // or a lost network share may show itself only at the sync or the close.
  if (file_->error() != QFileDevice::NoError) return fail(file_->errorString());
  if (const auto& fault = savefileunit::fault(); fault)
    if (const int code = fault(file_->size()); code != 0) return fail(systemreason(code));
  if (!file_->flush()) return fail(file_->errorString());
  if (::fsync(file_->handle()) != 0) return fail(systemreason(errno));
  // The close's own failure is kept as the file's error.
  file_->close();
  if (file_->error() != QFileDevice::NoError) return fail(file_->errorString());
  if (std::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(target_).constData()) != 0)
    return fail(systemreason(errno));
  committed_ = true;
  syncfolder(target_);
  return true;
}

QString savefile(const QString& path, const QByteArray& bytes) {
  Tsavefile file(path);
  if (!file.open()) return file.error();
  if (file.device().write(bytes) != bytes.size()) {
    file.commit();  // reports the write's failure, and removes the temporary file
    return file.error().isEmpty() ? QStringLiteral("Could not save \"%1\"").arg(path) : file.error();
  }
  if (!file.commit()) return file.error();
  return QString();
}

void setsavefault(std::function<int(qint64 size)> fault) { savefileunit::fault() = std::move(fault); }

}  // namespace lumo::platform
