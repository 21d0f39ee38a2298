#pragma once
// The record work of the download pass's customers and products pages: every
// record of the changed-customers page becomes a row of "pelates" (with its tax
// office, profession and city, and its duplicates merged into it), every record
// of the changed-products page a row of "apouhkh" (with its VAT rate, unit,
// item group, prices, price lists, notes and custom fields).
//
// Each record is one unit of work: the customer or item, the look-up rows made
// for it, its history row and, for a customer, the merges and deletes of its
// duplicates are committed together. A failure rolls the record back whole and
// raises RecordError naming its code (and the field, when known): the record
// fails alone, the page is not confirmed and the shop sends it again; the
// product steps that trap their own errors (VAT, prices, unit, item group) log
// and let the record go on.

#include <QString>
#include <QStringList>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "bridge/pass_support.h"

namespace qb {

class Calculations;
class Dataset;
class PayloadRecord;
class ShopExchange;
class DataModule;

// Attaches both passes to the engine's customer and product steps; each record
// stored counts in the step's `taken`. The data module and the calculations
// must outlive the engine.
void attach_shop_passes(ShopExchange& bridge, DataModule& dbs, Calculations& calc);

class CustomerPass {
public:
    CustomerPass(DataModule& dbs, Calculations& calc, ShopExchange& bridge);
    // Opens the look-up tables and empties the customer-code maps.
    void begin();
    // One record; false when it has no customer code and was skipped.
    bool record(const QString& line);
    // Hands the codes merged away on this page to the order list.
    void end();

private:
    void store(const PayloadRecord& r, const QString& code);
    QVariant lookup(NameMap<QString>& names, int width, const QString& table, const QString& name_field,
                    const QString& raw);

    DataModule& dbs_;
    Calculations& calc_;
    ShopExchange& bridge_;
    NameMap<QString> doy_, epaggelmata_, poleis_;
    ColumnWidths widths_;
    int doy_chars_ = 0, epaggelmata_chars_ = 0, poleis_chars_ = 0;
    QStringList merged_codes_;  // of this page: "removed code|kept code"
};

class ProductPass {
public:
    ProductPass(DataModule& dbs, ShopExchange& bridge);
    // Opens units, item groups, the VAT rates and the custom-field titles.
    void begin();
    // One record; false when it has no item code and was skipped.
    bool record(const QString& line);
    // Closes the item query.
    void end();

private:
    // One record into the item it names: found or started, its fields taken
    // step by step, then posted.
    void store(const PayloadRecord& r, const QString& code);
    Dataset& find_or_start_item(const QString& code);
    void take_texts(Dataset& item, const PayloadRecord& r);
    double take_vat_of(Dataset& item, const PayloadRecord& r, const QString& code);  // the rate the prices are divided by
    void take_prices_of(Dataset& item, const PayloadRecord& r, double vat, const QString& code);
    void take_unit(Dataset& item, const PayloadRecord& r);
    void take_group(Dataset& item, const PayloadRecord& r);
    void fill_defaults(Dataset& item, const PayloadRecord& r);
    void take_notes(Dataset& item, const QString& field3);
    void take_vat(Dataset& item, double rate);
    void take_prices(Dataset& item, const QString& field5, double vat, const QString& code);
    void take_price_list(const QVariant& item_aa, const QString& entry, double vat, const QString& code);
    double net_of(double price, double vat) const;

    DataModule& dbs_;
    ShopExchange& bridge_;
    NameMap<QString> monades_, omades_;
    ColumnWidths widths_;
    NameMap<double> fpa_;
    int monades_chars_ = 0, omades_chars_ = 0;
    struct CustomField {
        int number;     // its "custom" column: custom1 ... custom20
        QString name;   // its title as a shop writes it: blanks as "_", ASCII in small letters
    };
    std::vector<CustomField> custom_fields_;
};

}  // namespace qb
