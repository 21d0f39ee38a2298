#include "bridge_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "calc/display_fields.h"
#include "data/schema.h"

namespace qb::test {
namespace {

// The demo database, made once for the run; every test starts from a copy.
const QString& template_database()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        fb::ConnectParams params;
        params.path = folder.filePath(QStringLiteral("main.fdb"));
        create_erp_database(params, true).detach();
        return params.path;
    }();
    return path;
}

struct TestModule {
    const ::testing::TestInfo* test = nullptr;
    QTemporaryDir home;
    QTemporaryDir appdata;
    ScriptedNotifier notifier;
    std::unique_ptr<Tdbs> dbs;
    std::unique_ptr<DisplayFields> display;  // goes before the data module
};

std::unique_ptr<TestModule>& current()
{
    static std::unique_ptr<TestModule> module;
    return module;
}

// The module goes with its test, after the test's own objects and before the
// application and the database engine.
class DropModuleAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { current().reset(); }
};

[[maybe_unused]] const bool drop_module_after_each_test = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DropModuleAfterEachTest);
    return true;
}();

}  // namespace

Tdbs& test_dbs()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::unique_ptr<TestModule>& m = current();
    if (m && m->test == test)
        return *m->dbs;
    m.reset();
    m = std::make_unique<TestModule>();
    m->test = test;
    qputenv("APPDATA", m->appdata.path().toUtf8());
    QDir().mkpath(m->home.filePath(QStringLiteral("dbs")));
    if (!QFile::copy(template_database(), m->home.filePath(QStringLiteral("dbs/main.fdb"))))
        throw std::runtime_error("the test database cannot be copied");
    StartOptions options;
    options.home = m->home.path();
    options.user = QStringLiteral("john");
    options.notifier = &m->notifier;
    m->dbs = std::make_unique<Tdbs>(options);
    m->display = std::make_unique<DisplayFields>(*m->dbs);
    m->dbs->DataModuleCreate();
    return *m->dbs;
}

qsizetype log_mark()
{
    return test_dbs().LogDisk.lines().size();
}

QStringList log_lines_since(qsizetype mark)
{
    return test_dbs().LogDisk.lines().mid(mark);
}

}  // namespace qb::test
