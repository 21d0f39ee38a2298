// The exchange configuration as creation and first activation read it.

#include <QFile>
#include <gtest/gtest.h>

#include <tuple>

#include "bridge/shop_exchange.h"
#include "bridge_support.h"
#include "common/errors.h"
#include "common/ini_file.h"

namespace qb::test {
namespace {

// Each test gets a fresh exchange over the test's data module, with bridge.ini removed before and
// after, so reading starts from no file.
class Configuration : public ::testing::Test {
protected:
    // Members initialize in declaration order, so dbs and view exist before bridge is built from
    // them.
    DataModule& dbs = test_dbs();
    RecordingView view;
    ShopExchange bridge{dbs, nullptr, &view};

    QString bridge_ini() const { return dbs.cur + "bridge.ini"; }
    void SetUp() override { QFile::remove(bridge_ini()); }
    void TearDown() override { QFile::remove(bridge_ini()); }
    // Writes one key under the Bridge section of bridge.ini in the data module's cur folder.
    void set(const char* key, const QString& value) const { IniValue(bridge_ini(), "Bridge", key, value, IniMode::write); }
    QString file() const
    {
        QFile f(bridge_ini());
        // An absent or unreadable file reads as an empty string.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void activate() { bridge.read_configuration(); }
};

TEST_F(Configuration, MissingKeysReadTheirDefaultsAndFillTheFile)
{
    activate();
    const BridgeConfig& c = bridge.edit_config();
    EXPECT_TRUE(c.ekswmefpa);
    EXPECT_TRUE(c.kefalaia);
    EXPECT_TRUE(c.setprice);
    EXPECT_TRUE(c.deleteduplicates);
    EXPECT_TRUE(c.only_in_related);
    EXPECT_TRUE(c.force_replace_categories);
    EXPECT_FALSE(c.force_replace_notes);
    EXPECT_FALSE(c.one_order);
    EXPECT_EQ(c.grabtype, 0);
    EXPECT_EQ(c.dirtype, 0);
    EXPECT_EQ(c.internetvarconnect, "^");
    EXPECT_EQ(c.sxeshpel, "3");
    EXPECT_EQ(c.custwidth, 120);
    EXPECT_EQ(c.orderlist, "");
    // Reading writes each missing key back with its default, each line ending in CR LF.
    const QString written = file();
    for (const char* line : {"vatincluded=-1", "uppercase=1", "force_replace_notes=0", "internetvarconnect=^",
                             "custwidth=120", "orderlist=", "categoryprefix="})
        EXPECT_TRUE(written.contains(QString::fromUtf8(line) + "\r\n")) << line;
    // The display formats are "0." followed by the data module's price and quantity decimals
    // strings.
    EXPECT_EQ(bridge.display_formats().price, "0." + dbs.dekadika_m);
    EXPECT_EQ(bridge.display_formats().quantity, "0." + dbs.dekadika_p);
}

// A configuration that was never read (the headless runner's before activation)
// holds the defaults that reading an empty file gives.
TEST_F(Configuration, AnUnreadConfigurationHoldsTheDefaults)
{
    activate();
    const auto values = [](const BridgeConfig& c) {
        return std::tuple(c.orderlist, c.selectedorder, c.confirmorder, c.cancelorder, c.modifiedcustomers,
                          c.customersconfirm, c.modifiedproducts, c.productsconfirm, c.productavailability,
                          c.quantityvariable, c.deletetmp, c.status_field, c.catprefix, c.sxeshpel, c.eshop_cat,
                          c.internetvarconnect, c.grabtype, c.dirtype, c.tax_obl, c.vat_obl, c.eshop_loyalties,
                          c.rooms_cat, c.hotel_doc, c.custwidth, c.kefalaia, c.setprice, c.deleteduplicates,
                          c.only_in_related, c.force_replace_notes, c.force_replace_categories, c.ekswmefpa,
                          c.one_order);
    };
    // SetUp removed the file, so this compares a default-built BridgeConfig field by field with
    // what reading no file gives.
    EXPECT_TRUE(values(BridgeConfig()) == values(bridge.edit_config()));
}

// one_order is set when selectedorder, with trailing blanks and tabs dropped, ends with '='; "id=
// " counts, while "id=5" and an empty URL do not.
TEST_F(Configuration, OneOrderModeWhenTheLinesUrlEndsWithAnEqualsSign)
{
    struct Case {
        const char* selectedorder;
        bool one_order;
    };
    const Case cases[] = {
        {"http://shop.gr/lines.php?id=", true},
        {"http://shop.gr/lines.php?id=   ", true},
        {"http://shop.gr/lines.php?id= \t", true},
        {"http://shop.gr/lines.php", false},
        {"http://shop.gr/lines.php?id=5", false},
        {"", false},
    };
    // Each case overwrites the one key and reads the file again on the same exchange.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selectedorder);
        set("selectedorder", QString::fromUtf8(c.selectedorder));
        activate();
        EXPECT_EQ(bridge.edit_config().one_order, c.one_order);
        // The stored URL keeps its trailing whitespace; only the test for '=' ignores it.
        EXPECT_EQ(bridge.edit_config().selectedorder, QString::fromUtf8(c.selectedorder));
    }
}

// "False" reads false, "TRUE" true, "-1" true, "0" false and " 2" the number 2, so case and a
// leading blank are accepted.
TEST_F(Configuration, FlagsAndNumbersAreConvertedStrictly)
{
    set("uppercase", "False");
    set("setprice", "TRUE");
    set("deleteduplicates", "-1");
    set("only_in_related", "0");
    set("grabtype", " 2");
    activate();
    EXPECT_FALSE(bridge.edit_config().kefalaia);
    EXPECT_TRUE(bridge.edit_config().setprice);
    EXPECT_TRUE(bridge.edit_config().deleteduplicates);
    EXPECT_FALSE(bridge.edit_config().only_in_related);
    EXPECT_EQ(bridge.edit_config().grabtype, 2);

    // A value that cannot be converted ends the reading where it stands.
    QFile::remove(bridge_ini());
    set("dirtype", "one");
    // A new exchange reads a file holding only dirtype="one".
    ShopExchange fresh(dbs, nullptr, &view);
    EXPECT_THROW(fresh.read_configuration(), ConversionError);
    // Defaults are written back as keys are read: grabtype comes before dirtype and was written,
    // while uppercase comes after it and was not.
    EXPECT_TRUE(file().contains("grabtype=0"));
    EXPECT_FALSE(file().contains("uppercase=")) << file().toStdString();
}

// Where the buttons stand is the window's business (tests/bridge/ui).
TEST_F(Configuration, OrderCommandsFollowTheConfiguredUrls)
{
    struct Case {
        const char* deletetmp;
        const char* cancelorder;
        const char* confirmorder;
        OrderCommands want;
    };
    const Case cases[] = {
        {"http://r", "http://c", "http://o", {true, true, true}},
        {"", "", "http://o", {false, false, true}},
        {"", "http://c", "http://o", {false, true, true}},
        {"http://r", "", "http://o", {true, false, true}},
        {"http://r", " ", "", {true, false, false}},
    };
    // Reset follows deletetmp, cancel follows cancelorder and complete follows confirmorder; a
    // cancel URL of one blank counts as empty, as the last case shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1|%2|%3").arg(c.deletetmp, c.cancelorder, c.confirmorder).toStdString());
        // The configuration is edited in place, with no reading of the file here.
        bridge.edit_config().deletetmp = QString::fromUtf8(c.deletetmp);
        bridge.edit_config().cancelorder = QString::fromUtf8(c.cancelorder);
        bridge.edit_config().confirmorder = QString::fromUtf8(c.confirmorder);
        const OrderCommands offered = bridge.order_commands();
        EXPECT_EQ(offered.reset, c.want.reset);
        EXPECT_EQ(offered.cancel, c.want.cancel);
        EXPECT_EQ(offered.complete, c.want.complete);
    }
}

// Each showing of the review window reads the file as it stands then (the
// once-per-showing rule and the closing are the window's).
TEST_F(Configuration, EachReadingTakesTheFileAsItStandsAndClosingEmptiesTheTables)
{
    set("orderlist", "http://first");
    // orderlist comes from the file, and custwidth keeps its default 120 on the first read.
    activate();
    EXPECT_EQ(bridge.config().orderlist, "http://first");
    EXPECT_EQ(bridge.config().custwidth, 120);
    set("orderlist", "http://second");
    set("custwidth", "240");
    // A second read on the same exchange takes the new values, 240 replacing 120.
    activate();
    EXPECT_EQ(bridge.config().orderlist, "http://second");
    EXPECT_EQ(bridge.config().custwidth, 240);

    bridge.netdb.open();
    bridge.netgrammes.open();
    // close_tables leaves both tables inactive after they were opened.
    bridge.close_tables();
    EXPECT_FALSE(bridge.netdb.active());
    EXPECT_FALSE(bridge.netgrammes.active());
}

}  // namespace
}  // namespace qb::test
