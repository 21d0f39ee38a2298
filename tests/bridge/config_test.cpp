// The exchange configuration as creation and first activation read it.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <gtest/gtest.h>

#include <tuple>

#include "bridge/bridge_eidwn.h"
#include "bridge_support.h"
#include "common/errors.h"
#include "common/ini_file.h"

namespace qb::test {
namespace {

class Configuration : public ::testing::Test {
protected:
    Tdbs& dbs = test_dbs();
    RecordingView view;
    Tbridge_eidwn bridge{dbs, nullptr, &view};

    QString bridge_ini() const { return dbs.cur + "bridge.ini"; }
    void SetUp() override { QFile::remove(bridge_ini()); }
    void TearDown() override { QFile::remove(bridge_ini()); }
    void set(const char* key, const QString& value) const { IniValue(bridge_ini(), "Bridge", key, value, save); }
    QString file() const
    {
        QFile f(bridge_ini());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void activate()
    {
        bridge.only_once = false;
        bridge.FormActivate();
    }
};

TEST_F(Configuration, MissingKeysReadTheirDefaultsAndFillTheFile)
{
    bridge.FormCreate();
    activate();
    const BridgeConfig& c = bridge.config;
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
    const QString written = file();
    for (const char* line : {"vatincluded=-1", "uppercase=1", "force_replace_notes=0", "internetvarconnect=^",
                             "custwidth=120", "orderlist=", "categoryprefix="})
        EXPECT_TRUE(written.contains(QString::fromUtf8(line) + "\r\n")) << line;
    EXPECT_EQ(bridge.display_formats.price, "0." + dbs.dekadika_m);
    EXPECT_EQ(bridge.display_formats.quantity, "0." + dbs.dekadika_p);
}

// A configuration that was never read (the headless runner's before activation)
// holds the defaults that reading an empty file gives.
TEST_F(Configuration, AnUnreadConfigurationHoldsTheDefaults)
{
    bridge.FormCreate();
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
    EXPECT_TRUE(values(BridgeConfig()) == values(bridge.config));
}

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selectedorder);
        set("selectedorder", QString::fromUtf8(c.selectedorder));
        activate();
        EXPECT_EQ(bridge.config.one_order, c.one_order);
        EXPECT_EQ(bridge.config.selectedorder, QString::fromUtf8(c.selectedorder));
    }
}

TEST_F(Configuration, FlagsAndNumbersAreConvertedStrictly)
{
    set("uppercase", "False");
    set("setprice", "TRUE");
    set("deleteduplicates", "-1");
    set("only_in_related", "0");
    set("grabtype", " 2");
    activate();
    EXPECT_FALSE(bridge.config.kefalaia);
    EXPECT_TRUE(bridge.config.setprice);
    EXPECT_TRUE(bridge.config.deleteduplicates);
    EXPECT_FALSE(bridge.config.only_in_related);
    EXPECT_EQ(bridge.config.grabtype, 2);

    // A value that cannot be converted ends the reading where it stands.
    QFile::remove(bridge_ini());
    set("dirtype", "one");
    Tbridge_eidwn fresh(dbs, nullptr, &view);
    EXPECT_THROW(fresh.FormActivate(), ConversionError);
    EXPECT_TRUE(file().contains("grabtype=0"));
    EXPECT_FALSE(file().contains("uppercase=")) << file().toStdString();
    EXPECT_FALSE(fresh.close_timer_active());  // the window stays open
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
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1|%2|%3").arg(c.deletetmp, c.cancelorder, c.confirmorder).toStdString());
        bridge.config.deletetmp = QString::fromUtf8(c.deletetmp);
        bridge.config.cancelorder = QString::fromUtf8(c.cancelorder);
        bridge.config.confirmorder = QString::fromUtf8(c.confirmorder);
        const OrderCommands offered = bridge.order_commands();
        EXPECT_EQ(offered.reset, c.want.reset);
        EXPECT_EQ(offered.cancel, c.want.cancel);
        EXPECT_EQ(offered.complete, c.want.complete);
    }
}

TEST_F(Configuration, ReadOncePerShowingThenClosedHalfASecondLater)
{
    set("orderlist", "http://first");
    activate();
    set("orderlist", "http://second");
    bridge.store_order_grid_width(240);
    bridge.FormActivate();  // a second activation of the same showing
    EXPECT_EQ(bridge.config.orderlist, "http://first");
    EXPECT_EQ(bridge.config.custwidth, 120);

    bridge.netdb.open();
    ASSERT_TRUE(bridge.close_timer_active());
    QElapsedTimer clock;
    clock.start();
    while (bridge.close_timer_active() && clock.elapsed() < 3000) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_EQ(view.closed_with, QList<bool>{false});
    EXPECT_FALSE(bridge.netdb.active());

    // The next showing reads the file again, with the stored grid width.
    activate();
    EXPECT_EQ(bridge.config.orderlist, "http://second");
    EXPECT_EQ(bridge.config.custwidth, 240);
}

}  // namespace
}  // namespace qb::test
