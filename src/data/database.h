#pragma once
// The connection the data module owns, and the rule for transactions: a unit of
// work (an order, a customer record, a settings flush) runs in one transaction,
// committed at its end and rolled back whole on failure; a statement outside any
// unit runs in a transaction of its own that commits at once.
//
// Every statement passes through here, so this is also where the SQL monitor
// sees statement texts (never values) and where database errors reach the data
// module's handler before they travel on to the caller.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "data/column_charsets.h"
#include "data/fb/fb.h"

namespace qb {

// A name as a quoted SQL identifier ("pelates"); inner quotes doubled.
QString quote_identifier(const QString& name);

class Database {
public:
    explicit Database(fb::ConnectParams params = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const fb::ConnectParams& params() const { return params_; }
    void set_params(const fb::ConnectParams& params) { params_ = params; }
    // Seconds a write waits at most for a row another user of the database
    // holds (settings.ini [DB] locktimeout); 0 waits without limit.
    void set_lock_timeout(int seconds) { lock_timeout_ = seconds; }
    // A wait for a row another user holds that ran out, or a conflict with one,
    // in plain words: what was held, as far as the failing statement tells.
    QString held_row_reason(const fb::Error& e) const;
    void connect();
    // Attaches when it can; the error, unreported, when it cannot.
    std::optional<fb::Error> try_connect();
    void disconnect() noexcept;
    // Drops the lost connection and attaches again with the same parameters.
    void reconnect();
    bool connected() const { return attachment_ != nullptr; }
    // The statement running now, as another thread sees it (a watch that says
    // what a long wait is for): its component, when it started, and a number
    // that tells one statement from the next. None between statements.
    struct RunningStatement {
        QString component;
        std::chrono::steady_clock::time_point started;
        quint64 serial = 0;
    };
    std::optional<RunningStatement> running_statement() const;
    // What a component's rows are, in plain words ("the document type's numbering").
    static QString rows_of(const QString& component);
    // From any thread (a stop signal's): the statement each database of the
    // process waits in now (a row another user holds) is cancelled, and fails
    // with fb::Error::cancelled(); the unit it belongs to is rolled back.
    static void cancel_waits() noexcept;
    // The attachment; after a lost connection whose reconnect failed, a new attempt
    // to attach (its error raised when the database is still away).
    fb::Attachment& attachment();

    // Runs work in one transaction: the unit of work already running, or a new one
    // that commits when work returns and rolls back when it throws. A statement that
    // fails because the connection was lost is run once more on a new connection
    // when it ran outside a unit; inside a unit the whole unit is repeated by
    // unit_of_work().
    void with_transaction(const std::function<void(fb::Transaction&)>& work, const QString& component = {},
                          fb::Transaction::Mode mode = fb::Transaction::Mode::ReadWrite);
    // The same for work that only reads: outside a unit its transaction is read-only,
    // which the database ends without writing anything to disk.
    void reading(const std::function<void(fb::Transaction&)>& work, const QString& component = {})
    {
        with_transaction(work, component, fb::Transaction::Mode::ReadOnly);
    }
    // Runs work as one unit of work. When the connection is lost during it, the
    // unit is rolled back, the connection re-established and the unit run once more.
    // When another transaction holds a row the unit needs (two workstations numbering
    // documents of one type), the unit is rolled back and run again, up to
    // conflict_retries times, before the conflict counts as an error.
    void unit_of_work(const std::function<void()>& work, int conflict_retries = 0);
    bool in_unit() const { return unit_ != nullptr; }

    // Prepares and runs sql with params; rows go to on_row. Statement texts and
    // durations go to the monitor, failures to on_error and then to the caller.
    void run(fb::Transaction& tr, const QString& sql, const std::vector<QVariant>& params,
             const std::function<void(fb::Statement&)>& on_row, const QString& component = {});
    // The columns sql returns, from its prepared statement when it has run before.
    std::vector<fb::Column> columns_of(fb::Transaction& tr, const QString& sql);
    // Shorthand: a statement without rows, in the current transaction rule.
    void exec(const QString& sql, const std::vector<QVariant>& params = {}, const QString& component = {});
    // The next value of a sequence, committed at once (numbers are never reused).
    qint64 next_sequence_value(const QString& sequence);

    // The SQL monitor: statement text with its placeholders and the time it took.
    std::function<void(const QString& sql, std::chrono::microseconds took)> monitor;
    // The data module's error handler: sees every database error with the name of
    // the dataset or query whose statement failed and its text; the error is then
    // raised to the caller unless the handler throws something else or ends the process.
    std::function<void(const fb::Error& error, const QString& component, const QString& sql)> on_error;
    // Told when a lost connection has been re-established.
    std::function<void()> on_reconnect;

    // The text as the column can store it (column_charsets.h): characters its
    // character set lacks replaced.
    QString storable_text(const QString& table, const QString& column, const QString& text)
    {
        return charsets_.storable(attachment(), table, column, text);
    }
    // Told when a row was written with text made storable: the dataset and, for
    // each such field, "field 'original' stored as 'stored'".
    std::function<void(const QString& component, const QStringList& replaced)> on_text_replaced;

private:
    void report(const fb::Error& error);
    // Re-attaches after a lost connection on the first attempt; true when the work may run again.
    bool recovered(const fb::Error& error, int attempt);
    void forget_failure();

    // The statement that failed last, for the error handler.
    QString failed_component_;
    int lock_timeout_ = 0;
    QString failed_sql_;

    // Prepared statements by their text, reused by every unit of work: preparing
    // costs a round trip, executing a prepared insert does not need one more.
    struct CachedStatement {
        std::unique_ptr<fb::Statement> statement;
        bool busy = false;  // a caller is reading its rows; a nested run prepares its own
        quint64 last_use = 0;
    };
    std::unordered_map<QString, CachedStatement> statements_;
    quint64 statement_uses_ = 0;
    void drop_statements() noexcept;

    // Changes the attachment where cancel_waits() may look.
    void set_attachment(std::unique_ptr<fb::Attachment> attachment) noexcept;

    mutable std::mutex running_lock_;
    RunningStatement running_;  // serial 0: none
    quint64 statement_serial_ = 0;

    fb::ConnectParams params_;
    std::unique_ptr<fb::Attachment> attachment_;
    ColumnCharsets charsets_;
    bool lost_ = false;  // the connection was lost and no reconnect has succeeded since
    fb::Transaction* unit_ = nullptr;
};

}  // namespace qb
