#include <QDate>

#include "calc/data_module_fixture.h"

namespace qb::test {
namespace {

class ItemAnalysis : public DataModuleTest {
protected:
    const QDateTime march{QDate(2025, 3, 10), QTime(11, 30)};
    // A window's grid on the analysis lines: while it is there, the analysis fills times.
    DatasetObserver window;
    bool shown = false;
    void show_lines(bool on)
    {
        if (on == shown)
            return;
        if (on)
            ds("times").add_observer(&window);
        else
            ds("times").remove_observer(&window);
        shown = on;
    }
    void TearDown() override
    {
        show_lines(false);
        DataModuleTest::TearDown();
    }

    void SetUp() override
    {
        DataModuleTest::SetUp();
        if (IsSkipped())
            return;
        calc->apo = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
        calc->ews = QDateTime::currentDateTime();
    }

    // One document of the type with one line of the item.
    void sold(int item, int type, double quantity, double price, double discount = 0, const QVariant& date = {},
              int customer = 1)
    {
        const int doc = add_document(type, date.isNull() ? QVariant(march) : date, customer);
        add_line(doc, item, QStringLiteral("ITEM-%1").arg(item), quantity, price, discount);
    }

    struct Figures {
        double pvlhseis_pos, c_pvlhseis, agores_pos, c_agores;
    };
    void expect_figures(const Figures& want)
    {
        EXPECT_DOUBLE_EQ(calc->pvlhseis_pos, want.pvlhseis_pos);
        EXPECT_DOUBLE_EQ(calc->c_pvlhseis, want.c_pvlhseis);
        EXPECT_DOUBLE_EQ(calc->agores_pos, want.agores_pos);
        EXPECT_DOUBLE_EQ(calc->c_agores, want.c_agores);
        EXPECT_DOUBLE_EQ(calc->summ_synolo_poso, want.agores_pos - want.pvlhseis_pos);
    }
    void analyse(int item) { calc->analyse_item(QString::number(item), -1, -1, QString()); }

