#include "bridge/ui/plain_reason.h"

#include <QRegularExpression>

namespace qb {

PlainReason PlainReasons::of(const QString& recorded, const QString& field, const QString& value)
{
    PlainReason plain;
    // A blank or whitespace-only record returns the default-built PlainReason as it is.
    if (recorded.trimmed().isEmpty())
        return plain;
    // The address the engine puts first is no reason: the kind is read from what follows it.
    static const QRegularExpression address_first(QStringLiteral("^\\w+://\\S+?:\\s+(.+)$"),
                                                  QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch address = address_first.match(recorded);
    const QString rest = address.hasMatch() ? address.captured(1) : recorded;
    const QString lower = rest.toLower();
    auto has = [&](std::initializer_list<const char*> words) {
        for (const char* word : words)
            if (lower.contains(QLatin1String(word)))
                return true;
        return false;
    };
    // A record's field: given apart, or inside a page's problem ("…: field quantity '2x': not a number").
    static const QRegularExpression field_in_text(QStringLiteral(": field (\\S+) '([^']*)'"));
    // Passed-in arguments win; only an empty field makes the text be searched, e.g. ": field
    // quantity '2x'" gives quantity and 2x.
    QString refused_field = field, refused_value = value;
    if (refused_field.isEmpty()) {
        const QRegularExpressionMatch m = field_in_text.match(rest);
        if (m.hasMatch()) {
            refused_field = m.captured(1);
            refused_value = m.captured(2);
        }
    }
    // "5 quantity": the field's place on the page and its name.
    static const QRegularExpression numbered(QStringLiteral("^(\\d+) (\\S+)$"));
    // A field given by place and name, "5 quantity", is shown as "5 (quantity)".
    if (const QRegularExpressionMatch m = numbered.match(refused_field); m.hasMatch())
        refused_field = tr("%1 (%2)").arg(m.captured(1), m.captured(2));
    // Matched on the lowered text, so "HTTP 503" counts too; the word boundaries reject longer
    // digit runs.
    static const QRegularExpression http(QStringLiteral("\\bhttp (\\d{3})\\b"));
    const QRegularExpressionMatch status = http.match(lower);

    // The checks run in this order, so a text naming both a timeout and http 504 gets the timeout
    // sentence, not the status one.
    if (!refused_field.isEmpty() && has({"not a number"})) {
        plain.text = tr("Το πεδίο %1 έχει «%2», που δεν είναι αριθμός.").arg(refused_field, refused_value);
    } else if (!refused_field.isEmpty() && has({"not a date", "unreadable date"})) {
        plain.text = tr("Το πεδίο %1 έχει «%2», που δεν είναι ημερομηνία.").arg(refused_field, refused_value);
    } else if (has({"could not resolve", "resolve host"})) {
        plain.text = tr("Δεν βρέθηκε ο υπολογιστής του καταστήματος: η διεύθυνση είναι λάθος ή δεν υπάρχει σύνδεση "
                        "στο διαδίκτυο.");
    } else if (has({"connection refused", "couldn't connect", "failed to connect"})) {
        plain.text = tr("Το κατάστημα δεν δέχεται συνδέσεις: είναι σβηστό ή η διεύθυνση είναι λάθος.");
    } else if (has({"ssl", "certificate", "tls"})) {
        plain.text = tr("Η ασφαλής σύνδεση (https) με το κατάστημα απέτυχε: το πιστοποιητικό του δεν έγινε δεκτό.");
    } else if (has({"no answer within", "timed out", "timeout"})) {
        plain.text = tr("Το κατάστημα δεν απάντησε εγκαίρως.");
    } else if (has({"cut short", "partial file"})) {
        plain.text = tr("Η σελίδα του καταστήματος κόπηκε πριν τελειώσει.");
    } else if (has({"redirected"})) {
        plain.text = tr("Το κατάστημα έστειλε σε άλλη σελίδα αντί να απαντήσει.");
    } else if (status.hasMatch()) {
        // Codes 401 and 403 point at the key, and 404 has its own sentence. Any other three-digit
        // code gets the generic sentence with its number.
        const int code = status.captured(1).toInt();
        plain.text = code == 401 || code == 403 ? tr("Το κατάστημα αρνήθηκε την πρόσβαση (HTTP %1): ελέγξτε το κλειδί.").arg(code)
                     : code == 404            ? tr("Η σελίδα δεν υπάρχει στο κατάστημα (HTTP 404).")
                                              : tr("Το κατάστημα απάντησε με σφάλμα (HTTP %1).").arg(code);
    }
    if (!plain.text.isEmpty()) {
        plain.known = true;
        plain.details = recorded;
        return plain;
    }
    // Unknown: the recorded text, its address moved to the details, the field it names after it.
    plain.text = rest;
    if (!field.isEmpty())
        plain.text += tr(" (πεδίο %1: «%2»)").arg(field, value);
    // The full record goes to the details only when an address was cut off, because otherwise text
    // already holds all of it.
    if (address.hasMatch())
        plain.details = recorded;
    return plain;
}

}  // namespace qb
