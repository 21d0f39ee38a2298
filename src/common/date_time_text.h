#pragma once
// Date and time texts. Patterns are the ERP's own: d dd ddd dddd (day), m mm mmm
// mmmm (month; minutes right after h or before s), yy yyyy, h hh, n nn (minutes),
// s ss, z zzz (milliseconds), am/pm, "/" the regional date separator, ":" the
// regional time separator, ddddd / c / t / tt the regional short date, date and
// time, short time and long time, and text in quotes kept as it is.
// A null QDateTime is the program's "no date" (the ERP's zero date).

#include <QDateTime>
#include <QString>

#include "common/regional_format.h"

namespace qb {

QString FormatDateTime(const QString& pattern, const QDateTime& value,
                       const RegionalFormat& format = RegionalFormat::current());
// "yyyy-mm-dd hh:nn:ss" or "dd/mm/yyyy hh:nn:ss" by fixed positions; anything
// unreadable gives a null QDateTime, never an error.
QDateTime ParseDateTimeText(const QString& text);

}  // namespace qb
