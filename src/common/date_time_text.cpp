/*
 * Formats dates and times by the ERP's pattern letters and reads date texts written by shops.
 * Formatter walks a pattern once, left to right, and writes each run of letters as a date or time
 * part. It expands the regional-format letters by a nested run, and the depth of that run stops
 * any further expansion. Month and day names come from built-in Greek tables or from QLocale,
 * chosen by a process-wide language that SetDateNamesLanguage changes. ParseDateTimeText tries the
 * year-first form, then the day-first form, and turns an offset into local time.
 */
#include "common/date_time_text.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <array>

#include "common/number_tools.h"
#include "common/text_tools.h"

namespace qb {
namespace {

// The month tables are indexed by month 1 to 12 minus one; the day tables by QDate's dayOfWeek, 1
// for Monday to 7 for Sunday, minus one.
const std::array<const char16_t*, 12> short_month_names{
    u"Ιαν", u"Φεβ", u"Μαρ", u"Απρ", u"Μαΐ", u"Ιουν", u"Ιουλ", u"Αυγ", u"Σεπ", u"Οκτ", u"Νοε", u"Δεκ"};
const std::array<const char16_t*, 12> long_month_names{
    u"Ιανουάριος", u"Φεβρουάριος", u"Μάρτιος", u"Απρίλιος", u"Μάιος", u"Ιούνιος",
    u"Ιούλιος", u"Αύγουστος", u"Σεπτέμβριος", u"Οκτώβριος", u"Νοέμβριος", u"Δεκέμβριος"};
const std::array<const char16_t*, 7> short_day_names{u"Δευ", u"Τρι", u"Τετ", u"Πεμ", u"Παρ", u"Σαβ", u"Κυρ"};
const std::array<const char16_t*, 7> long_day_names{
    u"Δευτέρα", u"Τρίτη", u"Τετάρτη", u"Πέμπτη", u"Παρασκευή", u"Σάββατο", u"Κυριακή"};

// Zero-pads to two digits: 7 gives "07", while 24 stays "24".
QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar('0')); }

// The language of month and day names: the ERP's Greek until the windows choose theirs.
QLocale::Language& names_language()
{
    // Shared by every call in the process, so a change affects all names written after it.
    static QLocale::Language language = QLocale::Greek;
    return language;
}

QString month_name(int month, bool long_form)
{
    if (names_language() == QLocale::Greek)
        return QString::fromUtf16((long_form ? long_month_names : short_month_names)[month - 1]);
    return QLocale(names_language()).standaloneMonthName(month, long_form ? QLocale::LongFormat : QLocale::ShortFormat);
}

QString day_name(int day, bool long_form)
{
    if (names_language() == QLocale::Greek)
        return QString::fromUtf16((long_form ? long_day_names : short_day_names)[day - 1]);
    return QLocale(names_language()).standaloneDayName(day, long_form ? QLocale::LongFormat : QLocale::ShortFormat);
}

class Formatter {
public:
    Formatter(const QDateTime& value, const RegionalFormat& format) : value_(value), format_(format) {}

