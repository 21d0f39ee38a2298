#pragma once
// The exchange configuration: the shop's URLs and the exchange options from
// "bridge.ini" (section "Bridge") and a few of the ERP's own settings. It is
// read once per run, when the bridge is first activated; every key is read
// through the settings store with its default, so the files list every key
// after the first run.

#include <QString>

namespace qb {

struct BridgeConfig {
    // URLs; a blank one switches its step off.
    QString orderlist;            // order list: a folder listing (dirtype 0) or a delimited page (1)
    QString selectedorder;        // order lines; ending with "=" means one order at a time
    QString confirmorder;         // marks an order complete on the shop
    QString cancelorder;
    QString modifiedcustomers;    // used exactly as configured, never encoded
    QString customersconfirm;
    QString modifiedproducts;
    QString productsconfirm;
    QString productavailability;  // prefix of the stock-figure URL
    QString quantityvariable;     // between the item code and the quantity in that URL
    QString deletetmp;            // the shop's reset page
    QString status_field;         // read; no step uses it
    QString catprefix;            // before every category name from the shop
    QString sxeshpel = QStringLiteral("3");
    QString eshop_cat = QStringLiteral("0");
    QString internetvarconnect = QStringLiteral("^");  // document reference = this + order id
    QString defaultmonada;        // unit of items and lines that name none

    int grabtype = 0;             // how a customer code is cut out of an order file name
    int dirtype = 0;
    int tax_obl = 1;
    int vat_obl = 0;
    int eshop_loyalties = 0;
    int rooms_cat = 100;          // read; no step uses it
    int hotel_doc = 200;          // read; no step uses it
    int custwidth = 120;          // width of the order grid

    bool kefalaia = true;         // shop texts in accent-free Greek capitals ("uppercase")
    bool setprice = true;
    bool deleteduplicates = true;
    bool only_in_related = true;
    bool force_replace_notes = false;
    bool force_replace_categories = true;
    bool ekswmefpa = true;        // shop prices include VAT ("vatincluded")
    bool one_order = false;       // lines are fetched per order (selectedorder ends with "=")
};

// The text-to-boolean rule of the settings: a number is false when it is 0 and
// true otherwise; "true" and "false" in any case. Anything else raises ConversionError.
bool SettingToBool(const QString& text);
// A decimal integer (blanks around it allowed, "$" or "0x" for hexadecimal);
// anything else raises ConversionError.
int SettingToInt(const QString& text);

}  // namespace qb
