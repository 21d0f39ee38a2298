/*
 * Creates the demo database once per run, then gives each ProgramFolder its own copy under dbs,
 * with APPDATA pointed at a second fresh temporary folder. options() turns that folder into
 * StartOptions. A failed copy is reported to the test without stopping it.
 */
#include "support/program_folder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "data/schema.h"

namespace qb::test {

const QString& demo_database()
{
    static QTemporaryDir folder;
    // The lambda runs on the first call only, so the database is created once per run and every
    // later call returns the same path inside the never-destroyed static folder.
    static const QString path = [] {
        fb::ConnectParams params;
        params.path = folder.filePath(QStringLiteral("main.fdb"));
        create_erp_database(params, true).detach();
        return params.path;
    }();
    return path;
}

ProgramFolder::ProgramFolder()
{
    qputenv("APPDATA", appdata_.path().toUtf8());
    QDir().mkpath(file(QStringLiteral("dbs")));
    if (!QFile::copy(demo_database(), database()))
        ADD_FAILURE() << "the demo database cannot be copied to " << database().toStdString();
    // The copy keeps the template's mode; the test's own database must be writable.
    QFile::setPermissions(database(), QFile::ReadOwner | QFile::WriteOwner);
}

StartOptions ProgramFolder::options(Notifier& notifier, const QString& user) const
{
    StartOptions options;
    options.home = path();
    options.user = user;
    options.notifier = &notifier;
    return options;
}

}  // namespace qb::test
