#include "support/test_database.h"

#include "data/schema.h"

namespace qb::test {

namespace {

fb::ConnectParams embedded_in(const QTemporaryDir& dir)
{
    if (!dir.isValid())
        throw fb::Error(QStringLiteral("no temporary folder for a test database: %1").arg(dir.errorString()));
    fb::ConnectParams p;
    p.path = dir.filePath(QStringLiteral("erp.fdb"));
    return p;
}

}  // namespace

TestDatabase::TestDatabase(Contents contents)
    : params_(embedded_in(dir_)), attachment_(create_erp_database(params_, contents == Demo))
{
}

TestDatabase::~TestDatabase()
{
    // A test that left another attachment open keeps the file from being
    // dropped; the temporary folder still goes with the file in it.
    try {
        if (attachment_.attached())
            attachment_.drop_database();
    } catch (const fb::Error&) {
    }
}

bool TestDatabase::available(QString* reason)
{
    return fb::Client::available(reason);
}

}  // namespace qb::test
