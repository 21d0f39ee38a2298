/*
 * Gives each test a program folder of its own and starts the data module on it. SetUp skips the
 * test when no test database is available and points APPDATA at a temporary folder. It then copies
 * the demo database to home/dbs/main.fdb, inserts twelve extra eidhpar rows and only then calls
 * restart(), which builds the DataModule and the Calculations that every other helper reaches
 * through dbs. The add_* helpers write rows with dbs->database().exec under keys drawn from
 * generators, not through a dataset. TearDown destroys calc before dbs because calc is built on
 * *dbs.
 */
#include "calc/data_module_fixture.h"

#include <QDir>
#include <QFile>

#include "data/schema.h"
#include "support/program_folder.h"
#include "support/test_database.h"

namespace qb::test {

// With nullopt the value must equal a default-constructed QVariant, which is stricter than
// is_null. Otherwise the field must be non-null and within 1e-9 of want, so 52.0800000001 passes
// for 52.08.
void expect_number(const Dataset& data, const QString& field, std::optional<double> want)
{
    // Names the field in any failure below, since one test checks many fields in a row.
    SCOPED_TRACE(field.toStdString());
    if (!want) {
        EXPECT_EQ(data.value(field), QVariant());
        return;
    }
    EXPECT_FALSE(data.is_null(field));
    EXPECT_NEAR(data.as_float(field), *want, 1e-9);
}

void DataModuleTest::SetUp()
{
    QString why;
    // GTEST_SKIP here ends only this SetUp, so a derived fixture must test IsSkipped() before
    // going on, as DocumentTotals does.
    if (!TestDatabase::available(&why))
        GTEST_SKIP() << why.toStdString();
    // Anything read from APPDATA by the code under test then points into this test's temporary
    // folder.
    qputenv("APPDATA", appdata.path().toUtf8());
    // QFile::copy creates no directories and fails when the target exists, so the folder is made
    // first and the file must not be there yet.
    QDir().mkpath(home.filePath("dbs"));
    fb::ConnectParams params;
    params.path = home.filePath("dbs/main.fdb");
    // A copy of the demo database made once for the run, with the types added.
    ASSERT_TRUE(QFile::copy(demo_database(), params.path));
    {
        fb::Attachment db(params);
        fb::Transaction tr(db);
        // Seira is fixed to '', Ariumos and Tameio to 1. The six placeholders take, in order, Aa,
        // Parastatiko, Xrevstiko, Emf_timvn, Paradosh and related_products.
        fb::Statement insert(tr, QStringLiteral(
            "insert into \"eidhpar\" (\"Aa\", \"Parastatiko\", \"Seira\", \"Ariumos\", \"Tameio\", \"Xrevstiko\", "
            "\"Emf_timvn\", \"Paradosh\", \"related_products\") values (?, ?, '', 1, 1, ?, ?, ?, ?)"));
        // Tuple order matches the placeholders. For example, headers_only binds Aa 20, its title,
        // Xrevstiko 1, Emf_timvn 1, Paradosh 0 and related_products 2.
        const std::tuple<int, const char*, int, int, int, int> types[] = {
            {purchase_credit, "ΠΙΣΤΩΤΙΚΟ ΠΡΟΜΗΘΕΥΤΗ", 1, 2, 0, 0},
            {vat_only_sale, "ΔΙΑΦΟΡΑ ΦΠΑ ΠΩΛΗΣΗΣ", 1, 3, 0, 0},
            {vat_only_purchase, "ΔΙΑΦΟΡΑ ΦΠΑ ΑΓΟΡΑΣ", 0, 3, 0, 0},
            {kind5, "ΕΞΟΔΑ", 5, 1, 0, 0},
            {kind6, "ΕΣΟΔΑ", 6, 1, 0, 0},
            {credit_kind2, "ΕΙΣΠΡΑΞΗ", 2, 1, 0, 0},
            {debit_kind3, "ΧΡΕΩΣΤΙΚΟ", 3, 1, 0, 0},
            {excluded_kind4, "ΠΡΟΣΦΟΡΑ", 4, 1, 0, 0},
            {incoming_no_prices, "ΔΕΛΤΙΟ ΠΑΡΑΛΑΒΗΣ", 0, 0, 0, 0},
            {headers_only, "ΣΥΝΔΥΑΣΜΟΙ ΚΕΦΑΛΙΔΕΣ", 1, 1, 0, 2},
            {parts_only, "ΣΥΝΔΥΑΣΜΟΙ ΜΕΡΗ", 1, 1, 0, 3},
            {with_recipients, "ΤΙΜΟΛΟΓΙΟ ΜΕ ΠΑΡΑΛΗΠΤΕΣ", 1, 1, 1, 0},
        };
        for (const auto& [aa, title, kind, mode, paradosh, related] : types) {
            // The titles are UTF-8 byte literals, so they are converted before binding.
            insert.bind_all({aa, QString::fromUtf8(title), kind, mode, paradosh, related});
            insert.execute();
        }
        // The commit and detach happen inside this block, so the statement, transaction and
        // attachment are all gone before restart() opens the same file.
        tr.commit();
        db.detach();
    }

    restart();
}

void DataModuleTest::restart()
{
    // calc holds a reference to *dbs, so it goes first. Reversing these two resets would leave
    // calc pointing at a destroyed module.
    calc.reset();
    dbs.reset();
    StartOptions options;
    options.home = home.path();
    options.user = QStringLiteral("john");
    options.notifier = &notifier;
    // notifier is a member declared before dbs, so it outlives the module that is given its
    // address.
    dbs = std::make_unique<DataModule>(options);
    // Attached before start-up, as the program does, so that rows read then are calculated.
    calc = std::make_unique<Calculations>(*dbs);
    dbs->start();
}

void DataModuleTest::TearDown()
{
    calc.reset();
    dbs.reset();
}

void DataModuleTest::use_type(int type)
{
    // Fails the current test with the type number when the demo and the SetUp inserts hold no such
    // type.
    ASSERT_TRUE(ds("eidhpar").locate(QStringLiteral("Aa"), type)) << "document type " << type;
}

qint64 DataModuleTest::next(const char* sequence)
{
    // Each call takes a fresh value from the named generator, so two calls never return the same
    // key.
    return dbs->database().next_sequence_value(QLatin1String(sequence));
}

int DataModuleTest::add_document(int type, const QVariant& date, int customer, const QVariant& payment,
                                 const QVariant& synolo, const QVariant& synolofpa, const QVariant& number)
{
    // The key is taken before the insert, so the returned Aa is the stored one. Later statements
    // can then refer to the row.
    const int aa = static_cast<int>(next("gen_pvlhseis_id"));
    dbs->database().exec(QStringLiteral("insert into \"pvlhseis\" (\"Aa\", \"Parastatiko\", \"Kvdikospelath\", "
                                         "\"Hmeromhnia\", \"Plhrvmh\", \"synolo_\", \"synolofpa_\", \"Ariumospar\") "
                                         "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                          {aa, type, customer, date, payment, synolo, synolofpa, number});
    return aa;
}

int DataModuleTest::add_line(int document, const QVariant& item, const QString& code, double quantity, double price,
                             double discount, double vat)
{
    const int aa = static_cast<int>(next("gen_grammes_id"));
    // The code is stored as both KvdikosEidoys and PerigrafhEidoys, and Monada is always 1.
    dbs->database().exec(QStringLiteral("insert into \"grammes\" (\"Aa\", \"Aapar\", \"Eidos\", \"KvdikosEidoys\", "
                                         "\"PerigrafhEidoys\", \"Posothta\", \"Timh\", \"Ekptvsh\", \"fpa_\", \"Monada\") "
                                         "values (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                          {aa, document, item, code, code, quantity, price, discount, vat});
    return aa;
}

int DataModuleTest::add_item(const QString& code)
{
    const int aa = static_cast<int>(next("gen_apouhkh_id"));
    // fpaT is always 24 and Monada 1. The description is the Greek prefix followed by the code.
    dbs->database().exec(QStringLiteral("insert into \"apouhkh\" (\"Aa\", \"Kvdikos\", \"Perigrafh\", \"fpaT\", \"Monada\") "
                                         "values (?, ?, ?, 24, 1)"),
                          {aa, code, QStringLiteral("ΕΙΔΟΣ ") + code});
    return aa;
}

Dataset& DataModuleTest::fresh_lines()
{
    Dataset& grammes = ds("grammes");
    // "first 0" returns no rows but keeps the field layout, so grammes is open and empty, ready
    // for appends.
    grammes.execute({QStringLiteral("select first 0 * from \"grammes\"")});
    return grammes;
}

QString DataModuleTest::log_text() const
{
    QFile f(dbs->disk_log.log_file_name());
    // Returns an empty string when the log file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace qb::test
