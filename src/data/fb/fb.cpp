// Errors, the client library, attachments and transactions. Statements and the
// conversion of values live in statement.cpp.

#include "data/fb/fb.h"

#include <algorithm>
#include <utility>

#include <QFileInfo>
#include <QRegularExpression>

#include "data/fb/fb_internal.h"

namespace qb::fb {

using namespace Firebird;

namespace detail {

// Each call goes through the process-wide Client, so the master interface is the one loaded once
// in Client's constructor.
IMaster* master() { return Client::instance().master(); }

IUtil* util()
{
    // A function-local static, so the util interface is fetched on the first call only and reused
    // afterwards; master() must be non-null by then.
    static IUtil* const u = master()->getUtilInterface();
    return u;
}

// Each Status takes its own status object from the master and disposes it in the destructor, so a
// status never outlives the scope that made it.
Status::Status() : raw_(master()->getStatus()), wrapper_(raw_) {}
Status::~Status() { raw_->dispose(); }

// Calls made with a Status sit inside try blocks that catch FbException; a QuietStatus is checked
// afterwards with failed() instead, for paths that must not throw, such as destructors.
QuietStatus::QuietStatus() : raw_(master()->getStatus()), wrapper_(raw_) {}
QuietStatus::~QuietStatus() { raw_->dispose(); }
bool QuietStatus::failed() const { return (raw_->getState() & IStatus::STATE_ERRORS) != 0; }

// Turns a Firebird status into an Error that carries the first code, every code, the first OS
// error number, the SQLSTATE and the formatted text.
Error to_error(IStatus* status)
{
    const intptr_t* errors = status->getErrors();
    long code = 0;
    // The code is taken only when the vector starts with a gds code; otherwise it stays 0.
    if (errors[0] == isc_arg_gds)
        code = static_cast<long>(errors[1]);
    // Every code of the vector: the arguments between them are skipped by their kind.
    std::vector<long> codes;
    // Only the first isc_arg_unix argument is kept.
    int system_error = 0;
    for (const intptr_t* p = errors; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_gds)
            codes.push_back(static_cast<long>(*p));
        else if (kind == isc_arg_unix && system_error == 0)
            system_error = static_cast<int>(*p);
        // A cstring argument takes two slots, its length and then its pointer; every other kind
        // takes one. For example, {gds, A, cstring, 3, ptr, gds, B, end} yields codes {A, B}.
        p += kind == isc_arg_cstring ? 2 : 1;
    }
    // The array is zero-initialised, so the SQLSTATE stays terminated even if fb_sqlstate writes
    // nothing.
    char sqlstate[FB_SQLSTATE_SIZE] = {};
    fb_sqlstate(sqlstate, errors);
    char text[4096] = {};
    // One byte is held back so the text stays terminated.
    const unsigned length = util()->formatStatus(text, sizeof text - 1, status);
    // The reported length is clamped to the buffer, so a long message is cut rather than read past
    // the end.
    QString message = QString::fromUtf8(text, qMin<qsizetype>(length, sizeof text - 1)).trimmed();
    // An empty text still yields a message, for example "Firebird error 0" when the vector did not
    // start with a gds code.
    if (message.isEmpty())
        message = QStringLiteral("Firebird error %1").arg(code);
    return Error(message, code, QString::fromLatin1(sqlstate), std::move(codes), system_error);
}

// Used inside catch blocks: the FbException's status becomes an Error, and that Error is what
// leaves this layer.
void rethrow(const FbException& e) { throw to_error(e.getStatus()); }

}  // namespace detail

using detail::rethrow;
using detail::Status;
using detail::QuietStatus;

// ---- Error

Error::Error(const QString& message, long code, const QString& sqlstate, std::vector<long> codes, int system_error)
    : std::runtime_error(message.toStdString()), code_(code), codes_(std::move(codes)), sqlstate_(sqlstate),
      system_error_(system_error)
{
    // Errors built with just a code still answer has_code(). For example, Error(msg, isc_login)
    // has codes_ {isc_login}.
    if (codes_.empty() && code_ != 0)
        codes_.push_back(code_);
}

