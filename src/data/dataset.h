#pragma once
// A dataset: rows of a table or query held in memory with a current row, the way
// the ERP's code works with its data. It opens from SQL text (kept as lines, so
// code can re-point it), knows its declared fields (stored columns, look-ups,
// calculated fields), moves, locates, filters and sorts on the client, keeps
// bookmarks, and appends, edits, posts, cancels and deletes rows. Posting writes
// the row to its table through bound parameters, keyed on "Aa" or, for tables
// without that key, on the row's RDB$DB_KEY; with cached updates the changes wait
// until apply_updates(). Datasets without a table live only in memory.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "data/dataset_decl.h"
#include "data/sql_text.h"

namespace qb {

class Database;
class Dataset;

// Finds the datasets that look-up fields name (the data module).
class DatasetDirectory {
public:
    virtual ~DatasetDirectory() = default;
    virtual Dataset* dataset(const QString& name) = 0;
};

// What a view (an item model) needs to follow a dataset.
class DatasetObserver {
public:
    virtual ~DatasetObserver() = default;
    virtual void rows_reset() {}                // opened, closed, re-pointed, filtered or sorted
    virtual void row_changed(int /*row*/) {}    // a row's values changed
    virtual void row_inserted(int /*row*/) {}
    virtual void row_removed(int /*row*/) {}
    virtual void current_changed(int /*row*/) {}
};

enum class DatasetState { Inactive, Browse, Edit, Insert };

class Dataset {
public:
    using Bookmark = qint64;
    using Handler = std::function<void(Dataset&)>;

    Dataset(DatasetDecl decl, Database* database, DatasetDirectory* directory = nullptr);
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    const QString& name() const { return decl_.name; }
    const DatasetDecl& declaration() const { return decl_; }
    Database* database() const { return database_; }
    QString table() const { return decl_.table; }

    // SQL text as lines; changing it closes nothing until the next open().
    QStringList& sql() { return sql_; }
    QString sql_text() const { return sql_.join(QLatin1Char('\n')); }
    void set_sql(const QStringList& lines) { sql_ = lines; }
    // Values of ":name" parameters in the SQL text.
    void set_param(const QString& name, const QVariant& value) { params_.insert(name.toLower(), value); }

    // Fields in declaration order (for free queries: the result's columns).
    const std::vector<FieldDecl>& fields() const { return fields_; }
    int field_index(const QString& name) const;  // -1 when there is none; letter case ignored
    bool has_field(const QString& name) const { return field_index(name) >= 0; }

    void open();
    void close();
    bool active() const { return state_ != DatasetState::Inactive; }
    // Reads the rows again with the same SQL, keeping the current row where it can.
    void refresh();
    // Replaces the SQL text and opens the dataset on its rows.
    void execute(const QStringList& lines);
    // Runs the SQL text as a statement without rows (UPDATE, DELETE, EXECUTE BLOCK).
    void exec_sql();

    DatasetState state() const { return state_; }
    int record_count() const { return static_cast<int>(view_.size()); }
    // 1-based; 0 when empty. Inside the calculate handler: the place of the row
    // being calculated, 0 for a row that is still being inserted.
    int rec_no() const { return calc_row_ ? calc_rec_no_ : current_ + 1; }
    bool is_empty() const { return view_.empty() && state_ != DatasetState::Insert; }
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    void first();
    void last();
    void next();
    void prior();
    void move_to(int row);  // 0-based row of the current view

    // Exact match of one field; moves to the first matching row.
    bool locate(const QString& field, const QVariant& value);
    // A simple filter: comparisons joined by "and", e.g. orderid=-1 and kind<>'x'.
    void set_filter(const QString& expression);
    QString filter() const { return filter_; }
    void sort_by(const QString& field, bool ascending = true);

    Bookmark bookmark() const;
    bool goto_bookmark(Bookmark mark);
    // The bookmark of a row of the current view without moving to it; 0 when there is none.
    Bookmark row_bookmark(int row) const;

    void append();
    void insert() { append(); }
    void edit();
    void post();
    void cancel();
    void delete_record();
    // In-memory tables: drops every row, the ones the filter hides too; the filter
    // and the sort order stay.
    void empty_table();

    // Cached updates: posted rows wait for apply_updates(), which writes them in one unit of work.
    bool cached_updates() const { return cached_updates_; }
    void set_cached_updates(bool on) { cached_updates_ = on; }
    bool updates_pending() const;
    void apply_updates();

