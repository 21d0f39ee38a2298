// The dataset layer's cost of writing and reading rows, each figure beside the
// floor it is compared with, measured in the same run on the same database:
//   (a) rows appended through a dataset, one unit of work (transaction) each,
//       beside a prepared insert committed per row;
//   (b) rows appended through a dataset in one unit of work, beside a prepared
//       insert in one transaction;
//   (c) opening a dataset of many rows: rows per second and the memory it holds.
// The rows are document lines ("grammes") as the ERP declares them.
//   bench_dataset [rows_a rows_b rows_c]    defaults: 10000 20000 100000

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>

#include "data/database.h"
#include "data/dataset.h"
#include "data/schema.h"

using namespace qb;
using Clock = std::chrono::steady_clock;

namespace {

long status_kib(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(static_cast<int>(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

double seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const char* insert_sql =
    "insert into \"grammes\" (\"Aa\", \"Aapar\", \"Eidos\", \"KvdikosEidoys\", \"PerigrafhEidoys\", \"Posothta\", "
    "\"Timh\", \"Ekptvsh\", \"fpa_\", \"Monada\", \"order\") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

std::vector<QVariant> line_values(int aa)
{
    return {aa, aa / 10, 1 + aa % 50, QStringLiteral("E%1").arg(aa % 50, 5, 10, QChar('0')),
            QStringLiteral("Είδος αποθήκης %1").arg(aa % 50), 1.0 + aa % 7, 12.40, 0.0, 24.0, 1, 10 * (aa % 10 + 1)};
}

void fill(Dataset& grammes, int aa)
{
    static const char* names[] = {"Aa", "Aapar", "Eidos", "KvdikosEidoys", "PerigrafhEidoys", "Posothta",
                                  "Timh", "Ekptvsh", "fpa_", "Monada", "order"};
    const std::vector<QVariant> values = line_values(aa);
    for (std::size_t i = 0; i < values.size(); ++i)
        grammes.set_value(QLatin1String(names[i]), values[i]);
}

}  // namespace

int main(int argc, char** argv)
{
    const int rows_a = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rows_b = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int rows_c = argc > 3 ? std::atoi(argv[3]) : 100000;

    QTemporaryDir dir;
    fb::ConnectParams params;
    params.path = dir.filePath("bench.fdb");
    create_erp_database(params, false).detach();
    Database db(params);
    db.connect();
    const DatasetDecl* decl = find_dataset_declaration(QStringLiteral("grammes"));
    int next_aa = 1;
    auto clear = [&] { db.exec(QStringLiteral("delete from \"grammes\"")); };

    // (a) one transaction per row.
    double plain_a = 0, dataset_a = 0;
    {
        fb::Transaction prepare(db.attachment());
        fb::Statement insert(prepare, QString::fromLatin1(insert_sql));
        prepare.commit();
        plain_a = seconds([&] {
            for (int i = 0; i < rows_a; ++i) {
                fb::Transaction tr(db.attachment());
                insert.use_transaction(tr);
                insert.bind_all(line_values(next_aa++));
                insert.execute();
                tr.commit();
            }
        });
    }
    clear();
    {
        Dataset grammes(*decl, &db);
        grammes.set_cached_updates(false);
        grammes.open();
        dataset_a = seconds([&] {
            for (int i = 0; i < rows_a; ++i)
                db.unit_of_work([&] {
                    grammes.append();
                    fill(grammes, next_aa++);
                    grammes.post();
                });
        });
    }
    clear();

    // (b) all rows in one transaction.
    double plain_b = 0, dataset_b = 0;
    {
        fb::Transaction tr(db.attachment());
        fb::Statement insert(tr, QString::fromLatin1(insert_sql));
        plain_b = seconds([&] {
            for (int i = 0; i < rows_b; ++i) {
                insert.bind_all(line_values(next_aa++));
                insert.execute();
            }
            tr.commit();
        });
    }
    clear();
    {
        Dataset grammes(*decl, &db);
        grammes.set_cached_updates(false);
        grammes.open();
        dataset_b = seconds([&] {
            db.unit_of_work([&] {
                for (int i = 0; i < rows_b; ++i) {
                    grammes.append();
                    fill(grammes, next_aa++);
                    grammes.post();
                }
            });
        });
    }
    clear();

    // (c) opening many rows.
    {
        fb::Transaction tr(db.attachment());
        fb::Statement insert(tr, QString::fromLatin1(insert_sql));
        for (int i = 0; i < rows_c; ++i) {
            insert.bind_all(line_values(next_aa++));
            insert.execute();
        }
        tr.commit();
    }
    const long rss_before = status_kib("VmRSS:");
    DatasetDecl all = *decl;
    all.sql = {QStringLiteral("select * from \"grammes\"")};
    Dataset grammes(all, &db);
    const double open_c = seconds([&] { grammes.open(); });
    const long rss_after = status_kib("VmRSS:");
    const long peak = status_kib("VmHWM:");

    std::printf("(a) %d rows, one unit of work each: dataset %.2f s, prepared insert + commit %.2f s, ratio %.2f (goal <= 1.3)\n",
                rows_a, dataset_a, plain_a, dataset_a / plain_a);
    std::printf("(b) %d rows in one unit of work:    dataset %.2f s, prepared insert in one transaction %.2f s, ratio %.2f (goal <= 1.5)\n",
                rows_b, dataset_b, plain_b, dataset_b / plain_b);
    std::printf("(c) opening %d rows: %.2f s, %.0f rows/s; memory held by the rows %.1f MiB (%.0f bytes a row), process peak %.1f MiB\n",
                grammes.record_count(), open_c, grammes.record_count() / open_c, (rss_after - rss_before) / 1024.0,
                (rss_after - rss_before) * 1024.0 / std::max(1, grammes.record_count()), peak / 1024.0);
    return 0;
}
