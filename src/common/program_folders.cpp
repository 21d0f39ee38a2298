/*
 * Decides where the program keeps its files and where read-only resources come from.
 * program_folders() first looks for an installed share folder beside the executable, then picks
 * the program folder: the --home folder if given, else the user's configuration folder for an
 * installed copy, else the executable's own folder. resource() then prefers a copy in that folder
 * over the installed one.
 */
#include "common/program_folders.h"

#include <QDir>
#include <QFileInfo>

namespace qb {
namespace {

QString with_separator(const QString& folder)
{
    return folder.endsWith('/') ? folder : folder + '/';
}

// "<prefix>/share/quillbay/" when the executable sits in "<prefix>/bin/" beside it.
QString installed_resources(const QString& program_file)
{
    const QDir bin = QFileInfo(program_file).absoluteDir();
    // Only an executable whose folder is named exactly "bin" counts as installed; e.g.
    // /usr/bin/quillbay gives /usr/share/quillbay/, but only if that folder exists.
    if (bin.dirName() != QLatin1String("bin"))
        return QString();
    const QString share = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../share/quillbay")));
    return QFileInfo(share).isDir() ? with_separator(share) : QString();
}

}  // namespace

QString ProgramFolders::resource(const QString& relative) const
{
    const QString own = cur + relative;
    // Without an installed copy, the program folder's path is returned even when the file is not
    // there.
    if (shared.isEmpty() || QFileInfo::exists(own))
        return own;
    const QString installed = shared + relative;
    return QFileInfo::exists(installed) ? installed : own;
}

ProgramFolders program_folders(const QString& program_file, const QString& home)
{
    ProgramFolders folders;
    folders.shared = installed_resources(program_file);
    if (!home.isEmpty()) {
        folders.cur = with_separator(QDir(home).absolutePath());
    } else if (!folders.shared.isEmpty()) {
        folders.cur = UserConfigurationFolder();
        folders.per_user = true;
    } else {
        folders.cur = with_separator(QFileInfo(program_file).absolutePath());
    }
    return folders;
}

QString PersonalFolder(const QString& cur, const QString& user)
{
    return cur + QStringLiteral("personal/") + user + QLatin1Char('/');
}

QString UserConfigurationFolder()
{
    // XDG rule: a relative path in the variable is ignored.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString base = QDir::isAbsolutePath(config) ? config : QDir::homePath() + QStringLiteral("/.config");
    return with_separator(QDir::cleanPath(base)) + QStringLiteral("quillbay/");
}

}  // namespace qb
