#pragma once
// Text routines shared by every part of the connector: blank tests, cutting
// delimited records into fields, the folding of Greek text for matching and
// codes, and the decoding of the few HTML entities that shops put into their
// payload pages. QString works in UTF-16 code units, which is what the record
// positions and field lengths of the ERP count.

#include <QString>
#include <QStringList>

namespace qb {

// True for an empty text or one of blanks (character 32) only; tabs are not blanks.
bool IsBlank(const QString& text);

// Field index of text cut at separator, fields numbered from 1; empty fields
// count, a missing field is empty, and index 0 gives the last field.
QString ExtractField(const QString& text, int index, QChar separator);
// Number of separators, plus 1 when the text holds anything else.
int FieldCount(const QString& text, QChar separator);

// Drops codes 0-31 and 127-159; with keep_line_breaks, CR and LF stay.
QString RemoveControlChars(const QString& text, bool keep_line_breaks);
// Blanks and the punctuation that names are typed with differently become "%".
QString ToLikePattern(const QString& text);
// The same punctuation removed, then blanks and control characters trimmed.
QString StripPunctuation(const QString& text);
// "<br>", "&amp;" and the few other entities shops send; quotes become "`".
QString DecodeEntities(const QString& text);
// Every apostrophe as a grave accent, the form the ERP stores.
QString GraveForApostrophe(const QString& text);
// A-Z to a-z, or a-z to A-Z, and no other letter: names and codes that match
// whatever the case of their Latin letters, while Greek ones keep theirs.
QString AsciiLower(QStringView text);
QString AsciiUpper(QStringView text);
// Greek capitals by the ERP's rule (Αθήνα -> ΑΘΗΝΑ, Αϊδώ -> ΑΙΔΩ, ΐ -> Ι):
// no tonos, no dialytika, never a combining mark.
QString UpperNoAccents(const QString& text);
// A Latin look-alike of Greek text (Θ -> 8, Ψ -> PS).
QString GreekToLatin(const QString& text);

// The character-shift scrambling of remembered login data; direction 1 reverses it.
QString ScrambleText(const QString& text, const QString& key, int direction);

}  // namespace qb
