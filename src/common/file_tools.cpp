/*
 * Durable file operations built on POSIX calls. WriteFileAtomically and AppendDurably both use
 * write_all for the bytes and an fsync-family call before they report success. Each calls
 * sync_folder when it adds a new name to a folder. MakePrivatePath and PrivateFolderProblem create
 * and check folders with mode 0700. RemoveAbandonedTemporaries clears the temporary files that a
 * process which died during WriteFileAtomically left behind, and failures are raised as FileError
 * with strerror's text.
 */
#include "common/file_tools.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/errors.h"

namespace qb {
namespace {

QString system_reason(int error)
{
    // strerror's message, decoded from the local 8-bit encoding.
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

namespace {

// Writes all of bytes to fd; the errno of a failure, 0 when all went.
int write_all(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A short write moves past the bytes already written and loops again; an interrupted call
        // is retried.
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        left -= n;
    }
    return 0;
}

// A new name in a folder lasts a crash once the folder itself is on disk.
void sync_folder(const QString& folder)
{
    // Errors are ignored here: the file's data is already synced, and only the lasting of the name
    // is at stake.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

void WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    // An absolute path puts the temporary file in the target's folder, so the rename stays within
    // one file system and replaces the target in one step.
    const QString target = QFileInfo(path).absoluteFilePath();
    QByteArray temp = QFile::encodeName(target + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw FileError(path, system_reason(errno));

    // Closes and removes the temporary file before it throws; it is used only while fd is still
    // open.
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temp.constData());
        throw FileError(path, system_reason(error));
    };
    struct stat old {};
    // lstat, not stat: a symbolic link is not followed, so the new file gets 0600 and the rename
    // replaces the link itself. A regular file's permission bits carry over, including the setuid
    // and sticky bits.
    const mode_t mode = ::lstat(QFile::encodeName(target).constData(), &old) == 0 && S_ISREG(old.st_mode)
                            ? (old.st_mode & 07777)
                            : 0600;
    // Set before any byte is written and before the rename.
    if (::fchmod(fd, mode) != 0)
        fail(errno);
    if (const int error = write_all(fd, bytes))
        fail(error);
    // The data reaches the disk before the rename, so after a crash the name holds either the old
    // file or the complete new one.
    if (::fsync(fd) != 0)
        fail(errno);
    // fd is closed here whatever close returns, so fail() cannot be used, and the temporary file
    // is removed by hand.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        throw FileError(path, system_reason(error));
    }
    if (::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        throw FileError(path, system_reason(error));
    }
    // Syncs the folder so the rename itself lasts through a crash.
    sync_folder(QFileInfo(target).absolutePath());
}

void AppendDurably(const QString& path, const QByteArray& bytes)
{
    const QByteArray native = QFile::encodeName(path);
    // Read before open, because open may create the file; only a new file needs its folder synced.
    const bool existed = QFileInfo::exists(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw FileError(path, errno == ELOOP ? QStringLiteral("it is a symbolic link") : system_reason(errno));
    struct stat st {};
    // Turns away a folder, a FIFO or a device opened through the path; st_size is also the length
    // to cut back to on failure.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileError(path, QStringLiteral("it is not an ordinary file"));
    }
    int error = write_all(fd, bytes);
    // fdatasync flushes the data and the new size, which is what an append changes.
    if (error == 0 && ::fdatasync(fd) != 0)
        error = errno;
    if (error != 0) {
        // Half a write would join the next one: back to what the file held.
        if (::ftruncate(fd, st.st_size) == 0)
            ::fdatasync(fd);
        ::close(fd);
        throw FileError(path, system_reason(error));
    }
    ::close(fd);
    if (!existed)
        sync_folder(QFileInfo(path).absolutePath());
}

bool MakePrivatePath(const QString& path)
{
    // The path is made absolute and cleaned so that "." and ".." do not stop the walk up; the root
    // is its own parent, which ends the recursion.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !MakePrivatePath(parent))
        return false;
    // A mkdir that fails because another process has just created the folder still counts as
    // success. Folders that already existed keep their modes.
    return ::mkdir(QFile::encodeName(clean).constData(), 0700) == 0 || QFileInfo(clean).isDir();
}

QString PrivateFolderProblem(const QString& path, QString* tightened)
{
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is accepted, since whatever is already there is examined below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("it cannot be created (%1)").arg(system_reason(errno));
    struct stat st {};
    // lstat, so a link to a folder is reported rather than followed.
    if (::lstat(native.constData(), &st) != 0)
        return system_reason(errno);
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("it is a symbolic link, not a folder");
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("it is not a folder");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user (uid %1)").arg(st.st_uid);
    // Only the group and other write bits count: 0755 passes untouched, while 0775 is changed to
    // 0700 and reported as 0775.
    if ((st.st_mode & 022) != 0) {
        // The user's own folder, left open by a copy or a hand of the same user: made private again.
        const QString before = QStringLiteral("%1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
        if (::chmod(native.constData(), 0700) != 0)
            return QStringLiteral("other users may write in it (mode %1) and it cannot be made private (%2)")
                .arg(before, system_reason(errno));
        if (tightened)
            *tightened = QStringLiteral("%1 was open to other users (mode %2); it is the user's alone now (0700)")
                             .arg(path, before);
    }
    return QString();
}

QStringList RemoveAbandonedTemporaries(const QString& folder)
{
    // mkstemp's six characters after the name of the file being written.
    static const QRegularExpression temporary(QStringLiteral(R"(^.+\.(ini|json)\.[A-Za-z0-9]{6}$)"));
    QStringList removed;
    // A file touched within the last minute may belong to a write that is still running.
    const QDateTime written_before = QDateTime::currentDateTime().addSecs(-60);
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!temporary.match(file.fileName()).hasMatch() || file.lastModified() > written_before)
            continue;
        // A file that cannot be removed is skipped and left out of the returned list.
        if (QFile::remove(file.absoluteFilePath()))
            removed << file.fileName();
    }
    return removed;
}

}  // namespace qb
