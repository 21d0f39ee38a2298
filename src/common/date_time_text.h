#pragma once
// Date and time texts. Patterns are the ERP's own: d dd ddd dddd (day), m mm mmm
// mmmm (month; minutes right after h or before s), yy yyyy, h hh, n nn (minutes),
// s ss, z zzz (milliseconds), am/pm, "/" the regional date separator, ":" the
// regional time separator, ddddd / c / t / tt the regional short date, date and
// time, short time and long time, and text in quotes kept as it is.
// A null QDateTime is the program's "no date" (the ERP's zero date).

#include <QDateTime>
#include <QLocale>
#include <QString>

#include "common/regional_format.h"

namespace qb {

QString FormatDateTime(const QString& pattern, const QDateTime& value,
                       const RegionalFormat& format = RegionalFormat::current());
// The language of the month and day names FormatDateTime writes: Greek until
// the windows set theirs (dates shown in an English window name English months).
void SetDateNamesLanguage(QLocale::Language language);
// A date as shops write it: "yyyy-mm-dd", with a time "hh:nn[:ss]" after a
// blank or "T" and an offset ("Z", "+02:00") after that (the moment taken on
// this computer's clock); or "d/m/yyyy" and "dd/mm/yyyy" (also with "." or "-"),
// with or without a time. Without a time it is the day's start. Anything
// unreadable (also "0000-00-00") gives a null QDateTime, never an error.
QDateTime ParseDateTimeText(const QString& text);

}  // namespace qb