    // Field access on the current row (or the row being edited).
    QVariant value(const QString& field) const;
    QVariant value(int field) const;
    void set_value(const QString& field, const QVariant& value);
    void set_value(int field, const QVariant& value);
    bool is_null(const QString& field) const { return value(field).isNull(); }
    QString as_string(const QString& field) const;   // "" for NULL
    double as_float(const QString& field) const;     // 0 for NULL
    int as_integer(const QString& field) const;      // 0 for NULL
    QDateTime as_datetime(const QString& field) const;
    // The text a grid shows: numbers in the general format with the regional
    // separator, dates in the regional short date format.
    QString display_text(int field) const;
    QString display_text(const QString& field) const { return display_text(field_index(field)); }
    // The same for any value (a row's value read without moving to it).
    static QString display_text_of(const QVariant& value);

    // Computes the calculated fields of the current row again, as fetching it would.
    void calculate_fields();

    // The values of a row of the current view without moving to it.
    QVariant row_value(int row, int field) const;
    // Every row as it was read (or appended), in that order, whatever the filter
    // and the sort order show.
    int stored_count() const { return static_cast<int>(rows_.size()); }
    QVariant stored_value(int row, int field) const;

    // Events (handlers are attached by the data module).
    Handler on_new_record;
    Handler before_post;
    // Runs when rows are read, after every assignment to a stored field of the row
    // being edited, and on the row just posted. It starts from empty calculated
    // fields; a look-up field it writes shows that value instead of the looked-up one.
    Handler on_calc_fields;
    Handler after_post;
    Handler after_open;

    void add_observer(DatasetObserver* observer);
    void remove_observer(DatasetObserver* observer);
    // A view follows the rows: someone looks at them.
    bool observed() const { return !observers_.empty(); }

    // Raised for misuse (posting while browsing, an unknown field) and bad values.
    class Error;

private:
    struct Row {
        Bookmark id = 0;
        std::vector<QVariant> values;      // by field index; look-ups and, without a calculate
                                           // handler, the trailing calculated fields have no slot
        // The row as the database holds it, kept only while it is being edited or
        // waits in the cache; a clean row's values are what the database holds.
        std::shared_ptr<const std::vector<QVariant>> original;
        QByteArray db_key;
        enum class Status { Clean, Modified, Inserted } status = Status::Clean;
    };

    const Row* current_row() const;
    QVariant row_value_of(const Row& row, int field) const;
    static const QVariant& slot(const std::vector<QVariant>& values, int field);
    std::size_t slot_count() const;
    Row& writable_row();
    void rebuild_view(bool keep_current);
    void load_rows();
    void calculate(Row& row, int rec_no);
    void calculate_rows();
    QVariant lookup_value(const Row& row, const FieldDecl& field) const;
    QVariant coerce(const FieldDecl& field, const QVariant& value) const;
    void write_row(Row& row, bool inserting);
    void delete_row_in_database(const Row& row);
    void set_current(int row);
    void require_browse(const char* action) const;
    QVariant key_value_of(const Row& row) const;
    template <typename F> void notify(F f) const;

    DatasetDecl decl_;
    Database* database_;
    DatasetDirectory* directory_;
    QStringList sql_;
    QHash<QString, QVariant> params_;
    std::vector<FieldDecl> fields_;
    QHash<QString, int> field_by_name_;   // lower-case name -> index
    // Database column behind each stored field ("" when the field is not in the table).
    std::vector<QString> column_of_field_;
    std::size_t data_slots_ = 0;          // one past the last stored field
    bool has_db_key_ = false;
    // The statement the last opened text became (the row key added, ":name"
    // parameters turned into markers): reopening with new parameters, as the
    // cycle does for every order, does not work it out again.
    struct OpenStatement {
        QString source;
        bool has_db_key = false;
        SqlWithParams sql;
    };
    std::optional<OpenStatement> open_statement_;
    const OpenStatement& open_statement();
    std::vector<Row> rows_;
    std::vector<int> view_;               // indexes into rows_ after filter and sort
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    DatasetState state_ = DatasetState::Inactive;
    std::optional<Row> buffer_;           // the row being edited or inserted
    const Row* calc_row_ = nullptr;       // the row the calculate handler is filling
    int calc_rec_no_ = 0;                 // and its place in the view
    std::vector<Row> deleted_;            // cached deletes waiting for apply_updates()
    bool cached_updates_ = false;
    QString filter_;
    std::vector<std::function<bool(const Row&)>> filter_terms_;
    int sort_field_ = -1;
    bool sort_ascending_ = true;
    Bookmark next_id_ = 1;
    quint64 version_ = 0;                 // bumped on every change, for look-up caches
    std::vector<DatasetObserver*> observers_;

    // Look-up caches: key field value -> row index of the looked-up dataset.
    struct LookupCache {
        const Dataset* source = nullptr;
        quint64 version = ~0ull;
        QHash<QString, int> rows;
    };
    mutable QHash<QString, LookupCache> lookup_caches_;
    friend class DatasetTestAccess;
};

class Dataset::Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
};

}  // namespace qb
