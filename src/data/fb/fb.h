#pragma once
// A small RAII layer over the Firebird OO API (firebird/Interface.h).
//
// Client, Attachment, Transaction and Statement are move-only; each acquires its
// Firebird object in its constructor and releases it (detach, rollback, free) in
// a noexcept destructor. Every failure is an fb::Error carrying the Firebird error
// code, the SQLSTATE and the message. Values travel as QVariant: a null QVariant
// is SQL NULL both ways. Every value reaches the database as a bound parameter;
// statement text holds only names and structure.

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

namespace Firebird {
class IMaster;
class IStatus;
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
}  // namespace Firebird

namespace qb::fb {

class Error : public std::runtime_error {
public:
    // codes: every Firebird code of the status vector; empty: just code.
    Error(const QString& message, long code = 0, const QString& sqlstate = {}, std::vector<long> codes = {},
          int system_error = 0);
    // The first Firebird (isc_) error code of the status vector; 0 for errors of this layer.
    long code() const { return code_; }
    // Whether the status vector holds this code anywhere (the first one names the
    // kind of failure, a later one often the reason).
    bool has_code(long code) const;
    const QString& sqlstate() const { return sqlstate_; }
    // The operating system's error number the vector carries (errno: ENOENT,
    // EACCES ...); 0 when it carries none.
    int system_error() const { return system_error_; }
    QString message() const { return QString::fromUtf8(what()); }
    // True for errors that mean the connection to the server is gone (network
    // errors, shutdown, "connection lost"): the caller may reconnect and retry.
    bool connection_lost() const;
    // True when another transaction holds or changed the same row (deadlock,
    // update conflict, lock conflict): the work may be run again after it ends.
    bool conflict() const;
    // True when a wait for a row another transaction holds ran out of time: the
    // other transaction is still there, and running the work again waits again.
    bool lock_timeout() const;
    // This conflict, known to have come when the wait for the row ran out of
    // time (Firebird reports a record wait that timed out as a conflict).
    Error timed_out() const;
    // Another user's transaction held or changed a row the work needed, and the
    // work cannot go on now: a wait that ran out, or a conflict.
    bool row_held() const { return lock_timeout() || conflict(); }
    // The statement was cancelled from another thread (the program stopping).
    bool cancelled() const;
    // The work cannot go on now, and is left for a later run: a row held, or a
    // wait the program's stop cancelled.
    bool waits() const { return row_held() || cancelled(); }
    // The database cannot be reached or opened at all: a lost connection, a file
    // that cannot be opened, a database that is shut down (SQLSTATE class 08).
    bool unreachable() const;
    // The server refused the user name or password.
    bool login_refused() const;
    // The embedded engine could not use its lock folder (FIREBIRD_LOCK, else
    // /tmp/firebird, which belongs to the group firebird).
    bool lock_folder_refused() const;
    // The statement names a table, column or procedure the database lacks: the
    // database is older than the program.
    bool unknown_object() const;
    // A unique or primary key would hold a value twice.
    bool unique_violation() const;

private:
    long code_;
    std::vector<long> codes_;
    QString sqlstate_;
    int system_error_ = 0;
};

// Where and how to attach. An empty host means the embedded engine opens the file
// at path; otherwise the server at host (and port, 0 for the default) is asked.
struct ConnectParams {
    QString host;
    int port = 0;
    QString path;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString charset = QStringLiteral("UTF8");  // text is converted as UTF-8 both ways
    QString client_library;  // empty: the system's libfbclient
    // "host/port:path", "host:path" or the plain path, as the client library takes it.
    QString connection_string() const;
};

enum class ColumnType { Text, SmallInt, Integer, BigInt, Double, Date, Time, Timestamp, Memo, Blob, Boolean, Other };

struct Column {
    QString name;        // alias (the name a caller addresses the column by)
    QString field;       // the underlying column name, empty for expressions
    QString relation;    // the table it comes from, empty for expressions
    ColumnType type = ColumnType::Other;
    int char_length = 0; // characters of a text column (bytes / charset width); 0 otherwise
    bool nullable = true;
};

class Attachment;

// The client library's master interface; loaded once per process.
class Client {
public:
    static Client& instance();
    Firebird::IMaster* master() const { return master_; }
    // True when the client library loaded and, for the embedded engine, the engine
    // plugin is installed.
    static bool available(QString* reason = nullptr);

private:
    Client();
    Firebird::IMaster* master_ = nullptr;
};

class Attachment {
public:
    explicit Attachment(const ConnectParams& params);  // attach
    // Creates the database; charset is its default character set, which every
    // text column without one of its own takes (the connection still speaks UTF8).
    static Attachment create(const ConnectParams& params, int page_size = 8192,
                             const QString& charset = QStringLiteral("UTF8"));
    Attachment(Attachment&&) noexcept;
    Attachment& operator=(Attachment&&) noexcept;
    ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    void detach();
    void drop_database();  // drops the database and detaches
    // From any thread: the statement running on this attachment now, or the
    // next one, fails with Error::cancelled(). Errors are ignored.
    void cancel_operation() noexcept;
    bool attached() const { return handle_ != nullptr; }
    const ConnectParams& params() const { return params_; }
    Firebird::IAttachment* handle() const { return handle_; }

