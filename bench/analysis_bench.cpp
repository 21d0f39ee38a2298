// The item analysis behind the stock figures, run once per item of every
// imported document: its cost must follow the item's own lines, not the size
// of the line table. One item with 200 lines is analysed in a database of
// 20,000 lines and in one of 500,000 lines (documents of sales, purchases and
// returns over two years, one stock movement per line). Printed per call, for
// both: the analysis, and beside it the floor measured in the same run: the
// item's 200 lines joined with their documents, document types and customers
// by a prepared statement, the rows no analysis of the item can avoid reading.
// The analysis is timed as the cycle runs it (nobody shows its lines: only the
// sums are asked for) and with a window's view on its lines (the lines are read,
// the sums taken from them).
//   bench_analysis [calls [small_lines large_lines]]    defaults: 300 20000 500000

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "calc/calculations.h"
#include "data/schema.h"
#include "data/data_module.h"

using namespace qb;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int item_lines = 200;
constexpr int lines_per_document = 5;

// Rows made inside the engine: one block instead of a million round trips.
// Document kinds rotate through sales invoices (2), purchase invoices (5) and
// sales credit notes (3). The analysed item (1) is the first line of every
// n-th document; its documents and lines are numbered by k, its own count, so
// that it has the same lines, and the same figures, in both databases.
const char* fill_block = R"sql(execute block (lines integer = ?, per_doc integer = ?, every integer = ?)
as
declare i integer = 0;
declare doc integer = 0;
declare k integer;
declare item integer;
declare kind integer;
begin
  while (i < lines) do
  begin
    item = iif(mod(i, every) = 0, 1, 2 + mod(i, 997));
    k = iif(item = 1, i / every, i);
    if (mod(i, per_doc) = 0) then
    begin
      doc = doc + 1;
      kind = case mod(k, 3) when 0 then 2 when 1 then 5 else 3 end;
      insert into "pvlhseis" ("Aa", "Parastatiko", "Kvdikospelath", "Hmeromhnia", "Ariumospar")
        values (:doc, :kind, mod(:k, 4) + 1, dateadd(mod(:k, 700) day to timestamp '2024-01-01 10:00:00'), :doc);
    end
    i = i + 1;
    insert into "grammes" ("Aa", "Aapar", "Eidos", "KvdikosEidoys", "PerigrafhEidoys", "Posothta", "Timh",
                           "Ekptvsh", "fpa_", "Monada")
      values (:i, :doc, :item, 'E' || :item, 'ITEM ' || :item, 1 + mod(:k, 7), 12.4, mod(:k, 3) * 5, 24, 1);
    insert into "kinhseis" ("Grammh", "aapar", "Baros") values (:i, :doc, 0.5);
  end
end)sql";

// A program folder whose central database holds the demo rows and `lines` lines.
struct Installation {
    QTemporaryDir home;
    std::unique_ptr<DataModule> dbs;
    std::unique_ptr<Calculations> calc;
    double fill_seconds = 0;

