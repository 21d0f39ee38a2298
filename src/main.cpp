// quillbay: keeps a web shop and the ERP's database in step.
//   quillbay --once [--home DIR]       one synchronisation cycle, then a summary
//   quillbay --headless [--home DIR]   a cycle every docs_time seconds until stopped

#include <QCoreApplication>
#include <cstdio>

#include "app/headless_runner.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillbay"));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.contains(QStringLiteral("--once")))
        return qb::run_once(arguments);
    if (arguments.contains(QStringLiteral("--headless")))
        return qb::run_headless(arguments);
    std::fprintf(stderr,
                 "usage: quillbay --once [--home DIR]       one synchronisation cycle, then a summary\n"
                 "       quillbay --headless [--home DIR]   a cycle every docs_time seconds until SIGTERM\n"
                 "DIR is the program folder with settings.ini, bridge.ini and quillbay.ini "
                 "(default: the folder of the executable).\n"
                 "Exit status of --once: 0 everything was done; 1 an order or record failed, the shop could not\n"
                 "be reached, or confirmations or stock figures wait in the outbox; 2 start-up failed (database\n"
                 "missing or refused, login refused, settings unreadable, no shop page configured); 3 the database\n"
                 "connection was lost during the cycle. --headless exits non-zero only when start-up fails.\n");
    return 2;
}
