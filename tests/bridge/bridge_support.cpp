/*
 * Holds one data module per running test: test_dbs builds and starts it on a test's first call and
 * returns the same one after that, and a listener appended at static initialization drops it when
 * each test ends. log_mark and log_lines_since count and slice the disk log around a mark.
 */
#include "bridge_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "calc/display_fields.h"
#include "support/program_folder.h"

namespace qb::test {
namespace {

struct TestModule {
    const ::testing::TestInfo* test = nullptr;
    ProgramFolder folder;
    ScriptedNotifier notifier;
    // Declared after the folder and notifier it is built from, so it is destroyed before them.
    std::unique_ptr<DataModule> dbs;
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

DataModule& test_dbs()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::unique_ptr<TestModule>& m = current();
    if (m && m->test == test)
        return *m->dbs;
    // The old module goes before the new one is built, so two never exist at once.
    m.reset();
    m = std::make_unique<TestModule>();
    m->test = test;
    m->dbs = std::make_unique<DataModule>(m->folder.options(m->notifier));
    m->display = std::make_unique<DisplayFields>(*m->dbs);
    m->dbs->start();
    return *m->dbs;
}

qsizetype log_mark()
{
    return test_dbs().disk_log.lines().size();
}

QStringList log_lines_since(qsizetype mark)
{
    return test_dbs().disk_log.lines().mid(mark);
}

}  // namespace qb::test
