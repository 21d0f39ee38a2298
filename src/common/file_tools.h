#pragma once
// Whole-file writes that never leave half a file behind.

#include <QByteArray>
#include <QString>

namespace qb {

// Writes bytes to a temporary file in the same folder, flushes it to disk and
// renames it over path, keeping the old file's permissions. A link is followed:
// the file it points to is replaced. Raises FileError (path and the system's
// reason) and leaves the old file as it was on any failure.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);
// Removes what a process that died while writing left in folder: the temporary
// files of WriteFileAtomically for settings and outbox files ("settings.ini.Ab3xQ9",
// "outbox.json.k2LmN0") not touched for a minute. Their names, for the log.
QStringList RemoveAbandonedTemporaries(const QString& folder);

}  // namespace qb
