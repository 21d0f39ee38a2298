// The command line of the real program: what it prints and the status it ends
// with. --once and --headless must run where there is no display at all.

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    QStringList arguments;
    int status;       // -1: any, as long as the program ended by itself
    const char* out;  // expected in standard output
    const char* err;  // expected in standard error
};

TEST(CommandLine, OptionsStatusesAndTexts)
{
    QTemporaryDir empty_home;
    const QString home = empty_home.path();
    const Case cases[] = {
        {"help", {"--help"}, 0, "--headless", ""},
        {"version", {"--version"}, 0, "quillbay ", ""},
        {"unknown option", {"--frobnicate"}, 2, "", "frobnicate"},
        {"home without a folder", {"--home"}, 2, "", "--home"},
        {"both modes", {"--once", "--headless"}, 2, "", "exclude each other"},
        // No database in the folder: start-up fails, and without a display.
        {"once, empty home", {"--once", "--home", home}, 2, "", ""},
        {"headless, empty home", {"--headless", "--home", home}, 2, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");  // a QApplication would abort here
        env.insert("APPDATA", home + "/appdata");
        p.setProcessEnvironment(env);
        p.start(QB_QUILLBAY_PATH, c.arguments);
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        if (c.status >= 0) {
            EXPECT_EQ(p.exitCode(), c.status) << err.toStdString();
        }
        EXPECT_FALSE(err.contains("could not connect to display")) << err.toStdString();
        EXPECT_TRUE(out.contains(c.out)) << out.toStdString();
        EXPECT_TRUE(err.contains(c.err)) << err.toStdString();
        if (c.status == 2 && *c.err) {  // a wrong command line, not a failed start
            EXPECT_TRUE(err.contains("Usage: quillbay")) << "the usage goes with the error";
        }
    }
}

// "--home=DIR" names the program folder as "--home DIR" does: the program
// reads and writes its settings there, never beside the executable.
TEST(CommandLine, HomeWithAnEqualsSignIsTheProgramFolder)
{
    const QString program_folder = QFileInfo(QStringLiteral(QB_QUILLBAY_PATH)).absolutePath();
    ASSERT_FALSE(QFileInfo::exists(program_folder + "/settings.ini")) << "a settings file beside the program";
    for (const QString& form : {QStringLiteral("--home=%1"), QStringLiteral("--home %1")}) {
        SCOPED_TRACE(form.toStdString());
        QTemporaryDir home;
        QStringList arguments{"--once"};
        arguments << form.arg(home.path()).split(' ');
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("APPDATA", home.path() + "/appdata");
        p.setProcessEnvironment(env);
        p.start(QB_QUILLBAY_PATH, arguments);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 2);  // no database there
        EXPECT_TRUE(QFileInfo::exists(home.filePath("settings.ini"))) << "the folder's settings were not read";
        EXPECT_FALSE(QFileInfo::exists(program_folder + "/settings.ini")) << "settings written beside the program";
        EXPECT_FALSE(QFileInfo::exists(program_folder + "/dbs")) << "a database folder beside the program";
    }
}

}  // namespace
