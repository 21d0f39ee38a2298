/*
 * Replaces, in text bound for a column, each character the column's set cannot store. storable()
 * reads every column's set once after each clear() and keeps only sets narrower than Unicode.
 * holds() asks the database about each character once per set and caches the answer in held_.
 * StorableText then applies that test to each character.
 */
#include "data/column_charsets.h"

#include <QRegularExpression>

#include "common/charsets.h"
#include "data/fb/fb.h"

namespace qb {
namespace {

QString key_of(const QString& table, const QString& column)
{
    // This is the key form that charset_of_ is both filled and searched with.
    return table + QLatin1Char('\n') + column;
}

// Sets that hold every character the connection can send.
bool holds_everything(const QString& charset)
{
    // Columns of these sets never enter charset_of_, so storable() returns their text unchanged.
    return charset.isEmpty() || charset == QLatin1String("UTF8") || charset == QLatin1String("UNICODE_FSS")
           || charset == QLatin1String("NONE") || charset == QLatin1String("OCTETS");
}

}  // namespace

void ColumnCharsets::clear()
{
    read_ = false;
    charset_of_.clear();
    held_.clear();
}

void ColumnCharsets::read_columns(fb::Attachment& db)
{
    read_ = true;
    fb::Transaction tr(db, fb::Transaction::Mode::ReadOnly);
    // Text, varying text and text blobs of the user's tables, with their set.
    const auto rows = fb::query_rows(
        tr, QStringLiteral("select trim(rf.rdb$relation_name), trim(rf.rdb$field_name), trim(cs.rdb$character_set_name) "
                           "from rdb$relation_fields rf "
                           "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                           "join rdb$character_sets cs on cs.rdb$character_set_id = f.rdb$character_set_id "
                           "where f.rdb$field_type in (14, 37, 261) and coalesce(rf.rdb$system_flag, 0) = 0"));
    // The rows are already fetched, so the read-only transaction can end before they are used.
    tr.commit();
    for (const auto& row : rows) {
        const QString charset = row[2].toString();
        if (!holds_everything(charset))
            charset_of_.insert(key_of(row[0].toString(), row[1].toString()), charset);
    }
}

bool ColumnCharsets::holds(fb::Attachment& db, const QString& charset, char32_t c)
{
    if (c < 0x80)
        return true;  // every set here is a superset of ASCII
    // operator[] creates the set's cache on first use.
    QHash<char32_t, bool>& held = held_[charset];
    if (auto it = held.constFind(c); it != held.constEnd())
        return *it;
    // The set's name comes from the metadata; only a plain name goes into the text.
    static const QRegularExpression plain(QStringLiteral("^[A-Z0-9_]+$"));
    bool ok = false;
    // A name that is not plain is never sent, so every non-ASCII character then counts as missing
    // from that set.
    if (plain.match(charset).hasMatch()) {
        try {
            fb::Transaction tr(db, fb::Transaction::Mode::ReadOnly);
            // The cast fails when the set lacks the character; whether it fails, not the row it
            // returns, gives the answer.
            fb::query_rows(tr,
                           QStringLiteral("select cast(cast(? as varchar(2) character set UTF8) as varchar(2) "
                                          "character set %1) from rdb$database")
                               .arg(charset),
                           {QString::fromUcs4(&c, 1)});
            tr.commit();
            ok = true;
        } catch (const fb::Error& e) {
            // A lost connection is passed on instead of being remembered as a character the set
            // lacks.
            if (e.connection_lost())
                throw;
        }
    }
    // Cached either way: each character costs at most one query per set until clear().
    held.insert(c, ok);
    return ok;
}

QString ColumnCharsets::storable(fb::Attachment& db, const QString& table, const QString& column, const QString& text)
{
    // The metadata is read on the first call after clear(), on the connection passed then.
    if (!read_)
        read_columns(db);
    const auto it = charset_of_.constFind(key_of(table, column));
    if (it == charset_of_.constEnd())
        return text;
    const QString charset = *it;
    return StorableText(text, [&](char32_t c) { return holds(db, charset, c); });
}

}  // namespace qb