    QString run(const QString& pattern, int depth = 0)
    {
        QString out;
        const QString p = pattern;
        const QDate date = value_.date();
        const QTime time = value_.time();
        bool last_was_hour = false;
        qsizetype i = 0;
        // Counts the letters from i onward that equal c, ignoring case, so "Dd" is a run of two.
        auto run_of = [&](QChar c) {
            qsizetype n = 0;
            while (i + n < p.size() && p[i + n].toLower() == c)
                ++n;
            return n;
        };
        while (i < p.size()) {
            const QChar c = p[i];
            const QChar lower = c.toLower();
            // A quote with no closing quote takes the rest of the pattern as literal text.
            if (c == '"' || c == '\'') {
                const qsizetype end = p.indexOf(c, i + 1);
                out += p.mid(i + 1, (end < 0 ? p.size() : end) - i - 1);
                i = end < 0 ? p.size() : end + 1;
                continue;
            }
            if (c == '/') { out += format_.date_separator; ++i; continue; }
            if (c == ':') { out += format_.time_separator; ++i; continue; }
            // Consumes all five characters, so the "m" and "p" inside are never read as a month,
            // minutes or anything else.
            if (p.mid(i, 5).compare(QStringLiteral("am/pm"), Qt::CaseInsensitive) == 0) {
                out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
                i += 5;
                continue;
            }
            if (lower == 'y') {
                const qsizetype n = run_of('y');
                // One or two y give the last two digits (2024 gives "24"); three or more give the
                // year padded to four digits.
                out += n <= 2 ? two(date.year() % 100) : QString::number(date.year()).rightJustified(4, '0');
                i += n;
            } else if (lower == 'd') {
                const qsizetype n = run_of('d');
                if (n == 1) out += QString::number(date.day());
                else if (n == 2) out += two(date.day());
                else if (n == 3) out += day_name(date.dayOfWeek(), false);
                else if (n == 4) out += day_name(date.dayOfWeek(), true);
                else if (n == 5 && depth == 0) out += run(format_.short_date_format, depth + 1);
                else if (depth == 0) out += run(format_.long_date_format, depth + 1);
                i += n;
            } else if (lower == 'm') {
                const qsizetype n = run_of('m');
                // "m" right after an hour, or followed by seconds, means minutes.
                bool minutes = last_was_hour;
                if (!minutes) {
                    qsizetype j = i + n;
                    while (j < p.size() && !p[j].isLetter())
                        ++j;
                    minutes = j < p.size() && p[j].toLower() == 's';
                }
                // Three or more m always write a month name, even right after an hour.
                if (minutes && n <= 2) out += n == 1 ? QString::number(time.minute()) : two(time.minute());
                else if (n == 1) out += QString::number(date.month());
                else if (n == 2) out += two(date.month());
                else if (n == 3) out += month_name(date.month(), false);
                else out += month_name(date.month(), true);
                i += n;
                last_was_hour = false;
                continue;
            } else if (lower == 'h') {
                const qsizetype n = run_of('h');
                // One h writes the hour without padding (9); two or more pad it (09).
                out += n == 1 ? QString::number(time.hour()) : two(time.hour());
                i += n;
                last_was_hour = true;
                continue;
            } else if (lower == 'n') {
                const qsizetype n = run_of('n');
                out += n == 1 ? QString::number(time.minute()) : two(time.minute());
                i += n;
            } else if (lower == 's') {
                const qsizetype n = run_of('s');
                out += n == 1 ? QString::number(time.second()) : two(time.second());
                i += n;
            } else if (lower == 'z') {
                const qsizetype n = run_of('z');
                // Three or more z pad the milliseconds to three digits (7 gives "007"); one or two
                // write them unpadded.
                out += n >= 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QChar('0')) : QString::number(time.msec());
                i += n;
            } else if (lower == 't' && depth == 0) {
                const qsizetype n = run_of('t');
                out += run(n == 1 ? format_.short_time_format : format_.long_time_format, depth + 1);
                i += n;
            } else if (lower == 'c' && depth == 0) {
                out += run(format_.short_date_format, depth + 1);
                // The time part is left out only at exactly 00:00:00.000.
                if (time != QTime(0, 0))
                    out += ' ' + run(format_.long_time_format, depth + 1);
                ++i;
            } else {
                out += c;
                ++i;
                continue;  // punctuation keeps the "after an hour" state for "hh.mm"
            }
            last_was_hour = false;
        }
        return out;
    }

private:
    // Held by reference, so a Formatter must not outlive the value and the format it was built
    // from; FormatDateTime uses one within a single expression.
    const QDateTime& value_;
    const RegionalFormat& format_;
};

}  // namespace

void SetDateNamesLanguage(QLocale::Language language)
{
    names_language() = language;
}

QString FormatDateTime(const QString& pattern, const QDateTime& value, const RegionalFormat& format)
{
    return Formatter(value, format).run(pattern);
}

QDateTime ParseDateTimeText(const QString& text)
{
    // Year first (ISO: a blank or "T" before the time, an offset after it), or
    // day first with its month and a four-digit year.
    static const QRegularExpression year_first(QStringLiteral(
        R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[T ]+(\d{1,2}):(\d{2})(?::(\d{2})(?:[.,]\d+)?)?)?\s*(Z|[+-]\d{2}(?::?\d{2})?)?$)"));
    static const QRegularExpression day_first(QStringLiteral(
        R"(^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})(?:[T ]+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    const QString trimmed = text.trimmed();
    // The year-first form is tried first, and only its match sets iso, which chooses the group
    // order and whether group 7 holds an offset.
    QRegularExpressionMatch m = year_first.match(trimmed);
    const bool iso = m.hasMatch();
    if (!iso)
        m = day_first.match(trimmed);
    if (!m.hasMatch())
        return {};
    // A group left out reads as 0, so a date with no time is the day's start, 00:00:00.
    auto number = [&](int group) { return m.captured(group).isEmpty() ? 0 : m.captured(group).toInt(); };
    // Day-first groups are day, month and year: "5.3.2024" is 5 March 2024. "0000-00-00" gives an
    // invalid QDate and so a null result.
    const QDate date = iso ? QDate(number(1), number(2), number(3)) : QDate(number(3), number(2), number(1));
    // Fractional seconds that year_first matches are not captured, so the time keeps whole seconds
    // only.
    const QTime time(number(4), number(5), number(6));
    if (!date.isValid() || !time.isValid())
        return {};
    const QString offset = iso ? m.captured(7) : QString();
    if (offset.isEmpty())
        return QDateTime(date, time);
    // The shop's own clock: the moment it means, on this computer's clock.
    int seconds = 0;
    if (offset != QLatin1String("Z")) {
        const QString digits = offset.mid(1).remove(QLatin1Char(':'));
        // Hours and minutes come from the digits after the sign: "+02:00" and "+0200" give 7200
        // seconds, and so does "+02", whose missing minutes read as 0; "-05:30" gives -19800.
        seconds = (digits.left(2).toInt() * 60 + digits.mid(2).toInt()) * 60 * (offset.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    // "Z" leaves seconds at 0, so the zone is UTC; the moment is then shown on this computer's
    // local clock.
    return QDateTime(date, time, QTimeZone(seconds)).toLocalTime();
}

}  // namespace qb
