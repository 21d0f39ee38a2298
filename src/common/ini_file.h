#pragma once
// The one routine that reads or writes a value of an INI-style settings file.
// Callers rely on three things: the file is UTF-8 (written with a byte-order mark
// and CR LF), section and key names match whatever the case of A-Z, and reading a
// key that is not there writes the default into the file, so settings files list
// every setting the program has ever asked for.

#include <QString>

namespace qb {

// The two access modes.
enum grid_col { save = 0, restore = 1 };

// restore: the stored value, or Value (then written under Key) when there is none.
// save: stores Value under Key, in place when the key exists; returns Value.
// A file that cannot be created, read or written raises FileError.
QString IniValue(const QString& FileName, const QString& Section, const QString& Key,
                 const QString& Value, grid_col Mode);

}  // namespace qb
