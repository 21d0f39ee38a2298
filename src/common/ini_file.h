#pragma once
// The one routine that reads or writes a value of an INI-style settings file.
// Callers rely on three things: the file is UTF-8 (written with a byte-order mark
// and CR LF), section and key names match whatever the case of A-Z, and reading a
// key that is not there writes the default into the file, so settings files list
// every setting the program has ever asked for.

#include <QString>

namespace qb {

// Whether a call reads a value (writing the default when the key is missing) or writes one.
enum class IniMode { write, read };

// read: the stored value, or Value (then written under Key) when there is none.
// write: stores Value under Key, in place when the key exists; returns Value.
// A file that cannot be created, read or written raises FileError.
QString IniValue(const QString& FileName, const QString& Section, const QString& Key,
                 const QString& Value, IniMode Mode);

// How the text of a switch becomes true or false. Each group of switches keeps
// the rule its files have always been read with: a value one rule accepts the
// other may reject, so one rule for all would change what existing files mean.
enum class SwitchRule {
    // The connector's own switches: an integer, true when not 0; "true" and
    // "false" in any case, without blanks around them; anything else raises
    // ConversionError, so the settings do not load.
    integer,
    // The exchange settings: any number ("0.0", "1e1"), true when not 0; "true"
    // and "false" in any case; blanks around allowed; anything else raises
    // ConversionError.
    number,
    // The data module's start-up switches: true for "1", "-1" and "true" (any
    // case, blanks around allowed), false for anything else. They are read before
    // the log exists, where an error could not be reported, so a bad value means off.
    one_or_true,
};
bool SettingToBool(const QString& text, SwitchRule rule);

}  // namespace qb
