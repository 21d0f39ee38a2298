/*
 * Tests how the program picks its working folder (cur), the installed shared folder and whether
 * settings are per user, from its own path and an optional home folder. A program counts as
 * installed when a share/quillbay folder exists next to the folder holding its bin. Without a
 * home, it then works in the user's configuration folder under XDG_CONFIG_HOME. ScopedEnv sets
 * environment variables for one scope, and the Folders fixture builds each layout in a temporary
 * root. Resources are looked up in cur first, then in shared.
 */
#include "common/program_folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qb {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // Records whether the variable was set at all, since unset and empty differ and the destructor
    // must restore the right one. A null value unsets the variable.
    ScopedEnv(const char* name, const QString& value) : name_(name), had_(qEnvironmentVariableIsSet(name))
    {
        old_ = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

void touch(const QString& path)
{
    // Makes the parent folders first, so any nested path can be touched.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

class Folders : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString at(const QString& relative) const { return root.filePath(relative); }
    void SetUp() override
    {
        // Builds four layouts: a build tree, an unpacked bin with nothing beside it, an installed
        // usr tree, and odd/bin whose share/quillbay is a file.
        QDir().mkpath(at("build/src"));
        QDir().mkpath(at("unpacked/bin"));
        QDir().mkpath(at("usr/bin"));
        QDir().mkpath(at("usr/share/quillbay/language"));
        QDir().mkpath(at("odd/bin"));
        touch(at("odd/share/quillbay"));
    }
};

TEST_F(Folders, InstalledCopyKeepsItsSettingsInTheUsersConfiguration)
{
    const ScopedEnv config("XDG_CONFIG_HOME", at("config"));
    struct Case {
        const char* name;
        const char* program;
        const char* home;
        QString cur;
        QString shared;
        bool per_user;
    };
    // Expected folders end in '/', and are compared as text against what program_folders returns.
    const QString installed = at("usr/share/quillbay/");
    const Case cases[] = {
        {"build folder", "build/src/quillbay", "", at("build/src/"), {}, false},
        {"a bin folder without share/quillbay beside it", "unpacked/bin/quillbay", "", at("unpacked/bin/"), {}, false},
        {"build folder with --home", "build/src/quillbay", "h/", at("h/"), {}, false},
        {"installed", "usr/bin/quillbay", "", at("config/quillbay/"), installed, true},
        {"installed with --home (the service)", "usr/bin/quillbay", "var/lib/quillbay", at("var/lib/quillbay/"),
         installed, false},
        {"share/quillbay is a file, not a folder", "odd/bin/quillbay", "", at("odd/bin/"), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty home in a case is passed as a null QString, meaning none was given.
        const QString home = *c.home ? at(QString::fromUtf8(c.home)) : QString();
        const ProgramFolders f = program_folders(at(QString::fromUtf8(c.program)), home);
        EXPECT_EQ(f.cur, c.cur);
        EXPECT_EQ(f.shared, c.shared);
        EXPECT_EQ(f.per_user, c.per_user);
    }
}

TEST_F(Folders, ConfigurationFolderFollowsXdgConfigHome)
{
    const ScopedEnv home("HOME", at("home/ann"));
    {
        // With the variable unset, the folder falls back to HOME/.config.
        const ScopedEnv config("XDG_CONFIG_HOME", QString());
        EXPECT_EQ(UserConfigurationFolder(), at("home/ann/.config/quillbay/"));
    }
    {
        const ScopedEnv config("XDG_CONFIG_HOME", at("cfg/"));
        EXPECT_EQ(UserConfigurationFolder(), at("cfg/quillbay/"));
    }
    {
        // A relative value is invalid and ignored.
        const ScopedEnv config("XDG_CONFIG_HOME", QStringLiteral("relative/cfg"));
        EXPECT_EQ(UserConfigurationFolder(), at("home/ann/.config/quillbay/"));
    }
}

TEST_F(Folders, ResourcesComeFromTheProgramFolderFirstThenTheInstalledCopy)
{
    ProgramFolders f;
    f.cur = at("config/quillbay/");
    f.shared = at("usr/share/quillbay/");
    touch(at("usr/share/quillbay/language/lookupvalues_el.xml"));
    touch(at("usr/share/quillbay/forms/templates/order_el.html"));
    touch(at("config/quillbay/forms/templates/order_el.html"));
    EXPECT_EQ(f.resource("language/lookupvalues_el.xml"), at("usr/share/quillbay/language/lookupvalues_el.xml"));
    // A file in cur shadows the same file in shared.
    EXPECT_EQ(f.resource("forms/templates/order_el.html"), at("config/quillbay/forms/templates/order_el.html"));
    // Nowhere: the program folder's path, so a message names where it belongs.
    EXPECT_EQ(f.resource("images/logo.jpg"), at("config/quillbay/images/logo.jpg"));
    f.shared.clear();
    // With no shared folder, the lookup falls back to cur, even for a file that exists only in the
    // installed copy.
    EXPECT_EQ(f.resource("language/lookupvalues_el.xml"), at("config/quillbay/language/lookupvalues_el.xml"));
}

}  // namespace
}  // namespace qb
