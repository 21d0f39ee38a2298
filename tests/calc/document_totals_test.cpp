/*
 * Tests Calculations::sum_document, which totals the grammes lines of the current pvlhseis row,
 * writes the figures into that row and returns them. Each test starts from one sales invoice
 * stored with add_document. That invoice is loaded alone into pvlhseis, eidhpar is positioned on
 * its type and grammes is opened empty. Lines are then appended and posted through the grammes
 * dataset. Cases check net and gross sums, charge lines, weights and volumes from movements, and
 * the overall discount. They also cover the document type's price mode and line filters, when sums
 * are skipped, and how a line still being typed is handled.
 */
#include <QDate>

#include "calc/data_module_fixture.h"
#include "data/schema.h"

namespace qb::test {
namespace {

using std::nullopt;

class DocumentTotals : public DataModuleTest {
protected:
    // Aa of the document under test, set in SetUp.
    int document = 0;

    void SetUp() override
    {
        DataModuleTest::SetUp();
        // A skip in the base SetUp leaves dbs null, so nothing below may run.
        if (IsSkipped())
            return;
        // sum_document follows the eidhpar row in view, so the type is chosen here and changed by
        // use_type within tests.
        use_type(sales_invoice);
        document = add_document(sales_invoice, QDateTime(QDate(2025, 4, 1), QTime(12, 0)));
        load_document();
        fresh_lines();
    }

    void load_document()
    {
        Dataset& p = ds("pvlhseis");
        // The parameter narrows pvlhseis to this one document; the ASSERT guards against the
        // insert having failed.
        p.set_param(QStringLiteral("doc"), document);
        p.execute({QStringLiteral("select * from \"pvlhseis\" where \"Aa\"=:doc")});
        ASSERT_EQ(p.record_count(), 1);
    }

    // A line of the document, stored through the line dataset.
    void line(const QString& code, double quantity, double price, double discount = 0, double vat = 24, int unit = 1,
              const QVariant& type = {})
    {
        // Posted through the dataset rather than written with add_line, so the line appears in
        // grammes without reopening it.
        Dataset& g = ds("grammes");
        g.append();
        g.set_value(QStringLiteral("Aapar"), document);
        g.set_value(QStringLiteral("KvdikosEidoys"), code);
        g.set_value(QStringLiteral("Posothta"), quantity);
        g.set_value(QStringLiteral("Timh"), price);
        g.set_value(QStringLiteral("Ekptvsh"), discount);
        g.set_value(QStringLiteral("fpa_"), vat);
        g.set_value(QStringLiteral("Monada"), unit);
        // type defaults to a null QVariant. LinesLeftOut passes 0, 1, 2, 3 and −1 to test how line
        // types are filtered.
        g.set_value(QStringLiteral("type"), type);
        g.post();
    }

