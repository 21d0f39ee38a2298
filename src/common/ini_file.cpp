/*
 * Reads and writes keys of an INI file and turns setting texts into bool and int values. IniValue
 * reads the whole file into lines and finds the key in its section. For a write, or for a read of
 * a missing key, it puts Key=Value in place and writes every line back through
 * WriteFileAtomically. Files are read as UTF-8 with any byte-order mark dropped, and written as
 * UTF-8 with a mark and CRLF line ends.
 */
#include "common/ini_file.h"
#include "common/setting.h"

#include <climits>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "common/errors.h"
#include "common/file_tools.h"
#include "common/text_tools.h"

namespace qb {
namespace {

// A-Z folded only: Greek names must match in case.
bool starts_with_folded(const QString& line, const QString& folded_prefix)
{
    // Only the start of the line is compared, so a line that begins with blanks never matches.
    return line.size() >= folded_prefix.size() && AsciiLower(QStringView(line).left(folded_prefix.size())) == folded_prefix;
}

QStringList read_lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(path, file.errorString());
    // Drops the UTF-8 byte-order mark so the first line can still match a section header.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // CR, LF and CRLF each end one line, and a CRLF counts as a single break.
        if (text[i] == '\r' || text[i] == '\n') {
            lines << text.mid(start, i - start);
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines << text.mid(start);  // a last line without its line break
    return lines;
}

// Through a temporary file and a rename, so that a crash or a full disk leaves
// the old file or the new one, never half of one.
void write_lines(const QString& path, const QStringList& lines)
{
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    // Settings hold the database password and the shop's addresses.
    WriteFileAtomically(path, bytes);
}

}  // namespace

QString IniValue(const QString& FileName, const QString& Section, const QString& Key,
                 const QString& Value, IniMode Mode)
{
    // A missing file is first created empty, so read_lines below does not fail on it.
    if (!QFileInfo::exists(FileName))
        write_lines(FileName, {});
    QStringList lines = read_lines(FileName);

    const QString header = AsciiLower(QString(QLatin1Char('[') + Section + QLatin1Char(']')));
    const QString key_prefix = AsciiLower(QString(Key + QLatin1Char('=')));
    qsizetype p = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Stops at the next section header once the key's section has been found; the header line
        // itself sets p only after this test.
        if (p > 0 && line.startsWith('['))
            break;
        // p is the line after the header, where a missing key is inserted.
        if (starts_with_folded(line, header))
            p = i + 1;
        if (p > 0 && starts_with_folded(line, key_prefix)) {
            p = i;
            // The value is everything after the first "=", including any blanks.
            if (Mode == IniMode::read)
                return line.mid(key_prefix.size());
            // The old line is removed and p keeps its index, so the new line takes its place.
            lines.removeAt(i);
            break;
        }
    }
    // A read that finds no key also ends up here or in the insert below: Value is written into the
    // file as the default and returned.
    if (p == 0) {
        lines << QLatin1Char('[') + Section + QLatin1Char(']');
        lines << Key + QLatin1Char('=') + Value;
    } else {
        lines.insert(p, Key + QLatin1Char('=') + Value);
    }
    write_lines(FileName, lines);
    return Value;
}

bool SettingToBool(const QString& text, SwitchRule rule)
{
    const QString t = text.trimmed();
    const auto is = [](const QString& word, const char* expected) {
        return word.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
    };
    // This rule never throws: only "1", "-1" and "true" in any case are true, and anything else is
    // false.
    if (rule == SwitchRule::one_or_true)
        return t == QLatin1String("1") || t == QLatin1String("-1") || is(t, "true");
    bool ok = false;
    // Under integer, "2" is true and "0.5" is not a number; under the other rule any nonzero
    // number, such as "0.5", is true.
    const bool number_not_zero = rule == SwitchRule::integer ? t.toLongLong(&ok) != 0 : t.toDouble(&ok) != 0;
    if (ok)
        return number_not_zero;
    // Under integer, the words are matched against the untrimmed text.
    const QString& word = rule == SwitchRule::integer ? text : t;
    if (is(word, "true"))
        return true;
    if (is(word, "false"))
        return false;
    throw ConversionError(QStringLiteral("not a valid boolean value"), text);
}

int SettingToInt(const QString& text)
{
    QString t = text.trimmed();
    bool negative = false;
    // One sign is taken off first; a second sign, as in "--5", makes the text invalid below.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    int base = 10;
    // For example, "-$FF" is negative, base 16 with digits "FF", giving -255.
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    bool ok = !t.isEmpty() && !t.startsWith(QLatin1Char('-')) && !t.startsWith(QLatin1Char('+'));
    const qlonglong value = ok ? t.toLongLong(&ok, base) : 0;
    const qlonglong signed_value = negative ? -value : value;
    // The range test runs on the 64-bit value, so "4294967296" and "$100000000" throw instead of
    // wrapping; "-$80000000" gives INT_MIN.
    if (!ok || signed_value < INT_MIN || signed_value > INT_MAX)
        throw ConversionError(QStringLiteral("not a valid integer value"), text);
    return static_cast<int>(signed_value);
}

}  // namespace qb
