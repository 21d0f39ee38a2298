/*
 * Keeps the rows a query read in rows_ and a view_ of indices into rows_ that the filter terms
 * select and the sort orders; current_, bookmarks by position and every observer callback count
 * places in view_, not in rows_. Rows are read through Database::reading() and run(). Edits go
 * through buffer_, a copy of the row that append() or edit() makes and post() writes to the table
 * and stores back into rows_, or, with cached updates, marks pending for apply_updates() to write
 * in one unit of work. Look-up fields read another dataset of the directory through a key index
 * rebuilt whenever that dataset's version_ changes, and calculated fields come from
 * on_calc_fields, during which calc_row_ redirects value() and set_value() to the row being
 * calculated.
 */
#include "data/dataset.h"

#include <QRegularExpression>
#include <algorithm>

#include "common/date_time_text.h"
#include "common/number_tools.h"
#include "common/regional_format.h"
#include "data/database.h"
#include "data/sql_text.h"

namespace qb {
namespace {

// The column name given to RDB$DB_KEY when add_db_key adds it to the select: describe() keeps it
// out of the fields and records its column so each row can keep its key.
const QString db_key_alias = QStringLiteral("DB_KEY$");

// Only these built-in numeric types count as numbers; a QString holding digits does not.
bool is_number(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Numbers compare as numbers (an int key matches a double 3.0), everything else
// by its text; NULL sorts first and equals nothing.
int compare_values(const QVariant& a, const QVariant& b)
{
    // Two NULLs give 0 here, so locate() and the filter terms test for NULL themselves before
    // comparing.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    // When either side is a number and both convert, they compare as doubles: int 3 against the
    // text "3.0" gives 0. When one side fails to convert, such as "abc", the values fall through
    // to the text comparison.
    if (is_number(a) || is_number(b)) {
        bool ok_a = false, ok_b = false;
        const double x = a.toDouble(&ok_a), y = b.toDouble(&ok_b);
        if (ok_a && ok_b)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Dates and times use QVariant::compare; an unordered result, as with values of different
    // types, counts as equal.
    if (a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime || a.typeId() == QMetaType::QTime) {
        const QPartialOrdering order = QVariant::compare(a, b);
        return order == QPartialOrdering::Less ? -1 : order == QPartialOrdering::Greater ? 1 : 0;
    }
    // The text comparison is case-sensitive, so "abc" and "ABC" differ.
    return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
}

// The text under which a key is hashed in a look-up cache, so that numbers of different types
// meet: int 3 and double 3.0 both give "3", and 2.5 gives "2.5" (up to 17 significant digits).
QString key_text(const QVariant& v)
{
    if (v.isNull())
        return QString();
    if (is_number(v)) {
        const double d = v.toDouble();
        // A whole number prints without a fraction; anything else keeps enough digits to tell
        // neighbouring doubles apart.
        if (d == static_cast<double>(static_cast<qint64>(d)))
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    return v.toString();
}

// Field types for a free query's columns: BigInt folds into Integer, and any type not listed
// becomes Text.
FieldType type_of_column(fb::ColumnType t)
{
    switch (t) {
    case fb::ColumnType::SmallInt: return FieldType::SmallInt;
    case fb::ColumnType::Integer: case fb::ColumnType::BigInt: return FieldType::Integer;
    case fb::ColumnType::Double: return FieldType::Float;
    case fb::ColumnType::Date: return FieldType::Date;
    case fb::ColumnType::Time: return FieldType::Time;
    case fb::ColumnType::Timestamp: return FieldType::DateTime;
    case fb::ColumnType::Memo: return FieldType::Memo;
    default: return FieldType::Text;
    }
}

}  // namespace

// Field names are indexed lowercased, so field_index() ignores case. data_slots_ is one past the
// last Data field: for [Data, Calc, Data, Lookup] it is 3. column_of_field_ stays empty until
// load_rows() learns which columns come from the table.
Dataset::Dataset(DatasetDecl decl, Database* database, DatasetDirectory* directory)
    : decl_(std::move(decl)), database_(database), directory_(directory), sql_(decl_.sql),
      cached_updates_(decl_.cached_updates)
{
    fields_ = decl_.fields;
    for (int i = 0; i < static_cast<int>(fields_.size()); ++i)
        field_by_name_.insert(fields_[i].name.toLower(), i);
    column_of_field_.assign(fields_.size(), QString());
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].kind == FieldKind::Data)
            data_slots_ = i + 1;
}

// An index past the end of a short row (one sized to data_slots_) reads as NULL instead of running
// off the vector.
const QVariant& Dataset::slot(const std::vector<QVariant>& values, int field)
{
    static const QVariant null;
    return field >= 0 && field < static_cast<int>(values.size()) ? values[field] : null;
}

std::size_t Dataset::slot_count() const
{
    // Calculated values are kept with the row only when a handler computes them.
    return on_calc_fields ? fields_.size() : data_slots_;
}

// -1 for an unknown name; callers either throw or return NULL on it.
int Dataset::field_index(const QString& name) const
{
    return field_by_name_.value(name.toLower(), -1);
}

template <typename F>
void Dataset::notify(F f) const
{
    // Observers hear each change in the order they were added; adding one twice makes it hear
    // twice.
    for (DatasetObserver* o : observers_)
        f(*o);
}

void Dataset::add_observer(DatasetObserver* observer)
{
    observers_.push_back(observer);
}

void Dataset::remove_observer(DatasetObserver* observer)
{
    // Removes every registration of the observer.
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// ---- opening ----------------------------------------------------------------

void Dataset::open()
{
    // Opening an open dataset does nothing.
    if (active())
        return;
    // An in-memory dataset keeps its rows_ across close(), so opening it only rebuilds the view.
    if (!decl_.in_memory) {
        load_rows();
    }
    state_ = DatasetState::Browse;
    // The view comes before calculate_rows(), whose handler sees each row's place in it.
    rebuild_view(false);
    calculate_rows();
    // A new version_ makes datasets that look up values here rebuild their key index.
    ++version_;
    notify([](DatasetObserver& o) { o.rows_reset(); });
    if (after_open)
        after_open(*this);
}

void Dataset::close()
{
    if (!active())
        return;
    // An edit or insert in progress is dropped, not posted.
    buffer_.reset();
    if (!decl_.in_memory) {
        rows_.clear();
        deleted_.clear();
    }
    view_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    state_ = DatasetState::Inactive;
    ++version_;
    notify([](DatasetObserver& o) { o.rows_reset(); });
}

void Dataset::refresh()
{
    // A closed or in-memory dataset has nothing to read again. Any unposted edit is discarded
    // below.
    if (!active() || decl_.in_memory)
        return;
    // The rows read back get new ids from next_id_, so the Aa key is what finds the current row
    // again when the table has one.
    const Bookmark mark = bookmark();
    const QVariant key = current_row() ? key_value_of(*current_row()) : QVariant();
    buffer_.reset();
    state_ = DatasetState::Browse;
    load_rows();
    rebuild_view(false);
    calculate_rows();
    ++version_;
    // Keep the current row by its key when the rows came back with new bookmarks.
    if (!key.isNull()) {
        for (int i = 0; i < record_count(); ++i)
            if (compare_values(key_value_of(rows_[view_[i]]), key) == 0) {
                set_current(i);
                break;
            }
    } else {
        goto_bookmark(mark);
    }
    notify([](DatasetObserver& o) { o.rows_reset(); });
}

void Dataset::execute(const QStringList& lines)
{
    // Replacing sql_ changes the source text, so open_statement() builds the rewritten statement
    // anew.
    close();
    sql_ = lines;
    open();
}

void Dataset::exec_sql()
{
    if (!database_)
        throw Error(QStringLiteral("%1 has no database").arg(name()));
    // Each named parameter is looked up in params_ by its lowercased name, in the order the
    // statement uses them.
    const SqlWithParams sql = bind_named_params(sql_text());
    std::vector<QVariant> values;
    for (const QString& p : sql.names)
        values.push_back(params_.value(p.toLower()));
    // Outside a unit of work the statement commits at once; inside one it joins the unit's
    // transaction. No rows are read.
    database_->with_transaction([&](fb::Transaction& tr) { database_->run(tr, sql.text, values, {}, name()); }, name());
}

const Dataset::OpenStatement& Dataset::open_statement()
{
    // The rewritten statement is kept while the source text stays the same, so repeated opens and
    // refreshes do not rewrite it.
    QString text = sql_text();
    if (open_statement_ && open_statement_->source == text)
        return *open_statement_;
    OpenStatement statement;
    statement.source = text;
    // Rows of a table without the key "Aa" are found again by their RDB$DB_KEY.
    const bool declared_aa = std::any_of(decl_.fields.begin(), decl_.fields.end(), [](const FieldDecl& f) {
        // Only a Data field named exactly "Aa" counts here.
        return f.kind == FieldKind::Data && f.name == QLatin1String("Aa");
    });
    if (!decl_.table.isEmpty() && !declared_aa) {
        const QString with_key = add_db_key(text, decl_.table, db_key_alias);
        // When add_db_key gives the text back unchanged, the rows carry no db key and updates need
        // the Aa key.
        statement.has_db_key = with_key != text;
        text = with_key;
    }
    statement.sql = bind_named_params(text);
    open_statement_ = std::move(statement);
    return *open_statement_;
}

void Dataset::load_rows()
{
    if (!database_)
        throw Error(QStringLiteral("%1 has no database").arg(name()));
    const OpenStatement& statement = open_statement();
    has_db_key_ = statement.has_db_key;
    const SqlWithParams& sql = statement.sql;
    std::vector<QVariant> values;
    for (const QString& p : sql.names)
        values.push_back(params_.value(p.toLower()));

    rows_.clear();
    deleted_.clear();
    // With no Data fields declared, the statement's columns become the fields when the rows are
    // read.
    const bool dynamic = std::none_of(decl_.fields.begin(), decl_.fields.end(),
                                      [](const FieldDecl& f) { return f.kind == FieldKind::Data; });
    bool described = false;
    std::vector<int> column_for_field;
    int key_column = -1;
    auto describe = [&](const std::vector<fb::Column>& columns) {
        if (dynamic) {
            // A free query: its fields are whatever the statement returns.
            fields_.clear();
            // Fields are rebuilt with the columns first (indices 0 to n-1) and the declared
            // calculated and look-up fields after them; the db key column is left out.
            field_by_name_.clear();
            for (const fb::Column& c : columns) {
                if (c.name == db_key_alias)
                    continue;
                FieldDecl f;
                f.name = c.name;
                f.type = type_of_column(c.type);
                f.size = c.char_length;
                field_by_name_.insert(f.name.toLower(), static_cast<int>(fields_.size()));
                fields_.push_back(f);
            }
            fields_.insert(fields_.end(), decl_.fields.begin(), decl_.fields.end());
            data_slots_ = 0;
            for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
                field_by_name_.insert(fields_[i].name.toLower(), i);
                if (fields_[i].kind == FieldKind::Data)
                    data_slots_ = i + 1;
            }
        }
        column_of_field_.assign(fields_.size(), QString());
        column_for_field.assign(fields_.size(), -1);
        // Each Data field is matched to a column by its exact name first and only then ignoring
        // case, so a field "Aa" prefers a column "Aa" over one "AA".
        for (int f = 0; f < static_cast<int>(fields_.size()); ++f) {
            if (fields_[f].kind != FieldKind::Data)
                continue;
            int found = -1;
            for (int c = 0; c < static_cast<int>(columns.size()) && found < 0; ++c)
                if (columns[c].name == fields_[f].name)
                    found = c;
            for (int c = 0; c < static_cast<int>(columns.size()) && found < 0; ++c)
                if (columns[c].name.compare(fields_[f].name, Qt::CaseInsensitive) == 0)
                    found = c;
            column_for_field[f] = found;
            // Only fields read from a column of the dataset's own table get a column name, and
            // write_row() writes only those; expressions and joined columns are never written.
            if (found >= 0 && !decl_.table.isEmpty() && columns[found].relation == decl_.table
                && !columns[found].field.isEmpty())
                column_of_field_[f] = columns[found].field;
        }
        for (int c = 0; c < static_cast<int>(columns.size()); ++c)
            if (columns[c].name == db_key_alias)
                key_column = c;
        described = true;
    };

    // Clearing here matters because with_transaction() runs read again on a new connection after a
    // lost one, which would otherwise add the rows twice.
    auto read = [&](fb::Transaction& tr) {
        rows_.clear();
        database_->run(tr, sql.text, values, [&](fb::Statement& st) {
            if (!described)
                describe(st.columns());
            Row row;
            // Ids come from next_id_ and are never given out again; they are the bookmarks.
            row.id = next_id_++;
            // The row is sized for calculated values too when a handler computes them; a field
            // without a column stays NULL, and coerce() throws on a value its type cannot take.
            row.values.resize(slot_count());
            for (int f = 0; f < static_cast<int>(data_slots_); ++f)
                if (column_for_field[f] >= 0)
                    row.values[f] = coerce(fields_[f], st.value(column_for_field[f]));
            if (key_column >= 0)
                row.db_key = st.value(key_column).toByteArray();
            rows_.push_back(std::move(row));
        }, name());
        // describe() runs once: on the first row, or here from the statement's columns when there
        // were none.
        if (!described) {
            // No rows: the columns are still needed for posting new ones.
            describe(database_->columns_of(tr, sql.text));
        }
    };
    // Outside a unit of work this runs in a read-only transaction.
    database_->reading(read, name());
}

// ---- the view: filter, sort, position ----------------------------------------

void Dataset::rebuild_view(bool keep_current)
{
    // With keep_current the current row's id is remembered and found again after filtering and
    // sorting; 0 stands for no row, as in bookmark().
    const Bookmark keep = keep_current && current_row() ? current_row()->id : 0;
    view_.clear();
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const Row& row = rows_[i];
        // A row stays when every filter term holds; with no terms every row stays, in rows_ order.
        if (std::all_of(filter_terms_.begin(), filter_terms_.end(), [&](const auto& t) { return t(row); }))
            view_.push_back(i);
    }
    if (sort_field_ >= 0) {
        // The stable sort keeps the read order among equal values; NULLs come first ascending and
        // last descending.
        std::stable_sort(view_.begin(), view_.end(), [&](int a, int b) {
            const QVariant va = row_value_of(rows_[a], sort_field_), vb = row_value_of(rows_[b], sort_field_);
            const int c = compare_values(va, vb);
            return sort_ascending_ ? c < 0 : c > 0;
        });
    }
    // The first row becomes current unless the kept one is found.
    current_ = view_.empty() ? -1 : 0;
    if (keep)
        for (int i = 0; i < static_cast<int>(view_.size()); ++i)
            if (rows_[view_[i]].id == keep)
                current_ = i;
    bof_ = current_ <= 0;
    eof_ = view_.empty();
}

void Dataset::set_current(int row)
{
    // Only the position and the observers change; callers set bof_ and eof_ themselves.
    current_ = row;
    notify([&](DatasetObserver& o) { o.current_changed(row); });
}

void Dataset::require_browse(const char* action) const
{
    // Any open state passes, edit and insert included; the movement methods post a pending edit
    // themselves.
    if (!active())
        throw Error(QStringLiteral("%1: cannot %2 a closed dataset").arg(name(), QLatin1String(action)));
}

void Dataset::first()
{
    require_browse("move in");
    // A post() that throws leaves the position where it was.
    if (state_ != DatasetState::Browse)
        post();
    set_current(view_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = view_.empty();
}

void Dataset::last()
{
    require_browse("move in");
    if (state_ != DatasetState::Browse)
        post();
    // On an empty view current_ becomes -1 with both bof_ and eof_ set.
    set_current(static_cast<int>(view_.size()) - 1);
    eof_ = true;
    bof_ = view_.empty();
}

void Dataset::next()
{
    require_browse("move in");
    if (state_ != DatasetState::Browse)
        post();
    // At the last row the position stays and only eof_ is set: with 3 rows and current_ 2, next()
    // sets eof_, so a loop until eof ends.
    if (current_ + 1 < record_count()) {
        set_current(current_ + 1);
        bof_ = eof_ = false;
    } else {
        eof_ = true;
    }
}

void Dataset::prior()
{
    require_browse("move in");
    if (state_ != DatasetState::Browse)
        post();
    if (current_ > 0) {
        set_current(current_ - 1);
        bof_ = eof_ = false;
    } else {
        bof_ = true;
    }
}

void Dataset::move_to(int row)
{
    require_browse("move in");
    if (state_ != DatasetState::Browse)
        post();
    // row is a place in the view, not in rows_.
    if (row < 0 || row >= record_count())
        throw Error(QStringLiteral("%1: no row %2").arg(name()).arg(row));
    set_current(row);
    bof_ = eof_ = false;
}

// Finds the first match in view order; a NULL never matches, not even a NULL sought. Numbers match
// across types: 5 finds 5.0.
bool Dataset::locate(const QString& field, const QVariant& value)
{
    require_browse("locate in");
    if (state_ != DatasetState::Browse)
        post();
    const int f = field_index(field);
    if (f < 0)
        throw Error(QStringLiteral("%1: no field %2").arg(name(), field));
    for (int i = 0; i < record_count(); ++i) {
        const QVariant v = row_value_of(rows_[view_[i]], f);
        if (!v.isNull() && !value.isNull() && compare_values(v, value) == 0) {
            set_current(i);
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

// Reads terms joined by "and" in any case, each a field (optionally in double quotes), an operator
// and a literal. "Kod >= 10 and Name = 'A''B'" gives a numeric test Kod >= 10 and a text test Name
// = A'B. An empty expression leaves no terms, so every row shows.
void Dataset::set_filter(const QString& expression)
{
    filter_ = expression;
    filter_terms_.clear();
    static const QRegularExpression and_split(QStringLiteral("\\s+and\\s+"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression term(QStringLiteral("^\\s*\"?([^\"<>=\\s]+)\"?\\s*(<>|<=|>=|=|<|>)\\s*(.*?)\\s*$"));
    for (const QString& part : expression.split(and_split, Qt::SkipEmptyParts)) {
        const auto m = term.match(part);
        if (!m.hasMatch())
            throw Error(QStringLiteral("%1: cannot read the filter '%2'").arg(name(), expression));
        const int f = field_index(m.captured(1));
        if (f < 0)
            throw Error(QStringLiteral("%1: no field %2 in the filter").arg(name(), m.captured(1)));
        const QString op = m.captured(2);
        QString literal = m.captured(3);
        QVariant operand;
        if (literal.size() >= 2 && literal.startsWith('\'') && literal.endsWith('\'')) {
            operand = literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        } else if (literal.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0) {
            operand = QVariant();
        } else {
            bool ok = false;
            const double d = literal.toDouble(&ok);
            operand = ok ? QVariant(d) : QVariant(literal);
        }
        filter_terms_.push_back([this, f, op, operand](const Row& row) {
            const QVariant v = row_value_of(row, f);
            // Against null, "=" keeps the NULL rows and every other operator keeps the rows that
            // are not NULL.
            if (operand.isNull())
                return op == QLatin1String("=") ? v.isNull() : !v.isNull();
            // A NULL value fails every comparison with a value.
            if (v.isNull())
                return false;
            const int c = compare_values(v, operand);
            if (op == QLatin1String("=")) return c == 0;
            if (op == QLatin1String("<>")) return c != 0;
            if (op == QLatin1String("<")) return c < 0;
            if (op == QLatin1String(">")) return c > 0;
            if (op == QLatin1String("<=")) return c <= 0;
            return c >= 0;
        });
    }
    // On a closed dataset the terms apply from the next open.
    if (active()) {
        rebuild_view(false);
        notify([](DatasetObserver& o) { o.rows_reset(); });
    }
}

void Dataset::sort_by(const QString& field, bool ascending)
{
    // An empty field name ends sorting, bringing back the read order.
    const int f = field.isEmpty() ? -1 : field_index(field);
    if (!field.isEmpty() && f < 0)
        throw Error(QStringLiteral("%1: no field %2 to sort by").arg(name(), field));
    sort_field_ = f;
    sort_ascending_ = ascending;
    if (active()) {
        // The current row stays current in its new place.
        rebuild_view(true);
        notify([](DatasetObserver& o) { o.rows_reset(); });
    }
}

Dataset::Bookmark Dataset::bookmark() const
{
    const Row* row = current_row();
    // 0 while a row is being edited or inserted, or when there is no row.
    return row && state_ == DatasetState::Browse ? row->id : 0;
}

Dataset::Bookmark Dataset::row_bookmark(int row) const
{
    // row is a place in the view; 0 when it is out of range.
    return row >= 0 && row < record_count() ? rows_[view_[row]].id : 0;
}

bool Dataset::goto_bookmark(Bookmark mark)
{
    // When the id is not in the view the position stays as it was and false is returned.
    for (int i = 0; i < record_count(); ++i)
        if (rows_[view_[i]].id == mark) {
            set_current(i);
            bof_ = eof_ = false;
            return true;
        }
    return false;
}

// ---- values -----------------------------------------------------------------

const Dataset::Row* Dataset::current_row() const
{
    // The row being calculated wins, then the edit buffer, then the current row of the view:
    // inside on_calc_fields value() reads the row being calculated, and while editing it reads the
    // unposted values.
    if (calc_row_)
        return calc_row_;
    if (buffer_)
        return &*buffer_;
    if (current_ < 0 || current_ >= record_count())
        return nullptr;
    return &rows_[view_[current_]];
}

QVariant Dataset::row_value_of(const Row& row, int field) const
{
    const FieldDecl& f = fields_[field];
    if (f.kind == FieldKind::Lookup) {
        // A value the calculate handler wrote stands in for the looked-up one.
        const QVariant& own = slot(row.values, field);
        return own.isNull() ? lookup_value(row, f) : own;
    }
    return slot(row.values, field);
}

QVariant Dataset::value(int field) const
{
    // A bad field number throws; with no current row every field reads NULL.
    if (field < 0 || field >= static_cast<int>(fields_.size()))
        throw Error(QStringLiteral("%1: no field number %2").arg(name()).arg(field));
    const Row* row = current_row();
    return row ? row_value_of(*row, field) : QVariant();
}

QVariant Dataset::value(const QString& field) const
{
    const int f = field_index(field);
    if (f < 0)
        throw Error(QStringLiteral("%1: no field %2").arg(name(), field));
    return value(f);
}

QVariant Dataset::row_value(int row, int field) const
{
    if (row < 0 || row >= record_count())
        return QVariant();
    return row_value_of(rows_[view_[row]], field);
}

QVariant Dataset::stored_value(int row, int field) const
{
    // row counts in rows_, ignoring the filter and the sort.
    if (row < 0 || row >= stored_count())
        return QVariant();
    return row_value_of(rows_[row], field);
}

QString Dataset::as_string(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return QString();
    // A double shows with the regional decimal separator; other types use QVariant's own text.
    if (v.typeId() == QMetaType::Double)
        return GeneralNumberText(v.toDouble(), RegionalFormat::current().decimal_separator);
    return v.toString();
}

double Dataset::as_float(const QString& field) const
{
    const QVariant v = value(field);
    // NULL reads as 0; text that is not a number throws.
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("%1.%2: '%3' is not a number").arg(name(), field, v.toString()));
    return d;
}

int Dataset::as_integer(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("%1.%2: '%3' is not a number").arg(name(), field, v.toString()));
    // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::llround(d));
}

QDateTime Dataset::as_datetime(const QString& field) const
{
    const QVariant v = value(field);
    // A date becomes midnight of that day; other types go through toDateTime.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

QString Dataset::display_text(int field) const
{
    return display_text_of(value(field));
}

QString Dataset::display_text_of(const QVariant& v)
{
    if (v.isNull())
        return QString();
    const RegionalFormat& regional = RegionalFormat::current();
    switch (v.typeId()) {
    case QMetaType::Double:
        return GeneralNumberText(v.toDouble(), regional.decimal_separator);
    case QMetaType::QDate:
        return FormatDateTime(regional.short_date_format, QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::QTime:
        return FormatDateTime(regional.long_time_format, QDateTime(QDate(1899, 12, 30), v.toTime()));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        QString text = FormatDateTime(regional.short_date_format, dt);
        // A timestamp at exactly midnight shows only its date.
        if (dt.time() != QTime(0, 0))
            text += QLatin1Char(' ') + FormatDateTime(regional.long_time_format, dt);
        return text;
    }
    default:
        return v.toString();
    }
}

QVariant Dataset::coerce(const FieldDecl& field, const QVariant& value) const
{
    // NULL or invalid input always gives NULL, whatever the field type.
    if (value.isNull() || !value.isValid())
        return QVariant();
    auto fail = [&] {
        return Error(QStringLiteral("%1.%2: '%3' is not a valid value").arg(name(), field.name, value.toString()));
    };
    bool ok = true;
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::SmallInt: {
        // Text is trimmed: blank gives NULL, "12" gives 12, and "12.5" fails toLongLong and
        // throws. Other values round through a double, so 12.5 gives 13.
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.isEmpty())
                return QVariant();
            const qlonglong n = text.toLongLong(&ok);
            if (!ok)
                throw fail();
            return QVariant(static_cast<int>(n));
        }
        const double d = value.toDouble(&ok);
        if (!ok)
            throw fail();
        return QVariant(static_cast<int>(std::llround(d)));
    }
    case FieldType::Float: {
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return QVariant();
        const double d = value.toDouble(&ok);
        if (!ok)
            throw fail();
        return QVariant(d);
    }
    case FieldType::Date:
        // A timestamp keeps only its date.
        if (value.typeId() == QMetaType::QDateTime)
            return QVariant(value.toDateTime().date());
        if (value.typeId() == QMetaType::QDate)
            return value;
        if (const QDate d = value.toDate(); d.isValid())
            return QVariant(d);
        throw fail();
    case FieldType::DateTime:
        if (value.typeId() == QMetaType::QDate)
            return QVariant(QDateTime(value.toDate(), QTime(0, 0)));
        if (value.typeId() == QMetaType::QDateTime)
            return value;
        if (const QDateTime d = value.toDateTime(); d.isValid())
            return QVariant(d);
        throw fail();
    case FieldType::Time:
        // Only a timestamp or a time is accepted; anything else, text included, throws.
        if (value.typeId() == QMetaType::QDateTime)
            return QVariant(value.toDateTime().time());
        if (value.typeId() == QMetaType::QTime)
            return value;
        throw fail();
    case FieldType::Memo:
    case FieldType::Text:
        // A double becomes text with '.' as its separator, whatever the regional setting.
        if (value.typeId() == QMetaType::Double)
            return QVariant(GeneralNumberText(value.toDouble(), QLatin1Char('.')));
        return QVariant(value.toString());
    }
    // A type not listed keeps the value as given.
    return value;
}

QVariant Dataset::lookup_value(const Row& row, const FieldDecl& field) const
{
    // Each step can fail to a NULL: no key field, no directory, a NULL key, no such dataset, or no
    // key or result field in it.
    const int key_field = field_index(field.key_field);
    if (key_field < 0 || !directory_)
        return QVariant();
    const QVariant key = row_value_of(row, key_field);
    if (key.isNull())
        return QVariant();
    Dataset* source = directory_->dataset(field.lookup_dataset);
    if (!source)
        return QVariant();
    // Opening the source reads its rows from the database in the middle of reading a value.
    if (!source->active())
        source->open();  // look-up datasets open on demand
    const int source_key = source->field_index(field.lookup_key);
    const int source_result = source->field_index(field.result_field);
    if (source_key < 0 || source_result < 0)
        return QVariant();
    // One cache for each source dataset and key field, shared by look-ups that take different
    // result fields from it.
    const QString cache_name = field.lookup_dataset + QLatin1Char('.') + field.lookup_key;
    LookupCache& cache = lookup_caches_[cache_name];
    // The index is rebuilt when the source is another dataset or its version_ moved on, as open,
    // refresh, post, delete and empty_table do. Filtering or sorting it does not matter, since the
    // index points into rows_.
    if (cache.source != source || cache.version != source->version_) {
        cache.source = source;
        cache.version = source->version_;
        cache.rows.clear();
        // Going backwards lets the earliest row's index overwrite later ones, so among duplicate
        // keys the first row in rows_ wins.
        for (int i = static_cast<int>(source->rows_.size()) - 1; i >= 0; --i)
            cache.rows.insert(key_text(source->row_value_of(source->rows_[i], source_key)), i);
    }
    // key_text() on both sides lets int 7 match double 7.0.
    const auto it = cache.rows.constFind(key_text(key));
    if (it == cache.rows.constEnd())
        return QVariant();
    return source->row_value_of(source->rows_[*it], source_result);
}

void Dataset::calculate(Row& row, int rec_no)
{
    // rec_no is the row's 1-based place in the view, or 0 for a row not in it or being inserted.
    if (!on_calc_fields)
        return;
    // The handler starts from empty calculated fields and the look-ups' own values.
    if (row.values.size() < fields_.size())
        row.values.resize(fields_.size());
    for (std::size_t f = 0; f < fields_.size(); ++f)
        if (fields_[f].kind != FieldKind::Data)
            row.values[f] = QVariant();
    // Restored on return and on throw, so a nested calculate() leaves the outer one's row in
    // place.
    const Row* saved = calc_row_;
    const int saved_rec_no = calc_rec_no_;
    calc_row_ = &row;
    calc_rec_no_ = rec_no;
    try {
        on_calc_fields(*this);
    } catch (...) {
        calc_row_ = saved;
        calc_rec_no_ = saved_rec_no;
        throw;
    }
    calc_row_ = saved;
    calc_rec_no_ = saved_rec_no;
}

// After the view is built, so that the handler sees the row count and each row's place.
void Dataset::calculate_rows()
{
    if (!on_calc_fields)
        return;
    // A row the filter hides keeps place 0: with view_ [3, 0], row 3 gets 1, row 0 gets 2, and the
    // rest 0. Hidden rows are calculated too.
    std::vector<int> place(rows_.size(), 0);
    for (int v = 0; v < record_count(); ++v)
        place[view_[v]] = v + 1;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        calculate(rows_[i], place[i]);
}

void Dataset::calculate_fields()
{
    if (buffer_) {
        // A row being inserted has no place yet (0); an edited one keeps its place in the view.
        calculate(*buffer_, state_ == DatasetState::Insert ? 0 : current_ + 1);
        return;
    }
    if (current_ < 0 || current_ >= record_count())
        return;
    calculate(rows_[view_[current_]], current_ + 1);
    // Observers hear only about a stored row; the buffer is not shown as a row until posted.
    notify([&](DatasetObserver& o) { o.row_changed(current_); });
}

void Dataset::set_value(const QString& field, const QVariant& value)
{
    const int f = field_index(field);
    if (f < 0)
        throw Error(QStringLiteral("%1: no field %2").arg(name(), field));
    set_value(f, value);
}

void Dataset::set_value(int field, const QVariant& value)
{
    if (field < 0 || field >= static_cast<int>(fields_.size()))
        throw Error(QStringLiteral("%1: no field number %2").arg(name()).arg(field));
    const FieldDecl& f = fields_[field];
    // Any field, look-up ones too, may be set on the row being calculated; a value set on a
    // look-up field then stands in for the looked-up one.
    if (calc_row_) {
        // Inside the calculate handler: fill the row being calculated.
        Row& row = const_cast<Row&>(*calc_row_);
        if (field >= static_cast<int>(row.values.size()))
            row.values.resize(field + 1);
        row.values[field] = coerce(f, value);
        return;
    }
    // Outside the handler look-up fields cannot be written, and every other field needs edit or
    // insert mode.
    if (f.kind == FieldKind::Lookup)
        throw Error(QStringLiteral("%1.%2 is a look-up field").arg(name(), f.name));
    if (!buffer_)
        throw Error(QStringLiteral("%1 is not in edit or insert mode").arg(name()));
    if (field >= static_cast<int>(buffer_->values.size()))
        buffer_->values.resize(std::max<std::size_t>(field + 1, slot_count()));
    buffer_->values[field] = coerce(f, value);
    // A changed Data field recalculates the row at once. Setting a calculated field does not,
    // since calculate() would clear it again.
    if (f.kind == FieldKind::Data)
        calculate(*buffer_, state_ == DatasetState::Insert ? 0 : current_ + 1);
}

// ---- editing ----------------------------------------------------------------

void Dataset::append()
{
    // A pending edit is posted first. The new row lives only in buffer_ until post(), which gives
    // it its id and its place.
    require_browse("append to");
    if (state_ != DatasetState::Browse)
        post();
    Row row;
    row.values.resize(slot_count());
    row.status = Row::Status::Inserted;
    buffer_ = std::move(row);
    state_ = DatasetState::Insert;
    try {
        if (on_new_record)
            on_new_record(*this);
        // A handler that throws drops the new row and leaves the dataset browsing.
        calculate(*buffer_, 0);
    } catch (...) {
        buffer_.reset();
        state_ = DatasetState::Browse;
        throw;
    }
}

void Dataset::edit()
{
    require_browse("edit");
    // A second edit() while editing or inserting keeps the buffer as it is.
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert)
        return;
    const Row* row = current_row();
    if (!row)
        throw Error(QStringLiteral("%1: there is no row to edit").arg(name()));
    buffer_ = *row;
    // The first snapshot is kept until the row is written, so write_row() compares against the
    // values the database holds even after several cached edits.
    if (!buffer_->original)
        buffer_->original = std::make_shared<const std::vector<QVariant>>(row->values);
    state_ = DatasetState::Edit;
}

void Dataset::cancel()
{
    // In browse mode there is nothing to cancel.
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) {
        buffer_.reset();
        state_ = DatasetState::Browse;
    }
}

void Dataset::post()
{
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        return;
    // before_post may change values or throw, stopping the post.
    if (before_post)
        before_post(*this);
    Row& row = *buffer_;
    // Only Data fields are checked for required values.
    for (int f = 0; f < static_cast<int>(fields_.size()); ++f)
        if (fields_[f].required && fields_[f].kind == FieldKind::Data && slot(row.values, f).isNull())
            throw Error(QStringLiteral("%1: field '%2' must have a value").arg(name(), fields_[f].name));
    const bool inserting = state_ == DatasetState::Insert;
    // Without cached updates the row is written now. With them, or for a query without a table, an
    // edited clean row becomes Modified, an inserted row stays Inserted until apply_updates(), and
    // a Modified one stays so.
    if (!cached_updates_ && !decl_.in_memory && !decl_.table.isEmpty()) {
        write_row(row, inserting);  // throws: the row stays in edit or insert mode
        row.original.reset();
        row.status = Row::Status::Clean;
    } else if (!inserting && row.status == Row::Status::Clean && !decl_.in_memory) {
        row.status = Row::Status::Modified;
    }
    // In-memory rows never have anything to write.
    if (decl_.in_memory) {
        row.status = Row::Status::Clean;
        row.original.reset();
    }

    int position;
    if (inserting) {
        row.id = next_id_++;
        rows_.push_back(std::move(row));
        position = static_cast<int>(rows_.size()) - 1;
    } else {
        // position is the row's index in rows_, not in the view.
        position = view_[current_];
        rows_[position] = std::move(row);
    }
    const Bookmark posted = rows_[position].id;
    buffer_.reset();
    state_ = DatasetState::Browse;
    ++version_;
    // With no filter and no sort the view lists rows_ in order, so an insert only adds its index:
    // view [0, 1, 2] becomes [0, 1, 2, 3] with current_ 3.
    if (filter_terms_.empty() && sort_field_ < 0) {
        // The row keeps its place (or comes last): no need to build the view again.
        if (inserting)
            view_.push_back(position);
        set_current(inserting ? record_count() - 1 : current_);
        bof_ = eof_ = false;
    } else {
        // When the filter hides the posted row, goto_bookmark() finds nothing and the first row
        // stays current.
        rebuild_view(false);
        goto_bookmark(posted);
    }
    // The stored row is calculated again in its place, as reading it back would.
    if (on_calc_fields) {
        // The calculated row gets its place only when it is the one shown; otherwise 0.
        const bool shown = current_ >= 0 && current_ < record_count() && view_[current_] == position;
        calculate(rows_[position], shown ? current_ + 1 : 0);
    }
    if (inserting)
        notify([&](DatasetObserver& o) { o.row_inserted(current_); });
    else
        notify([&](DatasetObserver& o) { o.row_changed(current_); });
    if (after_post)
        after_post(*this);
}

void Dataset::delete_record()
{
    require_browse("delete from");
    // An unposted insert is just dropped. An edit in progress is cancelled, not posted, before the
    // delete.
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    cancel();
    if (current_ < 0)
        throw Error(QStringLiteral("%1: there is no row to delete").arg(name()));
    const int position = view_[current_];
    Row& row = rows_[position];
    if (!decl_.in_memory && !decl_.table.isEmpty()) {
        // Without cached updates the row is deleted in the database now, and a failure there
        // leaves it in rows_. With them, a row never written is simply dropped and any other one
        // waits in deleted_ with its keys.
        if (!cached_updates_)
            delete_row_in_database(row);
        else if (row.status != Row::Status::Inserted)
            deleted_.push_back(row);
    }
    const int removed_at = current_;
    rows_.erase(rows_.begin() + position);
    ++version_;
    rebuild_view(false);
    // The place the row had stays current, or the new last row: deleting place 2 of 3 makes place
    // 1 current.
    if (!view_.empty())
        current_ = std::min(removed_at, record_count() - 1);
    eof_ = view_.empty();
    notify([&](DatasetObserver& o) { o.row_removed(removed_at); });
}

void Dataset::empty_table()
{
    // Rows of a table or query come only from the database, so only in-memory rows can be removed
    // here.
    if (!decl_.in_memory)
        throw Error(QStringLiteral("%1: only an in-memory table can be emptied").arg(name()));
    buffer_.reset();
    // A closed dataset stays closed; only its rows are cleared.
    if (active())
        state_ = DatasetState::Browse;
    rows_.clear();
    ++version_;
    rebuild_view(false);
    notify([](DatasetObserver& o) { o.rows_reset(); });
}

bool Dataset::updates_pending() const
{
    return !deleted_.empty() || std::any_of(rows_.begin(), rows_.end(), [](const Row& r) {
        return r.status != Row::Status::Clean;
    });
}

void Dataset::apply_updates()
{
    // A pending edit is posted first, so it is part of what gets written.
    if (!updates_pending() || decl_.table.isEmpty() || decl_.in_memory)
        return;
    if (state_ != DatasetState::Browse)
        post();
    // All or nothing: on failure the rows keep their pending state for another try.
    database_->unit_of_work([&] {
        for (const Row& row : deleted_)
            delete_row_in_database(row);
        for (Row& row : rows_)
            if (row.status != Row::Status::Clean)
                write_row(row, row.status == Row::Status::Inserted);
    });
    // Reached only when the unit committed; an exception leaves deleted_ and every status as they
    // were.
    deleted_.clear();
    for (Row& row : rows_) {
        row.original.reset();
        row.status = Row::Status::Clean;
    }
}

QVariant Dataset::key_value_of(const Row& row) const
{
    const int aa = field_index(QStringLiteral("Aa"));
    if (aa >= 0 && fields_[aa].kind == FieldKind::Data)
        return row.original ? slot(*row.original, aa) : slot(row.values, aa);
    return QVariant();
}

void Dataset::write_row(Row& row, bool inserting)
{
    if (!database_)
        throw Error(QStringLiteral("%1 has no database").arg(name()));
    const QString table = quote_identifier(decl_.table);
    QStringList columns;
    std::vector<QVariant> values;
    QStringList replaced;  // text a column's character set cannot hold, made storable
    // Only fields read from a column of the dataset's table are written.
    for (int f = 0; f < static_cast<int>(fields_.size()); ++f) {
        if (column_of_field_[f].isEmpty())
            continue;
        const QVariant& now = slot(row.values, f);
        // An insert leaves out NULL values, so those columns take their defaults. An update writes
        // only values that differ from the original; a row without an original writes every mapped
        // field.
        if (inserting ? now.isNull()
                      : (row.original && compare_values(now, slot(*row.original, f)) == 0
                         && now.isNull() == slot(*row.original, f).isNull()))
            continue;
        columns << quote_identifier(column_of_field_[f]);
        values.push_back(now);
        if (now.typeId() == QMetaType::QString) {
            const QString text = now.toString();
            // storable_text() replaces characters the column's character set lacks.
            const QString stored = database_->storable_text(decl_.table, column_of_field_[f], text);
            if (stored != text) {
                replaced << QStringLiteral("field %1 '%2' stored as '%3'").arg(fields_[f].name, text, stored);
                values.back() = stored;
                // The row keeps what the database stores, so it shows and compares as it would
                // read back.
                row.values[static_cast<std::size_t>(f)] = stored;  // the row holds what the database holds
            }
        }
    }
    // Said once the row is written.
    auto tell_replaced = [&] {
        if (!replaced.isEmpty() && database_->on_text_replaced)
            database_->on_text_replaced(name(), replaced);
    };
    if (inserting) {
        // An insert with every value NULL, or of a dataset whose columns were never described, has
        // nothing to write.
        if (columns.isEmpty())
            throw Error(QStringLiteral("%1: nothing to insert (is the dataset open?)").arg(name()));
        QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                          .arg(table, columns.join(QStringLiteral(", ")),
                               QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        std::function<void(fb::Statement&)> take_key;
        // Asked for only when rows are found by their db key.
        if (has_db_key_) {
            // The new row's key, so that it can be edited or deleted again in this run.
            sql += QStringLiteral(" returning RDB$DB_KEY");
            take_key = [&](fb::Statement& st) { row.db_key = st.value(0).toByteArray(); };
        }
        database_->with_transaction([&](fb::Transaction& tr) { database_->run(tr, sql, values, take_key, name()); },
                                    name());
        tell_replaced();
        return;
    }
    if (columns.isEmpty())
        return;  // nothing changed
    QString where;
    // The Aa key is preferred; the db key is the fallback. Either value goes last, after the set
    // values, matching the placeholders in order.
    const QVariant key = key_value_of(row);
    if (!key.isNull()) {
        where = QStringLiteral("\"Aa\" = ?");
        values.push_back(key);
    } else if (!row.db_key.isEmpty()) {
        where = QStringLiteral("RDB$DB_KEY = ?");
        values.push_back(row.db_key);
    } else {
        throw Error(QStringLiteral("%1: the row has no key to update it by").arg(name()));
    }
    // The columns join into placeholders: "A" and "B" give "A" = ?, "B" = ?.
    const QString sql = QStringLiteral("update %1 set %2 where %3")
                            .arg(table, columns.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ?"), where);
    // Inside apply_updates() this joins the unit's transaction; otherwise it commits at once.
    database_->with_transaction([&](fb::Transaction& tr) { database_->run(tr, sql, values, {}, name()); }, name());
    tell_replaced();
}

void Dataset::delete_row_in_database(const Row& row)
{
    const QString table = quote_identifier(decl_.table);
    // The key is chosen as for an update: Aa first, then the db key, else the delete throws.
    const QVariant key = key_value_of(row);
    QString sql;
    QVariant param;
    if (!key.isNull()) {
        sql = QStringLiteral("delete from %1 where \"Aa\" = ?").arg(table);
        param = key;
    } else if (!row.db_key.isEmpty()) {
        sql = QStringLiteral("delete from %1 where RDB$DB_KEY = ?").arg(table);
        param = row.db_key;
    } else {
        throw Error(QStringLiteral("%1: the row has no key to delete it by").arg(name()));
    }
    database_->with_transaction([&](fb::Transaction& tr) { database_->run(tr, sql, {param}, {}, name()); }, name());
}

}  // namespace qb