bool Error::has_code(long code) const
{
    // Searches every code of the vector, not only the first.
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

bool Error::connection_lost() const
{
    // Looks only at the first code, which names the kind of failure.
    switch (code_) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_net_connect_err:
    case isc_net_connect_listen_err:
    case isc_net_lookup_err:
    case isc_net_init_error:
    case isc_net_server_shutdown:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_shutdown:
    case isc_shutinprog:
    case isc_att_shutdown:
    case isc_unavailable:
        return true;
    default:
        return false;
    }
}

bool Error::conflict() const
{
    // A record wait that timed out is reported as a deadlock or conflict with isc_lock_timeout
    // later in the vector. Such an error counts as lock_timeout() and not as conflict(), and
    // row_held() stays true either way.
    return !lock_timeout() && (code_ == isc_deadlock || code_ == isc_update_conflict || code_ == isc_lock_conflict);
}

bool Error::cancelled() const
{
    return has_code(isc_cancelled);
}

bool Error::lock_timeout() const
{
    return has_code(isc_lock_timeout);
}

// Copies everything and appends isc_lock_timeout, so on the copy lock_timeout() becomes true and
// conflict() false, while message, code and SQLSTATE stay the same.
Error Error::timed_out() const
{
    std::vector<long> codes = codes_;
    codes.push_back(isc_lock_timeout);
    return Error(message(), code_, sqlstate_, std::move(codes), system_error_);
}

bool Error::unreachable() const
{
    // SQLSTATE class 08 is the standard's connection-exception class, so it catches refusals that
    // have no Firebird code listed here.
    return connection_lost() || code_ == isc_io_error || code_ == isc_bad_db_handle || sqlstate_.startsWith(QLatin1String("08"));
}

bool Error::lock_folder_refused() const
{
    return code_ == isc_sys_request;
}

bool Error::login_refused() const
{
    // Either the Firebird code or the standard SQLSTATE for invalid authorization is enough.
    return code_ == isc_login || sqlstate_ == QLatin1String("28000");
}

bool Error::unknown_object() const
{
    // has_code is used because the object-not-found code usually follows a more general first
    // code.
    return has_code(isc_dsql_relation_err) || has_code(isc_dsql_field_err) || has_code(isc_dsql_procedure_err)
           || sqlstate_ == QLatin1String("42S02") || sqlstate_ == QLatin1String("42S22");
}

bool Error::unique_violation() const
{
    return has_code(isc_unique_key_violation) || has_code(isc_no_dup);
}

// ---- ConnectParams

QString ConnectParams::connection_string() const
{
    // host "db", port 3050 and path "/d/x.fdb" give "db/3050:/d/x.fdb"; with port 0 the result is
    // "db:/d/x.fdb"; with no host it is just "/d/x.fdb".
    if (host.isEmpty())
        return path;
    if (port > 0)
        return QStringLiteral("%1/%2:%3").arg(host).arg(port).arg(path);
    // The two-argument arg() substitutes both markers in one pass.
    return QStringLiteral("%1:%2").arg(host, path);
}

// ---- Client

Client::Client() : master_(fb_get_master_interface()) {}

Client& Client::instance()
{
    // A function-local static: built once, on the first call, thread-safely, and alive until the
    // process exits.
    static Client client;
    return client;
}

bool Client::available(QString* reason)
{
    IMaster* m = instance().master();
    // A null master means fb_get_master_interface gave nothing back.
    if (!m) {
        if (reason)
            *reason = QStringLiteral("the Firebird client library did not load");
        return false;
    }
    // The embedded engine is a plugin of the client library; without it only
    // remote attachments work.
    const char* plugins = m->getConfigManager()->getDirectory(IConfigManager::DIR_PLUGINS);
    // The engine file is looked for in the client library's plugin folder; a null folder leaves
    // only the file name with a leading slash.
    const QString engine = QString::fromLocal8Bit(plugins ? plugins : "") + QStringLiteral("/libEngine12.so");
    if (!QFileInfo::exists(engine)) {
        if (reason)
            *reason = QStringLiteral("the embedded engine is not installed (%1 missing)").arg(engine);
        return false;
    }
    return true;
}

