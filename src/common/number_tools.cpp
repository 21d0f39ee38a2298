#include "common/number_tools.h"

#include <charconv>
#include <cmath>
#include <string>
#include <limits>

#include "common/regional_format.h"
#include "common/text_tools.h"

namespace qb {
namespace {

// |value| with exactly decimals digits after ".", rounded half away from zero on
// the value's shortest decimal form (so 3.25 gives 3.3, as a person rounds).
QString fixed_text(double value, int decimals)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    std::string digits(buffer, result.ptr);
    std::string integer = digits, fraction;
    if (const auto dot = digits.find('.'); dot != std::string::npos) {
        integer = digits.substr(0, dot);
        fraction = digits.substr(dot + 1);
    }
    const bool round_up = fraction.size() > static_cast<std::size_t>(decimals) && fraction[decimals] >= '5';
    fraction.resize(decimals, '0');
    std::string all = integer + fraction;
    if (round_up) {
        int i = static_cast<int>(all.size()) - 1;
        while (i >= 0 && all[i] == '9')
            all[i--] = '0';
        if (i >= 0)
            ++all[i];
        else
            all.insert(all.begin(), '1');
    }
    QString out = QString::fromStdString(all.substr(0, all.size() - decimals));
    if (decimals > 0)
        out += '.' + QString::fromStdString(all.substr(all.size() - decimals));
    return out;
}

}  // namespace

bool IsAllDigits(const QString& text)
{
    if (IsBlank(text))
        return false;
    for (QChar c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

double ParseDecimal(const QString& text)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return 0;
    // One number with whatever shops write around it: a currency sign, a unit,
    // "%" ("12,90€", "13%", "2 τεμ"). Refused is what has no one meaning: two
    // decimal separators ("1.234,50"), digits after the text that followed the
    // number ("2x3", "1e3"), a "-" anywhere but first, more digits than a
    // double holds, "nan" and "inf". Text without a digit reads as 0.
    auto refuse = [&](const char* why) { throw ConversionError(QString::fromLatin1(why), text); };
    enum class At { before, in_number, after } at = At::before;
    std::string number;
    bool negative = false, separator = false;
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = value[i].unicode();
        const bool digit_next = i + 1 < n && value[i + 1] >= u'0' && value[i + 1] <= u'9';
        if (c >= u'0' && c <= u'9') {
            if (at == At::after)
                refuse("not a number: digits after the text that follows the number");
            at = At::in_number;
            number += static_cast<char>(c);
        } else if (c == u'.' || c == u',') {
            if (at == At::in_number) {
                if (separator)
                    refuse("not a number: two decimal separators");
                separator = true;
                number += '.';
            } else if (at == At::before && digit_next) {
                separator = true;  // ".5"
                at = At::in_number;
                number += "0.";
            }
        } else if (c == u'-') {
            if (i != 0)
                refuse("not a number: a \"-\" that is not its first character");
            negative = true;
        } else if (at == At::in_number) {
            at = At::after;
        }
    }
    if (number.empty()) {
        QString word = value.toLower();
        if (word.startsWith(QLatin1Char('-')) || word.startsWith(QLatin1Char('+')))
            word.remove(0, 1);
        if (word == QLatin1String("nan") || word == QLatin1String("inf") || word == QLatin1String("infinity"))
            refuse("not a number");
        return 0;
    }
    // Significant digits: none of the leading zeros, nor the trailing zeros of a fraction.
    std::string digits = number;
    if (separator)
        while (digits.back() == '0')
            digits.pop_back();
    std::erase(digits, '.');
    const std::size_t first = digits.find_first_not_of('0');
    if (first != std::string::npos && digits.size() - first > 15)
        refuse("not a number: more than 15 significant digits");
    if (negative)
        number.insert(number.begin(), '-');
    if (number.back() == '.')
        number.pop_back();
    // Read as C reads it, whatever the process's locale says of the decimal point.
    double out = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), out);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(out))
        refuse("number out of range");
    return out;
}

QString GeneralNumberText(double value, QChar decimal_separator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");

    // Round to 15 significant digits first; the exponent of the rounded value
    // decides between fixed and exponent form.
    char buffer[40];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const QString scientific = QString::fromLatin1(buffer, written.ptr - buffer);  // -d.dddddddddddddde+XX
    const qsizetype e_at = scientific.indexOf('e');
    const bool negative = scientific.startsWith('-');
    QString digits = scientific.mid(negative ? 1 : 0, e_at - (negative ? 1 : 0)).remove('.');
    const int exponent = scientific.mid(e_at + 1).toInt();  // value = d.ddd * 10^exponent
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QString out = negative ? QStringLiteral("-") : QString();
    // Fixed form while the integer part fits in 15 digits and the value is at
    // least 0.0001; beyond that the exponent form ("1E20", "1.5E-7").
    if (exponent >= 15 || exponent < -4) {
        out += digits.left(1);
        if (digits.size() > 1)
            out += decimal_separator + digits.mid(1);
        out += QStringLiteral("E") + QString::number(exponent);
        return out;
    }
    if (exponent < 0) {
        out += QStringLiteral("0") + decimal_separator + QString(-exponent - 1, QChar('0')) + digits;
        return out;
    }
    if (digits.size() <= exponent + 1) {
        out += digits + QString(exponent + 1 - digits.size(), QChar('0'));
    } else {
        out += digits.left(exponent + 1) + decimal_separator + digits.mid(exponent + 1);
    }
    return out;
}

QString FloatToSqlText(double value)
{
    const RegionalFormat& regional = RegionalFormat::current();
    QString text = GeneralNumberText(value, regional.decimal_separator);
    text.remove(regional.thousand_separator);
    text.replace(regional.decimal_separator, QChar('.'));
    if (text.contains('N'))
        return QStringLiteral("0");
    return text;
}

QString FormatPadded(int integer_digits, int decimals, bool currency, double value)
{
    int i = integer_digits;
    int d = decimals;
    double v = value;
    if (d >= 200) {
        d -= 200;
        v = std::ceil(v);
    } else if (d >= 100) {
        d -= 100;
        v = std::floor(v);
    }
    i = std::min(i, 10);
    d = std::min(d, 10);
    if (v < 0)
        --i;
    if (i <= 0)
        i = 1;

    const RegionalFormat& regional = RegionalFormat::current();
    // The pattern of i zeros, ".", d zeros: at least i integer digits, exactly d
    // decimals, no separator when there are no decimals.
    QString number = fixed_text(v, d);
    if (number.toDouble() == 0)
        v = std::fabs(v);  // no "-0.00"
    qsizetype point = number.indexOf('.');
    if (point < 0)
        point = number.size();
    if (point < i)
        number.prepend(QString(i - point, QChar('0')));
    number.replace('.', regional.decimal_separator);
    if (v < 0)
        number.prepend('-');

    // Leading zeros become blanks up to the first significant digit, so the
    // integer part stands right-aligned with at least one digit.
    const qsizetype scan = number.size() - d - (d > 0 ? 2 : 1);
    for (qsizetype k = 0; k < scan; ++k) {
        const QChar c = number[k];
        if (c >= '1' && c <= '9')
            break;
        if (c == '0')
            number[k] = ' ';
    }
    if (number.contains('-'))
        number.remove(' ');
    if (currency) {
        if (regional.currency_after_amount())
            number += ' ' + regional.currency_string;
        else
            number = regional.currency_string + ' ' + number;
    }
    return number;
}

}  // namespace qb
