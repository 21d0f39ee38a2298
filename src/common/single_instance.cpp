/*
 * Two kinds of exclusive advisory lock, each held through flock on an open descriptor.
 * SingleInstanceLock locks a file named after the program title in the runtime folder and, once it
 * holds the lock, empties the file named by show_requests(). A copy that fails to get the lock can
 * append its process number to that file. FolderLock locks a file inside a given folder and writes
 * the holder's process number there, which a process that fails to get the lock reads back.
 */
#include "common/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qb {

namespace {

QString lock_folder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/quillbay-%1").arg(getuid());
    QDir().mkpath(folder);
    return folder;
}

}  // namespace

QString SingleInstanceLock::title_of(const QString& program_path)
{
    // The file name up to its first dot; e.g. "/usr/bin/quillbay.exe" gives "quillbay".
    return QFileInfo(program_path).fileName().section(QLatin1Char('.'), 0, 0);
}

SingleInstanceLock::SingleInstanceLock(const QString& title)
{
    QString name = title;
    // A "/" in the title would make the name a sub-folder path, so it becomes "_".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    path_ = lock_folder() + QLatin1Char('/') + name + QStringLiteral(".lock");
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;  // cannot be created: treated like a running copy, as a mutex that cannot be made
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting; fd_ is then not set, so
    // this object holds nothing.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    // Requests of earlier runs are not this one's.
    const int requests = ::open(QFile::encodeName(show_requests()).constData(),
                                O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (requests >= 0)
        ::close(requests);
}

bool SingleInstanceLock::ask_holder_to_show() const
{
    const int fd = ::open(QFile::encodeName(show_requests()).constData(),
                          O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const QByteArray line = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    // Only a complete write of the line counts as success. The file is opened without O_CREAT, so
    // a missing file returns false.
    const bool written = ::write(fd, line.constData(), static_cast<size_t>(line.size())) == line.size();
    ::close(fd);
    return written;
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

FolderLock::FolderLock(const QString& folder)
{
    path_ = QDir(folder).absoluteFilePath(QStringLiteral(".quillbay.lock"));
    const QByteArray native = QFile::encodeName(path_);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char text[32] = {};
        // The holder wrote its process number at offset 0. Up to 31 bytes are read, and empty or
        // unreadable text gives holder_ 0.
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        holder_ = n > 0 ? QByteArray(text, static_cast<qsizetype>(n)).trimmed().toLongLong() : 0;
        ::close(fd);
        return;
    }
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    // The number is for the message of a second process only: a failure to write it changes nothing.
    [[maybe_unused]] const bool written =
        ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0) > 0;
    fd_ = fd;
}

// The lock file is not deleted, so later runs reopen and lock the same path.
FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_);  // the lock goes with the descriptor
}

}  // namespace qb
