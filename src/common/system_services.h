#pragma once
// The few operating-system services the connector uses: who is logged on, the
// machine's name, whether a database server runs here, processes, shared folders,
// the count of running copies (which numbers their log files) and opening a file
// with the desktop's handler.

#include <array>
#include <QString>

namespace qb {

// The login name; "Unknown" when it cannot be read.
QString CurrentUserName();
// The host name, cut to 15 characters as the ERP's machine names are.
QString ComputerNameText();
// 4 when the service's process runs on this machine, 1 when it is installed but
// stopped, 0 when it is unknown or the machine is another one.
int ServiceState(const QString& machine, const QString& service);
// True when a Firebird server runs on this machine.
bool FirebirdServiceRunning();
// Ends every process whose executable name or full path equals name (any case);
// the result of the last termination, false when none matched.
bool KillProcessesNamed(const QString& name);
// Creates one folder every local user can make files and folders in, and where
// only their owner may rename or remove them (mode 1777, as /tmp); true when it
// was created.
bool CreateSharedDirectory(const QString& path);
// Counts this process among the running copies of this program on the machine
// (or, with release, no longer) and returns how many copies run now; a copy
// that was killed does not count. 0 when the count cannot be kept.
int RunningInstanceCount(bool release);
// The same for the copies of the program at program_path.
int RunningInstanceCount(bool release, const QString& program_path);
// The name of the shared slots of the program at program_path.
QString RunningInstanceBlockName(const QString& program_path);
// Runs the file with the eight arguments when it is executable, otherwise opens
// it with the desktop's default handler. A blank argument is passed as one blank.
void LaunchWithArgs(const QString& file, const std::array<QString, 8>& args);

// The running program's full path (from /proc/self/exe).
QString ProgramFilePath();

}  // namespace qb

namespace qb {
// The per-user application-data folder: $APPDATA when set, else $XDG_DATA_HOME,
// else ~/.local/share. No trailing separator.
QString ApplicationDataFolder();
}  // namespace qb
