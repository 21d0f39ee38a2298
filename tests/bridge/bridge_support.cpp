#include "bridge_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "common/text_tools.h"
#include "data/schema.h"

namespace qb::test {
namespace {

struct SharedModule {
    QTemporaryDir home;
    QTemporaryDir appdata;
    ScriptedNotifier notifier;
    std::unique_ptr<Tdbs> dbs;
};

std::unique_ptr<SharedModule>& shared()
{
    static std::unique_ptr<SharedModule> module;
    return module;
}

// Closes the data module before the application and the database engine go away.
class CloseSharedModule : public ::testing::Environment {
public:
    void TearDown() override { shared().reset(); }
};

[[maybe_unused]] ::testing::Environment* const close_shared_module =
    ::testing::AddGlobalTestEnvironment(new CloseSharedModule);

}  // namespace

Tdbs& shared_dbs()
{
    std::unique_ptr<SharedModule>& m = shared();
    if (!m) {
        m = std::make_unique<SharedModule>();
        qputenv("APPDATA", m->appdata.path().toUtf8());
        QDir().mkpath(m->home.filePath(QStringLiteral("dbs")));
        fb::ConnectParams params;
        params.path = m->home.filePath(QStringLiteral("dbs/main.fdb"));
        create_erp_database(params, true).detach();
        StartOptions options;
        options.home = m->home.path();
        options.user = QStringLiteral("john");
        options.notifier = &m->notifier;
        m->dbs = std::make_unique<Tdbs>(options);
        // The display name is the calculations layer's; this is its rule for customers.
        (*m->dbs)[QStringLiteral("pelates")].on_calc_fields = [](Dataset& d) {
            const QString company = d.as_string(QStringLiteral("Epvnymia"));
            const QString first = d.as_string(QStringLiteral("Onoma"));
            const QString last = d.as_string(QStringLiteral("Epiueto"));
            const QString person = IsBlank(first) ? last : first + ' ' + last;
            d.set_value(QStringLiteral("epvnymia_nea"), IsBlank(company) ? person : company);
        };
        m->dbs->DataModuleCreate();
    }
    return *m->dbs;
}

qsizetype log_mark()
{
    return shared_dbs().LogDisk.lines().size();
}

QStringList log_lines_since(qsizetype mark)
{
    return shared_dbs().LogDisk.lines().mid(mark);
}

}  // namespace qb::test
