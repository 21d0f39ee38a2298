// An online order read from the order tables into a value: what the cycle
// imports must be what the tables hold, blanks included.

#include "app/online_order.h"

#include <gtest/gtest.h>

#include "bridge/order_tables.h"
#include "data/dataset.h"

namespace qb {
namespace {

// One column of a row: a Latin-1 column name and the value to store.
struct Field {
    const char* name;
    QVariant value;
};

// Columns not listed are never set, which is how the cases make fields missing rather than blank.
void add_row(Dataset& table, const std::vector<Field>& fields)
{
    table.append();
    for (const Field& f : fields)
        table.set_value(QLatin1String(f.name), f.value);
    table.post();
}

TEST(OnlineOrder, ReadFromTheOrderRow)
{
    const QDateTime date(QDate(2026, 3, 4), QTime(10, 20));
    // dirtype and grabtype go straight to read_online_order; want lists fields in the order
    // OnlineOrder declares them, ending with an empty lines list.
    struct Case {
        const char* what;
        int dirtype;
        int grabtype;
        std::vector<Field> row;
        OnlineOrder want;
    };
    // Blank text stays "" and a blank number reads as 0. With dirtype 0, the customer comes from
    // orderid: "c17_ord.txt" gives "C17" with grabtype 2, and "order" with grabtype 0 gives none.
    const Case cases[] = {
        {"every field",
         1, 0,
         {{"orderid", "1001"}, {"custid", "C-7"}, {"shippingcustid", "D-2"}, {"dateorder", date},
          {"comment", "ΑΠΟΔΕΙΞΗ ΚΑΡΤΑ"}, {"discount", 1.5}, {"shipcost", 3.0}, {"paycost", 0.01}, {"line", 4}},
         {"1001", "C-7", "D-2", date, "ΑΠΟΔΕΙΞΗ ΚΑΡΤΑ", 1.5, 3, 0.01, 4, {}}},
        {"blank and missing fields",
         1, 0,
         {{"orderid", "1002"}, {"custid", ""}, {"comment", ""}, {"discount", ""}},
         {"1002", "", "", QDateTime(), "", 0, 0, 0, 0, {}}},
        {"an order file: the customer from its name, not the column",
         0, 2,
         {{"orderid", "c17_ord.txt"}, {"custid", "X"}, {"dateorder", date}},
         {"c17_ord.txt", "C17", "", date, "", 0, 0, 0, 0, {}}},
        {"an order file whose name holds no customer",
         0, 0,
         {{"orderid", "order"}, {"custid", "X"}},
         {"order", "", "", QDateTime(), "", 0, 0, 0, 0, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dataset for each case, so that no earlier row can be read.
        Dataset netdb(netdb_declaration(), nullptr);
        netdb.open();
        add_row(netdb, c.row);
        const OnlineOrder got = read_online_order(netdb, c.dirtype, c.grabtype);
        EXPECT_EQ(got.orderid, c.want.orderid);
        EXPECT_EQ(got.custid, c.want.custid);
        EXPECT_EQ(got.shippingcustid, c.want.shippingcustid);
        EXPECT_EQ(got.dateorder, c.want.dateorder);
        // Checked separately so that an expected blank date must come back invalid.
        EXPECT_EQ(got.dateorder.isValid(), c.want.dateorder.isValid());
        EXPECT_EQ(got.comment, c.want.comment);
        EXPECT_EQ(got.discount, c.want.discount);
        EXPECT_EQ(got.shipcost, c.want.shipcost);
        EXPECT_EQ(got.paycost, c.want.paycost);
        EXPECT_EQ(got.list_line, c.want.list_line);
        // read_online_order leaves the lines empty; read_order_lines fills them.
        EXPECT_TRUE(got.lines.empty());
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
    // Order 8 sits between the rows of order 7 so that the filter has something to drop.
    add_row(netgrammes, {{"orderid", "8"}, {"productid", "Z-9"}, {"description1", "other order"}, {"quantity", 1.0}});
    add_row(netgrammes, {{"orderid", "7"}, {"productid", ""}, {"description1", "ΜΕΤΑΦΟΡΙΚΑ"}, {"quantity", ""},
                         {"price", ""}, {"vat", ""}, {"line", 5}});
    // Neither description, price nor line is set here.
    add_row(netgrammes, {{"orderid", "7"}, {"productid", "B-2"}, {"quantity", 0.0}, {"vat", 0.0}});
    netgrammes.set_filter("orderid='7'");

    const std::vector<OnlineOrderLine> lines = read_order_lines(netgrammes);
    // Three of the four rows pass the filter, in the order they were added.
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
    // A blank price reads as 0, not as none.
    EXPECT_EQ(lines[1].price, 0);
    EXPECT_EQ(lines[1].vat, std::optional<double>());
    EXPECT_EQ(lines[1].line, 5);

    // 0 is a value, not a blank.
    EXPECT_EQ(lines[2].productid, "B-2");
    // Stored 0.0 values come back as values, unlike the blanks on the row before.
    EXPECT_EQ(lines[2].quantity, std::optional<double>(0.0));
    EXPECT_EQ(lines[2].vat, std::optional<double>(0.0));
}

}  // namespace
}  // namespace qb
