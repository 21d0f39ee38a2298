// quillbay-demo-report --home DIR: the documents the connector wrote, read back
// from the database that DIR/settings.ini names, as a table a person can check.

#include <QCoreApplication>
#include <cstdio>

#include "common/ini_file.h"
#include "data/fb/fb.h"
#include "data/data_module.h"

namespace {

// Makes a fixed-width column by cutting the text to width characters and then padding it with
// spaces. "abc" at width 5 becomes "abc  ", and a longer text loses its tail.
QString cell(const QString& text, int width)
{
    return text.left(width).leftJustified(width);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--home"));
    // --home must be followed by a value. A missing --home, or one given as the last argument, is
    // a usage error with status 2.
    if (at < 0 || at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: quillbay-demo-report --home DIR\n");
        return 2;
    }
    const QString home = args[at + 1];
    const QString settings = home + QStringLiteral("/settings.ini");
    // DB/path and DB/host are read from settings.ini and combined by DataModule::parse_location.
    // The path falls back to DIR/dbs/main.fdb and the host to empty.
    const qb::DbLocation where = qb::DataModule::parse_location(
        qb::IniValue(settings, "DB", "path", home + "/dbs/main.fdb", qb::IniMode::read),
        qb::IniValue(settings, "DB", "host", "", qb::IniMode::read), 3050);
    qb::fb::ConnectParams params;
    params.host = where.host;
    // An empty host means a local file opened by the embedded engine, so the port is set to 0
    // whatever was parsed.
    params.port = where.host.isEmpty() ? 0 : where.port;
    params.path = where.path;
    params.user = qb::IniValue(settings, "DB", "username", "SYSDBA", qb::IniMode::read);
    params.password = qb::IniValue(settings, "DB", "password", "", qb::IniMode::read);
    try {
        qb::fb::Attachment db(params);
        qb::fb::Transaction tr(db, qb::fb::Transaction::Mode::ReadOnly);
        // Columns 0 to 3 fill order, document, series and number. Column 4 is the customer name:
        // the first customer field, or else two other fields joined by a space and trimmed. Column
        // 5 counts the document's lines, and columns 6 and 7 are shown as net and gross.
        const auto rows = qb::fb::query_rows(tr, QStringLiteral(
            "select d.\"Sxetika\", t.\"Parastatiko\", d.\"Seira\", d.\"Ariumospar\", "
            "coalesce(c.\"Epvnymia\", trim(coalesce(c.\"Epiueto\", '') || ' ' || coalesce(c.\"Onoma\", ''))), "
            "(select count(*) from \"grammes\" g where g.\"Aapar\" = d.\"Aa\"), d.\"synolofpa_\", d.\"synolo_\" "
            "from \"pvlhseis\" d left join \"eidhpar\" t on t.\"Aa\" = d.\"Parastatiko\" "
            "left join \"pelates\" c on c.\"Aa\" = d.\"Kvdikospelath\" order by d.\"Aa\""));
        std::printf("%s\n", qPrintable(cell("order", 7) + cell("document", 22) + cell("no.", 9) + cell("customer", 30)
                                       + QStringLiteral("lines        net      gross")));
        for (const auto& r : rows) {
            // A non-empty series is joined to the number with a dash, e.g. series A and number 17
            // give "A-17". Without a series the number stands alone.
            const QString number = r[2].toString().isEmpty() ? r[3].toString() : r[2].toString() + '-' + r[3].toString();
            std::printf("%s%5d %10.2f %10.2f\n",
                        qPrintable(cell(r[0].toString(), 7) + cell(r[1].toString(), 22) + cell(number, 9)
                                   + cell(r[4].toString().isEmpty() ? QStringLiteral("(no customer)") : r[4].toString(), 30)),
                        r[5].toInt(), r[6].toDouble(), r[7].toDouble());
        }
        std::printf("%zu documents\n", rows.size());
    } catch (const std::exception& e) {
        // A failure to attach, start the transaction or run the query ends the report with status
        // 1 and the error text on stderr.
        std::fprintf(stderr, "quillbay-demo-report: %s\n", e.what());
        return 1;
    }
    return 0;
}
