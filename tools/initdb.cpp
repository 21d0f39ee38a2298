// quillbay-initdb: creates an empty ERP database with the tables the connector
// uses, optionally with demo rows, for tests, demonstrations and a first look at
// the connector without a real ERP installation.
//
//   quillbay-initdb PATH [--demo] [--charset NAME] [--user U --password P]
//
// PATH is a local file (opened by the embedded engine) or "host:/path" or
// "host/port:/path" on a Firebird server. An existing local file is never
// overwritten.

#include <cstdio>

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include "common/db_location.h"
#include "data/fb/fb.h"
#include "data/schema.h"

namespace {

constexpr const char* usage =
    "usage: quillbay-initdb PATH [--demo] [--charset NAME] [--user U --password P]\n"
    "  PATH            a local file, or host:/path or host/port:/path on a server\n"
    "  --demo          adds demo rows: document types, VAT rates, units, payment and\n"
    "                  shipping methods, customers and items\n"
    "  --charset NAME  the database's character set: UTF8 (the default), WIN1253 or ISO8859_7\n"
    "  --user U        the database user (SYSDBA by default)\n"
    "  --password P    the user's password\n"
    "  -h, --help      shows this and ends\n";

void print(FILE* to, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
}

int fail(const QString& message)
{
    print(stderr, QStringLiteral("quillbay-initdb: ") + message);
    return 1;
}

// A location as the connector reads it (common/db_location.h), without a
// host of the settings: no host means the embedded engine.
bool parse_location(const QString& location, qb::fb::ConnectParams& params, QString& error)
{
    const qb::DatabaseLocation l = qb::ParseDatabaseLocation(location, QString(), 0);
    error = l.error;
    params.host = l.host;
    params.port = l.host.isEmpty() ? 0 : l.port;
    params.path = l.path;
    return error.isEmpty();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    QString location;
    QString charset = QStringLiteral("UTF8");
    bool demo = false;
    qb::fb::ConnectParams params;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--demo")) {
            demo = true;
        } else if (a == QLatin1String("--charset")) {
            if (i + 1 >= args.size())
                return fail(a + QStringLiteral(" needs a value\n") + QString::fromLatin1(usage).trimmed());
            charset = args[++i].trimmed().toUpper();
            if (charset != QLatin1String("UTF8") && charset != QLatin1String("WIN1253")
                && charset != QLatin1String("ISO8859_7"))
                return fail(QStringLiteral("%1: the character set must be UTF8, WIN1253 or ISO8859_7").arg(args[i]));
        } else if (a == QLatin1String("--user") || a == QLatin1String("--password")) {
            if (i + 1 >= args.size())
                return fail(a + QStringLiteral(" needs a value\n") + QString::fromLatin1(usage).trimmed());
            (a == QLatin1String("--user") ? params.user : params.password) = args[++i];
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(usage, stdout);
            return 0;
        } else if (a.startsWith(QLatin1String("--"))) {
            return fail(QStringLiteral("unknown option %1\n").arg(a) + QString::fromLatin1(usage).trimmed());
        } else if (location.isEmpty()) {
            location = a;
        } else {
            return fail(QStringLiteral("more than one database path given\n") + QString::fromLatin1(usage).trimmed());
        }
    }
    if (location.isEmpty())
        return fail(QStringLiteral("no database path given\n") + QString::fromLatin1(usage).trimmed());
    QString location_error;
    if (!parse_location(location, params, location_error))
        return fail(QStringLiteral("%1: %2").arg(location, location_error));

    const bool local = params.host.isEmpty();
    if (local) {
        // The engine would refuse too, but a plain message beats an I/O error code.
        if (QFileInfo::exists(params.path))
            return fail(QStringLiteral("%1 already exists; it is left as it is").arg(params.path));
        params.path = QFileInfo(params.path).absoluteFilePath();
    }
    const QString where = local ? params.path : QStringLiteral("%1 on %2").arg(params.path, params.host);

    try {
        qb::fb::Attachment attachment = qb::create_erp_database(params, demo, charset);
        attachment.detach();
    } catch (const qb::fb::Error& e) {
        return fail(QStringLiteral("could not create %1: %2").arg(where, e.message()));
    } catch (const std::exception& e) {
        return fail(QStringLiteral("could not create %1: %2").arg(where, QString::fromUtf8(e.what())));
    }

    print(stdout, QStringLiteral("Created ERP database %1 (user %2, page size %3, %4)")
                      .arg(where, params.user)
                      .arg(qb::erp_page_size)
                      .arg(charset));
    print(stdout, QStringLiteral("  %1 tables, %2 sequences, %3 indexes")
                      .arg(qb::erp_tables().size())
                      .arg(qb::erp_sequences().size())
                      .arg(qb::erp_indexes().size()));
    if (demo)
        print(stdout, QStringLiteral("  with demo data: document types, VAT rates, units, payment and "
                                     "shipping methods, customers and items"));
    return 0;
}