    // The figures as the analysis computed them before it joined the lines once:
    // the line query in times, then the aggregate over that whole query.
    Figures two_query_figures(int item)
    {
        show_lines(true);
        analyse(item);
        const QStringList aggregate_over_lines{
            R"sql(select)sql",
            R"sql(count("Aapar") countall,)sql",
            R"sql(sum(case when ("Xrevstiko"=0 and "Emf_timvn"=2) or ("Xrevstiko"=1 and "Emf_timvn"<>2) then "Posothta" else 0 end) pvlhseis_pos,)sql",
            R"sql(sum(case when ("Xrevstiko"=0 and "Emf_timvn"<>2) or ("Xrevstiko"=1 and "Emf_timvn"=2) then "Posothta" else 0 end) agores_pos,)sql",
            R"sql(sum(case when ("Emf_timvn"=1 and ("Xrevstiko"=0 or "Xrevstiko"=5)) or ("Emf_timvn"=2 and ("Xrevstiko"=1 or "Xrevstiko"=6)) then sum1 else 0 end) c_agores,)sql",
            R"sql(sum(case when ("Emf_timvn"=1 and ("Xrevstiko"=1 or "Xrevstiko"=6)) or ("Emf_timvn"=2 and ("Xrevstiko"=0 or "Xrevstiko"=5)) then sum1 else 0 end) c_pvlhseis)sql",
            R"sql(from ()sql",
        };
        Dataset& genquery = ds("genquery");
        genquery.set_param("bashaa", item);
        genquery.set_param("apo", calc->apo.date());
        genquery.set_param("ews", calc->ews.date());
        genquery.execute(aggregate_over_lines + ds("times").sql() + QStringList{")"});
        return {genquery.as_float("pvlhseis_pos"), genquery.as_float("c_pvlhseis"), genquery.as_float("agores_pos"),
                genquery.as_float("c_agores")};
    }
    // Both ways of the analysis give exactly (to the last bit) the figures of before.
    void expect_as_before(int item)
    {
        const Figures before = two_query_figures(item);
        for (const bool with_window : {false, true}) {
            SCOPED_TRACE(with_window ? "lines shown" : "sums only");
            show_lines(with_window);
            analyse(item);
            EXPECT_EQ(calc->pvlhseis_pos, before.pvlhseis_pos);
            EXPECT_EQ(calc->c_pvlhseis, before.c_pvlhseis);
            EXPECT_EQ(calc->agores_pos, before.agores_pos);
            EXPECT_EQ(calc->c_agores, before.c_agores);
            EXPECT_EQ(calc->summ_synolo_poso, before.agores_pos - before.pvlhseis_pos);
        }
    }
};

TEST_F(ItemAnalysis, SalesPurchasesAndASalesReturn)
{
    const int item = add_item(QStringLiteral("X1"));
    sold(item, sales_invoice, 3, 10, 10);
    sold(item, purchase_invoice, 5, 6);
    analyse(item);
    expect_figures({3, 27, 5, 30});

    sold(item, sales_credit, 1, 10);
    analyse(item);
    expect_figures({2, 17, 5, 30});
}

// Quantity 2 at 10 on one document of each kind.
TEST_F(ItemAnalysis, SignRulesOfTheDocumentKinds)
{
    struct Case {
        const char* name;
        int type;
        Figures want;
    };
    const Case cases[] = {
        {"sales invoice", sales_invoice, {2, 20, 0, 0}},
        {"sales credit note: goods back in", sales_credit, {-2, -20, 0, 0}},
        {"purchase invoice", purchase_invoice, {0, 0, 2, 20}},
        {"purchase credit note: goods back out", purchase_credit, {0, 0, -2, -20}},
        {"kind 5 counts in purchase values only", kind5, {0, 0, 0, 20}},
        {"kind 6 counts in sales values only", kind6, {0, 20, 0, 0}},
        {"delivery note without prices", delivery_note, {2, 0, 0, 0}},
        {"goods received without prices", incoming_no_prices, {0, 0, 2, 0}},
        {"VAT-only sale", vat_only_sale, {2, 0, 0, 0}},
        {"VAT-only purchase", vat_only_purchase, {0, 0, 2, 0}},
        {"a ledger kind (2) counts nothing", credit_kind2, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int item = add_item(QString::fromUtf8(c.name).left(20));
        sold(item, c.type, 2, 10);
        for (const bool with_window : {false, true}) {
            SCOPED_TRACE(with_window ? "lines shown" : "sums only");
            show_lines(with_window);
            analyse(item);
            expect_figures(c.want);
        }
        EXPECT_EQ(ds("times").record_count(), 1);
        show_lines(false);
    }
}

TEST_F(ItemAnalysis, OnlyDatedCodedLinesOfTheItemInsideTheWindowCount)
{
    const int item = add_item(QStringLiteral("W1"));
    const int other = add_item(QStringLiteral("W2"));
    const QDate today = QDate::currentDate();
    // Quantities are powers of two: the sold quantity tells which lines counted.
    sold(item, sales_invoice, 1, 1);                                                   // counts
    sold(item, sales_invoice, 2, 1, 0, QDateTime(today, QTime(23, 59, 59)));          // today, after now: counts
    sold(item, sales_invoice, 4, 1, 0, QDateTime(QDate(2025, 1, 1), QTime(0, 0)));    // the first day: counts
    sold(item, sales_invoice, 8, 1, 0, QDateTime(today.addDays(1), QTime(0, 0, 1)));  // tomorrow
    sold(item, sales_invoice, 16, 1, 0, QDateTime(QDate(2024, 12, 31), QTime(23, 59)));  // before the window
    const int undated = add_document(sales_invoice, QVariant());
    add_line(undated, item, QStringLiteral("W1"), 32, 1);
    const int blank_code = add_document(sales_invoice, march);
    add_line(blank_code, item, QString(), 64, 1);
    sold(other, sales_invoice, 128, 1);
    // A document of a customer that is not in the table is a sale all the same
    // (a guest's order, a code the ERP lacks).
    sold(item, sales_invoice, 256, 1, 0, {}, 999);

    show_lines(true);
    analyse(item);
    EXPECT_DOUBLE_EQ(calc->pvlhseis_pos, 1 + 2 + 4 + 256);
    EXPECT_EQ(ds("times").record_count(), 4);
}

TEST_F(ItemAnalysis, TheItemIdAsGiven)
{
    const int item = add_item(QStringLiteral("S1"));
    sold(item, sales_invoice, 3, 10);
    struct Case {
        const char* name;
        QString id;
        double sold;
    };
    const Case cases[] = {
        {"plain", QString::number(item), 3},
        {"with semicolons", ";" + QString::number(item) + ";", 3},
        {"with blanks", " " + QString::number(item) + " ", 3},
        {"empty", QString(), 0},
        {"only semicolons", QStringLiteral(";;"), 0},
        {"not a number", QStringLiteral("abc"), 0},
        {"an item never sold or bought", QString::number(add_item(QStringLiteral("S2"))), 0},
    };
    for (const bool with_window : {false, true}) {
        show_lines(with_window);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(with_window ? "lines shown" : "sums only");
            calc->summ_synolo_poso = 99;
            calc->agores_pos = calc->c_agores = 99;
            calc->analyse_item(c.id, -1, -1, QString());
            EXPECT_DOUBLE_EQ(calc->pvlhseis_pos, c.sold);
            EXPECT_DOUBLE_EQ(calc->c_pvlhseis, c.sold * 10);
            EXPECT_DOUBLE_EQ(calc->agores_pos, 0);
            EXPECT_DOUBLE_EQ(calc->c_agores, 0);
            EXPECT_DOUBLE_EQ(calc->summ_synolo_poso, -c.sold);
        }
    }
}

TEST_F(ItemAnalysis, DetailRowsOnePerLine)
{
    const int item = add_item(QStringLiteral("D1"));
    // Two equal lines on one document stay two rows.
    const int doc = add_document(sales_invoice, march, 2);
    const int first_line = add_line(doc, item, QStringLiteral("D1"), 2, 10, 10);
    add_line(doc, item, QStringLiteral("D1"), 2, 10, 10);
    sold(item, sales_credit, 1, 10, 0, QDateTime(QDate(2025, 3, 11), QTime(9, 0)), 1);
    // The first line's movement: its shelf shows in the analysis.
    dbs->database().exec(QStringLiteral("insert into \"kinhseis\" (\"Grammh\", \"Uesh\") values (?, ?)"),
                          {first_line, QStringLiteral("Β-3")});

    show_lines(true);
    analyse(item);
    Dataset& times = ds("times");
    ASSERT_EQ(times.record_count(), 3);
    times.first();
    EXPECT_EQ(times.as_string(QStringLiteral("Uesh")), QStringLiteral("Β-3"));
    expect_number(times, QStringLiteral("posothta"), 2);
    expect_number(times, QStringLiteral("sum1"), 18);
    expect_number(times, QStringLiteral("kauarh"), 9);
    expect_number(times, QStringLiteral("mefpa"), 22.32);
    // A company name is shown as it is.
    EXPECT_EQ(times.as_string(QStringLiteral("epvnymia_")), QStringLiteral("ΝΙΚΟΛΑΟΥ ΜΑΡΙΑ ΚΑΦΕΚΟΠΤΕΙΟ"));
    times.last();
    // The credit note: negative, and the customer without company name shown surname first.
    expect_number(times, QStringLiteral("posothta"), -1);
    expect_number(times, QStringLiteral("sum1"), -10);
    EXPECT_EQ(times.as_string(QStringLiteral("epvnymia_")), QStringLiteral("ΠΑΠΑΔΟΠΟΥΛΟΣ ΓΕΩΡΓΙΟΣ"));
    expect_figures({3, 26, 0, 0});
}

// The sums asked of the database and the sums taken from the lines a window is
// given agree to the last bit with the two queries of before, for documents of
// every kind and price mode, with discounts, and with lines that must not
// count: undated, without a customer, without an item code.
TEST_F(ItemAnalysis, BothWaysGiveTheFiguresOfTheTwoQueriesForEveryKindOfDocument)
{
    // A type for every direction and price mode, and one with neither set.
    std::vector<std::pair<int, QString>> types;
    int next_type = 100;
    for (const QVariant& kind : {QVariant(0), QVariant(1), QVariant(5), QVariant(6), QVariant()})
        for (const QVariant& mode : {QVariant(0), QVariant(1), QVariant(2), QVariant(3), QVariant()}) {
            if (kind.isNull() != mode.isNull())
                continue;
            dbs->database().exec(QStringLiteral("insert into \"eidhpar\" (\"Aa\", \"Parastatiko\", \"Seira\", "
                                                 "\"Ariumos\", \"Tameio\", \"Xrevstiko\", \"Emf_timvn\") "
                                                 "values (?, ?, '', 1, 1, ?, ?)"),
                                  {next_type, QStringLiteral("ΤΥΠΟΣ %1").arg(next_type), kind, mode});
            types.emplace_back(next_type++, QStringLiteral("Xrevstiko %1, Emf_timvn %2")
                                                .arg(kind.isNull() ? "-" : kind.toString(), mode.isNull() ? "-" : mode.toString()));
        }
    // Amounts that binary fractions cannot hold, so that the order of adding shows.
    struct Line {
        const char* name;
        double quantity, price, discount;
        QVariant date;
        int customer;
        const char* code;
    };
    const QDateTime april(QDate(2025, 4, 2), QTime(8, 15));
    const Line lines[] = {
        {"plain", 3, 12.4, 0, march, 1, "MIX"},
        {"with a discount", 0.7, 19.99, 7.5, april, 2, "MIX"},
        {"a fraction of a piece", 0.1, 0.3, 33.3, march, 1, "MIX"},
        {"undated", 5, 11.1, 0, QVariant(), 1, "MIX"},
        {"without a customer", 7, 13.7, 0, march, 0, "MIX"},
        {"without an item code", 11, 2.2, 0, march, 1, ""},
    };
    const int mixed = add_item(QStringLiteral("MIX"));
    for (const auto& [type, name] : types) {
        SCOPED_TRACE(name.toStdString());
        const int item = add_item(name.left(20));
        for (const Line& l : lines) {
            for (const int target : {item, mixed}) {
                const int doc = add_document(type, l.date, l.customer);
                add_line(doc, target, QString::fromLatin1(l.code), l.quantity, l.price, l.discount);
            }
        }
        expect_as_before(item);
        EXPECT_EQ(ds("times").record_count(), 4);  // dated and with a code, with a customer or without
    }

    // Every kind on one item: many sums of many signs, added in one order.
    expect_as_before(mixed);
    const Figures aggregate = two_query_figures(mixed);
    // Worked: each type counts 10.8 pieces (3 + 0.7 + 0.1, and 7 on the document
    // without a customer); out on modes 0, 1, 3 of kind 1 less back in on credit
    // notes of kind 0, and the mirror image for purchases. Every value on one
    // side has its credit note on the other: the values cancel.
    EXPECT_NEAR(aggregate.pvlhseis_pos, 21.6, 1e-9);
    EXPECT_NEAR(aggregate.agores_pos, 21.6, 1e-9);
    EXPECT_NEAR(aggregate.c_pvlhseis, 0, 1e-9);
    EXPECT_NEAR(aggregate.c_agores, 0, 1e-9);

    // Nobody looks any longer: times is not left holding an earlier item's lines.
    show_lines(false);
    analyse(mixed);
    EXPECT_FALSE(ds("times").active());
}

}  // namespace
}  // namespace qb::test
