#include "app/connector_settings.h"

#include <algorithm>
#include <limits>

#include "common/errors.h"
#include "common/ini_file.h"
#include "data/data_module.h"

namespace qb {
namespace {

const QString section = QStringLiteral("General");

}  // namespace

QString ConnectorSettings::file_in(const QString& program_folder)
{
    return program_folder + QStringLiteral("quillbay.ini");
}

void ConnectorSettings::load(DataModule& dbs)
{
    defaultmonada = dbs.ini_value(QStringLiteral("#"), QStringLiteral("main"), QStringLiteral("monades_sel"), QString(), IniMode::read);
    load(file_in(dbs.cur));
}

void ConnectorSettings::load(const QString& file)
{
    auto read = [&](const char* key, const QString& fallback) {
        return IniValue(file, section, QLatin1String(key), fallback, IniMode::read);
    };
    document_text1 = read("document_text1", {});
    document_text2 = read("document_text2", {});
    document_id1 = read("document_id1", {});
    document_id2 = read("document_id2", {});
    shipping_text1 = read("shipping_text1", {});
    shipping_text2 = read("shipping_text2", {});
    shipping_id1 = read("shipping_id1", {});
    shipping_id2 = read("shipping_id2", {});
    customers_id = read("customers_id", {});
    docs_time = read("docs_time", QStringLiteral("0"));
    for (int i = 0; i < 4; ++i)
        payment_id[i] = IniValue(file, section, QStringLiteral("payment_id%1").arg(i + 1), QString(), IniMode::read);
    for (int i = 0; i < 4; ++i)
        payment_text[i] = IniValue(file, section, QStringLiteral("payment_text%1").arg(i + 1), QString(), IniMode::read);
    empty_shipping = SettingToBool(read("empty_shipping", QStringLiteral("1")), SwitchRule::integer);
    modify_old = SettingToBool(read("modify_old", QStringLiteral("0")), SwitchRule::integer);
}

void ConnectorSettings::save(const QString& file) const
{
    auto write = [&](const QString& key, const QString& value) { IniValue(file, section, key, value, IniMode::write); };
    write(QStringLiteral("document_text1"), document_text1);
    write(QStringLiteral("document_text2"), document_text2);
    write(QStringLiteral("document_id1"), document_id1);
    write(QStringLiteral("document_id2"), document_id2);
    write(QStringLiteral("shipping_text1"), shipping_text1);
    write(QStringLiteral("shipping_text2"), shipping_text2);
    write(QStringLiteral("shipping_id1"), shipping_id1);
    write(QStringLiteral("shipping_id2"), shipping_id2);
    write(QStringLiteral("customers_id"), customers_id);
    write(QStringLiteral("docs_time"), docs_time);
    for (int i = 0; i < 4; ++i)
        write(QStringLiteral("payment_id%1").arg(i + 1), payment_id[i]);
    for (int i = 0; i < 4; ++i)
        write(QStringLiteral("payment_text%1").arg(i + 1), payment_text[i]);
    write(QStringLiteral("empty_shipping"), empty_shipping ? QStringLiteral("1") : QStringLiteral("0"));
    write(QStringLiteral("modify_old"), modify_old ? QStringLiteral("1") : QStringLiteral("0"));
}

int ConnectorSettings::docs_time_value() const
{
    bool ok = false;
    const int value = docs_time.trimmed().toInt(&ok, 10);
    return ok ? value : 30;
}

int ConnectorSettings::clamp_docs_time(int seconds)
{
    return std::clamp(seconds, 30, 1800);
}

ConnectorSettings::Timer ConnectorSettings::timer_rule() const
{
    const int value = docs_time_value();
    // A hand-edited file may hold more seconds than a timer can count in milliseconds.
    return Timer{value > 0, int(std::min<long long>(value * 1000LL, std::numeric_limits<int>::max()))};
}

}  // namespace qb