// ---- Attachment

namespace {

// The attachment's DPB: who we are and that we speak UTF8 in dialect 3. When
// creating, also the page size and the default character set of the new database.
std::vector<unsigned char> make_dpb(const ConnectParams& params, int create_page_size,
                                    const QString& create_charset = QStringLiteral("UTF8"))
{
    // Builder calls throw on failure, and the Disposer below releases the builder on that path as
    // well.
    Status st;
    IXpbBuilder* dpb = detail::util()->getXpbBuilder(st.get(), IXpbBuilder::DPB, nullptr, 0);
    struct Disposer {
        IXpbBuilder* b;
        ~Disposer() { b->dispose(); }
    } disposer{dpb};
    // An empty user or password is left out of the DPB rather than sent as an empty string.
    if (!params.user.isEmpty())
        dpb->insertString(st.get(), isc_dpb_user_name, params.user.toUtf8().constData());
    if (!params.password.isEmpty())
        dpb->insertString(st.get(), isc_dpb_password, params.password.toUtf8().constData());
    // An empty charset falls back to UTF8.
    const QString charset = params.charset.isEmpty() ? QStringLiteral("UTF8") : params.charset;
    dpb->insertString(st.get(), isc_dpb_lc_ctype, charset.toUtf8().constData());
    // SQL_DIALECT_V6 is dialect 3.
    dpb->insertInt(st.get(), isc_dpb_sql_dialect, SQL_DIALECT_V6);
    // Only Attachment::create passes a positive page size; a plain attach passes 0 and sends
    // neither tag.
    if (create_page_size > 0) {
        dpb->insertInt(st.get(), isc_dpb_page_size, create_page_size);
        dpb->insertString(st.get(), isc_dpb_set_db_charset, create_charset.toUtf8().constData());
    }
    const unsigned char* bytes = dpb->getBuffer(st.get());
    // The buffer belongs to the builder, which the Disposer frees on return, so the bytes are
    // copied into the vector first.
    return {bytes, bytes + dpb->getBufferLength(st.get())};
}

}  // namespace

// ConnectParams::client_library is not used to load a library: the process links
// the system's libfbclient, which serves both embedded and remote attachments.
Attachment::Attachment(const ConnectParams& params) : params_(params)
{
    try {
        const std::vector<unsigned char> dpb = make_dpb(params, 0);
        const QByteArray where = params.connection_string().toUtf8();
        Status st;
        IProvider* provider = detail::master()->getDispatcher();
        // The dispatcher reference taken by getDispatcher is released on return and on throw
        // alike.
        struct Releaser {
            IProvider* p;
            ~Releaser() { p->release(); }
        } releaser{provider};
        handle_ = provider->attachDatabase(st.get(), where.constData(), static_cast<unsigned>(dpb.size()),
                                           dpb.data());
    } catch (const FbException& e) {
        rethrow(e);
    }
}

// Uses the private default constructor, then fills params_ and handle_ itself.
Attachment Attachment::create(const ConnectParams& params, int page_size, const QString& charset)
{
    Attachment a;
    a.params_ = params;
    try {
        // A page_size of 0 or less becomes 8192, and the charset becomes the new database's
        // default.
        const std::vector<unsigned char> dpb = make_dpb(params, page_size > 0 ? page_size : 8192, charset);
        const QByteArray where = params.connection_string().toUtf8();
        Status st;
        IProvider* provider = detail::master()->getDispatcher();
        struct Releaser {
            IProvider* p;
            ~Releaser() { p->release(); }
        } releaser{provider};
        a.handle_ = provider->createDatabase(st.get(), where.constData(), static_cast<unsigned>(dpb.size()),
                                             dpb.data());
    } catch (const FbException& e) {
        rethrow(e);
    }
    return a;
}

// The source is left with a null handle, so its destructor does nothing.
Attachment::Attachment(Attachment&& other) noexcept
    : params_(std::move(other.params_)), handle_(std::exchange(other.handle_, nullptr))
{
}

