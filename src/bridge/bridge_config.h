#pragma once
// The exchange configuration: the shop's URLs and the exchange options from
// "bridge.ini" (section "Bridge") and a few of the ERP's own settings. It is
// read once per run; every key is read through the settings store
// with its default, so the files list every key after the first run. The keys,
// their files and defaults are one table in bridge_config.cpp.

#include <QString>

#include "common/setting.h"

namespace qb {

struct BridgeConfig {
    // Every key at its default, as the table of keys gives it.
    BridgeConfig();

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
    QString sxeshpel;
    QString eshop_cat;
    QString internetvarconnect;   // document reference = this + order id
    QString defaultmonada;        // unit of items and lines that name none
    QString pagecharset;          // pages that declare no charset and are not UTF-8 are in this one
    QString urlcharset;           // the bytes of values in URLs to the shop

    int grabtype;                 // how a customer code is cut out of an order file name
    int dirtype;
    int tax_obl;
    int vat_obl;
    int eshop_loyalties;
    int rooms_cat;                // read; no step uses it
    int hotel_doc;                // read; no step uses it
    int custwidth;                // width of the order grid
    int maxpagesize;              // MB: a larger page is a failed page
    QString cafile;               // certificates (PEM) trusted besides the system's, for a shop's own
    QString pageend;              // when set, the last line of every page read: without it a page was cut short

    bool kefalaia;                // shop texts in accent-free Greek capitals ("uppercase")
    bool setprice;
    bool deleteduplicates;
    bool only_in_related;
    bool force_replace_notes;
    bool force_replace_categories;
    bool ekswmefpa;               // shop prices include VAT ("vatincluded")
    bool one_order = false;       // lines are fetched per order (selectedorder ends with "=")

    // Read once per run (the default unit is the ERP's, which the data module
    // reads once), in the table's order: a key missing from its file is written
    // at the top of its section, and a value that cannot be converted raises
    // ConversionError and leaves the later keys unread.
    void read(const SettingReader& read);

    static const QString section;            // "Bridge" of "bridge.ini"
    static const QString custwidth_key;      // written back when the order grid is resized
};

}  // namespace qb