    Installation(int lines, Notifier& notifier)
    {
        QDir().mkpath(home.filePath("dbs"));
        fb::ConnectParams params;
        params.path = home.filePath("dbs/main.fdb");
        {
            const auto start = Clock::now();
            fb::Attachment db = create_erp_database(params, true);
            fb::Transaction tr(db);
            fb::Statement fill(tr, QString::fromLatin1(fill_block));
            fill.bind_all({lines, lines_per_document, lines / item_lines});
            fill.execute();
            tr.commit();
            // The data module recalculates index statistics every week; a
            // database of this size has them.
            for (const ErpIndex& ix : erp_indexes())
                db.execute_immediate(QStringLiteral("set statistics index \"ix_%1_%2\"").arg(ix.table, ix.column));
            db.detach();
            fill_seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        StartOptions options;
        options.home = home.path();
        options.user = QStringLiteral("bench");
        options.notifier = &notifier;
        dbs = std::make_unique<DataModule>(options);
        calc = std::make_unique<Calculations>(*dbs);
        dbs->start();
        calc->apo = dbs->first_document_time();
        calc->ews = QDateTime::currentDateTime();
    }
};

struct Timing {
    double median_ms = 0;
    double mean_ms = 0;
};

template <typename F>
Timing time_calls(int calls, F&& call)
{
    for (int i = 0; i < 10; ++i)  // prepared statements and caches warm
        call();
    std::vector<double> ms;
    ms.reserve(calls);
    for (int i = 0; i < calls; ++i) {
        const auto start = Clock::now();
        call();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    Timing t;
    for (double m : ms)
        t.mean_ms += m / calls;
    std::nth_element(ms.begin(), ms.begin() + calls / 2, ms.end());
    t.median_ms = ms[calls / 2];
    return t;
}

struct Result {
    int lines = 0;
    double fill_seconds = 0;
    Timing analysis;
    Timing shown;
    Timing floor;
    double sold = 0, bought = 0, sales = 0, purchases = 0;
};

Result measure(int lines, int calls, Notifier& notifier)
{
    Installation inst(lines, notifier);
    Result r;
    r.lines = lines;
    r.fill_seconds = inst.fill_seconds;
    Calculations& calc = *inst.calc;
    r.analysis = time_calls(calls, [&] { calc.analyse_item(QStringLiteral("1"), -1, -1, QString()); });
    r.sold = calc.pvlhseis_pos;
    r.bought = calc.agores_pos;
    r.sales = calc.c_pvlhseis;
    r.purchases = calc.c_agores;
    DatasetObserver window;
    Dataset& times = (*inst.dbs)[QStringLiteral("times")];
    times.add_observer(&window);
    r.shown = time_calls(calls, [&] { calc.analyse_item(QStringLiteral("1"), -1, -1, QString()); });
    times.remove_observer(&window);
    if (calc.pvlhseis_pos != r.sold || calc.agores_pos != r.bought || calc.c_pvlhseis != r.sales
        || calc.c_agores != r.purchases)
        std::fprintf(stderr, "the figures with the lines shown differ\n");

    Database& db = inst.dbs->database();
    const QString floor_sql = QStringLiteral(
        "select \"grammes\".\"Aa\", \"Posothta\", \"Timh\", \"Xrevstiko\", \"Emf_timvn\" "
        "from \"grammes\", \"pvlhseis\", \"eidhpar\", \"pelates\" where \"grammes\".\"Eidos\"=? "
        "and \"grammes\".\"Aapar\"=\"pvlhseis\".\"Aa\" and \"eidhpar\".\"Aa\"=\"pvlhseis\".\"Parastatiko\" "
        "and \"pelates\".\"Aa\"=\"pvlhseis\".\"Kvdikospelath\"");
    int rows = 0;
    r.floor = time_calls(calls, [&] {
        rows = 0;
        db.with_transaction([&](fb::Transaction& tr) { db.run(tr, floor_sql, {1}, [&](fb::Statement&) { ++rows; }); });
    });
    if (rows != item_lines)
        std::fprintf(stderr, "the floor read %d lines instead of %d\n", rows, item_lines);
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    const int calls = argc > 1 ? std::atoi(argv[1]) : 300;
    const int small_lines = argc > 3 ? std::atoi(argv[2]) : 20000;
    const int large_lines = argc > 3 ? std::atoi(argv[3]) : 500000;

    QTemporaryDir appdata;
    qputenv("APPDATA", appdata.path().toUtf8());
    ConsoleNotifier notifier;
    const Result small = measure(small_lines, calls, notifier);
    const Result large = measure(large_lines, calls, notifier);

    for (const Result& r : {small, large}) {
        std::printf("%7d lines (filled in %.1f s): analysis of the item's %d lines %.3f ms a call (median; mean %.3f), "
                    "floor (its lines joined) %.3f ms, analysis/floor %.2f (goal <= 1.3); with its lines shown %.3f ms\n",
                    r.lines, r.fill_seconds, item_lines, r.analysis.median_ms, r.analysis.mean_ms, r.floor.median_ms,
                    r.analysis.median_ms / r.floor.median_ms, r.shown.median_ms);
    }
    std::printf("large/small: analysis %.2f (goal <= 1.5), floor %.2f; slowest call %.3f ms (goal <= 3 ms)\n",
                large.analysis.median_ms / small.analysis.median_ms, large.floor.median_ms / small.floor.median_ms,
                std::max(small.analysis.median_ms, large.analysis.median_ms));
    const bool same = small.sold == large.sold && small.bought == large.bought && small.sales == large.sales
                      && small.purchases == large.purchases;
    std::printf("figures of the item: sold %g, bought %g, sales %g, purchases %g%s\n", small.sold, small.bought,
                small.sales, small.purchases, same ? " (the same in both)" : " (DIFFERENT in the large database)");
    return same ? 0 : 1;
}
