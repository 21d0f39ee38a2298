#pragma once
// Tolerant number reading and the fixed number formats of lists, SQL text and
// shop URLs. Shops send "12,5" and "12.5" alike, and quantities typed by users
// carry stray characters; these rules decide what stored data becomes, so they
// are kept exactly. Parsing failures raise ConversionError.

#include <cstdint>
#include <QString>

#include "common/errors.h"

namespace qb {

// Not blank and only the digits 0-9.
bool IsAllDigits(const QString& text);
// Every digit of the text as one integer, negative when the text holds "-".
int DigitsToInt(const QString& text);
// The digits and regional decimal separators of the text; "0" when none.
QString NumericChars(const QString& text);
// A number from the shop: "." or "," as decimal separator, "-" anywhere negates.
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
