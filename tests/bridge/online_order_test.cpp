// An online order read from the order tables into a value: what the cycle
// imports must be what the tables hold, blanks included.

#include "bridge/online_order.h"
#include "bridge/order_list.h"

#include <gtest/gtest.h>

#include "bridge/order_tables.h"
#include "common/text_tools.h"
#include "data/dataset.h"

namespace qb {
namespace {

struct Field {
    const char* name;
    QVariant value;
};

void add_row(Dataset& table, const std::vector<Field>& fields)
{
    table.append();
    for (const Field& f : fields)
        table.set_value(QLatin1String(f.name), f.value);
    table.post();
}

// The order list read from a page's lines: every field under its name, the
// customers as the context resolves them, problems and skipped ids counted,
// nothing of the order tables involved.
TEST(OrderList, PageLinesInOrderListOut)
{
    const QStringList page = {
        "ID;ΠΕΛΑΤΗΣ;ΜΕΤΑΦΟΡΙΚΑ;ΑΝΤΙΚΑΤΑΒΟΛΗ;ΕΚΠΤΩΣΗ;ΗΜΕΡΟΜΗΝΙΑ;ΣΧΟΛΙΟ;ΧΡΗΣΤΗΣ;VOUCHER;ΚΑΤΑΣΤΑΣΗ;ΠΑΡΑΛΗΠΤΗΣ",
        "1001;c-7;3,50;0.01;1.5;2026-03-04 10:20:00;ΑΠΟΔΕΙΞΗ ΚΑΡΤΑ;anna;V9;new;D-2",
        "A-17;C-7;0;0;0;;;;;;",                      // not an order id: skipped, counted
        "1002;;;;;when;;;;;",                        // blanks; a date that cannot be read
        "1003;C-7;1.2.3;0;0;;;;;;",                  // a shipping cost that is no number
        "1004;C-7;0;0;0;;x;y;z;w;v;extra;fields",   // more fields than the header
        "1005;LONGER-THAN-TEN;0;0;0;;;;;;",          // no customer's code
        "1006",                                      // an id alone: the other fields are empty
        ";;;;;;;;;;",                                // no record at all
        "",
    };
    QStringList logged, warned;
    OrderListContext context;
    context.normalise = [](const QString& text) { return text.toUpper(); };
    context.check_customer_code = [](const QString& field, const QString& code) {
        if (code.size() > 10)
            throw RecordError(field, code, "longer than the customer code column");
    };
    context.resolve_customer = [](const QString& code) {
        return code == "C-7" ? OrderListContext::Customer{"C-0007", "ΠΑΠΑΔΟΠΟΥΛΟΣ"}
                             : OrderListContext::Customer{code, QString()};
    };
    context.log = [&](const QString& detail, LogCode) { logged << detail; };
    context.warn_once = [&](const QString& detail, LogCode) { warned << detail; };

    const OrderList list = read_order_list(page, "http://shop/orders", context);
    EXPECT_TRUE(list.read);
    EXPECT_FALSE(list.failed);
    EXPECT_EQ(list.skipped_ids, 1);
    ASSERT_EQ(list.orders.size(), 3u);

    const OnlineOrder& first = list.orders[0];
    EXPECT_EQ(first.orderid, "1001");
    EXPECT_EQ(first.custid, "C-0007");
    EXPECT_EQ(first.name, "ΠΑΠΑΔΟΠΟΥΛΟΣ");
    EXPECT_EQ(first.shipcost, 3.5);
    EXPECT_EQ(first.paycost, 0.01);
    EXPECT_EQ(first.discount, 1.5);
    EXPECT_EQ(first.dateorder, QDateTime(QDate(2026, 3, 4), QTime(10, 20)));
    EXPECT_EQ(first.comment, "ΑΠΟΔΕΙΞΗ ΚΑΡΤΑ");  // as the shop wrote it
    EXPECT_EQ(first.user, "anna");
    EXPECT_EQ(first.voucher, "V9");
    EXPECT_EQ(first.status, "new");
    EXPECT_EQ(first.shippingcustid, "D-2");
    EXPECT_EQ(first.list_line, 2);
    EXPECT_TRUE(first.lines.empty());

    const OnlineOrder& blanks = list.orders[1];
    EXPECT_EQ(blanks.orderid, "1002");
    EXPECT_EQ(blanks.custid, "");
    EXPECT_FALSE(blanks.dateorder.isValid());
    EXPECT_EQ(blanks.shippingcustid, "");
    EXPECT_EQ(blanks.list_line, 4);
    ASSERT_EQ(warned.size(), 3) << warned.join('\n').toStdString();
    EXPECT_TRUE(warned[1].contains("the date 'when'")) << warned[1].toStdString();
    EXPECT_TRUE(warned[2].contains("order 1006 has no date")) << warned[2].toStdString();

    EXPECT_EQ(list.orders[2].orderid, "1006");
    EXPECT_EQ(list.orders[2].custid, "");
    EXPECT_EQ(list.orders[2].shipcost, 0);

    ASSERT_EQ(list.problems.size(), 3);
    EXPECT_EQ(list.problems[0].key, "1003");
    EXPECT_EQ(list.problems[0].field, "3 shipcost");
    EXPECT_EQ(list.problems[0].value, "1.2.3");
    EXPECT_EQ(list.problems[1].key, "1004");
    EXPECT_TRUE(list.problems[1].reason.contains("fields where the header line has 11"));
    EXPECT_EQ(list.problems[2].key, "1005");
    EXPECT_EQ(list.problems[2].field, "2 custid");
    EXPECT_EQ(logged.size(), 3) << logged.join('\n').toStdString();  // each problem once, the rejected ones as such
}

// Line 1 decides whether a record can have too many fields: only a header of
// fields (four or more) is one to count against, and a record may always have
// the eleven an order record reads.
TEST(OrderList, ALineOneThatIsNoHeaderOfFieldsRejectsNothing)
{
    struct Case {
        const char* first_line;
        bool header;
    };
    const Case cases[] = {{"ORDERS", false}, {"", false}, {"Παραγγελίες;σήμερα", false},
                          {"ID;;;;;;;;;", true}, {"ID;;;;;;;;;;", true}, {"ID;;;;;;;;;;;;;", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_line);
        QStringList logged;
        OrderListContext context;
        context.normalise = [](const QString& text) { return text; };
        context.check_customer_code = [](const QString&, const QString&) {};
        context.resolve_customer = [](const QString& code) { return OrderListContext::Customer{code, QString()}; };
        context.log = [&](const QString& detail, LogCode) { logged << detail; };
        context.warn_once = [](const QString&, LogCode) {};
        const QStringList page{QString::fromUtf8(c.first_line), "2001;C-1;0;0;0;;;;;;",
                               "2002;C-1;0;0;0;;ΑΠΟΔΕΙΞΗ; ΚΑΡΤΑ;;;;", "2003;C-1;0;0;0;;;;;;;;;;;;"};
        const OrderList list = read_order_list(page, "http://shop/orders", context);
        const int header_fields = FieldCount(page[0], ';');
        // A header of 14 fields takes records of up to 14.
        const std::size_t read = c.header ? (header_fields >= 14 ? 2u : 1u) : 3u;
        EXPECT_EQ(list.orders.size(), read);
        ASSERT_EQ(logged.size(), c.header ? 3 - read : 1) << logged.join('\n').toStdString();
        if (!c.header) {
            EXPECT_TRUE(logged[0].contains("line 1 is not a header of fields")) << logged[0].toStdString();
        }
    }
}

// The lines the filter shows, in their order; a blank quantity or VAT rate
// stays none (the document line then takes its default and the item's rate),
// a blank price reads as 0.
TEST(OnlineOrder, LinesOfTheFilteredOrder)
{
    Dataset netgrammes(netgrammes_declaration(), nullptr);
    netgrammes.open();
    add_row(netgrammes, {{"orderid", "7"}, {"productid", "A-1"}, {"description1", "Πρώτο"}, {"quantity", 2.0},
                         {"price", 12.5}, {"vat", 24.0}, {"line", 3}});
    add_row(netgrammes, {{"orderid", "8"}, {"productid", "Z-9"}, {"description1", "other order"}, {"quantity", 1.0}});
    add_row(netgrammes, {{"orderid", "7"}, {"productid", ""}, {"description1", "ΜΕΤΑΦΟΡΙΚΑ"}, {"quantity", ""},
                         {"price", ""}, {"vat", ""}, {"line", 5}});
    add_row(netgrammes, {{"orderid", "7"}, {"productid", "B-2"}, {"quantity", 0.0}, {"vat", 0.0}});
    netgrammes.set_filter("orderid='7'");

    const std::vector<OnlineOrderLine> lines = read_order_lines(netgrammes);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].productid, "A-1");
    EXPECT_EQ(lines[0].description, "Πρώτο");
    EXPECT_EQ(lines[0].quantity, std::optional<double>(2.0));
    EXPECT_EQ(lines[0].price, 12.5);
    EXPECT_EQ(lines[0].vat, std::optional<double>(24.0));
    EXPECT_EQ(lines[0].line, 3);

    EXPECT_EQ(lines[1].productid, "");
    EXPECT_EQ(lines[1].description, "ΜΕΤΑΦΟΡΙΚΑ");
    EXPECT_EQ(lines[1].quantity, std::optional<double>());
    EXPECT_EQ(lines[1].price, 0);
    EXPECT_EQ(lines[1].vat, std::optional<double>());
    EXPECT_EQ(lines[1].line, 5);

    // 0 is a value, not a blank.
    EXPECT_EQ(lines[2].productid, "B-2");
    EXPECT_EQ(lines[2].quantity, std::optional<double>(0.0));
    EXPECT_EQ(lines[2].vat, std::optional<double>(0.0));
}

}  // namespace
}  // namespace qb
