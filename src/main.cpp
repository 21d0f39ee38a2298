// quillbay: keeps a web shop and the ERP's database in step.
//   quillbay [--home DIR]              the tray program
//   quillbay --once [--home DIR]       one synchronisation cycle, then a summary
//   quillbay --headless [--home DIR]   a cycle every docs_time seconds until stopped
//   quillbay --status [ORDER] [--home DIR]  the last cycles and what waits, or one order's story
//
// The command line is read before any application object exists: --once and
// --headless must run on a machine without a display, so only the tray program
// creates a QApplication.

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "app/headless_runner.h"
#include "app/ui/tray_program.h"

namespace {

// The usage text; before an application object exists Qt cannot name the program.
QString usage(const QCommandLineParser& parser)
{
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), QStringLiteral("quillbay"));
    return text;
}

QStringList arguments_of(int argc, char** argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("quillbay"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QB_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Keeps a web shop and the ERP's Firebird database in step. Without --once or --headless\n"
        "it starts the tray program.\n"
        "\n"
        "DIR is the program folder with settings.ini, bridge.ini and quillbay.ini\n"
        "(default: the folder of the executable; ~/.config/quillbay for an installed copy).\n"
        "\n"
        "Exit status of --once (a summary is printed in every case):\n"
        "  0  everything was done\n"
        "  1  an order or record failed, the shop could not be reached, or confirmations\n"
        "     or stock figures could not be delivered and wait in the outbox\n"
        "  2  start-up failed: database missing or refused, login refused, settings\n"
        "     unreadable, or no shop page configured at all\n"
        "  3  the database connection was lost during the cycle\n"
        "--headless exits non-zero (2) only when start-up fails; a cycle that loses the\n"
        "database ends and the next one connects again."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption once(QStringLiteral("once"), QStringLiteral("Run one synchronisation cycle, print a summary and exit."));
    const QCommandLineOption headless(QStringLiteral("headless"),
                                      QStringLiteral("Run a cycle every docs_time seconds, without a desktop, until SIGTERM."));
    const QCommandLineOption status(QStringLiteral("status"),
                                    QStringLiteral("Print the last cycles, the last one's orders and what waits, from the\n"
                                                   "history; exit 0 when the last cycle had no failures, 1 when it had, 3\n"
                                                   "when there is no history. --status ORDER follows one order through\n"
                                                   "every cycle that saw it (0 done, 1 waiting or failed, 3 never seen)."));
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Use DIR as the program folder."), QStringLiteral("DIR"));
    parser.addOptions({once, headless, status, home});
    parser.addPositionalArgument(QStringLiteral("arguments"),
                                 QStringLiteral("The ERP's own start arguments (first \"u\", seventh the settings profile)."),
                                 QStringLiteral("[arguments...]"));

    const QStringList all = arguments_of(argc, argv);
    if (!parser.parse(all)) {
        std::fprintf(stderr, "quillbay: %s\n\n%s", qPrintable(parser.errorText()), qPrintable(usage(parser)));
        return 2;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fprintf(stdout, "%s", qPrintable(usage(parser)));
        return 0;
    }
    if (parser.isSet(version)) {
        std::fprintf(stdout, "quillbay %s\n", QB_VERSION);
        return 0;
    }
    if (int(parser.isSet(once)) + int(parser.isSet(headless)) + int(parser.isSet(status)) > 1) {
        std::fprintf(stderr, "quillbay: --once, --headless and --status exclude each other\n\n%s", qPrintable(usage(parser)));
        return 2;
    }

    // "--home DIR" and "--home=DIR" alike; the folder is parsed here only.
    qb::StartOptions options;
    options.home = parser.value(home);
    options.erp_arguments = parser.positionalArguments();
    if (parser.isSet(status)) {
        QCoreApplication app(argc, argv);
        return qb::run_status(options);
    }
    if (parser.isSet(once) || parser.isSet(headless)) {
        QCoreApplication app(argc, argv);
        return parser.isSet(once) ? qb::run_once(options) : qb::run_headless(options);
    }
    qb::catch_tray_stop_signals();
    QApplication app(argc, argv);
    return qb::run_tray_program(options);
}
