// The command line of the real program: what it prints and the status it ends
// with. --once and --headless must run where there is no display at all.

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

}  // namespace
