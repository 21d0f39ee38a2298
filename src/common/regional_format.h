#pragma once
// The computer's regional number and date formats, as the program reads them at
// start-up. Every routine that formats or parses "in the regional format" reads
// the one current instance; the data module later replaces the decimal separator
// and the currency text from the ERP's settings, and tests set it explicitly.

#include <QChar>
#include <QString>

namespace qb {

struct RegionalFormat {
    // Where the currency text stands, as the ERP's settings number it:
    // 0 "€1", 1 "1€", 2 "€ 1", 3 "1 €".
    enum CurrencyPosition { before = 0, after = 1, before_spaced = 2, after_spaced = 3 };

    QChar decimal_separator = '.';
    QChar thousand_separator = ',';
    QString currency_string = QStringLiteral("€");
    int currency_format = after_spaced;
    QChar date_separator = '/';
    QChar time_separator = ':';
    QString short_date_format = QStringLiteral("dd/mm/yyyy");
    QString long_date_format = QStringLiteral("dddd, d mmmm yyyy");
    QString short_time_format = QStringLiteral("hh:nn");
    QString long_time_format = QStringLiteral("hh:nn:ss");

    bool currency_after_amount() const { return currency_format == after || currency_format == after_spaced; }

    // The formats of the system locale (LC_NUMERIC, LC_TIME, LC_MONETARY as Qt reads them).
    static RegionalFormat from_system_locale();
    // Fixed formats independent of the machine: "." decimals, "," thousands, d/m/y dates.
    static RegionalFormat neutral();

    static const RegionalFormat& current();
    static void set_current(const RegionalFormat& format);
};

}  // namespace qb
