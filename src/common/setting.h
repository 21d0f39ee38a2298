#pragma once
// One way to declare a setting: the file it is kept in, its section and key,
// its default, and, for one held in a member of a settings object, how its text
// becomes the member's value. Every table of settings in the program is a list
// of these, read with read_settings() and written with write_settings() through
// the one reader and writer the data module gives (its settings store), so no
// key or default is spelled at a call site.

#include <array>
#include <functional>
#include <span>
#include <utility>
#include <variant>

#include <QString>

#include "common/ini_file.h"

namespace qb {

// Where a setting is kept.
enum class SettingFile {
    program,    // "settings.ini" in the program folder
    user,       // "settings.ini" in the user's personal folder
    erp,        // the ERP's own settings ("#": the user's settings, or the settings table)
    bridge,     // "bridge.ini" in the program folder
    connector,  // "quillbay.ini" in the program folder
};

struct SettingKey {
    SettingFile file;
    const char* section;
    const char* name;
    const char* fallback;
};

// A key's stored text, or its fallback (then written into its file).
using SettingReader = std::function<QString(const SettingKey& key, const QString& fallback)>;
using SettingWriter = std::function<void(const SettingKey& key, const QString& text)>;

// A decimal integer (blanks around it allowed, "$" or "0x" for hexadecimal);
// anything else raises ConversionError.
int SettingToInt(const QString& text);

// A setting held in a member of Config (an element of an array member for
// numbered keys such as payment_id1 ... payment_id4).
template <typename Config>
struct Setting {
    using Element = std::pair<std::array<QString, 4> Config::*, int>;
    using Member = std::variant<QString Config::*, int Config::*, bool Config::*, Element>;
    SettingKey key;
    Member member;
    SwitchRule rule = SwitchRule::number;  // how a switch's text becomes true or false

    // The text becomes the member's value; a switch or a number that cannot be
    // read raises ConversionError.
    void assign(Config& config, const QString& text) const
    {
        if (const auto* m = std::get_if<QString Config::*>(&member))
            config.*(*m) = text;
        else if (const auto* m = std::get_if<int Config::*>(&member))
            config.*(*m) = SettingToInt(text);
        else if (const auto* m = std::get_if<bool Config::*>(&member))
            config.*(*m) = SettingToBool(text, rule);
        else {
            const Element& e = std::get<Element>(member);
            (config.*(e.first))[e.second] = text;
        }
    }
    // The member's value as the file keeps it: switches as "1" and "0".
    QString text(const Config& config) const
    {
        if (const auto* m = std::get_if<QString Config::*>(&member))
            return config.*(*m);
        if (const auto* m = std::get_if<int Config::*>(&member))
            return QString::number(config.*(*m));
        if (const auto* m = std::get_if<bool Config::*>(&member))
            return config.*(*m) ? QStringLiteral("1") : QStringLiteral("0");
        const Element& e = std::get<Element>(member);
        return (config.*(e.first))[e.second];
    }
};

// Every setting of the table at its default.
template <typename Config>
void default_settings(Config& config, std::span<const Setting<Config>> table)
{
    for (const Setting<Config>& s : table)
        s.assign(config, QString::fromUtf8(s.key.fallback));
}

// Every setting of the table in its order: a missing key is written with its
// default; a value that cannot be converted raises ConversionError and leaves
// the later ones unread.
template <typename Config>
void read_settings(Config& config, std::span<const Setting<Config>> table, const SettingReader& read,
                   const std::function<void(const Setting<Config>&)>& after_each = {})
{
    for (const Setting<Config>& s : table) {
        s.assign(config, read(s.key, QString::fromUtf8(s.key.fallback)));
        if (after_each)
            after_each(s);
    }
}

// Every setting of the table, in the same order as they are read.
template <typename Config>
void write_settings(const Config& config, std::span<const Setting<Config>> table, const SettingWriter& write)
{
    for (const Setting<Config>& s : table)
        write(s.key, s.text(config));
}

}  // namespace qb
