#include "common/system_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/text_tools.h"

namespace qb {
namespace {

// The service name the ERP asks for, and the processes that are that service here.
const QHash<QString, QStringList>& known_services()
{
    static const QHash<QString, QStringList> services{
        {QStringLiteral("FirebirdServerDefaultInstance"),
         {QStringLiteral("firebird"), QStringLiteral("fbserver"), QStringLiteral("fb_smp_server"),
          QStringLiteral("fbguard"), QStringLiteral("fb_inet_server")}},
    };
    return services;
}

struct ProcessEntry {
    pid_t pid;
    QString exe;   // full executable path, empty when unreadable
    QString comm;  // the kernel's name of the process
};

QList<ProcessEntry> running_processes()
{
    QList<ProcessEntry> out;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (!ok)
            continue;
        ProcessEntry p{pid, QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget(), {}};
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly))
            p.comm = QString::fromUtf8(comm.readAll()).trimmed();
        out << p;
    }
    return out;
}

bool process_matches(const ProcessEntry& p, const QString& name)
{
    const auto same = [&](const QString& s) { return !s.isEmpty() && s.compare(name, Qt::CaseInsensitive) == 0; };
    return same(p.exe) || same(QFileInfo(p.exe).fileName()) || (p.exe.isEmpty() && same(p.comm));
}

bool is_this_machine(const QString& machine)
{
    return machine.isEmpty() || machine.compare(ComputerNameText(), Qt::CaseInsensitive) == 0
           || machine == QStringLiteral("localhost") || machine == QStringLiteral("127.0.0.1");
}

}  // namespace

QString CurrentUserName()
{
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name).left(254);
    const QString env = qEnvironmentVariable("USER");
    return env.isEmpty() ? QStringLiteral("Unknown") : env.left(254);
}

QString ComputerNameText()
{
    char buffer[256] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return QString();
    return QString::fromLocal8Bit(buffer).left(15);
}

int ServiceState(const QString& machine, const QString& service)
{
    if (!is_this_machine(machine))
        return 0;
    const QStringList names = known_services().value(service, QStringList{service});
    for (const ProcessEntry& p : running_processes())
        for (const QString& name : names)
            if (process_matches(p, name))
                return 4;
    for (const QString& name : names)
        if (!QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                                   QStringLiteral("/opt/firebird/bin")}).isEmpty())
            return 1;
    return 0;
}

bool FirebirdServiceRunning()
{
    return ServiceState(QString(), QStringLiteral("FirebirdServerDefaultInstance")) == 4;
}

bool KillProcessesNamed(const QString& name)
{
    bool result = false;
    for (const ProcessEntry& p : running_processes())
        if (process_matches(p, name))
            result = ::kill(p.pid, SIGKILL) == 0;
    return result;
}

bool CreateSharedDirectory(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 01777) != 0)
        return false;
    ::chmod(native.constData(), 01777);  // the umask must not narrow it
    return true;
}

QString RunningInstanceBlockName(const QString& program_path)
{
    // The Windows name drops the backslashes of the path; here the slashes, since
    // a shared-memory name holds only its leading one.
    QString name = program_path;
    name.remove('/').remove('\\');
    return QLatin1Char('/') + name;
}

namespace {

// A slot of the running copies: a shared-memory file locked by the copy that
// holds it. The kernel lets go of the lock when that copy ends, however it ends,
// so a killed copy never counts.
constexpr int slot_count = 64;

QByteArray slot_name(const QString& block, int slot)
{
    return (block + QStringLiteral(".%1").arg(slot)).toLocal8Bit();
}

// Whether a live copy holds the slot (asked with a lock of our own, given back at once).
bool slot_held(const QString& block, int slot)
{
    const int fd = ::shm_open(slot_name(block, slot).constData(), O_RDWR, 0);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // closing gives back a lock taken here
    return held;
}

int live_copies(const QString& block)
{
    int live = 0;
    for (int slot = 1; slot <= slot_count; ++slot)
        live += slot_held(block, slot) ? 1 : 0;
    return live;
}

}  // namespace

int RunningInstanceCount(bool release, const QString& program_path)
{
    // The slots this process holds, the newest last; kept open for its life.
    static QHash<QString, QList<int>> held;
    const QString block = RunningInstanceBlockName(program_path);
    QList<int>& mine = held[block];
    if (release) {
        if (!mine.isEmpty())
            ::close(mine.takeLast());
        return live_copies(block);
    }
    for (int slot = 1; slot <= slot_count; ++slot) {
        const int fd = ::shm_open(slot_name(block, slot).constData(), O_RDWR | O_CREAT, 0666);
        if (fd < 0)
            return 0;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            mine.append(fd);
            return live_copies(block);
        }
        ::close(fd);
    }
    return 0;
}

int RunningInstanceCount(bool release)
{
    return RunningInstanceCount(release, ProgramFilePath());
}

void LaunchWithArgs(const QString& file, const std::array<QString, 8>& args)
{
    // No shell is involved: each argument reaches the program as it is, so quotes
    // and blanks inside an argument cannot split or change the command.
    QStringList list;
    for (const QString& a : args)
        list << (IsBlank(a) ? QStringLiteral(" ") : a);
    const QFileInfo info(file);
    if (info.isFile() && info.isExecutable())
        QProcess::startDetached(info.absoluteFilePath(), list);
    else
        QProcess::startDetached(QStringLiteral("xdg-open"), {file});
}

QString ProgramFilePath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

}  // namespace qb

namespace qb {

QString ApplicationDataFolder()
{
    for (const char* name : {"APPDATA", "XDG_DATA_HOME"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QDir::homePath() + QStringLiteral("/.local/share");
}

}  // namespace qb
