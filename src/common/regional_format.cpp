/*
 * Builds regional formats from Qt's system locale and keeps the one process-wide instance that
 * current() reads and set_current() replaces. from_system_locale() takes the separators and
 * currency text from QLocale, learns the currency position from how the locale formats 1.0, and
 * translates Qt's date and time patterns into the program's letters. The instance is a
 * function-local static, built from the system locale on first use.
 */
#include "common/regional_format.h"

#include <QLocale>

namespace qb {
namespace {

// Qt date patterns use M for months and m for minutes; the program's patterns are the
// ERP's own (m months, n minutes), so translate the locale's patterns once.
QString qt_pattern_to_program(const QString& qt)
{
    QString out;
    bool in_quote = false;
    for (qsizetype i = 0; i < qt.size(); ++i) {
        const QChar c = qt[i];
        // Qt marks literal text with ' and the program's patterns use ", so each quote is swapped
        // and the characters between quotes are copied unchanged.
        if (c == '\'') {
            in_quote = !in_quote;
            out += '"';
            continue;
        }
        if (in_quote) {
            out += c;
            continue;
        }
        // Worked example: Qt's "dd/MM/yy HH:mm" becomes "dd/mm/yy hh:nn".
        switch (c.unicode()) {
        case 'M': out += 'm'; break;
        case 'm': out += 'n'; break;
        case 'H': out += 'h'; break;
        case 'A': case 'a': out += QStringLiteral("am/pm"); break;
        case 't': break;  // Qt's time zone has no counterpart
        default: out += c; break;
        }
    }
    return out;
}

// Returns the first character that is not a letter, digit, blank or quote; "dd.MM.yyyy" gives '.',
// and a pattern with no such character gives fallback.
QChar first_separator(const QString& pattern, QChar fallback)
{
    for (QChar c : pattern)
        if (!c.isLetterOrNumber() && c != ' ' && c != '\'' && c != '"')
            return c;
    return fallback;
}

RegionalFormat& current_instance()
{
    static RegionalFormat format = RegionalFormat::from_system_locale();
    return format;
}

}  // namespace

RegionalFormat RegionalFormat::neutral()
{
    return RegionalFormat{};
}

RegionalFormat RegionalFormat::from_system_locale()
{
    const QLocale locale = QLocale::system();
    RegionalFormat f;
    f.decimal_separator = locale.decimalPoint().isEmpty() ? QChar('.') : locale.decimalPoint().at(0);
    f.thousand_separator = locale.groupSeparator().isEmpty() ? QChar(',') : locale.groupSeparator().at(0);
    // A locale whose group separator equals its decimal point gets the other of '.' and ','; e.g.
    // ',' for both gives '.' for thousands.
    if (f.thousand_separator == f.decimal_separator)
        f.thousand_separator = f.decimal_separator == '.' ? QChar(',') : QChar('.');
    const QString symbol = locale.currencySymbol();
    if (!symbol.isEmpty())
        f.currency_string = symbol;
    // The position comes from the locale's own rendering of 1.0: for "1,00 €" the symbol is found
    // at 5, after the amount with a blank before it, giving after_spaced. A symbol not found
    // leaves the default position.
    const QString sample = locale.toCurrencyString(1.0);
    const qsizetype at = sample.indexOf(f.currency_string);
    if (at >= 0) {
        const bool after = at > 0;
        const bool spaced = after ? sample.at(at - 1).isSpace()
                                  : (at + f.currency_string.size() < sample.size()
                                     && sample.at(at + f.currency_string.size()).isSpace());
        f.currency_format = after ? (spaced ? after_spaced : RegionalFormat::after)
                                  : (spaced ? before_spaced : before);
    }
    const QString qt_short_date = locale.dateFormat(QLocale::ShortFormat);
    f.short_date_format = qt_pattern_to_program(qt_short_date);
    f.long_date_format = qt_pattern_to_program(locale.dateFormat(QLocale::LongFormat));
    // Both separators come from the untranslated Qt patterns: the date separator from the short
    // date, the time separator from the long time.
    f.date_separator = first_separator(qt_short_date, '/');
    const QString qt_time = locale.timeFormat(QLocale::LongFormat);
    f.short_time_format = qt_pattern_to_program(locale.timeFormat(QLocale::ShortFormat));
    f.long_time_format = qt_pattern_to_program(qt_time);
    f.time_separator = first_separator(qt_time, ':');
    return f;
}

const RegionalFormat& RegionalFormat::current()
{
    return current_instance();
}

void RegionalFormat::set_current(const RegionalFormat& format)
{
    // Assigns into the same static object, so references already taken from current() see the new
    // values.
    current_instance() = format;
}

}  // namespace qb
