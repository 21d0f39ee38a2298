/*
 * Tests the values that document lines (grammes) compute and the fields that storing a line fills
 * in. The LineValues fixture adds one sales invoice and positions pvlhseis on it; typed_line
 * appends a line tied to that invoice and leaves it in insert mode, so a test can check the same
 * values while typed, after post and after reread_lines. Each test picks a document type with
 * use_type and calls fresh_lines before typing. LineStore adds lines typed without a document,
 * which post attaches to the current pvlhseis record with defaults taken from the user's settings
 * file and the VAT and unit tables.
 */
#include <QDate>

#include "calc/data_module_fixture.h"
#include "common/ini_file.h"

namespace qb::test {
namespace {

using std::nullopt;
using std::optional;

class LineValues : public DataModuleTest {
protected:
    // Key of the sales invoice added in SetUp; typed_line sets it as Aapar and reread_lines
    // selects by it.
    int document = 0;

    void SetUp() override
    {
        DataModuleTest::SetUp();
        // A skip in the base set-up ends this one too, so the invoice is added only when the test
        // will run.
        if (IsSkipped())
            return;
        document = add_document(sales_invoice, QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
        // pvlhseis must stand on the invoice: a loose line posted in LineStore takes its Aapar
        // from the current pvlhseis record.
        ds("pvlhseis").execute({QStringLiteral("select * from \"pvlhseis\"")});
        ASSERT_TRUE(ds("pvlhseis").locate(QStringLiteral("Aa"), document));
    }

    // Appends a line of the document (so the store rules leave it alone) and leaves it in insert mode.
    Dataset& typed_line(double quantity, double price, double discount, double vat)
    {
        Dataset& g = ds("grammes");
        g.append();
        g.set_value(QStringLiteral("Aapar"), document);
        g.set_value(QStringLiteral("KvdikosEidoys"), QStringLiteral("EL-001"));
        g.set_value(QStringLiteral("Posothta"), quantity);
        g.set_value(QStringLiteral("Timh"), price);
        g.set_value(QStringLiteral("Ekptvsh"), discount);
        g.set_value(QStringLiteral("fpa_"), vat);
        return g;
    }

    // Reads the stored lines of the document back, as a new session would.
    Dataset& reread_lines()
    {
        Dataset& g = ds("grammes");
        g.set_param(QStringLiteral("doc"), document);
        // Binds :doc to the invoice set just above, so only this invoice's lines come back and
        // record_count can be checked against the lines stored.
        g.execute({QStringLiteral("select * from \"grammes\""), QStringLiteral("where \"grammes\".\"Aapar\"=:doc")});
        return g;
    }
};

// A nullopt member is passed to expect_number for a field that should hold no number at all, as
// every field does under mode 0.
struct Prices {
    optional<double> mefpa_, monadameekptvsh_, synolo_, synolomefpa_, ajiafpa_;
};

void expect_prices(const Dataset& g, const Prices& want)
{
    expect_number(g, QStringLiteral("mefpa_"), want.mefpa_);
    expect_number(g, QStringLiteral("monadameekptvsh_"), want.monadameekptvsh_);
    expect_number(g, QStringLiteral("synolo_"), want.synolo_);
    expect_number(g, QStringLiteral("synolomefpa_"), want.synolomefpa_);
    expect_number(g, QStringLiteral("ajiafpa_"), want.ajiafpa_);
}

// Price 10, VAT 24 %, discount 10 %, quantity 3, under each price mode of the
// document type: while typed, once stored, and when read back from the database.
TEST_F(LineValues, PriceModesOfTheDocumentType)
{
    struct Case {
        const char* name;
        int type;
        Prices want;
    };
    // Worked for the priced modes: price 10 less 10 % is 9, times 3 is 27, 24 % VAT on 27 is 6.48,
    // total 33.48, unit price with VAT 12.4. Mode 3 keeps only the 6.48, in both the total and the
    // VAT.
    const Case cases[] = {
        {"priced (mode 1)", sales_invoice, {12.4, 9, 27, 33.48, 6.48}},
        {"credit (mode 2) computes as priced", sales_credit, {12.4, 9, 27, 33.48, 6.48}},
        {"VAT only (mode 3) keeps the VAT alone", vat_only_sale, {0, 0, 0, 6.48, 6.48}},
        {"without prices (mode 0)", delivery_note, {nullopt, nullopt, nullopt, nullopt, nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_type(c.type);
        fresh_lines();
        Dataset& g = typed_line(3, 10, 10, 24);
        {
            SCOPED_TRACE("typed");
            expect_prices(g, c.want);
        }
        // Posting must keep the values just checked while typed; reading back then shows whether
        // they are computed again from the stored columns.
        g.post();
        {
            SCOPED_TRACE("stored");
            expect_prices(g, c.want);
        }
        reread_lines();
        ASSERT_EQ(g.record_count(), 1);
        {
            SCOPED_TRACE("read back");
            expect_prices(g, c.want);
        }
        // Clears the stored line so that the next case's read back finds one record only.
        dbs->database().exec(QStringLiteral("delete from \"grammes\""));
    }
}

TEST_F(LineValues, DiscountsAndQuantitiesAtTheirLimits)
{
    struct Case {
        const char* name;
        double quantity, price, discount, vat;
        Prices want;
    };
    // Unit values do not depend on quantity or discount: the price with VAT stays 12.4 even when a
    // full discount or a negative quantity changes the totals.
    const Case cases[] = {
        {"full discount leaves nothing to pay", 3, 10, 100, 24, {12.4, 0, 0, 0, 0}},
        {"negative quantity gives negative totals", -3, 10, 10, 24, {12.4, 9, -27, -33.48, -6.48}},
        {"no VAT", 2, 7.5, 0, 0, {7.5, 7.5, 15, 15, 0}},
        // Blank inputs read as 0: no price, no totals.
        {"zero price", 5, 0, 0, 24, {0, 0, 0, 0, 0}},
    };
    use_type(sales_invoice);
    fresh_lines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dataset& g = typed_line(c.quantity, c.price, c.discount, c.vat);
        expect_prices(g, c.want);
        // Cancelling drops the typed line, so each case starts a new one and nothing is stored.
        g.cancel();
    }
}

TEST_F(LineValues, MeasuresComeFromTheLinesMovement)
{
    use_type(sales_invoice);
    Dataset& kinhseis = ds("kinhseis");
    Dataset& g = fresh_lines();

    // A line without a movement: no measures, totals of 0.
    typed_line(4, 10, 0, 24).post();
    expect_number(g, QStringLiteral("baros_"), nullopt);
    expect_number(g, QStringLiteral("baros_pos"), 0);
    expect_number(g, QStringLiteral("quantity1"), nullopt);
    EXPECT_EQ(g.value(QStringLiteral("kinhseis_used")), QVariant());

    // The movement is stored first, then the line: its values follow the movement.
    typed_line(4, 10, 0, 24);
    // The line's Aa is already set in insert mode, and after posting kinhseis_used equals it, so
    // the movement can point at the line before the line is stored.
    const QVariant line = g.value(QStringLiteral("Aa"));
    kinhseis.append();
    kinhseis.set_value(QStringLiteral("Grammh"), line);
    kinhseis.set_value(QStringLiteral("aapar"), document);
    kinhseis.set_value(QStringLiteral("Baros"), 1.5);
    kinhseis.set_value(QStringLiteral("Embado"), 0.25);
    kinhseis.set_value(QStringLiteral("Uesh"), QStringLiteral("Α-12"));
    kinhseis.set_value(QStringLiteral("Lhjh"), QDateTime(QDate(2026, 5, 31), QTime(0, 0)));
    kinhseis.set_value(QStringLiteral("monada"), 2);        // ΚΙΛΑ
    kinhseis.set_value(QStringLiteral("measureunit"), 3);   // ΛΙΤΡΑ
    kinhseis.set_value(QStringLiteral("posothta"), 0.0);    // no first-unit quantity: no division
    kinhseis.set_value(QStringLiteral("quantity"), 8.0);
    kinhseis.post();
    g.post();

    expect_number(g, QStringLiteral("baros_"), 1.5);
    // Worked: weight 1.5 times quantity 4 is 6, area 0.25 times 4 is 1; quantity2 of 0.5 agrees
    // with 4 over the movement's 8.
    expect_number(g, QStringLiteral("baros_pos"), 6);
    expect_number(g, QStringLiteral("embado_pos"), 1);
    expect_number(g, QStringLiteral("ogkos_"), 0);  // blank on the movement: copied as 0
    expect_number(g, QStringLiteral("ogkos_pos"), 0);
    expect_number(g, QStringLiteral("quantity1"), nullopt);
    expect_number(g, QStringLiteral("quantity2"), 0.5);
    EXPECT_EQ(g.as_string(QStringLiteral("uesh_")), "Α-12");
    // kinhseis_used holds the movement's line key, and kinhseis_ shows the expiry date in the same
    // text the movement's field displays.
    EXPECT_EQ(g.as_string(QStringLiteral("kinhseis_used")), line.toString());
    EXPECT_EQ(g.as_string(QStringLiteral("kinhseis_")), kinhseis.display_text(QStringLiteral("Lhjh")));
    EXPECT_FALSE(g.as_string(QStringLiteral("kinhseis_")).isEmpty());
    // Unit names in the *_diak fields, unit ids in measureunit1/2.
    EXPECT_EQ(g.as_string(QStringLiteral("monada_diak")), "ΚΙΛΑ");
    EXPECT_EQ(g.as_string(QStringLiteral("measureunit_diak")), "ΛΙΤΡΑ");
    EXPECT_EQ(g.as_string(QStringLiteral("measureunit1")), "2");
    EXPECT_EQ(g.as_string(QStringLiteral("measureunit2")), "3");

    // A changed quantity is followed at once.
    g.edit();
    g.set_value(QStringLiteral("Posothta"), 10.0);
    // Worked: 10 times 1.5 is 15, seen without posting, so the total is worked out from the
    // current quantity.
    expect_number(g, QStringLiteral("baros_pos"), 15);
    g.cancel();
}

TEST_F(LineValues, LineNumbersOfStoredAndNewLines)
{
    use_type(sales_invoice);
    add_line(document, 1, QStringLiteral("EL-001"), 1, 12.9);
    add_line(document, 2, QStringLiteral("EL-005"), 2, 54);
    Dataset& g = reread_lines();
    QStringList numbers;
    // Stored lines are numbered by their order on the document, 1 and 2 here.
    for (g.first(); !g.eof(); g.next())
        numbers << g.as_string(QStringLiteral("aa_"));
    EXPECT_EQ(numbers, (QStringList{"1", "2"}));

    typed_line(1, 1, 0, 24);
    // A line not yet stored shows this marker instead of a number; once posted it takes the next
    // number after the stored ones.
    EXPECT_EQ(g.as_string(QStringLiteral("aa_")), QStringLiteral("ΝΓ"));
    g.post();
    EXPECT_EQ(g.as_string(QStringLiteral("aa_")), "3");
}

class LineStore : public LineValues {
protected:
    // A line typed without a document, as the ERP's own screens store them.
    Dataset& loose_line(const QVariant& item = {})
    {
        Dataset& g = ds("grammes");
        g.append();
        g.set_value(QStringLiteral("PerigrafhEidoys"), QStringLiteral("ΣΧΟΛΙΟ"));
        g.set_value(QStringLiteral("Eidos"), item);
        return g;
    }
    // The settings file in the session's temporary folder; the cases write fpa_sel and monades_sel
    // there before restarting.
    QString user_settings() const { return dbs->tempcur + QStringLiteral("settings.ini"); }
};

TEST_F(LineStore, ALineOfADocumentIsStoredAsItIs)
{
    use_type(sales_invoice);
    Dataset& g = fresh_lines();
    g.append();
    g.set_value(QStringLiteral("Aapar"), document);
    // Cleared first, so that the check after post shows that post set it.
    calc->prv_grammhedit = false;
    g.post();
    EXPECT_TRUE(calc->prv_grammhedit);
    // A line that already has a document gets no defaults: VAT, unit, quantity, discount, price
    // and place stay blank.
    for (const char* field : {"fpa_", "Monada", "Posothta", "Ekptvsh", "Timh", "order"})
        EXPECT_EQ(g.value(QLatin1String(field)), QVariant()) << field;
}

TEST_F(LineStore, ALineWithoutADocumentJoinsTheCurrentOneWithDefaults)
{
    struct Case {
        const char* name;
        const char* fpa_sel;
        const char* monades_sel;  // read once at start-up
        double vat;
        int unit;
    };
    const Case cases[] = {
        {"no preferences: the first rate and the first unit", "", "", 24, 1},
        {"the preferred rate and unit", "3", "2", 6, 2},
        {"a preferred unit that does not exist: the first one", "3", "77", 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniValue(user_settings(), QStringLiteral("main"), QStringLiteral("fpa_sel"), QLatin1String(c.fpa_sel), IniMode::write);
        IniValue(user_settings(), QStringLiteral("main"), QStringLiteral("monades_sel"), QLatin1String(c.monades_sel),
                 IniMode::write);
        // The unit preference is read only at start-up, so each case restarts after writing its
        // settings; pvlhseis is then positioned on the invoice again as in SetUp.
        restart();
        ds("pvlhseis").execute({QStringLiteral("select * from \"pvlhseis\"")});
        ASSERT_TRUE(ds("pvlhseis").locate(QStringLiteral("Aa"), document));
        use_type(sales_invoice);
        Dataset& g = fresh_lines();
        ds("pelates").execute({QStringLiteral("select * from \"pelates\" where \"Aa\"=1")});  // foros 0
        // Item 5 given: the line is not free text, so it gets no place in order.
        loose_line(5).post();
        EXPECT_EQ(g.as_integer(QStringLiteral("Aapar")), document);
        expect_number(g, QStringLiteral("fpa_"), c.vat);
        EXPECT_EQ(g.as_integer(QStringLiteral("Monada")), c.unit);
        EXPECT_FALSE(g.as_string(QStringLiteral("monada_")).isEmpty());
        expect_number(g, QStringLiteral("Posothta"), 1);
        expect_number(g, QStringLiteral("Ekptvsh"), 0);
        expect_number(g, QStringLiteral("Timh"), 0);
        EXPECT_EQ(g.value(QStringLiteral("order")), QVariant());  // a line with an item keeps no place
    }
}

TEST_F(LineStore, FreeTextLinesArePlacedAcrossDocumentsOfTheRun)
{
    use_type(sales_invoice);
    Dataset& g = fresh_lines();
    QList<int> places;
    // Free-text lines get places in steps of 10, and the count goes on across documents of the
    // same run: 10, 20 on the first invoice, 30 on the second.
    loose_line().post();
    places << g.as_integer(QStringLiteral("order"));
    loose_line().post();
    places << g.as_integer(QStringLiteral("order"));

    const int other = add_document(sales_invoice, QDateTime(QDate(2025, 3, 2), QTime(9, 0)));
    ds("pvlhseis").refresh();
    ASSERT_TRUE(ds("pvlhseis").locate(QStringLiteral("Aa"), other));
    loose_line().post();
    places << g.as_integer(QStringLiteral("order"));
    EXPECT_EQ(g.as_integer(QStringLiteral("Aapar")), other);
    EXPECT_EQ(places, (QList<int>{10, 20, 30}));

    // A place given by the caller stays, and does not use up a number.
    Dataset& line = loose_line();
    line.set_value(QStringLiteral("order"), 5);
    line.post();
    EXPECT_EQ(g.as_integer(QStringLiteral("order")), 5);
    loose_line().post();
    EXPECT_EQ(g.as_integer(QStringLiteral("order")), 40);
}

// Demo rates: 24 % reduces to 17 %, 13 % to 9 %, 17 % has no reduced variant,
// 0 % points at itself.
TEST_F(LineStore, CustomerVatRegimes)
{
    struct Case {
        const char* name;
        int foros;
        double item_rate;
        double want;
    };
    const Case cases[] = {
        {"normal", 0, 24, 24},
        {"reduced", 1, 24, 17},
        {"reduced, another rate", 1, 13, 9},
        {"reduced, a rate without reduced variant", 1, 17, 17},
        {"reduced, a rate the table lacks", 1, 5, 5},
        {"exempt", 2, 24, 0},
        {"an unknown regime", 7, 24, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is the customer's regime: 0 keeps the item's rate, 1 takes the
        // table's reduced rate where there is one, 2 takes 0 %, and any other value keeps the
        // item's rate.
        EXPECT_DOUBLE_EQ(calc->customer_vat_rate(c.item_rate, c.foros), c.want);
    }

    // Without a 0 % rate that may be applied, exempt customers keep the item's rate.
    dbs->database().exec(QStringLiteral("update \"fpa\" set \"Meivmeno\"=-1 where \"Fpa\"=0"));
    ds("fpa").refresh();
    EXPECT_DOUBLE_EQ(calc->customer_vat_rate(24, 2), 24);
}

TEST_F(LineStore, TheRegimeIsTheChosenCustomersOrTheDocumentsOwn)
{
    // The chosen customer (1) pays normal VAT, the document's customer (3) reduced;
    // both are loaded, as the document's customer details are look-ups into pelates.
    ds("pelates").execute({QStringLiteral("select * from \"pelates\" where \"Aa\" in (1, 3) order by \"Aa\"")});
    // The invoice of a type with further recipients belongs to customer 3, whose regime gives 17
    // on a 24 % item.
    const int doc = add_document(with_recipients, QDateTime(QDate(2025, 3, 3), QTime(9, 0)), 3);
    ds("pvlhseis").refresh();
    ASSERT_TRUE(ds("pvlhseis").locate(QStringLiteral("Aa"), doc));
    Dataset& g = fresh_lines();
    struct Case {
        const char* name;
        int type;
        double want;
    };
    const Case cases[] = {
        {"a type without further recipients: the chosen customer", sales_invoice, 24},
        {"a type with further recipients: the document's customer", with_recipients, 17},
    };
    // The same loose line is stored under each type on the same invoice; only the type decides
    // whose regime sets fpa_.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_type(c.type);
        loose_line().post();
        expect_number(g, QStringLiteral("fpa_"), c.want);
    }
}

}  // namespace
}  // namespace qb::test
