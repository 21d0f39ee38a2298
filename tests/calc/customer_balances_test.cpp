/*
 * Exercises Calculations::customer_balance on documents added through the DataModuleTest fixture.
 * Each test stores documents, asks for a balance up to a moment, and checks both the returned
 * debit minus credit and the members the call leaves behind. Those members are xrewsh and pistwsh
 * for debits and credits, c_pvlhseis, c_agores and their _mefpa twins for signed amounts, and
 * c_min_date and c_max_date for the span of document dates. They outlive each call, so tests that
 * expect them cleared first overwrite them through scribble_members.
 */
#include <QDate>
#include <QDir>
#include <QFile>

#include "calc/data_module_fixture.h"

namespace qb::test {
namespace {

class CustomerBalances : public DataModuleTest {
protected:
    // A fixed document date. Together with later and may.addYears(-3), it places the tests'
    // documents on either side of the window's end.
    const QDateTime may{QDate(2025, 5, 5), QTime(10, 0)};
    // Taken from the clock plus one day, so it follows every fixed date below whenever the tests
    // run after them.
    const QDateTime later = QDateTime::currentDateTime().addDays(1);

    // A leave_out of -1 leaves no document out. The final false asks for this one customer, not
    // the all-customers query.
    double balance(int customer, const QDateTime& until, int leave_out = -1)
    {
        return calc->customer_balance(QString::number(customer), until, leave_out, false);
    }
    // Sets every total to 7 and both dates to may, so expect_members_cleared passes only if the
    // call under test reset them.
    void scribble_members()
    {
        calc->xrewsh = calc->pistwsh = calc->c_agores = calc->c_pvlhseis = 7;
        calc->c_agores_mefpa = calc->c_pvlhseis_mefpa = 7;
        calc->c_min_date = calc->c_max_date = may;
    }
    void expect_members_cleared()
    {
        EXPECT_DOUBLE_EQ(calc->xrewsh, 0);
        EXPECT_DOUBLE_EQ(calc->pistwsh, 0);
        EXPECT_DOUBLE_EQ(calc->c_agores, 0);
        EXPECT_DOUBLE_EQ(calc->c_pvlhseis, 0);
        EXPECT_DOUBLE_EQ(calc->c_agores_mefpa, 0);
        EXPECT_DOUBLE_EQ(calc->c_pvlhseis_mefpa, 0);
        EXPECT_EQ(calc->c_min_date, QDateTime());
    }
};

// One document of 100 for a customer of its own in each case.
TEST_F(CustomerBalances, DebitsAndCreditsByKindAndPayment)
{
    // Each case gives the debit and credit expected from a single document with amounts 100 and
    // 80. The balance is their difference.
    struct Case {
        const char* name;
        int type;
        QVariant payment;
        QVariant number;
        double debit, credit;
    };
    // A null QVariant stands for a document with no payment method.
    const QVariant none;
    // A document settled at once puts its amount on both sides, so the balance stays 0. The two
    // credit notes paid that way add -100 to both sides instead, and the kinds that do not count
    // leave both at 0.
    const Case cases[] = {
        {"sales invoice on account", sales_invoice, on_account, 1, 100, 0},
        {"sales invoice without a payment method", sales_invoice, none, 1, 100, 0},
        {"sales invoice settled at once", sales_invoice, cash, 1, 100, 100},
        {"kind 6 on account", kind6, on_account, 1, 100, 0},
        {"sales credit note on account", sales_credit, on_account, 1, 0, 100},
        {"purchase invoice on account", purchase_invoice, on_account, 1, 0, 100},
        {"kind 5 on account", kind5, on_account, 1, 0, 100},
        {"sales credit note settled at once turns round", sales_credit, cash, 1, -100, -100},
        {"purchase credit note settled at once turns round", purchase_credit, cash, 1, -100, -100},
        {"kind 2 always credits", credit_kind2, cash, 1, 0, 100},
        {"kind 3 always debits", debit_kind3, cash, 1, 100, 0},
        {"kind 4 never counts", excluded_kind4, on_account, 1, 0, 0},
        {"documents without prices do not count", delivery_note, on_account, 1, 0, 0},
        {"VAT-only documents count nothing", vat_only_sale, on_account, 1, 0, 0},
        {"an unnumbered document does not count", sales_invoice, on_account, QVariant(), 0, 0},
    };
    // Each case gets a new customer from 101 up, so documents from earlier cases never reach the
    // balance being checked.
    int customer = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++customer;
        add_document(c.type, may, customer, c.payment, 100.0, 80.0, c.number);
        EXPECT_DOUBLE_EQ(balance(customer, later), c.debit - c.credit);
        // After the call, xrewsh and pistwsh hold that call's debit and credit totals.
        EXPECT_DOUBLE_EQ(calc->xrewsh, c.debit);
        EXPECT_DOUBLE_EQ(calc->pistwsh, c.credit);
    }
}

TEST_F(CustomerBalances, SignedPurchasesSalesAndDates)
{
    const int customer = 4;
    // Sales add and sales credit notes subtract in c_pvlhseis. Purchases subtract and purchase
    // credit notes add back in c_agores. These two sum the second amounts (80, 40, 8, 4); the
    // _mefpa pair sums the first (100, 50, 10, 5). The VAT-only sale adds nothing to either, but
    // its date, nine days on, still sets c_max_date.
    add_document(sales_invoice, may, customer, on_account, 100.0, 80.0);
    add_document(purchase_invoice, may.addDays(3), customer, on_account, 50.0, 40.0);
    add_document(sales_credit, may.addDays(5), customer, on_account, 10.0, 8.0);
    add_document(purchase_credit, may.addDays(-2), customer, cash, 5.0, 4.0);
    add_document(vat_only_sale, may.addDays(9), customer, on_account, 3.0, 3.0);
    add_document(sales_invoice, may, customer, on_account, QVariant(), QVariant());  // blank totals read as 0

    balance(customer, later);
    EXPECT_DOUBLE_EQ(calc->c_pvlhseis, 80 - 8);
    EXPECT_DOUBLE_EQ(calc->c_agores, -40 + 4);
    EXPECT_DOUBLE_EQ(calc->c_pvlhseis_mefpa, 100 - 10);
    EXPECT_DOUBLE_EQ(calc->c_agores_mefpa, -50 + 5);
    EXPECT_EQ(calc->c_min_date, may.addDays(-2));
    EXPECT_EQ(calc->c_max_date, may.addDays(9));
}

TEST_F(CustomerBalances, TheWindowAndTheDocumentLeftOut)
{
    const int customer = 2;
    // add_document returns the document's number, which is passed below as leave_out.
    const int first = add_document(sales_invoice, may, customer, on_account, 100.0, 80.0);
    add_document(sales_invoice, may.addDays(10), customer, on_account, 30.0, 24.0);

    EXPECT_DOUBLE_EQ(balance(customer, later), 130);
    // Only the first invoice lies before may plus one day, giving 100.
    EXPECT_DOUBLE_EQ(balance(customer, may.addDays(1)), 100);
    EXPECT_DOUBLE_EQ(balance(customer, may), 100);  // the last moment counts
    // Leaving out the first document drops its 100 and keeps the later 30.
    EXPECT_DOUBLE_EQ(balance(customer, later, first), 30);
    // Beside a document, a moment before the first document means "now".
    EXPECT_DOUBLE_EQ(balance(customer, may.addYears(-3), first), 30);
    // Without a document left out, the early moment is taken as it stands and finds nothing.
    EXPECT_DOUBLE_EQ(balance(customer, may.addYears(-3)), 0);
}

TEST_F(CustomerBalances, NoCustomerNoQuery)
{
    add_document(sales_invoice, may, 1, on_account, 100.0, 80.0);
    // Empty, blank, non-numeric, zero, negative and fractional keys all count as no customer. Each
    // returns 0 with every member cleared, so customer 1's invoice never shows.
    for (const char* eis : {"", "   ", "abc", "0", "-1", "1.5"}) {
        SCOPED_TRACE(eis);
        scribble_members();
        EXPECT_DOUBLE_EQ(calc->customer_balance(QString::fromUtf8(eis), later, -1, false), 0);
        expect_members_cleared();
    }
}

TEST_F(CustomerBalances, AllCustomersLeaveTheirRowsForTheCaller)
{
    add_document(sales_invoice, may, 1, on_account, 100.0, 80.0);
    add_document(sales_invoice, may, 2, on_account, 40.0, 30.0);
    add_document(sales_credit, may, 2, on_account, 10.0, 8.0);
    add_document(sales_invoice, may, 0, on_account, 5.0, 4.0);  // no customer
    // With true and an empty key, the call returns 0 and leaves one row per customer in genquery2.
    // The document for customer 0 gets no row.
    EXPECT_DOUBLE_EQ(calc->customer_balance(QString(), later, -1, true), 0);
    Dataset& rows = ds("genquery2");
    QStringList balances;  // customer: balance
    // Customer 2's balance is its 40 invoice less its 10 credit note, 30. The sort makes the check
    // independent of row order.
    for (rows.first(); !rows.eof(); rows.next())
        balances << QStringLiteral("%1: %2").arg(rows.as_integer(QStringLiteral("custid")))
                        .arg(rows.as_float(QStringLiteral("xrewseis")) - rows.as_float(QStringLiteral("pistwseis")));
    balances.sort();
    EXPECT_EQ(balances, (QStringList{"1: 100", "2: 30"}));
}

TEST_F(CustomerBalances, AFailedQueryIsLoggedAndGivesNothing)
{
    // Two totals whose sum no double can hold make the database give up.
    add_document(sales_invoice, may, 3, on_account, 1e308, 1e308);
    add_document(sales_invoice, may, 3, on_account, 1e308, 1e308);
    scribble_members();
    // The failure returns 0 and clears the members, as an empty key does, and nothing reaches the
    // notifier.
    EXPECT_DOUBLE_EQ(balance(3, later), 0);
    expect_members_cleared();
    EXPECT_TRUE(notifier.shown.isEmpty()) << notifier.shown.join('\n').toStdString();

    const QString log = log_text();
    // The log line carries the customer key 3; its trailing number is matched exactly as written.
    EXPECT_TRUE(log.contains(" calc_ypoloipa custaa:3|3437")) << log.toStdString();
    // Exactly one .sql copy of the failing statement is written under logs. It holds the grouped
    // query text but not the stored amounts.
    const QStringList copies = QDir(dbs->cur + "logs").entryList({"*.sql"});
    ASSERT_EQ(copies.size(), 1);
    QFile copy(dbs->cur + "logs/" + copies[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(copy.readAll());
    EXPECT_TRUE(text.contains("group by \"Kvdikospelath\"")) << text.toStdString();
    EXPECT_FALSE(text.contains("1e308") || text.contains("1E308"));

    // The next call for everyone fails the same way and says so.
    EXPECT_DOUBLE_EQ(calc->customer_balance(QString(), later, -1, true), 0);
    // For the all-customers call, the key in the log line reads all.
    EXPECT_TRUE(log_text().contains(" calc_ypoloipa custaa: all|3437"));
}

}  // namespace
}  // namespace qb::test