// Any attachment this object already holds is detached before it takes over the other's; a detach
// that fails only drops the reference.
Attachment& Attachment::operator=(Attachment&& other) noexcept
{
    if (this != &other) {
        if (handle_) {
            QuietStatus st;
            handle_->detach(st.get());
            if (st.failed())
                handle_->release();
        }
        params_ = std::move(other.params_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

Attachment::~Attachment()
{
    // A moved-from, detached or dropped attachment has nothing to release.
    if (!handle_)
        return;
    // A lost connection cannot be detached cleanly; dropping our reference is all
    // that is left.
    QuietStatus st;
    handle_->detach(st.get());
    if (st.failed())
        handle_->release();
}

// The handle is cleared only after a successful detach. A failed detach keeps it and throws, and
// the destructor then tries again.
void Attachment::detach()
{
    if (!handle_)
        return;
    try {
        Status st;
        handle_->detach(st.get());
        handle_ = nullptr;
    } catch (const FbException& e) {
        rethrow(e);
    }
}

// fb_cancel_raise makes the running statement fail. Every exception is swallowed here because the
// method is noexcept.
void Attachment::cancel_operation() noexcept
{
    if (!handle_)
        return;
    try {
        Status st;
        handle_->cancelOperation(st.get(), fb_cancel_raise);
    } catch (...) {
        // Nothing runs that could be cancelled, or the attachment is going.
    }
}

// As with detach, the handle becomes null only once the drop succeeded.
void Attachment::drop_database()
{
    if (!handle_)
        throw Error(QStringLiteral("Cannot drop %1: not attached").arg(params_.connection_string()));
    try {
        Status st;
        handle_->dropDatabase(st.get());
        handle_ = nullptr;
    } catch (const FbException& e) {
        rethrow(e);
    }
}

// If any step throws, the Statement is destroyed before the Transaction, because it was declared
// after it, and the Transaction's destructor rolls back.
void Attachment::execute_immediate(const QString& sql, const std::vector<QVariant>& params)
{
    Transaction transaction(*this);
    Statement statement(transaction, sql);
    statement.bind_all(params);
    statement.execute();
    transaction.commit();
}

namespace {

// A sequence name goes into the statement text, so it must be a name and nothing
// else: a plain identifier as written (the server folds it to upper case), or a
// quoted one with its quotes doubled.
QString sequence_identifier(const QString& name)
{
    // A plain identifier is a letter followed by letters, digits, _ or $; it is passed through
    // unquoted, so the server upper-cases it.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    // A quoted name is accepted only when every inner quote is doubled.
    static const QRegularExpression quoted(QStringLiteral("^\"([^\"]|\"\")+\"$"));
    if (plain.match(name).hasMatch() || quoted.match(name).hasMatch())
        return name;
    // Anything else is quoted with its quotes doubled. For example, a-b becomes "a-b" and my"seq
    // becomes "my""seq", which keeps the name from reaching the statement text as anything but a
    // name.
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

}  // namespace

qint64 Attachment::next_sequence_value(const QString& sequence_name, int step)
{
    // An empty name would leave gen_id without its first argument, so it is refused before any
    // transaction starts.
    if (sequence_name.isEmpty())
        throw Error(QStringLiteral("No sequence name given"));
    Transaction transaction(*this);
    Statement statement(
        transaction,
        QStringLiteral("select gen_id(%1, cast(? as integer)) from rdb$database").arg(sequence_identifier(sequence_name)));
    // The step travels as a bound parameter cast to integer, so only the name is part of the text.
    statement.bind(0, step);
    statement.open();
    if (!statement.fetch())
        throw Error(QStringLiteral("Sequence %1 returned no value").arg(sequence_name));
    const qint64 value = statement.value(0).toLongLong();
    // The cursor is closed before the commit that ends its transaction.
    statement.close_cursor();
    transaction.commit();
    return value;
}

// ---- Transaction

Transaction::Transaction(Attachment& attachment, Mode mode, int lock_timeout) : attachment_(&attachment)
{
    // A moved-from, detached or dropped attachment has a null handle.
    if (!attachment.attached())
        throw Error(QStringLiteral("Cannot start a transaction: not attached"));
    try {
        Status st;
        IXpbBuilder* tpb = detail::util()->getXpbBuilder(st.get(), IXpbBuilder::TPB, nullptr, 0);
        struct Disposer {
            IXpbBuilder* b;
            ~Disposer() { b->dispose(); }
        } disposer{tpb};
        // Read committed with rec_version reads the latest committed version of a row without
        // waiting on uncommitted changes. With isc_tpb_wait, a write that meets a row another
        // transaction holds waits instead of failing at once.
        tpb->insertTag(st.get(), mode == Mode::ReadOnly ? isc_tpb_read : isc_tpb_write);
        tpb->insertTag(st.get(), isc_tpb_read_committed);
        tpb->insertTag(st.get(), isc_tpb_rec_version);
        tpb->insertTag(st.get(), isc_tpb_wait);
        // With 0 or less no timeout tag is sent and the wait has no limit.
        if (lock_timeout > 0)
            tpb->insertInt(st.get(), isc_tpb_lock_timeout, lock_timeout);
        handle_ = attachment.handle()->startTransaction(st.get(), tpb->getBufferLength(st.get()),
                                                        tpb->getBuffer(st.get()));
    } catch (const FbException& e) {
        rethrow(e);
    }
}

// The source loses its handle but keeps its attachment pointer; only the handle decides whether it
// is active.
Transaction::Transaction(Transaction&& other) noexcept
    : attachment_(other.attachment_), handle_(std::exchange(other.handle_, nullptr))
{
}

// Any transaction this object still holds is rolled back first, as the destructor would do.
Transaction& Transaction::operator=(Transaction&& other) noexcept
{
    if (this != &other) {
        if (handle_) {
            QuietStatus st;
            handle_->rollback(st.get());
            if (st.failed())
                handle_->release();
        }
        attachment_ = other.attachment_;
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

Transaction::~Transaction()
{
    if (!handle_)
        return;
    // A unit of work that did not reach its commit leaves nothing behind.
    QuietStatus st;
    handle_->rollback(st.get());
    if (st.failed())
        handle_->release();
}

void Transaction::commit()
{
    // A second commit, or a commit after rollback, throws here.
    if (!handle_)
        throw Error(QStringLiteral("Cannot commit: the transaction is not active"));
    try {
        Status st;
        handle_->commit(st.get());
        handle_ = nullptr;  // a failed commit keeps the handle, so the destructor rolls back
    } catch (const FbException& e) {
        rethrow(e);
    }
}

void Transaction::rollback()
{
    // Rolling back an ended transaction is an Error, unlike the destructor, which silently skips
    // it.
    if (!handle_)
        throw Error(QStringLiteral("Cannot roll back: the transaction is not active"));
    try {
        Status st;
        handle_->rollback(st.get());
        handle_ = nullptr;
    } catch (const FbException& e) {
        rethrow(e);
    }
}

// ---- query_rows

std::vector<std::vector<QVariant>> query_rows(Transaction& transaction, const QString& sql,
                                              const std::vector<QVariant>& params)
{
    Statement statement(transaction, sql);
    statement.bind_all(params);
    std::vector<std::vector<QVariant>> rows;
    // Copies every column of the current row, in column order.
    const auto take_row = [&] {
        std::vector<QVariant> row;
        row.reserve(statement.columns().size());
        for (int i = 0; i < static_cast<int>(statement.columns().size()); ++i)
            row.push_back(statement.value(i));
        rows.push_back(std::move(row));
    };
    // Cursor statements yield every fetched row. Others run once, and they yield one row only when
    // they return values, such as RETURNING or a procedure; otherwise the result is empty.
    if (statement.has_cursor()) {
        statement.open();
        while (statement.fetch())
            take_row();
    } else {
        statement.execute();
        if (!statement.columns().empty())
            take_row();
    }
    return rows;
}

}  // namespace qb::fb
