// The order tables filled from the test shop: list mode with and without one
// order at a time, folder mode, customer codes through the customer-code map,
// charge lines, and the import's list file.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "bridge/shop_exchange.h"
#include "bridge_support.h"
#include "common/ini_file.h"
#include "common/regional_format.h"
#include "data/dataset_names.h"
#include "support/shop_process.h"

namespace qb::test {
namespace {

// Four records under a header: "A-17" is no order id and is skipped, so three orders remain. The
// decimal comma in "3,50" reads as 3.5. The date "01/03/2019" is read through the short date
// format SetUp installs, giving 1 March 2019. The record "1003;ZZZ" has only two filled fields.
const QByteArray orders_page =
    "ΑΡ;ΚΩΔ;ΜΕΤ;ΠΛΗΡ;ΕΚΠ;ΗΜ;ΣΧΟΛΙΟ;ΧΡΗΣΤΗΣ;VOUCHER;ΚΑΤΑΣΤΑΣΗ;ΑΠΟΣΤΟΛΗ\r\n"
    "00123;c0001;3,50;0,01;0;2019-03-01 10:20:30;Παράδοση' πρωί;user1;V1;new;C0003\r\n"
    "A-17;C0001;1;1;1;;;;;;\r\n"
    "1002;C9999;0;0;-2.5;01/03/2019 08:00:00;x;u;;;\r\n"
    "1003;ZZZ;;;;;;;;;\r\n";

// Thirteen fields, and it comes first on each lines page. lines.txt repeats it before each order's
// block, so a header in mid-page must still be recognised there.
const QByteArray header = "ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ1;ΠΕΡΙΓΡΑΦΗ2;ΠΕΡΙΓΡΑΦΗ3;ΠΟΣ;ΜΟΝ;ΤΙΜΗ;ΦΠΑ;ΕΚΠ;ΑΠΟ;ΕΩΣ;ΘΕΣΗ;ΑΡ\r\n";
// Both a comma and a point serve as the decimal mark here. The second line has a blank VAT, which
// stays null, and a trailing space after its description, which the expected descriptions show
// trimmed.
const QByteArray lines_00123 =
    "EL-001;Ελαιόλαδο 1L;;;2;ΤΕΜ;12,90;13;0;2019-03-01 10:00:00;;1;00123\r\n"
    "ME-045;Μέλι θυμαρίσιο ;δώρο;;1;ΤΕΜ;9.80;;0;;;2;00123\r\n";
// Only the second record becomes a line: every expectation for order 1002 lists a single BK-001.
const QByteArray lines_1002 =
    "BK-001;;;;1;ΤΕΜ;18;6;0;;;1;1002\r\n"  // no description: not a line
    "BK-001;Βιβλίο;;;1;ΤΕΜ;18;6;0;;;1;1002\r\n";

// The current folder for a scope, restored however the scope ends.
class CurrentFolder {
public:
    // The current path is saved before the switch. The destructor then puts it back even when an
    // ASSERT leaves the scope early.
    explicit CurrentFolder(const QString& path) : saved_(QDir::currentPath()) { QDir::setCurrent(path); }
    ~CurrentFolder() { QDir::setCurrent(saved_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString saved_;
};

// Reads the field in every row the dataset currently counts, so a filter on the dataset limits the
// result to the rows it lets through.
QStringList column(const Dataset& table, const char* field)
{
    QStringList values;
    for (int row = 0; row < table.record_count(); ++row)
        values << table.row_value(row, table.field_index(QLatin1String(field))).toString();
    return values;
}

// Every test gets its own shop process, view, exchange and temporary folder on the shared test
// database. The list file of an import is written into that folder.
class Orders : public ::testing::Test {
protected:
    DataModule& dbs = test_dbs();
    ShopProcess shop;
    RecordingView view;
    // Relies on declaration order: dbs and view are set up before the exchange that takes them.
    ShopExchange bridge{dbs, nullptr, &view};
    QTemporaryDir out;
    // Captured at construction, before SetUp replaces the regional format, and put back by
    // TearDown.
    RegionalFormat saved_format = RegionalFormat::current();

    void SetUp() override
    {
        // If the shop is not running, the test stops here and no step that needs it runs.
        ASSERT_TRUE(shop.running());
        shop.put("orders.txt", orders_page);
        // List mode fetches one page with the lines of every order, each block under its own
        // header.
        shop.put("lines.txt", header + lines_00123 + header + lines_1002);
        shop.put("lines_00123.txt", header + lines_00123);
        shop.put("lines_1002.txt", header + lines_1002);
        // Per-order pages for the one-order-at-a-time mode. The 404 for 1003 is how an order
        // without lines is served.
        shop.rules({"/lines.php?id=00123 file=lines_00123.txt", "/lines.php?id=1002 file=lines_1002.txt",
                    "/lines.php?id=1003 status=404"});
        // The list-mode setting; the folder-mode tests switch it to 0.
        bridge.edit_config().dirtype = 1;
        bridge.edit_config().orderlist = shop.url("/orders.txt");
        bridge.edit_config().selectedorder = shop.url("/lines.txt");
        // Maps C9999 to C0002, which is why order 1002 ends up under C0002.
        bridge.set_merged_codes(QStringList{"C9999|C0002"});
        // A comma decimal mark and a dd/mm/yyyy date. The list file of an import writes "12,9" and
        // "01/03/2019 10:00:00" through this format.
        RegionalFormat format = RegionalFormat::neutral();
        format.decimal_separator = ',';
        format.short_date_format = "dd/mm/yyyy";
        format.long_time_format = "hh:nn:ss";
        RegionalFormat::set_current(format);
        // Points the import's list file into the temporary folder. The folder-mode import test
        // removes this setting to reach the default file, and every SetUp writes it again.
        IniValue(dbs.cur + "settings.ini", "pvlhseis", "listfolder", out.filePath("list.txt"), IniMode::write);
    }
    void TearDown() override { RegionalFormat::set_current(saved_format); }

    void one_order_at_a_time()
    {
        // The order id is appended to this prefix, giving requests such as "/lines.php?id=00123".
        bridge.edit_config().selectedorder = shop.url("/lines.php?id=");
        bridge.edit_config().one_order = true;
    }
    // Moves netdb to the order with this id.
    void go_to(const QString& orderid)
    {
        // An ASSERT in a helper returns from the helper only. The failure is recorded, but the
        // calling test goes on.
        ASSERT_TRUE(bridge.netdb.locate("orderid", orderid)) << orderid.toStdString();
    }
    // Scans every row for the id. When the id is not found, it returns -1 and records a failure.
    int row_of(const QString& orderid)
    {
        for (int row = 0; row < bridge.netdb.record_count(); ++row)
            if (bridge.netdb.row_value(row, bridge.netdb.field_index("orderid")).toString() == orderid)
                return row;
        ADD_FAILURE() << "no order " << orderid.toStdString();
        return -1;
    }
    // Opens the order with this id, as a click on its row does.
    OrderLines open(const QString& orderid) { return bridge.open_order_at(row_of(orderid)); }
    // An unreadable file yields "<missing>", so a comparison fails with a readable value instead
    // of an empty one.
    QByteArray list_file() const
    {
        QFile f(out.filePath("list.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

// One pass in list mode requests exactly two pages and fills both tables: the orders, and every
// order's lines under a filter.
TEST_F(Orders, ListModeListsTheOrdersAndLoadsAllLinesHidden)
{
    const DownloadResult pass = bridge.download_pass();
    EXPECT_FALSE(pass.failure);
    EXPECT_TRUE(pass.orders.read);
    EXPECT_FALSE(pass.orders.failed);
    EXPECT_EQ(pass.orders.skipped_ids, 1);
    ASSERT_EQ(pass.orders.orders.size(), 3u);
    EXPECT_EQ(pass.orders.orders[0].orderid, "00123");
    EXPECT_EQ(pass.orders.orders[0].list_line, 2);
    EXPECT_EQ(pass.orders.orders[0].shipcost, 3.5);
    EXPECT_EQ(pass.orders.orders[1].custid, "C0002");  // through the customer-code map
    EXPECT_EQ(pass.orders.orders[2].list_line, 5);

    EXPECT_EQ(column(bridge.netdb, "orderid"), (QStringList{"00123", "1002", "1003"}));  // A-17 is not an order id
    go_to("00123");
    const Dataset& o = bridge.netdb;
    EXPECT_EQ(o.as_string("custid"), "C0001");
    EXPECT_EQ(o.as_string("name"), "ΓΕΩΡΓΙΟΣ ΠΑΠΑΔΟΠΟΥΛΟΣ");
    EXPECT_EQ(o.as_float("shipcost"), 3.5);
    EXPECT_EQ(o.as_float("paycost"), 0.01);
    EXPECT_EQ(o.as_float("discount"), 0.0);
    EXPECT_EQ(o.as_datetime("dateorder"), QDateTime(QDate(2019, 3, 1), QTime(10, 20, 30)));
    EXPECT_EQ(o.as_string("comment"), "Παράδοση` πρωί");  // as every page keeps an apostrophe: a grave accent
    EXPECT_EQ(o.as_string("user"), "user1");
    EXPECT_EQ(o.as_string("voucher"), "V1");
    EXPECT_EQ(o.as_string("status"), "new");
    EXPECT_EQ(o.as_string("shippingcustid"), "C0003");
    EXPECT_EQ(o.as_string("shippingname"), "ΑΙΓΑΙΟ ΤΡΟΦΙΜΑ Ο.Ε.");
    go_to("1002");
    EXPECT_EQ(o.as_string("custid"), "C0002");  // through the customer-code map
    EXPECT_EQ(o.as_string("name"), "ΝΙΚΟΛΑΟΥ ΜΑΡΙΑ ΚΑΦΕΚΟΠΤΕΙΟ");
    EXPECT_EQ(o.as_float("discount"), -2.5);
    EXPECT_EQ(o.as_datetime("dateorder"), QDateTime(QDate(2019, 3, 1), QTime(8, 0)));
    EXPECT_TRUE(o.is_null("shippingcustid"));
    go_to("1003");  // a record of two fields: the rest reads as empty
    EXPECT_EQ(o.as_string("custid"), "ZZZ");
    EXPECT_EQ(o.as_string("name"), "");
    EXPECT_EQ(o.as_float("shipcost"), 0.0);
    EXPECT_TRUE(o.is_null("dateorder"));

    // Right after the pass no line shows; all of them are there.
    EXPECT_EQ(bridge.netgrammes.record_count(), 0);
    // Clearing the filter shows all stored lines: three, because the BK-001 record without a
    // description was never stored.
    bridge.netgrammes.set_filter("");
    EXPECT_EQ(column(bridge.netgrammes, "productid"), (QStringList{"EL-001", "ME-045", "BK-001"}));
    EXPECT_EQ(column(bridge.netgrammes, "orderid"), (QStringList{"00123", "00123", "1002"}));
    EXPECT_EQ(shop.requests(), (QStringList{"/orders.txt", "/lines.txt"}));
}

// kefalaia decides whether descriptions are stored in capitals. Numbers, dates, units and
// positions come out the same either way.
TEST_F(Orders, LineFieldsWithAndWithoutCapitals)
{
    struct Case {
        bool uppercase;
        QStringList description1;
        QStringList description2;
    };
    const Case cases[] = {
        {true, {"ΕΛΑΙΟΛΑΔΟ 1L", "ΜΕΛΙ ΘΥΜΑΡΙΣΙΟ", "ΒΙΒΛΙΟ"}, {"", "ΔΩΡΟ", ""}},
        {false, {"Ελαιόλαδο 1L", "Μέλι θυμαρίσιο", "Βιβλίο"}, {"", "δώρο", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uppercase ? "uppercase" : "as written");
        bridge.edit_config().kefalaia = c.uppercase;
        // Each pass replaces the lines of the previous case, so each case is checked against three
        // lines only.
        bridge.download_pass();
        bridge.netgrammes.set_filter("");
        EXPECT_EQ(column(bridge.netgrammes, "description1"), c.description1);
        EXPECT_EQ(column(bridge.netgrammes, "description2"), c.description2);
        const Dataset& l = bridge.netgrammes;
        EXPECT_EQ(l.row_value(0, l.field_index("quantity")), QVariant(2.0));
        EXPECT_EQ(l.row_value(0, l.field_index("price")), QVariant(12.9));
        EXPECT_EQ(l.row_value(0, l.field_index("vat")), QVariant(13.0));
        EXPECT_EQ(l.row_value(1, l.field_index("vat")), QVariant());  // empty on the lines page
        EXPECT_EQ(l.row_value(0, l.field_index("start")), QVariant(QDateTime(QDate(2019, 3, 1), QTime(10, 0))));
        EXPECT_EQ(l.row_value(0, l.field_index("measurementunit")), QVariant("ΤΕΜ"));
        // The position stays text, as the page wrote it.
        EXPECT_EQ(l.row_value(1, l.field_index("position")), QVariant("2"));
    }
}

// A code is first looked up directly, ignoring letter case, and only then through the map. Map
// lines are followed in their listed order, so a line cannot lead back to one before it. An
// unresolved code comes back unchanged with an empty name. In "a later line cannot lead back", X1
// goes to X2 and stops there, because X2|C0001 came earlier.
TEST_F(Orders, CustomerCodesResolveThroughTheMap)
{
    struct Case {
        const char* name;
        QStringList id_map;
        const char* code;
        const char* custid;
        const char* customer;
    };
    const Case cases[] = {
        {"merged away", {"C9999|C0002"}, "C9999", "C0002", "ΝΙΚΟΛΑΟΥ ΜΑΡΙΑ ΚΑΦΕΚΟΠΤΕΙΟ"},
        {"merged twice, in map order", {"X1|X2", "X2|C0001"}, "X1", "C0001", "ΓΕΩΡΓΙΟΣ ΠΑΠΑΔΟΠΟΥΛΟΣ"},
        {"a later line cannot lead back", {"X2|C0001", "X1|X2"}, "X1", "X2", ""},
        {"found nowhere", {"C9999|C0002"}, "NOPE", "NOPE", ""},
        {"found directly, whatever the case of its letters", {}, "c0003", "c0003", "ΑΙΓΑΙΟ ΤΡΟΦΙΜΑ Ο.Ε."},
        {"found directly before the map is looked at", {"C0001|C0002"}, "C0001", "C0001", "ΓΕΩΡΓΙΟΣ ΠΑΠΑΔΟΠΟΥΛΟΣ"},
        {"quotes are data", {"O'X|C0002"}, "O'X", "C0002", "ΝΙΚΟΛΑΟΥ ΜΑΡΙΑ ΚΑΦΕΚΟΠΤΕΙΟ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole map for the case; nothing carries over from the previous one.
        bridge.set_merged_codes(c.id_map);
        const ShopExchange::Customer found = bridge.resolve_customer(QString::fromUtf8(c.code));
        EXPECT_EQ(found.code, QString::fromUtf8(c.custid));
        EXPECT_EQ(found.name, QString::fromUtf8(c.customer));
    }
}

// Opening the same order twice must not add its charge lines again, so the second opening still
// has four lines. Nonzero shipping and payment costs become lines with quantity 1, VAT 24 and no
// discount.
TEST_F(Orders, OpeningAnOrderAddsItsChargeLinesOnce)
{
    bridge.download_pass();
    open("00123");
    const OrderLines opened = open("00123");
    EXPECT_FALSE(opened.failed);
    EXPECT_FALSE(opened.problem);
    EXPECT_EQ(opened.product_lines, 2);  // the charge lines are no product lines
    ASSERT_EQ(opened.lines.size(), 4u);
    EXPECT_EQ(opened.lines[0].productid, "EL-001");
    EXPECT_EQ(opened.lines[0].quantity, std::optional<double>(2.0));
    EXPECT_EQ(opened.lines[3].description, "ΚΟΣΤΟΣ ΤΡΟΠΟΥ ΠΛΗΡΩΜΗΣ");
    const Dataset& l = bridge.netgrammes;
    EXPECT_EQ(column(l, "description1"),
              (QStringList{"ΕΛΑΙΟΛΑΔΟ 1L", "ΜΕΛΙ ΘΥΜΑΡΙΣΙΟ", "ΚΟΣΤΟΣ ΜΕΤΑΦΟΡΙΚΩΝ", "ΚΟΣΤΟΣ ΤΡΟΠΟΥ ΠΛΗΡΩΜΗΣ"}));
    EXPECT_EQ(column(l, "productid"), (QStringList{"EL-001", "ME-045", "SHIP", "PAYCOST"}));
    EXPECT_EQ(column(l, "measurementunit"), (QStringList{"ΤΕΜ", "ΤΕΜ", "ΧΡΕΩΣΗ", "ΧΡΕΩΣΗ"}));
    EXPECT_EQ(l.row_value(2, l.field_index("price")), QVariant(3.5));
    EXPECT_EQ(l.row_value(3, l.field_index("price")), QVariant(0.0));  // 0.01 only marks the payment method
    EXPECT_EQ(l.row_value(2, l.field_index("vat")), QVariant(24.0));
    EXPECT_EQ(l.row_value(2, l.field_index("quantity")), QVariant(1.0));
    EXPECT_EQ(l.row_value(2, l.field_index("discount")), QVariant(0.0));
    EXPECT_EQ(column(l, "orderid"), (QStringList{"00123", "00123", "00123", "00123"}));

    // Order 1002 has no shipping or payment cost, so it gets no line for them. Its discount
    // becomes a line priced as the shop gives it.
    open("1002");
    EXPECT_EQ(column(l, "description1"), (QStringList{"ΒΙΒΛΙΟ", "ΕΚΠΤΩΣΗ"}));
    EXPECT_EQ(l.row_value(1, l.field_index("price")), QVariant(-2.5));  // as the shop gives it

    // Order 1003 has no lines on the page and no nonzero charge, so nothing shows.
    open("1003");
    EXPECT_EQ(l.record_count(), 0);
}

// The stock item DISCOUNT is renamed, and with that the charge line no longer finds its item. The
// charge line then gets no product code, the unit ΤΕΜΑΧΙΑ and VAT 0.
TEST_F(Orders, AChargeWithoutItsStockItemGetsPiecesAndNoVat)
{
    Database& db = dbs.database();
    db.exec("update \"apouhkh\" set \"Perigrafh\" = ? where \"Kvdikos\" = ?", {"ΕΚΠΤΩΣΗ ΠΑΛΙΑ", "DISCOUNT"});
    bridge.download_pass();
    open("1002");
    // The name is restored before any check. The shared database is left as it was found, even
    // when a check below fails.
    db.exec("update \"apouhkh\" set \"Perigrafh\" = ? where \"Kvdikos\" = ?", {"ΕΚΠΤΩΣΗ", "DISCOUNT"});
    const Dataset& l = bridge.netgrammes;
    ASSERT_EQ(l.record_count(), 2);
    EXPECT_EQ(l.row_value(1, l.field_index("description1")), QVariant("ΕΚΠΤΩΣΗ"));
    EXPECT_EQ(l.row_value(1, l.field_index("productid")), QVariant(""));
    EXPECT_EQ(l.row_value(1, l.field_index("measurementunit")), QVariant("ΤΕΜΑΧΙΑ"));
    EXPECT_EQ(l.row_value(1, l.field_index("vat")), QVariant(0.0));
}

// In this mode the pass fetches only the order list. Each opening fetches that order's page, and a
// 404 leaves the order without lines.
TEST_F(Orders, OneOrderAtATimeFetchesTheLinesWhenTheOrderIsOpened)
{
    one_order_at_a_time();
    bridge.download_pass();
    EXPECT_EQ(bridge.netgrammes.record_count(), 0);
    open("00123");
    EXPECT_EQ(column(bridge.netgrammes, "productid"), (QStringList{"EL-001", "ME-045", "SHIP", "PAYCOST"}));
    open("1002");
    EXPECT_EQ(column(bridge.netgrammes, "productid"), (QStringList{"BK-001", "DISCOUNT"}));
    open("1003");  // the shop has no lines for it
    EXPECT_EQ(bridge.netgrammes.record_count(), 0);
    EXPECT_EQ(shop.requests(), (QStringList{"/orders.txt", "/lines.php?id=00123", "/lines.php?id=1002",
                                            "/lines.php?id=1003"}));
}

TEST_F(Orders, AConfirmedOrderLeavesTheShopsList)
{
    // With these rules, a confirmed id stops appearing in the shop's order list.
    shop.rules({"/orders.txt orders=orders.txt", "/confirm.php confirm=id"});
    bridge.download_pass();
    ASSERT_EQ(column(bridge.netdb, "orderid"), (QStringList{"00123", "1002", "1003"}));
    // As the synchronisation cycle confirms an order: no empty page first, then a wait.
    const PageResult confirmed = bridge.load(shop.url("/confirm.php?doc=7&id=") + "1002", "confirmation");
    EXPECT_TRUE(confirmed.finished);
    EXPECT_FALSE(confirmed.failed());
    bridge.download_pass();
    EXPECT_EQ(column(bridge.netdb, "orderid"), (QStringList{"00123", "1003"}));
}

// Complete and cancel take order ids and say, for each, how the shop answered;
// a page that fails does not stop the next order.
TEST_F(Orders, OrderCommandsSayWhatTheShopAnswered)
{
    // "#DocId" and "#voucherno" are replaced per order. The requests expected below carry the Aa
    // value and an empty v=.
    bridge.edit_config().confirmorder = shop.url("/confirm.php?doc=#DocId&v=#voucherno&id=");
    bridge.edit_config().cancelorder = shop.url("/cancel.php?id=");
    // "#DocId" is the document type in hand.
    ASSERT_TRUE(dbs[datasets::eidhpar].locate("Aa", 2));
    struct Expected {
        const char* orderid;
        bool loaded;
        const char* error;
    };
    // An ASSERT inside the lambda returns from the lambda only, so a size mismatch skips the
    // per-answer checks.
    auto check = [](const std::vector<CommandAnswer>& answers, const std::vector<Expected>& want) {
        ASSERT_EQ(answers.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(want[i].orderid);
            EXPECT_EQ(answers[i].orderid, want[i].orderid);
            EXPECT_EQ(answers[i].loaded, want[i].loaded);
            EXPECT_EQ(answers[i].error, want[i].error);
        }
    };
    const int docid = dbs[datasets::eidhpar].as_integer("Aa");
    // The exact URL for 1002 answers 500. Any other confirm or cancel URL confirms its id.
    shop.rules({QStringLiteral("/confirm.php?doc=%1&v=&id=1002 status=500").arg(docid), "/confirm.php* confirm=id",
                "/cancel.php* confirm=id"});
    // Answers come in the order of the ids given. The failure of 1002 does not stop 00123 from
    // loading.
    check(bridge.complete_orders({"1002", "00123"}), {{"1002", false, "HTTP 500"}, {"00123", true, ""}});
    check(bridge.cancel_orders({"1003"}), {{"1003", true, ""}});
    // An empty id list gives no answers and sends no request: only two confirm requests are made
    // in all.
    EXPECT_TRUE(bridge.complete_orders({}).empty());
    EXPECT_EQ(shop.requests().filter("confirm.php").size(), 2);
    EXPECT_TRUE(shop.requests().contains(QStringLiteral("/confirm.php?doc=%1&v=&id=00123").arg(docid)))
        << shop.requests().join(' ').toStdString();
    EXPECT_TRUE(shop.requests().contains("/cancel.php?id=1003"));
}

// Each kind of failed list (HTTP error, timeout, a record with too few fields) must leave the
// previous orders and all their lines in place.
TEST_F(Orders, AnOrderListThatFailsLeavesTheLastOne)
{
    struct Case {
        const char* name;
        QStringList rules;
    };
    const Case cases[] = {
        {"HTTP error", {"/orders.txt status=503"}},
        {"no answer in time", {"/orders.txt delay=3000"}},
        {"line 2 with three fields", {"/orders.txt file=short.txt"}},
    };
    shop.put("header.txt", QByteArray("ΑΡ;ΚΩΔ;ΜΕΤ;ΠΛΗΡ\r\n"));
    shop.put("short.txt", QByteArray("ΑΡ;ΚΩΔ;ΜΕΤ;ΠΛΗΡ\r\n1;2;3\r\n4;5;6;7\r\n"));
    // Shortens the wait rounds, so the delayed answer counts as no answer in time without slowing
    // the test much.
    bridge.set_wait_round_ms(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the default pages, so the pass before each failing one refills the three orders.
        shop.rules({});
        bridge.download_pass();
        ASSERT_EQ(bridge.netdb.record_count(), 3);
        shop.rules(c.rules);
        bridge.download_pass();
        EXPECT_EQ(column(bridge.netdb, "orderid"), (QStringList{"00123", "1002", "1003"}));
        bridge.netgrammes.set_filter("");
        EXPECT_EQ(bridge.netgrammes.record_count(), 3);
    }
    // A header alone is no failure: the shop lists no orders now, and none stay.
    shop.rules({"/orders.txt file=header.txt"});
    const DownloadResult none = bridge.download_pass();
    EXPECT_FALSE(none.orders.failed);
    EXPECT_TRUE(none.orders.read);
    EXPECT_EQ(bridge.netdb.record_count(), 0);
    EXPECT_EQ(bridge.netgrammes.record_count(), 0);
}

// In folder mode the order ids are the file names in the folder listing. grabtype decides the
// customer for a name: with 0 only C0001.txt resolves, with 2 only C0002_9.txt, and with 1 or 3
// none of the three.
TEST_F(Orders, FolderModeListsTheOrderFiles)
{
    shop.put("orders/C0001.txt", header + "EL-001;Ελαιόλαδο;;;1;ΤΕΜ;12,9;13;0;;;1;\r\nΣΥΝΟΛΟ;12,9;;;;;;;;;;;\r\n");
    shop.put("orders/C0002_9.txt", header);
    shop.put("orders/CUST_42.txt",
             header + "EL-005;Ελαιόλαδο 5L;;;1;ΤΕΜ;54;;0;;;1;CUST_42\r\n" + "ΣΥΝΟΛΟ;54;;;;;;;;;;;\r\n");
    bridge.edit_config().dirtype = 0;
    bridge.edit_config().orderlist = shop.url("/orders/");
    struct Case {
        int grabtype;
        QStringList names;  // of C0001.txt, C0002_9.txt, CUST_42.txt
    };
    const Case cases[] = {
        {0, {"ΓΕΩΡΓΙΟΣ ΠΑΠΑΔΟΠΟΥΛΟΣ", "", ""}},
        {1, {"", "", ""}},
        {2, {"", "ΝΙΚΟΛΑΟΥ ΜΑΡΙΑ ΚΑΦΕΚΟΠΤΕΙΟ", ""}},
        {3, {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grabtype);
        bridge.edit_config().grabtype = c.grabtype;
        bridge.download_pass();
        EXPECT_EQ(column(bridge.netdb, "orderid"), (QStringList{"C0001.txt", "C0002_9.txt", "CUST_42.txt"}));
        EXPECT_EQ(column(bridge.netdb, "name"), c.names);
    }

    // An order file of three lines has one order line: the last line is not one.
    open("CUST_42.txt");
    const Dataset& l = bridge.netgrammes;
    EXPECT_EQ(column(l, "productid"), QStringList{"EL-005"});
    // Unlike a lines page in list mode, where a blank VAT stays null.
    EXPECT_EQ(l.row_value(0, l.field_index("vat")), QVariant(0.0));  // empty in an order file: 0
    EXPECT_EQ(shop.requests().constLast(), "/orders/CUST_42.txt");

    // A listing that fails gives no orders at all.
    shop.rules({"/orders/ status=500"});
    bridge.download_pass();
    EXPECT_EQ(bridge.netdb.record_count(), 0);
}

TEST_F(Orders, ImportOfOneOrderWritesItsLinesAndSummary)
{
    bridge.download_pass();
    open("00123");
    // Marks the log position, so only what the import writes is counted.
    const qsizetype mark = log_mark();
    // An empty row list imports the order that is open. The file starts with a BOM and a line of
    // separators, and numbers and dates follow the regional format. The summary is custid, order
    // id, comment, user and shipping customer.
    const QStringList summary = bridge.import_orders({});

    EXPECT_EQ(list_file(), QByteArray("\xEF\xBB\xBF;;;;;;;;;;;\r\n"
                                      "EL-001;ΕΛΑΙΟΛΑΔΟ 1L;;;2;ΤΕΜ;12,9;13;0;01/03/2019 10:00:00;;00123\r\n"
                                      "ME-045;ΜΕΛΙ ΘΥΜΑΡΙΣΙΟ;ΔΩΡΟ;;1;ΤΕΜ;9,8;;0;;;00123\r\n"
                                      "SHIP;ΚΟΣΤΟΣ ΜΕΤΑΦΟΡΙΚΩΝ;;;1;ΧΡΕΩΣΗ;3,5;24;0;;;00123\r\n"
                                      "PAYCOST;ΚΟΣΤΟΣ ΤΡΟΠΟΥ ΠΛΗΡΩΜΗΣ;;;1;ΧΡΕΩΣΗ;0;24;0;;;00123\r\n"));
    EXPECT_EQ(summary, QStringList{"C0001;00123;Παράδοση` πρωί;user1;C0003;"});
    const QStringList logged = log_lines_since(mark);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("|e-shop|;;;;;;;;;;;; EL-001;ΕΛΑΙΟΛΑΔΟ 1L;;;2;ΤΕΜ;12,9;13;0;01/03/2019 10:00:00;;00123; ME-045;"))
        << logged[0].toStdString();
    // The single log line holds the whole file content with line breaks turned into spaces, and
    // ends with the code shown.
    EXPECT_TRUE(logged[0].endsWith(";;;00123; |878")) << logged[0].toStdString();
}

TEST_F(Orders, ImportOfSelectedOrdersEndsEveryLineWithASeparator)
{
    bridge.download_pass();
    go_to("1002");
    // Semicolons are put into order 1002's comment and user. The summary then shows them replaced
    // by '?', so they cannot split its fields.
    bridge.netdb.edit();
    bridge.netdb.set_value("comment", "a;b");
    bridge.netdb.set_value("user", "c;d");
    bridge.netdb.post();
    // The current record is moved away. The summary still comes from 1002, the last of the
    // imported rows, not from the current record.
    go_to("1003");
    const QStringList summary = bridge.import_orders({row_of("00123"), row_of("1002")});

    EXPECT_EQ(list_file(), QByteArray("\xEF\xBB\xBF;;;;;;;;;;;\r\n"
                                      "EL-001;ΕΛΑΙΟΛΑΔΟ 1L;;;2;ΤΕΜ;12,9;13;0;01/03/2019 10:00:00;;00123;\r\n"
                                      "ME-045;ΜΕΛΙ ΘΥΜΑΡΙΣΙΟ;ΔΩΡΟ;;1;ΤΕΜ;9,8;;0;;;00123;\r\n"
                                      "SHIP;ΚΟΣΤΟΣ ΜΕΤΑΦΟΡΙΚΩΝ;;;1;ΧΡΕΩΣΗ;3,5;24;0;;;00123;\r\n"
                                      "PAYCOST;ΚΟΣΤΟΣ ΤΡΟΠΟΥ ΠΛΗΡΩΜΗΣ;;;1;ΧΡΕΩΣΗ;0;24;0;;;00123;\r\n"
                                      "BK-001;ΒΙΒΛΙΟ;;;1;ΤΕΜ;18;6;0;;;1002;\r\n"
                                      "DISCOUNT;ΕΚΠΤΩΣΗ;;;1;ΧΡΕΩΣΗ;-2,5;24;0;;;1002;\r\n"));
    // The summary is of the order the import ended on.
    EXPECT_EQ(summary, QStringList{"C0002;00123,1002;a?b;c?d;;"});
}

TEST_F(Orders, ImportInFolderModeLeavesTheCustomerCodeInTheDefaultFile)
{
    // No "listfolder" setting: the list file is "list_.txt" in the program
    // folder, not in the folder the process was started in.
    QFile settings(dbs.cur + "settings.ini");
    // Rewrites settings.ini without its listfolder line and keeps the CRLF line ends. The next
    // SetUp writes the line back.
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    QStringList kept;
    for (const QString& line : QString::fromUtf8(settings.readAll()).split("\r\n"))
        if (!line.startsWith("listfolder="))
            kept << line;
    settings.close();
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(kept.join("\r\n").toUtf8());
    settings.close();
    // A lower-case file name with an underscore. With grabtype 2, the summary holds "C0002". The
    // written line has VAT 0 for the blank and no order id, since the file's last field is empty.
    shop.put("orders/c0002_77.txt", header + "EL-005;Ελαιόλαδο 5L;;;1;ΤΕΜ;54;;0;;;1;\r\nΣΥΝΟΛΟ;;;;\r\n");
    bridge.edit_config().dirtype = 0;
    bridge.edit_config().grabtype = 2;
    bridge.edit_config().orderlist = shop.url("/orders/");
    QStringList summary;
    {
        const CurrentFolder working_folder(out.path());
        bridge.download_pass();
        bridge.open_order_at(0);
        summary = bridge.import_orders({});
    }

    EXPECT_EQ(summary, QStringList{"C0002"});
    EXPECT_FALSE(QFile::exists(out.filePath("list_.txt")));
    QFile written(dbs.cur + "list_.txt");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("\xEF\xBB\xBF;;;;;;;;;;;\r\nEL-005;ΕΛΑΙΟΛΑΔΟ 5L;;;1;ΤΕΜ;54;0;0;;;\r\n"));
}

// Empty shipping costs sort as 0, so 1002 and 1003 both come before 00123's 3.5.
TEST_F(Orders, SortingAndFindingAnOrder)
{
    bridge.download_pass();
    struct Sort {
        const char* field;
        bool ascending;
        QStringList order;
    };
    const Sort sorts[] = {
        {"orderid", true, {"00123", "1002", "1003"}},
        {"orderid", false, {"1003", "1002", "00123"}},
        {"shipcost", true, {"1002", "1003", "00123"}},
    };
    for (const Sort& c : sorts) {
        SCOPED_TRACE(c.field);
        bridge.sort_orders(c.field, c.ascending);
        EXPECT_EQ(column(bridge.netdb, "orderid"), c.order);
    }

    bridge.sort_orders("orderid", true);
    struct Find {
        const char* text;
        int from;
        int row;
    };
    // Each case is the text, the row the search starts at, and the row expected, with -1 for none.
    // The search looks at the order id, the customer's name and code, and the comment.
    const Find finds[] = {
        {"1002", 0, 1},
        {"ΠΑΠΑΔΟΠΟΥΛΟΣ", 0, 0},       // the customer's name
        {"PAPADOPOULOS", 0, -1},       // no transliteration
        {"ΠAΠAΔOΠOYΛOΣ", 0, 0},        // Latin look-alike capitals fold to the same
        {"πρωί", 0, 0},                // the comment
        {"ΠΑΠΑΔΟΠΟΥΛΟΣ", 1, -1},       // searched downwards only
        {"ZZZ", 0, 2},                 // the customer code
        {"nothing like it", 0, -1},
    };
    for (const Find& c : finds) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(bridge.find_order(QString::fromUtf8(c.text), c.from), c.row);
    }
}

}  // namespace
}  // namespace qb::test
