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
    return QString::fromLocal8Bit(std::strerror(error));
}

// A new file gets what the umask allows, as with an ordinary create.
mode_t current_umask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

void WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    QByteArray temp = QFile::encodeName(target + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw FileError(path, system_reason(errno));

    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temp.constData());
        throw FileError(path, system_reason(error));
    };
    struct stat old {};
    const mode_t mode = ::stat(QFile::encodeName(target).constData(), &old) == 0 ? (old.st_mode & 07777)
                                                                                 : (0666 & ~current_umask());
    if (::fchmod(fd, mode) != 0)
        fail(errno);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        data += n;
        left -= n;
    }
    if (::fsync(fd) != 0)
        fail(errno);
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
}

QStringList RemoveAbandonedTemporaries(const QString& folder)
{
    // mkstemp's six characters after the name of the file being written.
    static const QRegularExpression temporary(QStringLiteral(R"(^.+\.(ini|json)\.[A-Za-z0-9]{6}$)"));
    QStringList removed;
    const QDateTime written_before = QDateTime::currentDateTime().addSecs(-60);
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!temporary.match(file.fileName()).hasMatch() || file.lastModified() > written_before)
            continue;
        if (QFile::remove(file.absoluteFilePath()))
            removed << file.fileName();
    }
    return removed;
}

}  // namespace qb
