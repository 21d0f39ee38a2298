#include "data/database.h"

#include <QHash>
#include <QScopeGuard>

#include <mutex>
#include <set>

namespace qb {

QString quote_identifier(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

namespace {

// The databases of the process, for a stop signal's thread; their attachments
// change only under this lock.
std::mutex open_databases_lock;
std::set<Database*> open_databases;

}  // namespace

Database::Database(fb::ConnectParams params) : params_(std::move(params))
{
    const std::lock_guard lock(open_databases_lock);
    open_databases.insert(this);
}

Database::~Database()
{
    disconnect();
    const std::lock_guard lock(open_databases_lock);
    open_databases.erase(this);
}

void Database::cancel_waits() noexcept
{
    const std::lock_guard lock(open_databases_lock);
    for (Database* db : open_databases)
        if (db->attachment_)
            db->attachment_->cancel_operation();
}

void Database::set_attachment(std::unique_ptr<fb::Attachment> attachment) noexcept
{
    std::unique_ptr<fb::Attachment> gone;
    {
        const std::lock_guard lock(open_databases_lock);
        gone = std::exchange(attachment_, std::move(attachment));
    }
    gone.reset();  // detached outside the lock
}

void Database::connect()
{
    if (const std::optional<fb::Error> error = try_connect()) {
        report(*error);
        throw *error;
    }
}

std::optional<fb::Error> Database::try_connect()
{
    if (!attachment_) {
        try {
            set_attachment(std::make_unique<fb::Attachment>(params_));
        } catch (const fb::Error& e) {
            forget_failure();
            return e;
        }
    }
    return std::nullopt;
}

void Database::drop_statements() noexcept
{
    statements_.clear();  // before the attachment they were prepared on
}

void Database::disconnect() noexcept
{
    drop_statements();
    charsets_.clear();
    set_attachment(nullptr);  // the destructor detaches and never throws
    lost_ = false;
}

void Database::reconnect()
{
    drop_statements();
    charsets_.clear();
    set_attachment(nullptr);
    lost_ = true;  // until the new attachment stands
    set_attachment(std::make_unique<fb::Attachment>(params_));
    lost_ = false;
    if (on_reconnect)
        on_reconnect();
}

fb::Attachment& Database::attachment()
{
    if (!attachment_) {
        if (!lost_)
            throw fb::Error(QStringLiteral("the database is not connected"));
        // A reconnect failed earlier (the database was away): the next work tries
        // again, so a long-running program recovers when the database is back.
        reconnect();
    }
    return *attachment_;
}

bool Database::recovered(const fb::Error& error, int attempt)
{
    // Once per unit: a second loss in a row is the caller's (and the handler's) to see.
    if (attempt != 0 || !error.connection_lost())
        return false;
    try {
        reconnect();
        return true;
    } catch (const fb::Error&) {
        return false;  // the original error is reported
    }
}

void Database::forget_failure()
{
    failed_component_.clear();
    failed_sql_.clear();
}

std::optional<Database::RunningStatement> Database::running_statement() const
{
    const std::lock_guard lock(running_lock_);
    if (running_.serial == 0)
        return std::nullopt;
    return running_;
}

QString Database::rows_of(const QString& component)
{
    static const QHash<QString, QString> rows{
        {QStringLiteral("eidhpar"), QStringLiteral("the document type's numbering")},
        {QStringLiteral("apouhkh"), QStringLiteral("an item of the order")},
        {QStringLiteral("genquery"), QStringLiteral("a row the order writes")},
        {QStringLiteral("pelates"), QStringLiteral("the customer")},
        {QStringLiteral("pvlhseis"), QStringLiteral("the order's document")},
        {QStringLiteral("grammes"), QStringLiteral("the document's lines")},
        {QStringLiteral("kinhseis"), QStringLiteral("the stock movements")},
    };
    return rows.value(component.toLower(), component.isEmpty() ? QStringLiteral("a row it needs")
                                                               : QStringLiteral("a row of %1").arg(component));
}

QString Database::held_row_reason(const fb::Error& e) const
{
    const QString what = rows_of(failed_component_);
    if (e.cancelled())
        return QStringLiteral("the program stopped while it waited for %1").arg(what);
    return e.lock_timeout() ? QStringLiteral("another user of the ERP holds %1 (waited %2 s)").arg(what).arg(lock_timeout_)
                            : QStringLiteral("another user of the ERP changed %1 at the same time").arg(what);
}

void Database::report(const fb::Error& error)
{
    if (on_error)
        on_error(error, failed_component_, failed_sql_);
}

void Database::with_transaction(const std::function<void(fb::Transaction&)>& work, const QString& component,
                                fb::Transaction::Mode mode)
{
    if (unit_) {
        work(*unit_);  // the unit reports and retries as a whole
        return;
    }
    for (int attempt = 0;; ++attempt) {
        forget_failure();
        try {
            fb::Transaction tr(attachment(), mode, lock_timeout_);
            work(tr);
            tr.commit();
            return;
        } catch (const fb::Error& e) {
            if (recovered(e, attempt))
                continue;
            if (failed_component_.isEmpty())
                failed_component_ = component;
            report(e);
            throw;
        }
    }
}

void Database::unit_of_work(const std::function<void()>& work, int conflict_retries)
{
    if (unit_) {
        work();  // already inside a unit: part of it
        return;
    }
    int conflicts = 0;
    for (int attempt = 0;; ++attempt) {
        forget_failure();
        try {
            fb::Transaction tr(attachment(), fb::Transaction::Mode::ReadWrite, lock_timeout_);
            unit_ = &tr;
            try {
                work();
            } catch (...) {
                unit_ = nullptr;
                throw;  // tr rolls back as it goes out of scope
            }
            unit_ = nullptr;
            tr.commit();
            return;
        } catch (const fb::Error& e) {
            if (recovered(e, attempt))
                continue;
            if (e.conflict() && conflicts < conflict_retries) {
                // The other transaction has ended by now (we waited for it): start over.
                ++conflicts;
                --attempt;
                continue;
            }
            report(e);
            throw;
        }
    }
}

void Database::run(fb::Transaction& tr, const QString& sql, const std::vector<QVariant>& params,
                   const std::function<void(fb::Statement&)>& on_row, const QString& component)
{
    const auto started = std::chrono::steady_clock::now();
    RunningStatement outer;  // a statement run while the rows of another are read
    {
        const std::lock_guard lock(running_lock_);
        outer = std::exchange(running_, RunningStatement{component, started, ++statement_serial_});
    }
    const auto ended = qScopeGuard([this, &outer] {
        const std::lock_guard lock(running_lock_);
        running_ = outer;
    });
    constexpr std::size_t cache_size = 128;
    CachedStatement* cached = nullptr;
    std::unique_ptr<fb::Statement> own;
    try {
        fb::Statement* statement = nullptr;
        auto it = statements_.find(sql);
        if (it != statements_.end() && !it->second.busy) {
            cached = &it->second;
            cached->statement->use_transaction(tr);
            statement = cached->statement.get();
        } else {
            own = std::make_unique<fb::Statement>(tr, sql);
            statement = own.get();
            if (it == statements_.end()) {
                if (statements_.size() >= cache_size) {
                    auto oldest = statements_.begin();
                    for (auto i = statements_.begin(); i != statements_.end(); ++i)
                        if (!i->second.busy && i->second.last_use < oldest->second.last_use)
                            oldest = i;
                    if (!oldest->second.busy)
                        statements_.erase(oldest);
                }
                cached = &statements_[sql];
                cached->statement = std::move(own);
            }
        }
        if (cached) {
            cached->busy = true;
            cached->last_use = ++statement_uses_;
        }
        struct Release {
            CachedStatement* entry;
            ~Release()
            {
                if (entry)
                    entry->busy = false;
            }
        } release{cached};
        fb::Statement& st = *statement;
        st.bind_all(params);
        // isc_info_sql_stmt_select and _select_for_upd open a cursor; anything else
        // (INSERT ... RETURNING, EXECUTE BLOCK) gives at most one row on execute.
        const bool cursor = st.has_cursor();
        if (cursor) {
            st.open();
            while (st.fetch())
                if (on_row)
                    on_row(st);
            st.close_cursor();
        } else {
            st.execute();
            if (!st.columns().empty() && on_row)
                on_row(st);
        }
    } catch (const fb::Error& e) {
        // A statement that failed is not kept: the next try prepares it anew. (After a
        // lost connection reconnect() drops them all, once the stack has unwound.)
        if (auto it = statements_.find(sql); !e.connection_lost() && it != statements_.end() && !it->second.busy)
            statements_.erase(it);
        failed_component_ = component;
        failed_sql_ = sql;
        const auto waited = std::chrono::steady_clock::now() - started;
        if (monitor)
            monitor(sql, std::chrono::duration_cast<std::chrono::microseconds>(waited));
        // A conflict that came when the wait for a held row ran out: the other
        // user is still there, and the work is not run again now.
        if (e.conflict() && lock_timeout_ > 0 && waited >= std::chrono::milliseconds(lock_timeout_ * 900))
            throw e.timed_out();
        throw;
    }
    if (monitor)
        monitor(sql, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started));
}

std::vector<fb::Column> Database::columns_of(fb::Transaction& tr, const QString& sql)
{
    // A query that found no rows still tells its columns; preparing it again costs
    // as much as running it.
    if (auto it = statements_.find(sql); it != statements_.end() && it->second.statement)
        return it->second.statement->columns();
    fb::Statement st(tr, sql);
    return st.columns();
}

void Database::exec(const QString& sql, const std::vector<QVariant>& params, const QString& component)
{
    with_transaction([&](fb::Transaction& tr) { run(tr, sql, params, {}, component); }, component);
}

qint64 Database::next_sequence_value(const QString& sequence)
{
    // gen_id in a statement of its own: the number is taken even when the record
    // it was drawn for is never posted, so numbers are never reused.
    qint64 value = 0;
    const QString sql = QStringLiteral("select gen_id(%1, 1) as fname from RDB$DATABASE").arg(quote_identifier(sequence));
    with_transaction([&](fb::Transaction& tr) {
        run(tr, sql, {}, [&](fb::Statement& st) { value = st.value(0).toLongLong(); }, QStringLiteral("telosQ"));
    }, QStringLiteral("telosQ"));
    return value;
}

}  // namespace qb
