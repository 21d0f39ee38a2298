/*
 * The default ending hook quits the Qt event loop, while the console notifier prints to standard
 * error and answers every question no.
 */
#include "data/notifier.h"

#include <QCoreApplication>
#include <cstdio>

namespace qb {

void Notifier::end_process(int code)
{
    QCoreApplication::exit(code);
}

void ConsoleNotifier::end_process(int)
{
    // The status code is not used here; only pending error output is flushed.
    std::fflush(stderr);
}

void ConsoleNotifier::information(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

void ConsoleNotifier::warning(const QString& text)
{
    std::fprintf(stderr, "warning: %s\n", qPrintable(text));
}

bool ConsoleNotifier::question(const QString& text)
{
    std::fprintf(stderr, "%s (answered no: no operator)\n", qPrintable(text));
    return false;
}

void ConsoleNotifier::status(const QString&)
{
    // Start-up progress is for the splash window; the console stays quiet.
}

}  // namespace qb
