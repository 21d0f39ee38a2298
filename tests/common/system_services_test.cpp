/*
 * Tests the system helpers: user and computer names, service state, the program's own path, a
 * shared folder, a count of running copies kept in shared memory, ending processes by name, and
 * the application data folder. The counter test forks children to show that the count is seen by
 * every process and that a killed copy stops counting.
 */
#include "common/system_services.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qb {
namespace {

TEST(SystemServices, NamesAndFixedAnswers)
{
    EXPECT_FALSE(CurrentUserName().isEmpty());
    // The computer name is at most 15 characters.
    EXPECT_LE(ComputerNameText().size(), 15);
    // A service on another machine, or one that does not exist, reports state 0.
    EXPECT_EQ(ServiceState("some-other-machine", "FirebirdServerDefaultInstance"), 0);
    EXPECT_EQ(ServiceState("", "no_such_service_here"), 0);
    // The running check agrees with a state of 4 for the same service.
    EXPECT_EQ(FirebirdServiceRunning(), ServiceState("", "FirebirdServerDefaultInstance") == 4);
    EXPECT_TRUE(ProgramFilePath().endsWith("common_tests")) << ProgramFilePath().toStdString();
}

TEST(SystemServices, CreateSharedDirectoryIsWritableByEveryoneWithTheStickyBit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shared");
    ASSERT_TRUE(CreateSharedDirectory(path));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Everyone may read, write and enter, and the sticky bit keeps users from removing each
    // other's files.
    EXPECT_EQ(st.st_mode & 07777, 01777u);
    // Gives false when the folder already exists or its parent is missing, since only one level is
    // created.
    EXPECT_FALSE(CreateSharedDirectory(path));                       // already there
    EXPECT_FALSE(CreateSharedDirectory(dir.filePath("a/b/c")));     // one folder only
}

TEST(SystemServices, RunningInstanceCountIsSharedAndCounted)
{
    // The pid in the path gives each run its own block name.
    const QString program = QStringLiteral("/tmp/quillbay-test-%1/quillbay").arg(::getpid());
    const QString name = RunningInstanceBlockName(program);
    // A '/' may appear only as the name's first character.
    EXPECT_FALSE(name.mid(1).contains('/'));
    // Each call with false adds a running copy and returns the new count; a call with true removes
    // one.
    EXPECT_EQ(RunningInstanceCount(false, program), 1);
    EXPECT_EQ(RunningInstanceCount(false, program), 2);

    // A second process sees the same count.
    const pid_t child = ::fork();
    // The child adds itself as the third copy and reports the result through its exit status.
    if (child == 0)
        ::_exit(RunningInstanceCount(false, program) == 3 ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The child has ended: it counts no longer, and one of ours goes.
    EXPECT_EQ(RunningInstanceCount(true, program), 1);

    // A copy that is killed while it runs no longer counts.
    const pid_t killed = ::fork();
    if (killed == 0) {
        RunningInstanceCount(false, program);
        ::raise(SIGKILL);
    }
    ::waitpid(killed, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    // Only our one copy remains and the killed child no longer counts, so adding one gives 2.
    EXPECT_EQ(RunningInstanceCount(false, program), 2);  // not 3
    EXPECT_EQ(RunningInstanceCount(true, program), 1);
    EXPECT_EQ(RunningInstanceCount(true, program), 0);
    // Removes the shared memory left by the counter, named by the block name plus a slot number.
    for (int slot = 1; slot <= 64; ++slot)
        ::shm_unlink((name + QStringLiteral(".%1").arg(slot)).toLocal8Bit().constData());
}

TEST(SystemServices, KillProcessesNamedEndsMatchingProcesses)
{
    // A copy of sleep under a name nobody else uses.
    QTemporaryDir dir;
    // The pid in the name keeps it from matching any other process.
    const QString exe = dir.filePath("qb_sleeper_%1").arg(::getpid());
    ASSERT_TRUE(QFile::copy("/bin/sleep", exe));
    QFile::setPermissions(exe, QFile::ExeOwner | QFile::ReadOwner);
    const pid_t child = ::fork();
    if (child == 0) {
        const QByteArray path = QFile::encodeName(exe);
        ::execl(path.constData(), path.constData(), "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Wait until the child runs the copied program.
    for (int i = 0; i < 200 && QFileInfo(QStringLiteral("/proc/%1/exe").arg(child)).symLinkTarget() != exe; ++i)
        ::usleep(10000);
    // The upper-case name still matches, and true means a process was ended.
    EXPECT_TRUE(KillProcessesNamed(QFileInfo(exe).fileName().toUpper()));
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    // The process has already ended, so there is nothing left to end and the call gives false.
    EXPECT_FALSE(KillProcessesNamed(QFileInfo(exe).fileName()));
}

TEST(SystemServices, ApplicationDataFolderFollowsTheEnvironment)
{
    // Saved so both variables can be put back at the end.
    const QByteArray appdata = qgetenv("APPDATA"), xdg = qgetenv("XDG_DATA_HOME");
    qputenv("APPDATA", "/data/app");
    qputenv("XDG_DATA_HOME", "/data/xdg");
    // APPDATA comes first, then XDG_DATA_HOME, then a folder ending in .local/share.
    EXPECT_EQ(ApplicationDataFolder(), "/data/app");
    qunsetenv("APPDATA");
    EXPECT_EQ(ApplicationDataFolder(), "/data/xdg");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(ApplicationDataFolder().endsWith("/.local/share"));
    if (!appdata.isNull()) qputenv("APPDATA", appdata);
    if (!xdg.isNull()) qputenv("XDG_DATA_HOME", xdg);
}

}  // namespace
}  // namespace qb