    // A statement outside any unit of work: runs in its own transaction, committed at once.
    void execute_immediate(const QString& sql, const std::vector<QVariant>& params = {});
    // The next value of a sequence (gen_id(name, step)), committed at once.
    qint64 next_sequence_value(const QString& sequence_name, int step = 1);

private:
    Attachment() = default;
    ConnectParams params_;
    Firebird::IAttachment* handle_ = nullptr;
};

class Transaction {
public:
    enum class Mode { ReadWrite, ReadOnly };
    // Starts a read-committed, wait transaction; with lock_timeout (seconds) a
    // statement waits that long at most for a row another transaction holds,
    // then fails (lock_timeout() on its error). 0 waits without limit.
    explicit Transaction(Attachment& attachment, Mode mode = Mode::ReadWrite, int lock_timeout = 0);
    Transaction(Transaction&&) noexcept;
    Transaction& operator=(Transaction&&) noexcept;
    ~Transaction();  // rolls back when still active
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool active() const { return handle_ != nullptr; }
    Attachment& attachment() const { return *attachment_; }
    Firebird::ITransaction* handle() const { return handle_; }

private:
    Attachment* attachment_ = nullptr;
    Firebird::ITransaction* handle_ = nullptr;
};

// A prepared statement. Parameters are numbered from 0 in the order of the "?"
// markers; set them, then execute() (no result set) or open() and fetch() rows.
// A QVariant is converted to the parameter's declared type (text to a number is
// an Error); a null QVariant binds NULL, and so does a parameter never bound.
// The statement keeps a pointer to its Transaction: keep that object in place
// (do not move it) while the statement runs; once it has ended, running the
// statement is an Error.
class Statement {
public:
    Statement(Transaction& transaction, const QString& sql);
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Runs the prepared statement in another transaction of the same attachment
    // from now on (an open cursor is closed): a statement is prepared once and
    // used by every unit of work.
    void use_transaction(Transaction& transaction);

    int parameter_count() const;
    void bind(int index, const QVariant& value);
    void bind_all(const std::vector<QVariant>& values);

    // Runs a statement without a result set (or an EXECUTE PROCEDURE / RETURNING /
    // EXECUTE BLOCK with one row, whose values then come from value(); a statement
    // with a cursor gives its first row, all NULL when there is none).
    void execute();
    // True when the statement returns its rows through a cursor (SELECT, EXECUTE
    // BLOCK with RETURNS): open() and fetch() them. Otherwise execute() it.
    bool has_cursor() const;
    // Opens the result set of a SELECT; fetch() moves to the next row.
    void open();
    bool fetch();
    void close_cursor();

    const std::vector<Column>& columns() const { return columns_; }
    int column_index(const QString& name) const;  // -1 when absent; case-sensitive, then case-insensitive
    QVariant value(int column) const;              // of the current row (Error without one); null QVariant for NULL
    QVariant value(const QString& name) const;
    const QString& sql() const { return sql_; }

    // The statement's kind as the server reports it (isc_info_sql_stmt_*).
    unsigned type() const { return type_; }

private:
    struct Impl;
    Impl& impl() const;  // throws on a moved-from statement
    std::unique_ptr<Impl> impl_;
    std::vector<Column> columns_;
    QString sql_;
    unsigned type_ = 0;
};

// One-shot helpers for tests and tools.
std::vector<std::vector<QVariant>> query_rows(Transaction& transaction, const QString& sql,
                                              const std::vector<QVariant>& params = {});

}  // namespace qb::fb
