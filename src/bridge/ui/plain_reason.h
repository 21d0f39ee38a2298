#pragma once
// A reason as the windows tell it. The engine records why a page or a record
// failed in the words of the layer that failed (libcurl, the database, a
// conversion), with the page's address in front: right for the log, not for a
// shop owner. Here the reason's kind is told in the windows' language; the
// recorded text stays as its details.

#include <QCoreApplication>
#include <QString>

namespace qb {

struct PlainReason {
    QString text;     // in the windows' language
    QString details;  // the recorded text, when the text does not say it all; else empty
    bool known = false;  // the kind was recognised (else text is the recorded text without its address)
};

class PlainReasons {
    Q_DECLARE_TR_FUNCTIONS(qb::PlainReason)

public:
    // recorded: the reason as recorded; field and value: the record's field and
    // its text, when a record's field was refused.
    static PlainReason of(const QString& recorded, const QString& field = QString(), const QString& value = QString());
};

}  // namespace qb
