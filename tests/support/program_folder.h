#pragma once
// A program folder of a test's own, as an installation has it: dbs/main.fdb is
// a copy of the demo database, which is made once for the whole run (making a
// database costs seconds), and the personal data folder (APPDATA) is a fresh
// temporary folder too.

#include <QString>
#include <QTemporaryDir>

#include "data/data_module.h"

namespace qb::test {

class ProgramFolder {
public:
    ProgramFolder();  // fails the test when the demo database cannot be copied
    QString path() const { return home_.path(); }
    QString file(const QString& name) const { return home_.filePath(name); }
    QString database() const { return file(QStringLiteral("dbs/main.fdb")); }
    // Start options for this folder, user "john" unless told otherwise.
    StartOptions options(Notifier& notifier, const QString& user = QStringLiteral("john")) const;

private:
    QTemporaryDir home_;
    QTemporaryDir appdata_;
};

// The demo database made once for the run, to be copied.
const QString& demo_database();

}  // namespace qb::test
