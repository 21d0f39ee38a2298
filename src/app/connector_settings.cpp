/*
 * Reads and writes the connector's settings through one table of keys. Each key names its section,
 * its name, its default text and the field it fills. Payment keys address one slot of a
 * four-element array, and the two switches are read as integers. The readers and writers go
 * straight to the ini file at the given path. load(DataModule&) takes the default unit before
 * reading the file, and the timer rule turns docs_time into an interval in milliseconds.
 */
#include "app/connector_settings.h"

#include <algorithm>
#include <limits>

#include "common/errors.h"
#include "common/ini_file.h"
#include "common/setting.h"
#include "data/data_module.h"

namespace qb {
namespace {

using Key = Setting<ConnectorSettings>;
constexpr SettingFile file = SettingFile::connector;
using Payment = Key::Element;

// Every key in the order it is read and written.
const Key keys[] = {
    {{file, "General", "document_text1", ""}, &ConnectorSettings::document_text1},
    {{file, "General", "document_text2", ""}, &ConnectorSettings::document_text2},
    {{file, "General", "document_id1", ""}, &ConnectorSettings::document_id1},
    {{file, "General", "document_id2", ""}, &ConnectorSettings::document_id2},
    {{file, "General", "shipping_text1", ""}, &ConnectorSettings::shipping_text1},
    {{file, "General", "shipping_text2", ""}, &ConnectorSettings::shipping_text2},
    {{file, "General", "shipping_id1", ""}, &ConnectorSettings::shipping_id1},
    {{file, "General", "shipping_id2", ""}, &ConnectorSettings::shipping_id2},
    {{file, "General", "customers_id", ""}, &ConnectorSettings::customers_id},
    {{file, "General", "docs_time", "0"}, &ConnectorSettings::docs_time},
    {{file, "General", "payment_id1", ""}, Payment{&ConnectorSettings::payment_id, 0}},
    {{file, "General", "payment_id2", ""}, Payment{&ConnectorSettings::payment_id, 1}},
    {{file, "General", "payment_id3", ""}, Payment{&ConnectorSettings::payment_id, 2}},
    {{file, "General", "payment_id4", ""}, Payment{&ConnectorSettings::payment_id, 3}},
    {{file, "General", "payment_text1", ""}, Payment{&ConnectorSettings::payment_text, 0}},
    {{file, "General", "payment_text2", ""}, Payment{&ConnectorSettings::payment_text, 1}},
    {{file, "General", "payment_text3", ""}, Payment{&ConnectorSettings::payment_text, 2}},
    {{file, "General", "payment_text4", ""}, Payment{&ConnectorSettings::payment_text, 3}},
    {{file, "General", "empty_shipping", "1"}, &ConnectorSettings::empty_shipping, SwitchRule::integer},
    {{file, "General", "modify_old", "0"}, &ConnectorSettings::modify_old, SwitchRule::integer},
};

// The connector's own file is read and written as a file, whatever the data
// module's settings store is.
SettingReader file_reader(const QString& path)
{
    // The path is captured by value, so the reader stays valid after file_reader returns.
    return [path](const SettingKey& key, const QString& fallback) {
        return IniValue(path, QLatin1String(key.section), QLatin1String(key.name), fallback, IniMode::read);
    };
}

SettingWriter file_writer(const QString& path)
{
    return [path](const SettingKey& key, const QString& text) {
        IniValue(path, QLatin1String(key.section), QLatin1String(key.name), text, IniMode::write);
    };
}

}  // namespace

QString ConnectorSettings::file_in(const QString& program_folder)
{
    // Nothing is put between the two texts, so program_folder must already end with a separator.
    return program_folder + QStringLiteral("quillbay.ini");
}

void ConnectorSettings::load(DataModule& dbs)
{
    defaultmonada = dbs.default_unit();
    // The unit is taken first, so it is set even when reading the file throws.
    load(file_in(dbs.cur));
}

void ConnectorSettings::load(const QString& file)
{
    read_settings<ConnectorSettings>(*this, keys, file_reader(file));
}

void ConnectorSettings::save(const QString& file) const
{
    write_settings<ConnectorSettings>(*this, keys, file_writer(file));
}

int ConnectorSettings::docs_time_value() const
{
    bool ok = false;
    const int value = docs_time.trimmed().toInt(&ok, 10);
    // For example, " 45 " trims to 45, while an empty or non-numeric text such as "abc" gives 30.
    return ok ? value : 30;
}

int ConnectorSettings::clamp_docs_time(int seconds)
{
    // For example, 5 becomes 30 and 4000 becomes 1800.
    return std::clamp(seconds, 30, 1800);
}

ConnectorSettings::Timer ConnectorSettings::timer_rule() const
{
    const int value = docs_time_value();
    // A hand-edited file may hold more seconds than a timer can count in milliseconds.
    return Timer{value > 0, int(std::min<long long>(value * 1000LL, std::numeric_limits<int>::max()))};
}

}  // namespace qb
