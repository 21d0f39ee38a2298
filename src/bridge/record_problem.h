#pragma once
// A record of a shop page that cannot be taken over, and why: as an exception
// while the record is worked on, as a value once it has been left out.

#include <stdexcept>

#include <QString>

#include "data/fb/fb.h"

namespace qb {

// Why one record of a shop page cannot be taken over. The record fails alone.
class RecordError : public std::runtime_error {
public:
    RecordError(const QString& field, const QString& value, const QString& reason)
        : std::runtime_error(reason.toStdString()), field(field), value(value) {}
    QString key;    // the order id, customer or item code, when known
    QString field;  // the page field or the column, empty when unknown
    QString value;
    QString page;   // the page the record is on, when known
    int line = 0;   // the record's line on that page
};

// A record of a shop page that was left out, and why.
struct RecordProblem {
    QString page;     // the page's address, keys masked
    int line = 0;     // the record's line on the page, from 1
    QString kind;     // "order", "customer", "item"
    QString key;      // its order id or code
    QString field;
    QString value;
    QString reason;
    // The log's detail: page, line, record, field, value cut to 80 characters, reason.
    QString text() const;
};

// The work of one record: whatever the database or a conversion refused
// becomes the problem's reason, and the record fails alone. A lost connection
// is not the record's fault and goes on up.
template <typename Work>
void work_on_record(RecordProblem& problem, Work work)
{
    try {
        work();
    } catch (const fb::Error& e) {
        if (e.connection_lost())
            throw;
        problem.reason = e.message();
    } catch (const std::exception& e) {
        problem.reason = QString::fromUtf8(e.what());
    }
}

}  // namespace qb
