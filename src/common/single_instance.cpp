#include "common/single_instance.h"

#include <QDir>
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
    return QFileInfo(program_path).fileName().section(QLatin1Char('.'), 0, 0);
}

SingleInstanceLock::SingleInstanceLock(const QString& title)
{
    QString name = title;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    path_ = lock_folder() + QLatin1Char('/') + name + QStringLiteral(".lock");
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;  // cannot be created: treated like a running copy, as a mutex that cannot be made
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

}  // namespace qb
