/*
 * Builds and reads BridgeConfig from a single table that binds each key (file, section, name,
 * default) to a member. default_settings and read_settings walk that table in order, and after_key
 * runs after each key to derive one_order and to check the two character-set keys. The constructor
 * and read share that hook, so a default-built config already has one_order set and its charsets
 * normalised. Because the hook runs right after each key is set, derived and checked values are
 * ready before any later key is read.
 */
#include "bridge/bridge_config.h"

#include "common/errors.h"
#include "common/setting.h"

namespace qb {
namespace {

using File = SettingFile;
using Key = Setting<BridgeConfig>;

// Read once per run, in this order.
const Key keys[] = {
    {{File::bridge, "Bridge", "vatincluded", "-1"}, &BridgeConfig::ekswmefpa},
    {{File::bridge, "Bridge", "orderlist", ""}, &BridgeConfig::orderlist},
    {{File::bridge, "Bridge", "selectedorder", ""}, &BridgeConfig::selectedorder},
    {{File::bridge, "Bridge", "confirmorder", ""}, &BridgeConfig::confirmorder},
    {{File::bridge, "Bridge", "cancelorder", ""}, &BridgeConfig::cancelorder},
    {{File::bridge, "Bridge", "modifiedcustomers", ""}, &BridgeConfig::modifiedcustomers},
    {{File::bridge, "Bridge", "customersconfirm", ""}, &BridgeConfig::customersconfirm},
    {{File::bridge, "Bridge", "modifiedproducts", ""}, &BridgeConfig::modifiedproducts},
    {{File::bridge, "Bridge", "productsconfirm", ""}, &BridgeConfig::productsconfirm},
    {{File::bridge, "Bridge", "productavailability", ""}, &BridgeConfig::productavailability},
    {{File::bridge, "Bridge", "quantityvariable", ""}, &BridgeConfig::quantityvariable},
    {{File::bridge, "Bridge", "grabtype", "0"}, &BridgeConfig::grabtype},
    {{File::bridge, "Bridge", "dirtype", "0"}, &BridgeConfig::dirtype},
    {{File::bridge, "Bridge", "status_field", ""}, &BridgeConfig::status_field},
    {{File::bridge, "Bridge", "uppercase", "1"}, &BridgeConfig::kefalaia},
    {{File::bridge, "Bridge", "setprice", "1"}, &BridgeConfig::setprice},
    {{File::bridge, "Bridge", "deleteduplicates", "1"}, &BridgeConfig::deleteduplicates},
    {{File::bridge, "Bridge", "only_in_related", "1"}, &BridgeConfig::only_in_related},
    {{File::bridge, "Bridge", "categoryprefix", ""}, &BridgeConfig::catprefix},
    {{File::user, "Pelates", "tax_obl", "1"}, &BridgeConfig::tax_obl},
    {{File::user, "Pelates", "vat_obl", "0"}, &BridgeConfig::vat_obl},
    {{File::bridge, "Bridge", "custwidth", "120"}, &BridgeConfig::custwidth},
    {{File::bridge, "Bridge", "deletetmp", ""}, &BridgeConfig::deletetmp},
    {{File::bridge, "Bridge", "sxeshpel", "3"}, &BridgeConfig::sxeshpel},
    {{File::bridge, "Bridge", "eshop_loyalties", "0"}, &BridgeConfig::eshop_loyalties},
    {{File::bridge, "Bridge", "eshop_cat", "0"}, &BridgeConfig::eshop_cat},
    {{File::user, "hotel", "rooms_cat", "100"}, &BridgeConfig::rooms_cat},
    {{File::user, "hotel", "hotel_doc", "200"}, &BridgeConfig::hotel_doc},
    {{File::bridge, "Bridge", "internetvarconnect", "^"}, &BridgeConfig::internetvarconnect},
    {{File::bridge, "Bridge", "force_replace_notes", "0"}, &BridgeConfig::force_replace_notes},
    {{File::bridge, "Bridge", "force_replace_categories", "1"}, &BridgeConfig::force_replace_categories},
    {{File::bridge, "Bridge", "pagecharset", "windows-1253"}, &BridgeConfig::pagecharset},
    {{File::bridge, "Bridge", "urlcharset", "utf-8"}, &BridgeConfig::urlcharset},
    {{File::bridge, "Bridge", "maxpagesize", "256"}, &BridgeConfig::maxpagesize},
    {{File::bridge, "Bridge", "cafile", ""}, &BridgeConfig::cafile},
    {{File::bridge, "Bridge", "pageend", ""}, &BridgeConfig::pageend},
};

// Trimmed as the ERP trims: characters up to the blank at both ends.
QString trim_controls(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

// The character sets the connector knows for pages and URLs.
void check_charset(QString& value)
{
    // The value is trimmed and lower-cased before the comparison: " UTF-8 " is stored as "utf-8".
    // The member keeps this normalised form even when the check then throws.
    value = value.trimmed().toLower();
    if (value != QLatin1String("windows-1253") && value != QLatin1String("iso-8859-7") && value != QLatin1String("utf-8"))
        throw ConversionError(QStringLiteral("not a character set this program knows (windows-1253, iso-8859-7 or utf-8)"),
                              value);
}

// Known as soon as its URL is: a later key that fails leaves it set.
void after_key(BridgeConfig& config, const Key& key)
{
    // Keys are matched by pointer-to-member, so the hook does not depend on where a key sits in
    // the table. one_order is recomputed each time selectedorder is set.
    if (key.member == Key::Member(&BridgeConfig::selectedorder))
        config.one_order = trim_controls(config.selectedorder).endsWith(QLatin1Char('='));
    else if (key.member == Key::Member(&BridgeConfig::pagecharset))
        check_charset(config.pagecharset);
    else if (key.member == Key::Member(&BridgeConfig::urlcharset))
        check_charset(config.urlcharset);
}

}  // namespace

// Used together with custwidth_key to write the order-grid width back into "bridge.ini".
const QString BridgeConfig::section = QStringLiteral("Bridge");
const QString BridgeConfig::custwidth_key = QStringLiteral("custwidth");

BridgeConfig::BridgeConfig()
{
    // Every member takes its table default first; the hook then runs over all keys. The default
    // charsets "windows-1253" and "utf-8" both pass check_charset.
    default_settings<BridgeConfig>(*this, keys);
    for (const Key& key : keys)
        after_key(*this, key);
}

void BridgeConfig::read(const SettingReader& read)
{
    // The same hook runs after each key that is read, so one_order and the charsets follow the
    // values in the files.
    read_settings<BridgeConfig>(*this, keys, read, [this](const Key& key) { after_key(*this, key); });
}

}  // namespace qb
