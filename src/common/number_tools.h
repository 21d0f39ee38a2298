#pragma once
// Reading the shop's numbers and the fixed number formats of lists, SQL text
// and shop URLs. Shops send "12,5" and "12.5" alike; what cannot be read for
// certain raises ConversionError. None of it depends on the process's locale.

#include <cstdint>
#include <QString>

#include "common/errors.h"

namespace qb {

// Not blank and only the digits 0-9.
bool IsAllDigits(const QString& text);
// A number from the shop: digits with at most one decimal separator ("." or
// ","), a leading "-", and any text around the number ("12,90€", "13%",
// "2 τεμ"); blank, or text without a digit, is 0. Two separators, digits after
// the text that follows the number ("2x3", "1e3"), a "-" not first, more than
// 15 significant digits and "nan"/"inf" raise ConversionError.
double ParseDecimal(const QString& text);
// The value in the general format with "." as decimal separator ("12.5", "1E20");
// "0" for not-a-number and infinities.
QString FloatToSqlText(double value);
// The general number format: up to 15 significant digits, no grouping, the given
// decimal separator, exponent form only where the fixed form cannot show the value.
QString GeneralNumberText(double value, QChar decimal_separator);
// A fixed-width number for lists (integer digits right-aligned, regional separator).
QString FormatPadded(int integer_digits, int decimals, bool currency, double value);

}  // namespace qb
