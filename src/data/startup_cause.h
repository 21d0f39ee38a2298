#pragma once
// Why the database could not be opened at start, told by the Firebird codes of
// the error (never by words of its text): a headline naming the cause and what
// to do, in the operator's language, and the same in one line for the log.

#include <optional>

#include <QString>

#include "common/db_location.h"

namespace qb {

namespace fb {
class Error;
}

struct StartupCause {
    QString headline;  // what went wrong, naming the file, host or user
    QString advice;    // what to do about it
    QString log_text;  // both, in one line for the log and standard error
};

// The cause of a failed start-up; none when the codes name none of the known causes.
std::optional<StartupCause> startup_cause(const fb::Error& error, const DatabaseLocation& where, const QString& db_user,
                                          const QString& os_user);

}  // namespace qb
