#include "bridge/bridge_config.h"

#include <climits>
#include <variant>

#include "common/errors.h"
#include "common/ini_file.h"

namespace qb {
namespace {

using File = BridgeConfig::File;
using Member = std::variant<QString BridgeConfig::*, int BridgeConfig::*, bool BridgeConfig::*>;

struct Key {
    bool at_creation;
    File file;
    const char* section;
    const char* key;
    const char* fallback;
    Member member;
};

// Every key in the order it is read.
const Key keys[] = {
    {true, File::bridge, "Bridge", "vatincluded", "-1", &BridgeConfig::ekswmefpa},
    {true, File::erp, "main", "monades_sel", "", &BridgeConfig::defaultmonada},
    {false, File::bridge, "Bridge", "orderlist", "", &BridgeConfig::orderlist},
    {false, File::bridge, "Bridge", "selectedorder", "", &BridgeConfig::selectedorder},
    {false, File::bridge, "Bridge", "confirmorder", "", &BridgeConfig::confirmorder},
    {false, File::bridge, "Bridge", "cancelorder", "", &BridgeConfig::cancelorder},
    {false, File::bridge, "Bridge", "modifiedcustomers", "", &BridgeConfig::modifiedcustomers},
    {false, File::bridge, "Bridge", "customersconfirm", "", &BridgeConfig::customersconfirm},
    {false, File::bridge, "Bridge", "modifiedproducts", "", &BridgeConfig::modifiedproducts},
    {false, File::bridge, "Bridge", "productsconfirm", "", &BridgeConfig::productsconfirm},
    {false, File::bridge, "Bridge", "productavailability", "", &BridgeConfig::productavailability},
    {false, File::bridge, "Bridge", "quantityvariable", "", &BridgeConfig::quantityvariable},
    {false, File::bridge, "Bridge", "grabtype", "0", &BridgeConfig::grabtype},
    {false, File::bridge, "Bridge", "dirtype", "0", &BridgeConfig::dirtype},
    {false, File::bridge, "Bridge", "status_field", "", &BridgeConfig::status_field},
    {false, File::bridge, "Bridge", "uppercase", "1", &BridgeConfig::kefalaia},
    {false, File::bridge, "Bridge", "setprice", "1", &BridgeConfig::setprice},
    {false, File::bridge, "Bridge", "deleteduplicates", "1", &BridgeConfig::deleteduplicates},
    {false, File::bridge, "Bridge", "only_in_related", "1", &BridgeConfig::only_in_related},
    {false, File::bridge, "Bridge", "categoryprefix", "", &BridgeConfig::catprefix},
    {false, File::user_settings, "Pelates", "tax_obl", "1", &BridgeConfig::tax_obl},
    {false, File::user_settings, "Pelates", "vat_obl", "0", &BridgeConfig::vat_obl},
    {false, File::bridge, "Bridge", "custwidth", "120", &BridgeConfig::custwidth},
    {false, File::bridge, "Bridge", "deletetmp", "", &BridgeConfig::deletetmp},
    {false, File::bridge, "Bridge", "sxeshpel", "3", &BridgeConfig::sxeshpel},
    {false, File::bridge, "Bridge", "eshop_loyalties", "0", &BridgeConfig::eshop_loyalties},
    {false, File::bridge, "Bridge", "eshop_cat", "0", &BridgeConfig::eshop_cat},
    {false, File::user_settings, "hotel", "rooms_cat", "100", &BridgeConfig::rooms_cat},
    {false, File::user_settings, "hotel", "hotel_doc", "200", &BridgeConfig::hotel_doc},
    {false, File::bridge, "Bridge", "internetvarconnect", "^", &BridgeConfig::internetvarconnect},
    {false, File::bridge, "Bridge", "force_replace_notes", "0", &BridgeConfig::force_replace_notes},
    {false, File::bridge, "Bridge", "force_replace_categories", "1", &BridgeConfig::force_replace_categories},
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

void assign(BridgeConfig& config, const Key& key, const QString& text)
{
    if (const auto* member = std::get_if<QString BridgeConfig::*>(&key.member))
        config.*(*member) = text;
    else if (const auto* member = std::get_if<int BridgeConfig::*>(&key.member))
        config.*(*member) = SettingToInt(text);
    else
        config.*std::get<bool BridgeConfig::*>(key.member) = SettingToBool(text, SwitchRule::number);
    // Known as soon as its URL is: a later key that fails leaves it set.
    if (key.member == Member(&BridgeConfig::selectedorder))
        config.one_order = trim_controls(config.selectedorder).endsWith(QLatin1Char('='));
}

void read_keys(BridgeConfig& config, bool at_creation, const BridgeConfig::Reader& read)
{
    for (const Key& key : keys)
        if (key.at_creation == at_creation)
            assign(config, key,
                   read(key.file, QLatin1String(key.section), QLatin1String(key.key), QString::fromUtf8(key.fallback)));
}

}  // namespace

const QString BridgeConfig::section = QStringLiteral("Bridge");
const QString BridgeConfig::custwidth_key = QStringLiteral("custwidth");

BridgeConfig::BridgeConfig()
{
    for (const Key& key : keys)
        assign(*this, key, QString::fromUtf8(key.fallback));
}

void BridgeConfig::read_at_creation(const Reader& read)
{
    read_keys(*this, true, read);
}

void BridgeConfig::read_at_activation(const Reader& read)
{
    read_keys(*this, false, read);
}

int SettingToInt(const QString& text)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    bool ok = !t.isEmpty() && !t.startsWith(QLatin1Char('-')) && !t.startsWith(QLatin1Char('+'));
    const qlonglong value = ok ? t.toLongLong(&ok, base) : 0;
    const qlonglong signed_value = negative ? -value : value;
    if (!ok || signed_value < INT_MIN || signed_value > INT_MAX)
        throw ConversionError(QStringLiteral("not a valid integer value"), text);
    return static_cast<int>(signed_value);
}

}  // namespace qb
