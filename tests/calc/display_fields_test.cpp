/*
 * Tests the display fields computed for datasets. customer_display_name is tested alone; the other
 * tests use the fixture's started data module to check names and phones on pelates and pvlhseis,
 * and price figures on apouhkh. Further tests cover movement figures scaled by the current grammes
 * line, price list lines in ekptvseisgrammes, and the fields of tameia, biblio and sxeseis. Most
 * cases append a row, set the inputs, read the computed fields and then cancel, so nothing is
 * stored. The expected names, phones and cash desk values come from the demo rows.
 */
#include "calc/display_fields.h"

#include <QDate>

#include "calc/data_module_fixture.h"

namespace qb::test {
namespace {

using std::nullopt;
using std::optional;

// A company name is shown alone unless all is true, which appends " - " and the person's name. A
// person's name is first name then surname. Parts made only of blanks count as absent.
TEST(NameRule, CompanyNameOrPerson)
{
    struct Case {
        const char* epv;
        const char* ono;
        const char* epi;
        bool all;
        const char* want;
    };
    const Case cases[] = {
        {"", "ΜΑΡΙΑ", "ΝΙΚΟΛΑΟΥ", false, "ΜΑΡΙΑ ΝΙΚΟΛΑΟΥ"},
        {"ΑΙΓΑΙΟ Ο.Ε.", "ΚΩΣΤΑΣ", "ΔΗΜΗΤΡΙΟΥ", false, "ΑΙΓΑΙΟ Ο.Ε."},
        {"ΑΙΓΑΙΟ Ο.Ε.", "ΚΩΣΤΑΣ", "ΔΗΜΗΤΡΙΟΥ", true, "ΑΙΓΑΙΟ Ο.Ε. - ΚΩΣΤΑΣ ΔΗΜΗΤΡΙΟΥ"},
        {"", "", "ΔΗΜΗΤΡΙΟΥ", false, "ΔΗΜΗΤΡΙΟΥ"},
        {"  ", " ", "ΔΗΜΗΤΡΙΟΥ", true, "ΔΗΜΗΤΡΙΟΥ"},  // blanks are no name
        {"", "", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(customer_display_name(QString::fromUtf8(c.epv), QString::fromUtf8(c.ono), QString::fromUtf8(c.epi), c.all),
                  QString::fromUtf8(c.want));
    }
}

// An empty subclass, so these tests get their own fixture name with DataModuleTest's setup.
class DisplayFieldsTest : public DataModuleTest {};

// Demo customers: 1 a person with phone and mobile, 3 a company with a phone only.
TEST_F(DisplayFieldsTest, CustomersAndTheDocumentsParties)
{
    // Customer 5 has a surname and mobile only; customer 6 has a first name and surname but no
    // phones.
    dbs->database().exec(QStringLiteral("insert into \"pelates\" (\"Aa\", \"Kvdikos\", \"Epiueto\", \"Kinhto\") "
                                         "values (5, 'C0005', 'ΜΑΝΟΥ', '6900000005')"));
    dbs->database().exec(QStringLiteral("insert into \"pelates\" (\"Aa\", \"Kvdikos\", \"Onoma\", \"Epiueto\") "
                                         "values (6, 'C0006', 'ΑΝΝΑ', 'ΡΗΓΑ')"));
    Dataset& pelates = ds("pelates");
    // Executed again after the inserts so both new rows are read.
    pelates.execute({QStringLiteral("select * from \"pelates\" order by \"Aa\"")});
    QStringList names;
    for (pelates.first(); !pelates.eof(); pelates.next())
        names << pelates.as_string(QStringLiteral("epvnymia_nea"));
    EXPECT_EQ(names, (QStringList{"ΓΕΩΡΓΙΟΣ ΠΑΠΑΔΟΠΟΥΛΟΣ", "ΝΙΚΟΛΑΟΥ ΜΑΡΙΑ ΚΑΦΕΚΟΠΤΕΙΟ", "ΑΙΓΑΙΟ ΤΡΟΦΙΜΑ Ο.Ε.",
                                  "ΕΛΑΙΩΝΕΣ ΜΕΣΣΗΝΙΑΣ Α.Ε.", "ΜΑΝΟΥ", "ΑΝΝΑ ΡΗΓΑ"}));

    // Customer 1, delivered to 3, assigned by 5; and a document of customer 6.
    const int doc = add_document(sales_invoice, QDateTime(QDate(2025, 6, 1), QTime(9, 0)), 1);
    // add_document binds neither Paradosh nor assignor, so they are set afterwards. The p_ fields
    // then follow customer 3 and the s_ fields follow customer 5.
    dbs->database().exec(QStringLiteral("update \"pvlhseis\" set \"Paradosh\"=3, \"assignor\"=5 where \"Aa\"=?"), {doc});
    const int other = add_document(sales_invoice, QDateTime(QDate(2025, 6, 2), QTime(9, 0)), 6);
    Dataset& pvlhseis = ds("pvlhseis");
    pvlhseis.execute({QStringLiteral("select * from \"pvlhseis\" order by \"Aa\"")});
    ASSERT_TRUE(pvlhseis.locate(QStringLiteral("Aa"), doc));
    EXPECT_EQ(pvlhseis.as_string(QStringLiteral("_epvnymia")), "ΓΕΩΡΓΙΟΣ ΠΑΠΑΔΟΠΟΥΛΟΣ");
    // Phone and mobile are joined with a comma; customer 3 has only a phone and customer 5 only a
    // mobile, so each shows one number.
    EXPECT_EQ(pvlhseis.as_string(QStringLiteral("_thlkin")), "2103221456,6944123456");
    EXPECT_EQ(pvlhseis.as_string(QStringLiteral("p_epvnymia")), "ΑΙΓΑΙΟ ΤΡΟΦΙΜΑ Ο.Ε.");
    EXPECT_EQ(pvlhseis.as_string(QStringLiteral("p_thlkin")), "2284021345");
    EXPECT_EQ(pvlhseis.as_string(QStringLiteral("s_epvnymia")), "ΜΑΝΟΥ");
    EXPECT_EQ(pvlhseis.as_string(QStringLiteral("s_thlkin")), "6900000005");
    ASSERT_TRUE(pvlhseis.locate(QStringLiteral("Aa"), other));
    EXPECT_EQ(pvlhseis.as_string(QStringLiteral("_epvnymia")), "ΑΝΝΑ ΡΗΓΑ");
    // Customer 6 has no phones and the document no Paradosh, so both fields are empty strings
    // rather than errors.
    EXPECT_EQ(pvlhseis.as_string(QStringLiteral("_thlkin")), "");
    EXPECT_EQ(pvlhseis.as_string(QStringLiteral("p_epvnymia")), "");

    // Another customer on the document: the names follow at once.
    pvlhseis.edit();
    // The names are recomputed as soon as Kvdikospelath changes, before any post. The cancel below
    // leaves the stored row untouched.
    pvlhseis.set_value(QStringLiteral("Kvdikospelath"), 3);
    EXPECT_EQ(pvlhseis.as_string(QStringLiteral("_epvnymia")), "ΑΙΓΑΙΟ ΤΡΟΦΙΜΑ Ο.Ε.");
    EXPECT_EQ(pvlhseis.as_string(QStringLiteral("_thlkin")), "2284021345");
    pvlhseis.cancel();
}

TEST_F(DisplayFieldsTest, ItemPrices)
{
    struct Case {
        const char* name;
        QVariant vat, sales, purchase;
        optional<double> mefpa_, fpa_, mefpa_s, fpap_, diafora, kerdos_;
    };
    // Worked with VAT 24: mefpa_ 10×1.24 = 12.4, fpa_ 2.4, mefpa_s 6×1.24 = 7.44, fpap_ 1.44, and
    // diafora (10−6)/10×100 = 40. A sales price of 0 leaves diafora empty. A missing VAT rate
    // counts as 0, so mefpa_ stays 10.
    const Case cases[] = {
        {"VAT 24, sales 10, purchase 6", 24.0, 10.0, 6.0, 12.4, 2.4, 7.44, 1.44, 40, nullopt},
        {"sales price 0", 24.0, 0.0, 6.0, 0, 0, 7.44, 1.44, nullopt, nullopt},
        {"no sales price", 24.0, QVariant(), 6.0, 0, 0, 7.44, 1.44, nullopt, 0},
        {"no VAT rate", QVariant(), 10.0, QVariant(), 10, 0, 0, 0, 100, nullopt},
    };
    Dataset& apouhkh = ds("apouhkh");
    // The dataset must be open before append.
    apouhkh.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apouhkh.append();
        apouhkh.set_value(QStringLiteral("fpaT"), c.vat);
        apouhkh.set_value(QStringLiteral("Lianikh"), c.sales);
        apouhkh.set_value(QStringLiteral("Timh_s"), c.purchase);
        expect_number(apouhkh, QStringLiteral("mefpa_"), c.mefpa_);
        expect_number(apouhkh, QStringLiteral("fpa_"), c.fpa_);
        expect_number(apouhkh, QStringLiteral("mefpa_s"), c.mefpa_s);
        expect_number(apouhkh, QStringLiteral("fpap_"), c.fpap_);
        expect_number(apouhkh, QStringLiteral("diafora"), c.diafora);
        expect_number(apouhkh, QStringLiteral("kerdos_"), c.kerdos_);
        // posostokerdous_ is expected to match kerdos_ in every case.
        expect_number(apouhkh, QStringLiteral("posostokerdous_"), c.kerdos_);
        apouhkh.cancel();
    }
}

TEST_F(DisplayFieldsTest, MovementsScaledByTheirLine)
{
    // The movement fields read the current grammes line, which must stay current until they are
    // checked. With Posothta 3, baros_pos is 1.5×3 = 4.5, ajia_pos 2×3 = 6 and ogkos_pos 0 with
    // Ogkos unset. With posothta 0, quantity1 is empty. quantity2 comes out 1.5 with quantity 2
    // and the line's Posothta 3.
    Dataset& g = fresh_lines();
    g.append();
    g.set_value(QStringLiteral("Posothta"), 3.0);
    Dataset& kinhseis = ds("kinhseis");
    kinhseis.append();
    kinhseis.set_value(QStringLiteral("Baros"), 1.5);
    kinhseis.set_value(QStringLiteral("Ajia"), 2.0);
    kinhseis.set_value(QStringLiteral("posothta"), 0.0);
    kinhseis.set_value(QStringLiteral("quantity"), 2.0);
    expect_number(kinhseis, QStringLiteral("quantity1"), nullopt);
    expect_number(kinhseis, QStringLiteral("quantity2"), 1.5);
    expect_number(kinhseis, QStringLiteral("baros_pos"), 4.5);
    expect_number(kinhseis, QStringLiteral("ajia_pos"), 6);
    expect_number(kinhseis, QStringLiteral("ogkos_pos"), 0);
    kinhseis.cancel();
    g.cancel();
}

// The item in view sells at 10 and is bought at 6, with VAT 24 %.
TEST_F(DisplayFieldsTest, PriceListLines)
{
    // The price list lines read this unsaved item, so it stays appended until the end.
    Dataset& apouhkh = ds("apouhkh");
    apouhkh.open();
    apouhkh.append();
    apouhkh.set_value(QStringLiteral("fpaT"), 24.0);
    apouhkh.set_value(QStringLiteral("Lianikh"), 10.0);
    apouhkh.set_value(QStringLiteral("Timh_s"), 6.0);

    struct Case {
        const char* name;
        int fixed;
        QVariant poso, pososto;
        optional<double> without_vat, with_vat;
    };
    // Against sales price 10 and purchase price 6: fixed 1 takes Poso 8 as the net price and adds
    // VAT, 8×1.24 = 9.92. fixed 0 adds Poso to the sales price, 10+2 = 12. A Pososto of 10 % gives
    // 11 and ignores Poso. fixed 2 takes 50 % over the purchase price, 6×1.5 = 9. With neither
    // Poso nor Pososto, both fields are empty.
    const Case cases[] = {
        {"a fixed price", 1, 8.0, QVariant(), 8, 9.92},
        {"an amount added to the sales price", 0, 2.0, QVariant(), 12, 14.88},
        {"a percentage wins over an amount", 0, 2.0, 10.0, 11, 13.64},
        {"a percentage on the purchase price", 2, QVariant(), 50.0, 9, 11.16},
        {"nothing given", 0, QVariant(), QVariant(), nullopt, nullopt},
    };
    Dataset& lines = ds("ekptvseisgrammes");
    lines.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.append();
        lines.set_value(QStringLiteral("fixed"), c.fixed);
        lines.set_value(QStringLiteral("Poso"), c.poso);
        lines.set_value(QStringLiteral("Pososto"), c.pososto);
        expect_number(lines, QStringLiteral("telikoprofpa_"), c.without_vat);
        expect_number(lines, QStringLiteral("telikomefpa_"), c.with_vat);
        lines.cancel();
    }
    // Cancelled only after the lines, since each line's figures depend on it.
    apouhkh.cancel();
}

TEST_F(DisplayFieldsTest, CashDesksLedgerAndRelations)
{
    Dataset& tameia = ds("tameia");
    tameia.open();
    QStringList sets;
    for (tameia.first(); !tameia.eof(); tameia.next())
        sets << tameia.as_string(QStringLiteral("set_"));
    // One set_ value for each of the demo's two cash desks, in dataset order.
    EXPECT_EQ(sets, (QStringList{"1|", "2|1"}));

    Dataset& biblio = ds("biblio");
    biblio.open();
    biblio.append();
    biblio.set_value(QStringLiteral("Esoda1"), 100.0);
    biblio.set_value(QStringLiteral("Ejoda1"), 30.0);
    biblio.set_value(QStringLiteral("Ejoda2"), 12.5);
    // kerdh1 is 100−30 = 70. For kerdh2, the unset Esoda2 counts as 0, so it is 0−12.5 = −12.5.
    expect_number(biblio, QStringLiteral("kerdh1"), 70);
    expect_number(biblio, QStringLiteral("kerdh2"), -12.5);
    biblio.cancel();

    // The widest relation name so far; a shorter one does not shrink it.
    Dataset& sxeseis = ds("sxeseis");
    sxeseis.open();
    const int widest = QStringLiteral("ΠΕΛΑΤΗΣ ΗΛΕΚΤΡΟΝΙΚΟΥ ΚΑΤΑΣΤΗΜΑΤΟΣ").size();
    // Opening sxeseis sets sxeseis_tag to the longest Perigrafh in the demo rows, counted by
    // QString::size().
    EXPECT_EQ(calc->display.sxeseis_tag, widest);
    sxeseis.append();
    sxeseis.set_value(QStringLiteral("Perigrafh"), QStringLiteral("ΑΛΛΟ"));
    EXPECT_EQ(calc->display.sxeseis_tag, widest);
    const QString wider = QStringLiteral("ΣΥΝΕΡΓΑΤΗΣ ΕΞΩΤΕΡΙΚΟΥ ΜΕ ΠΡΟΝΟΜΙΑΚΗ ΤΙΜΟΛΟΓΗΣΗ");
    // A longer value raises the width at once, before any post.
    sxeseis.set_value(QStringLiteral("Perigrafh"), wider);
    EXPECT_EQ(calc->display.sxeseis_tag, wider.size());
    sxeseis.cancel();
}

}  // namespace
}  // namespace qb::test