    double total(const char* field) { return ds("pvlhseis").as_float(QLatin1String(field)); }
};

TEST_F(DocumentTotals, GoodsAndAShippingCharge)
{
    // 3×10 less 10 % is 27 net; adding 24 % VAT gives 33.48 gross.
    line(QStringLiteral("EL-001"), 3, 10, 10);  // 27 net, 33.48 gross
    // Its movement: 2 kg and 0.5 l per piece.
    Dataset& kinhseis = ds("kinhseis");
    kinhseis.append();
    // Ties the movement to the line just posted, which is still current in grammes.
    kinhseis.set_value(QStringLiteral("Grammh"), ds("grammes").value(QStringLiteral("Aa")));
    kinhseis.set_value(QStringLiteral("Baros"), 2.0);
    kinhseis.set_value(QStringLiteral("Ogkos"), 0.5);
    kinhseis.post();
    line(QStringLiteral("ME-045"), 1, 10);                                  // 10 net, 12.40 gross
    // Worked totals: synolofpa_ 27+10+5 = 42 and synolo_ 33.48+12.40+6.20 = 52.08. The charge-unit
    // line alone makes loipes_ 5 and is left out of synoloposothtas_, which is 3+1 = 4. synolonpe_
    // is the sum before discounts, 30+10+5 = 45. baros_syn is 2 kg×3 = 6 and ogkos_syn is 0.5×3 =
    // 1.5.
    line(QStringLiteral("SHIP"), 1, 5, 0, 24, erp_first_charge_unit);       // 5 net, 6.20 gross

    ASSERT_TRUE(calc->sum_document(ds("pvlhseis"), ds("grammes"), true));
    Dataset& p = ds("pvlhseis");
    // sum_document leaves pvlhseis in Edit. The post stores the figures, and the reload shows they
    // were written.
    EXPECT_EQ(p.state(), DatasetState::Edit);
    p.post();
    load_document();  // as stored
    expect_number(p, QStringLiteral("synolofpa_"), 42);
    expect_number(p, QStringLiteral("synolo_"), 52.08);
    expect_number(p, QStringLiteral("loipes_"), 5);
    expect_number(p, QStringLiteral("synoloposothtas_"), 4);
    expect_number(p, QStringLiteral("synolonpe_"), 45);
    expect_number(p, QStringLiteral("synolikopososto"), 100 - 4200.0 / 45);
    expect_number(p, QStringLiteral("baros_syn"), 6);
    expect_number(p, QStringLiteral("ogkos_syn"), 1.5);
    expect_number(p, QStringLiteral("embado_syn"), 0);
    expect_number(p, QStringLiteral("ajia_syn"), 0);
}

TEST_F(DocumentTotals, OverallDiscount)
{
    struct Line {
        double quantity, price, discount;
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        double want;
    };
    // synolikopososto is 100 − net×100 / amount before discounts. Line one gives 35.1 of 39, so
    // 10. The last case gives 15 of 20, so 25. When every price is 0, the result is 0 rather than
    // a division by zero.
    const Case cases[] = {
        {"10 % on every line", {{3, 10, 10}, {2, 4.5, 10}}, 10},
        {"no discounts", {{3, 10, 0}, {2, 4.5, 0}}, 0},
        {"all prices 0", {{3, 0, 10}, {2, 0, 0}}, 0},
        {"one line of two discounted", {{1, 10, 50}, {1, 10, 0}}, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying grammes for each case means only that case's lines are summed, and the cancel
        // drops the previous figures from pvlhseis.
        fresh_lines();
        for (const Line& l : c.lines)
            line(QStringLiteral("EL-001"), l.quantity, l.price, l.discount);
        ASSERT_TRUE(calc->sum_document(ds("pvlhseis"), ds("grammes"), true));
        expect_number(ds("pvlhseis"), QStringLiteral("synolikopososto"), c.want);
        ds("pvlhseis").cancel();
    }
}

// The lines are read under an ordinary type; the sums follow the type the
// document has when they are taken.
TEST_F(DocumentTotals, PriceModeOfTheDocumentType)
{
    line(QStringLiteral("EL-001"), 3, 10, 10);  // 27 net, 6.48 VAT
    line(QStringLiteral("ME-045"), 1, 10);      // 10 net, 2.40 VAT
    struct Case {
        const char* name;
        int type;
        double net, gross, discount;
    };
    // Priced: 27+10 = 37 net, 33.48+12.40 = 45.88 gross. VAT only: net 0 and gross is the VAT,
    // 6.48+2.40 = 8.88. Without prices, both are 0. synolonpe_ stays 40 throughout, so a net of 0
    // gives a discount of 100.
    const Case cases[] = {
        {"priced", sales_invoice, 37, 45.88, 100 - 3700.0 / 40},
        {"VAT only: no net amounts, the VAT as gross", vat_only_sale, 0, 8.88, 100},
        {"without prices", delivery_note, 0, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only eidhpar moves; the same lines are summed again under the new type.
        use_type(c.type);
        ASSERT_TRUE(calc->sum_document(ds("pvlhseis"), ds("grammes"), true));
        Dataset& p = ds("pvlhseis");
        expect_number(p, QStringLiteral("synolofpa_"), c.net);
        expect_number(p, QStringLiteral("synolo_"), c.gross);
        expect_number(p, QStringLiteral("synolonpe_"), 40);
        expect_number(p, QStringLiteral("synolikopososto"), c.discount);
        expect_number(p, QStringLiteral("synoloposothtas_"), 4);
        p.cancel();
    }
}

TEST_F(DocumentTotals, LinesLeftOut)
{
    // Each line's net amount is a power of two, so the sum tells which lines counted.
    line(QStringLiteral("A"), 1, 1, 0, 0, 1, QVariant());
    line(QStringLiteral("B"), 1, 2, 0, 0, 1, 0);
    line(QStringLiteral("C"), 1, 4, 0, 0, 1, 1);
    line(QStringLiteral("D"), 1, 8, 0, 0, 1, 2);
    line(QStringLiteral("E"), 1, 16, 0, 0, 1, 3);
    line(QStringLiteral("F"), 1, 32, 0, 0, 1, -1);
    // A line without code, item or description (blanks only) is no line at all.
    line(QStringLiteral("   "), 1, 64, 0, 0);
    struct Case {
        const char* name;
        int type;
        double net;
    };
    // headers_only keeps types null, 0, 1 and −1, giving 1+2+4+32 = 39. parts_only keeps null, 0,
    // 2 and −1, giving 1+2+8+32 = 43.
    const Case cases[] = {
        {"ordinary type: every line", sales_invoice, 63},
        {"combination headers only: positive types other than 1 left out", headers_only, 1 + 2 + 4 + 32},
        {"combination parts only: positive types other than 2 left out", parts_only, 1 + 2 + 8 + 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_type(c.type);
        ASSERT_TRUE(calc->sum_document(ds("pvlhseis"), ds("grammes"), true));
        expect_number(ds("pvlhseis"), QStringLiteral("synolofpa_"), c.net);
        ds("pvlhseis").cancel();
    }
}

TEST_F(DocumentTotals, RecomputedOnlyAfterALineIsStored)
{
    line(QStringLiteral("EL-001"), 2, 10);
    ASSERT_TRUE(calc->sum_document(ds("pvlhseis"), ds("grammes"), true));
    Dataset& p = ds("pvlhseis");
    p.post();
    // With false as the last argument and no line stored since the last sum, nothing is computed:
    // the result is empty and pvlhseis stays in Browse with the old 20.
    EXPECT_FALSE(calc->sum_document(ds("pvlhseis"), ds("grammes"), false));
    EXPECT_EQ(p.state(), DatasetState::Browse);
    expect_number(p, QStringLiteral("synolofpa_"), 20);

    Dataset& g = ds("grammes");
    g.edit();
    g.set_value(QStringLiteral("Posothta"), 5.0);
    g.post();
    // The stored edit makes the same call recompute: 5×10 = 50.
    EXPECT_TRUE(calc->sum_document(ds("pvlhseis"), ds("grammes"), false));
    expect_number(p, QStringLiteral("synolofpa_"), 50);
}

TEST_F(DocumentTotals, ADocumentWithoutLines)
{
    dbs->database().exec(QStringLiteral("update \"pvlhseis\" set \"synolo_\"=9, \"synolofpa_\"=8, "
                                         "\"synoloposothtas_\"=7, \"synolonpe_\"=6, \"loipes_\"=5 where \"Aa\"=?"),
                          {document});
    load_document();
    calc->prv_grammhedit = false;
    // With no lines, synolo_, synolofpa_ and synoloposothtas_ are cleared. synolonpe_ and loipes_
    // keep the stored 6 and 5.
    ASSERT_TRUE(calc->sum_document(ds("pvlhseis"), ds("grammes"), false));
    Dataset& p = ds("pvlhseis");
    expect_number(p, QStringLiteral("synolo_"), 0);
    expect_number(p, QStringLiteral("synolofpa_"), 0);
    expect_number(p, QStringLiteral("synoloposothtas_"), 0);
    expect_number(p, QStringLiteral("synolonpe_"), 6);
    expect_number(p, QStringLiteral("loipes_"), 5);
}

// What sum_document returns is what the row then holds (a blank figure as 0):
// without lines (only three figures cleared, the others as they were) and with them.
TEST_F(DocumentTotals, TheReturnedTotalsAreTheRowsFigures)
{
    // Compares each returned figure with the row through as_float, so a blank row field must match
    // 0.
    const auto expect_row = [&](const qb::DocumentTotals& t) {
        const std::pair<double, const char*> figures[] = {
            {t.synolofpa_, "synolofpa_"}, {t.loipes_, "loipes_"}, {t.synolonpe_, "synolonpe_"},
            {t.synolo_, "synolo_"}, {t.synoloposothtas_, "synoloposothtas_"},
            {t.synolikopososto, "synolikopososto"}, {t.ogkos_syn, "ogkos_syn"}, {t.embado_syn, "embado_syn"},
            {t.baros_syn, "baros_syn"}, {t.ajia_syn, "ajia_syn"},
        };
        for (const auto& [value, field] : figures) {
            SCOPED_TRACE(field);
            EXPECT_DOUBLE_EQ(ds("pvlhseis").as_float(QLatin1String(field)), value);
        }
    };
    dbs->database().exec(QStringLiteral("update \"pvlhseis\" set \"synolo_\"=9, \"synolofpa_\"=8, "
                                         "\"synoloposothtas_\"=7, \"synolonpe_\"=6, \"loipes_\"=5 where \"Aa\"=?"),
                          {document});
    load_document();
    const std::optional<qb::DocumentTotals> without_lines = calc->sum_document(ds("pvlhseis"), ds("grammes"), true);
    ASSERT_TRUE(without_lines);
    // synolofpa_ is cleared to 0 while synolonpe_ keeps the stored 6.
    EXPECT_EQ(without_lines->synolofpa_, 0);
    EXPECT_EQ(without_lines->synolonpe_, 6);
    expect_row(*without_lines);
    ds("pvlhseis").post();

    line(QStringLiteral("EL-001"), 3, 10, 10);
    line(QStringLiteral("SHIP"), 1, 5, 0, 24, erp_first_charge_unit);
    const std::optional<qb::DocumentTotals> with_lines = calc->sum_document(ds("pvlhseis"), ds("grammes"), false);
    ASSERT_TRUE(with_lines);
    // 27 from the discounted line plus the 5 charge; the charge also appears as loipes_.
    EXPECT_DOUBLE_EQ(with_lines->synolofpa_, 32);
    EXPECT_DOUBLE_EQ(with_lines->loipes_, 5);
    expect_row(*with_lines);
}

TEST_F(DocumentTotals, TheLineBeingTypedIsStoredAndANewOneStarted)
{
    line(QStringLiteral("EL-001"), 1, 10);
    line(QStringLiteral("EL-005"), 1, 20);
    Dataset& g = ds("grammes");
    g.append();
    const QVariant typed = g.value(QStringLiteral("Aa"));
    g.set_value(QStringLiteral("Aapar"), document);
    g.set_value(QStringLiteral("KvdikosEidoys"), QStringLiteral("ME-045"));
    g.set_value(QStringLiteral("Posothta"), 1.0);
    g.set_value(QStringLiteral("Timh"), 40.0);

    // The line still in Insert is posted and counted, 10+20+40 = 70. A fresh empty row is then
    // appended with a new Aa.
    ASSERT_TRUE(calc->sum_document(ds("pvlhseis"), ds("grammes"), true));
    expect_number(ds("pvlhseis"), QStringLiteral("synolofpa_"), 70);
    EXPECT_EQ(g.state(), DatasetState::Insert);
    EXPECT_NE(g.value(QStringLiteral("Aa")), typed);
    EXPECT_EQ(g.value(QStringLiteral("KvdikosEidoys")), QVariant());
    g.cancel();
    // The cancel drops only the fresh row; the three stored lines remain.
    EXPECT_EQ(g.record_count(), 3);

    // Browsing: the walk comes back to the line the user was on.
    ASSERT_TRUE(g.locate(QStringLiteral("KvdikosEidoys"), QStringLiteral("EL-005")));
    // Cancelled so the second sum starts from a pvlhseis row in Browse.
    ds("pvlhseis").cancel();
    // With grammes in Browse, it ends back on the EL-005 line it started on, not on another row.
    ASSERT_TRUE(calc->sum_document(ds("pvlhseis"), ds("grammes"), true));
    EXPECT_EQ(g.state(), DatasetState::Browse);
    EXPECT_EQ(g.as_string(QStringLiteral("KvdikosEidoys")), "EL-005");
}

}  // namespace
}  // namespace qb::test
