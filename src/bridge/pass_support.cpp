/*
 * Implements what the customer and product passes share: reading a text column's declared width
 * and a look-up table's names, each in its own short transaction; finding or appending a look-up
 * row by name; checking a row's texts against cached column widths before it is posted; and
 * turning failures into a RecordError or a logged step failure. find_or_add leaves each new name
 * pending in the NameMap, so the caller must follow the unit of work with unit_committed or
 * unit_abandoned. Both error helpers let a lost connection through unchanged, so the unit of work
 * can start over.
 */
#include "bridge/pass_support.h"

#include <QDateTime>

#include "bridge/shop_exchange.h"
#include "common/errors.h"
#include "data/database.h"
#include "data/dataset.h"
#include "data/data_module.h"

namespace qb {

int column_chars(Database& db, const QString& table, const QString& column)
{
    int chars = 0;
    // "first 0" fetches no rows: the statement is only prepared to read the column's declared
    // length.
    const QString sql = QStringLiteral("select first 0 %1 from %2").arg(quote_identifier(column), quote_identifier(table));
    db.with_transaction([&](fb::Transaction& tr) {
        fb::Statement st(tr, sql);
        if (!st.columns().empty())
            chars = st.columns().front().char_length;
    }, table);
    return chars;
}

void read_names(Database& db, const QString& table, const QString& name_column,
                const std::function<void(const QVariant& aa, const QVariant& name)>& take)
{
    const QString sql = QStringLiteral("select \"Aa\", %1 from %2 order by \"Aa\"")
                            .arg(quote_identifier(name_column), quote_identifier(table));
    db.with_transaction([&](fb::Transaction& tr) {
        db.run(tr, sql, {}, [&](fb::Statement& st) {
            // Rows whose name is null are skipped and never reach the map.
            if (!st.value(1).isNull())
                take(st.value(0), st.value(1));
        }, table);
    }, table);
}

QVariant find_or_add(NameMap<QString>& names, Dataset& table, const QString& name_field, const QString& shop_name,
                     const std::function<void(Dataset&)>& fill)
{
    // Looked up as the table stores it: a name its character set cannot hold
    // whole is found again in its stored form, never added once more.
    const QString name = table.database()
                             ? table.database()->storable_text(table.declaration().table, name_field, shop_name)
                             : shop_name;
    // NameMap::find looks in the pending names first, so a name added earlier in the same unit is
    // not appended twice.
    if (const std::optional<QVariant> aa = names.find(name))
        return *aa;
    table.append();
    // As the shop wrote it: the row is stored as the column can hold it, and
    // the log says what was replaced, as for any other row.
    table.set_value(name_field, shop_name);
    if (fill)
        fill(table);
    table.set_value(QStringLiteral("modified"), QDateTime::currentDateTime());
    table.post();
    const QVariant aa = table.value(QStringLiteral("Aa"));
    // The key is the stored form, while the row holds the shop's text; the serial counts only
    // after unit_committed.
    names.add(name, aa);
    return aa;
}

const QHash<QString, int>& ColumnWidths::columns(Database& db, const QString& table)
{
    auto known = widths_.find(table);
    // Each table is read once; a table with no text columns caches an empty hash and is not read
    // again.
    if (known == widths_.end()) {
        QHash<QString, int> columns;
        db.with_transaction([&](fb::Transaction& tr) {
            for (const fb::Column& c : db.columns_of(tr, QStringLiteral("select first 0 * from ") + quote_identifier(table)))
                if (c.char_length > 0)
                    columns.insert(c.name.toLower(), c.char_length);
        }, table);
        known = widths_.insert(table, columns);
    }
    return *known;
}

int ColumnWidths::width(Database& db, const QString& table, const QString& column)
{
    return columns(db, table).value(column.toLower());
}

void ColumnWidths::check(Database& db, const Dataset& row)
{
    const QString table = row.table();
    if (table.isEmpty())
        return;
    const QHash<QString, int>& known = columns(db, table);
    const std::vector<FieldDecl>& fields = row.fields();
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        const FieldDecl& f = fields[static_cast<std::size_t>(i)];
        if (f.kind != FieldKind::Data || f.type != FieldType::Text)
            continue;
        const int width = known.value(f.name.toLower());
        const QString value = row.value(i).toString();
        // A width of 0 means the column is not a known text column and is not checked; a
        // 45-character value in a 40-character column gives "longer than its column (45
        // characters, 40 fit)".
        if (width > 0 && value.size() > width)
            throw RecordError(f.name, value,
                              QStringLiteral("longer than its column (%1 characters, %2 fit)").arg(value.size()).arg(width));
    }
}

void rethrow_as_record_error(const QString& key, const Database& db)
{
    try {
        // Rethrows the exception being handled, so this may only be called inside a catch block;
        // with none active, the program terminates.
        throw;
    } catch (RecordError& e) {
        e.key = key;
        throw;
    } catch (const fb::Error& e) {
        if (e.connection_lost())
            throw;
        RecordError error({}, {},
                          e.waits() ? db.held_row_reason(e) + QStringLiteral("; taken at the next pass")
                              : e.message());
        error.key = key;
        throw error;
    } catch (const std::exception& e) {
        RecordError error({}, {}, QString::fromUtf8(e.what()));
        error.key = key;
        throw error;
    }
}

void trapped_step(DataModule& dbs, LogCode location, const std::function<void()>& step, Dataset* cancel_on_failure)
{
    auto log = [&](const std::exception& e) {
        // The half-made row is cancelled before logging, so the dataset is not left with it.
        if (cancel_on_failure)
            cancel_on_failure->cancel();
        dbs.log_failure(e, location);
    };
    try {
        step();
    } catch (const fb::Error& e) {
        // A lost connection goes on up to restart the unit of work rather than being logged as
        // this step's failure.
        if (e.connection_lost())
            throw;
        log(e);
    } catch (const std::exception& e) {
        log(e);
    }
}

}  // namespace qb
