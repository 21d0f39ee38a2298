#pragma once
// A throw-away ERP database for tests: created by the embedded engine in its own
// temporary folder from the project's schema (optionally with the demo rows),
// attached for the life of the object and dropped at its end.
//
//   TestDatabase db(TestDatabase::Demo);
//   fb::Transaction t(db.attachment());

#include <QString>
#include <QTemporaryDir>

#include "data/fb/fb.h"

namespace qb::test {

class TestDatabase {
public:
    enum Contents { Empty, Demo };

    // Throws fb::Error when the database cannot be made.
    explicit TestDatabase(Contents contents = Empty);
    ~TestDatabase();  // drops the database
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // Whether this machine can run embedded databases at all; the reason when not.
    static bool available(QString* reason = nullptr);

    const QString& path() const { return params_.path; }
    const fb::ConnectParams& params() const { return params_; }
    fb::Attachment& attachment() { return attachment_; }
    // The folder the database lives in, for files a test wants next to it.
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    fb::ConnectParams params_;
    fb::Attachment attachment_;
};

}  // namespace qb::test
