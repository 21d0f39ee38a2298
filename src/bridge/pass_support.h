#pragma once
// What the customer and product passes share: the look-up tables they add
// names to, the width of a name column, and the log line of a trapped step.

#include <functional>
#include <optional>
#include <type_traits>

#include <QHash>
#include <QString>
#include <QVariant>

#include "data/log_codes.h"

namespace qb {

class Database;
class Dataset;
class DataModule;

// The characters a text column holds, as the database declares it; 0 when it
// cannot tell (the text is then not cut).
int column_chars(Database& db, const QString& table, const QString& column);

// Shop texts are cut to the column before they are normalised, as the ERP
// stores them; a width of 0 cuts nothing.
inline QString cut_to(const QString& text, int width)
{
    return width > 0 ? text.left(width) : text;
}

// Names of a look-up table (tax offices, units, item groups ...) and their
// serials, matched exactly, except that an apostrophe and a grave accent are
// one: earlier versions stored "Δ' ΑΘΗΝΩΝ" as "Δ` ΑΘΗΝΩΝ", and the shop's
// name finds that row. A name added during a record's unit of work counts
// only once the unit has committed: a unit that is rolled back, or run again
// after a lost connection, must not leave a serial the database never kept.
template <typename Key>
class NameMap {
public:
    void clear()
    {
        committed_.clear();
        pending_.clear();
    }
    // The first row of a name wins, as a search from the top would find it.
    void load(const Key& key, const QVariant& aa)
    {
        if (!committed_.contains(same(key)))
            committed_.insert(same(key), aa);
    }
    std::optional<QVariant> find(const Key& key) const
    {
        if (auto it = pending_.constFind(same(key)); it != pending_.constEnd())
            return *it;
        if (auto it = committed_.constFind(same(key)); it != committed_.constEnd())
            return *it;
        return std::nullopt;
    }
    void add(const Key& key, const QVariant& aa) { pending_.insert(same(key), aa); }
    void unit_committed()
    {
        for (auto it = pending_.constBegin(); it != pending_.constEnd(); ++it)
            committed_.insert(it.key(), it.value());
        pending_.clear();
    }
    void unit_abandoned() { pending_.clear(); }

private:
    static Key same(const Key& key)
    {
        if constexpr (std::is_same_v<Key, QString>)
            return QString(key).replace(QLatin1Char('`'), QLatin1Char('\''));
        else
            return key;
    }
    QHash<Key, QVariant> committed_;
    QHash<Key, QVariant> pending_;
};

// Every row of a look-up table as (serial, name), oldest first, read from the
// table itself: the data module's dataset may show only some rows (item groups
// of named categories), and may still hold a row whose unit of work was rolled back.
void read_names(Database& db, const QString& table, const QString& name_column,
                const std::function<void(const QVariant& aa, const QVariant& name)>& take);

// The serial of name in table: found in names, or a new row appended to the
// table's dataset (serial from number_new_row, modification stamp) with fill setting
// its other columns. The dataset must be open.
QVariant find_or_add(NameMap<QString>& names, Dataset& table, const QString& name_field, const QString& name,
                     const std::function<void(Dataset&)>& fill = {});

// The widths of the text columns of the tables a pass writes, read from the
// database once per table. A text longer than its column is refused by the
// database without naming the column; this names it before the row is posted.
class ColumnWidths {
public:
    // Throws RecordError naming the first text field of the row being posted
    // that is longer than its column.
    void check(Database& db, const Dataset& row);
    // Characters of one column; 0 when it is not a text column.
    int width(Database& db, const QString& table, const QString& column);
    void clear() { widths_.clear(); }

private:
    const QHash<QString, int>& columns(Database& db, const QString& table);
    QHash<QString, QHash<QString, int>> widths_;  // table -> column in small letters -> characters
};

// How often a record's unit of work starts over when another user of the ERP
// changed a row it writes at the same time. A wait that ran out of time is not
// tried again: the record waits for the next pass.
constexpr int record_conflict_retries = 3;

// A failure of one record's unit of work as a RecordError carrying the
// record's code (a row another user holds said in plain words); a lost
// connection is not the record's failure and goes on as it is.
[[noreturn]] void rethrow_as_record_error(const QString& key, const Database& db);

// Runs one step that traps its own errors: a failure is written to the disk log
// with the step's location code and the record goes on. A lost connection is
// not the step's failure: it goes on up, so that the unit of work starts over.
// cancel_on_failure names a dataset whose half-made row the failure leaves behind.
void trapped_step(DataModule& dbs, LogCode location, const std::function<void()>& step, Dataset* cancel_on_failure = nullptr);

}  // namespace qb
