#pragma once
// The shop's payload format: the visible text of a page, one record per line,
// fields separated by ";" without quoting. Line 1 is a header; records start at
// line 2. Shops separate records with real line breaks or with the text "<br>",
// and may repeat their header line among the records.

#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <utility>

namespace qb {

// The page text after the entity replacements every page gets (DecodeEntities:
// "<br>" becomes a line break, "&#039;" and "&quot;" a grave accent).
QString PayloadText(const QString& page_text);

// The lines of a record page: every apostrophe a grave accent, as the ERP
// stores it, and the text cut at every CR, LF and CR LF. As with a list of
// lines, a break at the very end adds no empty line. (A folder listing keeps
// its apostrophes: it names files.)
QStringList PayloadLines(const QString& payload_text);
// The same lines straight from the page text in UTF-8: the bytes are cut into
// lines first and each line is decoded on its own, so a page of many megabytes
// is never held as text once more. Gives exactly PayloadLines(PayloadText(text)).
QStringList PayloadLinesOfUtf8(const QByteArray& page_text_utf8);
// Cut at CR, LF and CR LF only.
QStringList SplitPageLines(const QString& text);

// Customers, products and order lists are read only from a page of at least two
// lines whose line 2 has at least four fields; anything else (a blank page, an
// error page) is ignored whole.
bool PageQualifies(const QStringList& lines);

// A copy of the order-lines header among the records.
bool IsRepeatedHeader(const QString& line);

// The order files a folder listing names: every ".txt" (exact case) ends a name
// that starts after the nearest blank or line break before it; an occurrence
// with nothing of that kind before it is ignored.
QStringList OrderFileNames(const QString& listing_text);
// The order files a folder listing links to: every link whose last path part
// ends in ".txt" (exact case), named by that part percent-decoded (UTF-8 when it
// is, else the Greek code page fallback), with the link as the listing wrote
// it. A server labels its listing as it likes (Apache: ISO-8859-1); its links
// name the files exactly.
struct OrderFileLink {
    QString name;
    QByteArray link;
};
QList<OrderFileLink> OrderFileLinks(const QList<QByteArray>& links, const QByteArray& fallback);

// Text fields from the shop: blanks and control characters trimmed at both ends,
// folded to accent-free Greek capitals when uppercase is set, control characters
// removed everywhere.
QString NormaliseShopText(const QString& text, bool uppercase);

// The customer code in an order file name, by grabtype:
// 0 the part before the first "." in capitals (empty without a "."),
// 1 the text after the first "_" as long as the part after the first "." (so
//   "CUST_42.txt" gives "42."), in capitals; empty without a "_",
// 2 the part before the first "_" (the whole name without one), in capitals,
// 3 the name unchanged; anything else gives an empty code.
// Capitals here are ASCII capitals only.
QString customer_code_of_file(const QString& file_name, int grabtype);

// One record, cut into its fields once. Fields are numbered from 1; a field
// beyond the end reads as empty; field 0 is the last field (as ExtractField).
class PayloadRecord {
public:
    explicit PayloadRecord(const QString& line, QChar separator = QLatin1Char(';'));
    QString field(int index) const;
    // As FieldCount: the separators, plus one when the line holds anything else.
    int count() const { return count_; }
    const QString& line() const { return line_; }

private:
    QString line_;
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 24> spans_;  // start, length
    int count_ = 0;
};

}  // namespace qb
