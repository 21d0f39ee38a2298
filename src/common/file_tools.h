#pragma once
// Whole-file writes that never leave half a file behind.

#include <QByteArray>
#include <QString>

namespace qb {

// Creates the folder and any missing parents, each new one its owner's alone
// (0700): folders for what the program alone writes, such as logs. True when
// the folder is there.
bool MakePrivatePath(const QString& path);

// Writes bytes to a temporary file in the same folder, flushes it to disk and
// renames it over path. A file replaced keeps its permissions (a program folder
// shared by a group stays shared); a new file is its owner's alone (0600): it
// may hold a password, the shop's addresses or the outbox. A symbolic link at
// path is replaced, never followed. Raises FileError (path and the system's
// reason) and leaves the old file as it was on any failure.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);
// Appends bytes to path (created 0600 when missing; never through a symbolic
// link) and flushes them to disk before it returns. On a failure (FileError)
// the file is cut back to what it held before.
void AppendDurably(const QString& path, const QByteArray& bytes);
// Creates the folder 0700 when it is missing (its parent must exist). Empty
// when the folder is a real folder of this process's user; one that others may
// write in is made 0700 first, and tightened says so (for the log). Otherwise
// (a link, a file, another user's folder) what is wrong with it, for a message.
QString PrivateFolderProblem(const QString& path, QString* tightened = nullptr);
// Removes what a process that died while writing left in folder: the temporary
// files of WriteFileAtomically for settings and outbox files ("settings.ini.Ab3xQ9",
// "outbox.json.k2LmN0") not touched for a minute. Their names, for the log.
QStringList RemoveAbandonedTemporaries(const QString& folder);

}  // namespace qb
