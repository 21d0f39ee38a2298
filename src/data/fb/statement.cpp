// Prepared statements: the input and output messages the server describes, and
// the conversion between QVariant and the bytes of those messages.
//
// Parameters keep the types the server describes; a value is converted to that
// type here, so a wrong value fails before it reaches the database and names the
// parameter it was meant for.

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "data/fb/fb.h"
#include "data/fb/fb_internal.h"

namespace qb::fb {

using namespace Firebird;
using detail::QuietStatus;
using detail::rethrow;
using detail::Status;

namespace {

// Character set id that marks octet columns, compared with Field::charset after the collation byte
// is masked off. Such columns are padded with zero bytes in bind_text, returned as QByteArray by
// read_row and reported as ColumnType::Other.
constexpr unsigned charset_octets = 1;
// Blob sub-type that marks text. Such blobs are decoded from UTF-8 into a QString by read_row and
// are reported as ColumnType::Memo.
constexpr unsigned blob_sub_type_text = 1;
// Segments stay well below the 64 KiB a segment length can express.
constexpr unsigned blob_segment = 32 * 1024;

// One field of a message as the server described it.
struct Field {
    // Masked in describe, so a nullable column and a NOT NULL one of the same type compare equal
    // to the same SQL_* constant.
    unsigned type = 0;  // SQL_* without the nullable bit
    int sub_type = 0;
    // A byte count, not a character count. bytes_per_char turns it into the character capacity
    // shown to users.
    unsigned length = 0;  // bytes in the message (for VARCHAR without the length word)
    int scale = 0;
    unsigned charset = 0;
    // Both offsets are byte positions inside the message buffer. The null flag at null_offset is a
    // short: -1 means NULL and 0 means a value is present.
    unsigned offset = 0;
    unsigned null_offset = 0;
};

// Gives the most bytes one character can take in the charset, used to turn byte lengths into
// character widths. For example, a UTF8 field of 40 bytes holds 10 characters. Single-byte sets
// and octets fall to the default of 1.
unsigned bytes_per_char(unsigned charset)
{
    switch (charset) {
    case 3:  // UNICODE_FSS
        return 3;
    case 4:   // UTF8
    case 67:  // GB18030
        return 4;
    case 5:   // SJIS_0208
    case 6:   // EUCJ_0208
    case 44:  // KSC_5601
    case 56:  // BIG_5
    case 57:  // GB_2312
    case 68:  // GBK
    case 69:  // CP943C
        return 2;
    default:
        return 1;
    }
}

// Copies each field's metadata once into plain Field structs, so binding and reading never query
// the metadata interface per value. Any failure throws FbException through st.
std::vector<Field> describe(ThrowStatusWrapper* st, IMessageMetadata* meta)
{
    std::vector<Field> fields(meta->getCount(st));
    for (unsigned i = 0; i < fields.size(); ++i) {
        Field& f = fields[i];
        f.type = meta->getType(st, i) & ~1u;
        f.sub_type = meta->getSubType(st, i);
        f.length = meta->getLength(st, i);
        f.scale = meta->getScale(st, i);
        // With the collation removed, the charset_octets tests and bytes_per_char see only the
        // character set.
        f.charset = meta->getCharSet(st, i) & 0xFF;  // the high byte is the collation
        f.offset = meta->getOffset(st, i);
        f.null_offset = meta->getNullOffset(st, i);
    }
    return fields;
}

// Characters as the server counts them: a surrogate pair is one.
qsizetype character_count(const QString& s)
{
    // Counts every UTF-16 code unit except low surrogates. So "a" followed by one emoji is 3 code
    // units but counts as 2, matching how the server counts characters.
    qsizetype n = 0;
    for (const QChar c : s)
        if (!c.isLowSurrogate())
            ++n;
    return n;
}

// Used only to decide whether a column gets a char_length.
bool is_text(const Field& f) { return f.type == SQL_TEXT || f.type == SQL_VARYING; }

// A scaled integer (NUMERIC or DECIMAL) is reported as Double, which matches read_row: it returns
// such values as double.
ColumnType column_type(const Field& f)
{
    switch (f.type) {
    case SQL_TEXT:
    case SQL_VARYING:
        // Octet strings (RDB$DB_KEY above all) are bytes, not text.
        return f.charset == charset_octets ? ColumnType::Other : ColumnType::Text;
    case SQL_SHORT:
        return f.scale == 0 ? ColumnType::SmallInt : ColumnType::Double;
    case SQL_LONG:
        return f.scale == 0 ? ColumnType::Integer : ColumnType::Double;
    case SQL_INT64:
        return f.scale == 0 ? ColumnType::BigInt : ColumnType::Double;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ColumnType::Double;
    case SQL_TYPE_DATE:
        return ColumnType::Date;
    case SQL_TYPE_TIME:
        return ColumnType::Time;
    case SQL_TIMESTAMP:
        return ColumnType::Timestamp;
    case SQL_BLOB:
        return f.sub_type == blob_sub_type_text ? ColumnType::Memo : ColumnType::Blob;
    case SQL_BOOLEAN:
        return ColumnType::Boolean;
    default:
        return ColumnType::Other;
    }
}

// Serves only in error messages, and the text lengths it gives are bytes. A scale of -2 on any
// integer type reads as "NUMERIC(2 decimals)".
QString type_name(const Field& f)
{
    switch (f.type) {
    case SQL_TEXT:
        return QStringLiteral("CHAR(%1 bytes)").arg(f.length);
    case SQL_VARYING:
        return QStringLiteral("VARCHAR(%1 bytes)").arg(f.length);
    case SQL_SHORT:
        return f.scale ? QStringLiteral("NUMERIC(%1 decimals)").arg(-f.scale) : QStringLiteral("SMALLINT");
    case SQL_LONG:
        return f.scale ? QStringLiteral("NUMERIC(%1 decimals)").arg(-f.scale) : QStringLiteral("INTEGER");
    case SQL_INT64:
        return f.scale ? QStringLiteral("NUMERIC(%1 decimals)").arg(-f.scale) : QStringLiteral("BIGINT");
    case SQL_FLOAT:
        return QStringLiteral("FLOAT");
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QStringLiteral("DOUBLE PRECISION");
    case SQL_TYPE_DATE:
        return QStringLiteral("DATE");
    case SQL_TYPE_TIME:
        return QStringLiteral("TIME");
    case SQL_TIMESTAMP:
        return QStringLiteral("TIMESTAMP");
    case SQL_BLOB:
        return f.sub_type == blob_sub_type_text ? QStringLiteral("BLOB SUB_TYPE TEXT") : QStringLiteral("BLOB");
    case SQL_BOOLEAN:
        return QStringLiteral("BOOLEAN");
    case SQL_NULL:
        return QStringLiteral("NULL");
    default:
        return QStringLiteral("type %1").arg(f.type);
    }
}

// memcpy reads a value from any offset in the byte buffer without needing aligned storage.
template <class T>
T load(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void store(unsigned char* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Exact powers of ten as doubles (exact up to 1e22; scales stop at 18).
double power_of_ten(int n)
{
    // For n <= 0 the loop never runs and the result is 1, so a scale of 0 leaves values unchanged.
    double r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Bool counts as integral, so true binds as 1 into integer columns and into BOOLEAN.
bool is_integral(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool is_floating(const QVariant& v)
{
    // Only real floating types count. A numeric string is rejected by bind_integer and
    // bind_floating rather than parsed.
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// ---- reading blobs and writing them

QByteArray read_blob(IAttachment* attachment, ITransaction* transaction, ISC_QUAD id)
{
    // Errors throw through st. RESULT_SEGMENT means the buffer held only part of a segment, so
    // reading goes on. Any other non-error result, such as end of data, ends the loop.
    Status st;
    IBlob* blob = attachment->openBlob(st.get(), transaction, &id, 0, nullptr);
    QByteArray data;
    try {
        // A stack buffer of blob_segment bytes, reused for each call.
        char buffer[blob_segment];
        for (;;) {
            unsigned got = 0;
            const int result = blob->getSegment(st.get(), sizeof buffer, buffer, &got);
            if (result != IStatus::RESULT_OK && result != IStatus::RESULT_SEGMENT)
                break;
            data.append(buffer, got);
        }
        blob->close(st.get());
    } catch (...) {
        QuietStatus quiet;
        blob->close(quiet.get());
        if (quiet.failed())
            blob->release();
        throw;
    }
    return data;
}

// createBlob fills id, which the input message then carries. For 70000 bytes the loop writes
// 32768, 32768 and 4464 bytes. Empty data writes no segment and yields an empty blob.
ISC_QUAD write_blob(IAttachment* attachment, ITransaction* transaction, const QByteArray& data)
{
    Status st;
    ISC_QUAD id{};
    IBlob* blob = attachment->createBlob(st.get(), transaction, &id, 0, nullptr);
    try {
        for (qsizetype at = 0; at < data.size(); at += blob_segment) {
            const unsigned part = static_cast<unsigned>(qMin<qsizetype>(blob_segment, data.size() - at));
            blob->putSegment(st.get(), part, data.constData() + at);
        }
        blob->close(st.get());
    } catch (...) {
        // cancel discards the half-written blob instead of keeping partial data.
        QuietStatus quiet;
        blob->cancel(quiet.get());
        if (quiet.failed())
            blob->release();
        throw;
    }
    return id;
}

// ---- binding a parameter: one function per SQL type

// A value on its way into the input message.
struct Parameter {
    const Field& field;
    int index;
    const QVariant& value;
    unsigned char* data;

    // Numbers parameters from 1. A QString passed to an INTEGER parameter with "out of range"
    // reads "Parameter 3 (INTEGER): cannot take QString: out of range".
    Error cannot(const QString& why = {}) const
    {
        return Error(QStringLiteral("Parameter %1 (%2): cannot take %3%4")
                         .arg(index + 1)
                         .arg(type_name(field), QString::fromLatin1(value.typeName()),
                              why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
};

// A QByteArray goes in unchanged. Any other value convertible to QString is sent as UTF-8.
void bind_text(const Parameter& p)
{
    const Field& f = p.field;
    QByteArray bytes;
    if (p.value.typeId() == QMetaType::QByteArray) {
        bytes = p.value.toByteArray();
    } else if (p.value.canConvert<QString>()) {
        QString text = p.value.toString();
        if (f.charset != charset_octets) {
            // Blanks past the column's width go, as they do from a literal; the
            // server would otherwise store them beyond the declared length.
            const qsizetype capacity = f.length / bytes_per_char(f.charset);
            qsizetype chars = character_count(text);
            qsizetype end = text.size();
            while (chars > capacity && end > 0 && text[end - 1] == QLatin1Char(' ')) {
                --end;
                --chars;
            }
            text.truncate(end);
        }
        bytes = text.toUtf8();
    } else {
        throw p.cannot();
    }
    // The limit is checked in bytes, because UTF-8 text can need more bytes than characters. The
    // message reports the column's width in characters.
    if (static_cast<unsigned>(bytes.size()) > f.length)
        throw Error(QStringLiteral("Parameter %1 (%2): a value of %3 bytes does not fit (%4 characters)")
                        .arg(p.index + 1)
                        .arg(type_name(f))
                        .arg(bytes.size())
                        .arg(f.length / bytes_per_char(f.charset)));
    // VARCHAR carries a two-byte length word followed by the bytes. CHAR is filled to its full
    // width: with blanks for text, or with zero bytes for octets.
    if (f.type == SQL_VARYING) {
        store<unsigned short>(p.data, static_cast<unsigned short>(bytes.size()));
        std::memcpy(p.data + sizeof(unsigned short), bytes.constData(), bytes.size());
    } else {
        std::memcpy(p.data, bytes.constData(), bytes.size());
        std::memset(p.data + bytes.size(), f.charset == charset_octets ? 0 : ' ', f.length - bytes.size());
    }
}

// SMALLINT, INTEGER and BIGINT, with NUMERIC and DECIMAL stored in them.
void bind_integer(const Parameter& p)
{
    const Field& f = p.field;
    const QVariant& value = p.value;
    // The number of decimal places; for plain SMALLINT, INTEGER and BIGINT it is 0.
    const int shift = -f.scale;  // digits after the point
    qint64 n = 0;
    // An integral value is multiplied by 10 once per decimal, so 12 into a column with 2 decimals
    // becomes 1200. Overflow is checked at each step. A ULongLong above the qint64 maximum is
    // rejected before toLongLong could wrap it.
    if (is_integral(value)) {
        if (value.typeId() == QMetaType::ULongLong && value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw p.cannot(QStringLiteral("out of range"));
        n = value.toLongLong();
        for (int i = 0; i < shift; ++i)
            if (__builtin_mul_overflow(n, 10, &n))
                throw p.cannot(QStringLiteral("out of range"));
    } else if (is_floating(value)) {
        // std::round rounds half away from zero. For example, 3.14159 with 2 decimals gives
        // 314.159 and is stored as 314.
        const double scaled = std::round(value.toDouble() * power_of_ten(shift));
        // The bounds sit just inside the qint64 range (about ±9.22e18), so the cast below is
        // defined. NaN and infinities fail the isfinite test.
        if (!std::isfinite(scaled) || scaled < -9.2e18 || scaled > 9.2e18)
            throw p.cannot(QStringLiteral("out of range"));
        n = static_cast<qint64>(scaled);
    } else {
        throw p.cannot();
    }
    // Each storage width gets its own range check. BIGINT needs none, since n is already a qint64.
    if (f.type == SQL_SHORT) {
        if (n < std::numeric_limits<short>::min() || n > std::numeric_limits<short>::max())
            throw p.cannot(QStringLiteral("out of range"));
        store<short>(p.data, static_cast<short>(n));
    } else if (f.type == SQL_LONG) {
        if (n < std::numeric_limits<ISC_LONG>::min() || n > std::numeric_limits<ISC_LONG>::max())
            throw p.cannot(QStringLiteral("out of range"));
        store<ISC_LONG>(p.data, static_cast<ISC_LONG>(n));
    } else {
        store<ISC_INT64>(p.data, n);
    }
}

// Integral values are accepted as well. FLOAT narrows the double to float without a range check.
void bind_floating(const Parameter& p)
{
    if (!is_integral(p.value) && !is_floating(p.value))
        throw p.cannot();
    if (p.field.type == SQL_FLOAT)
        store<float>(p.data, static_cast<float>(p.value.toDouble()));
    else
        store<double>(p.data, p.value.toDouble());
}

// date starts invalid and time starts at midnight. So a QDate bound to TIMESTAMP gets 00:00, while
// a QTime bound to DATE or TIMESTAMP fails with "no valid date". A QDateTime's date and time are
// used as it holds them, with no time-zone conversion here.
void bind_date_time(const Parameter& p)
{
    const Field& f = p.field;
    QDate date;
    QTime time(0, 0);
    switch (p.value.typeId()) {
    case QMetaType::QDate:
        date = p.value.toDate();
        break;
    case QMetaType::QTime:
        time = p.value.toTime();
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = p.value.toDateTime();
        date = dt.date();
        time = dt.time();
        break;
    }
    default:
        throw p.cannot();
    }
    const bool needs_date = f.type != SQL_TYPE_TIME;
    const bool needs_time = f.type != SQL_TYPE_DATE;
    // Years are accepted only from 1 to 9999.
    if (needs_date && (!date.isValid() || date.year() < 1 || date.year() > 9999))
        throw p.cannot(QStringLiteral("no valid date"));
    if (needs_time && !time.isValid())
        throw p.cannot(QStringLiteral("no valid time"));
    IUtil* util = detail::util();
    // ISC_TIME counts ten-thousandths of a second.
    const auto encode_time = [&] { return util->encodeTime(time.hour(), time.minute(), time.second(), time.msec() * 10); };
    const auto encode_date = [&] { return util->encodeDate(date.year(), date.month(), date.day()); };
    if (f.type == SQL_TYPE_DATE)
        store<ISC_DATE>(p.data, encode_date());
    else if (f.type == SQL_TYPE_TIME)
        store<ISC_TIME>(p.data, encode_time());
    else
        store<ISC_TIMESTAMP>(p.data, ISC_TIMESTAMP{encode_date(), encode_time()});
}

// The blob is written first; the message carries its id.
void bind_blob(const Parameter& p, const std::function<ISC_QUAD(const QByteArray&)>& write)
{
    QByteArray bytes;
    if (p.value.typeId() == QMetaType::QByteArray)
        bytes = p.value.toByteArray();
    else if (p.value.canConvert<QString>())
        bytes = p.value.toString().toUtf8();
    else
        throw p.cannot();
    try {
        store<ISC_QUAD>(p.data, write(bytes));
    } catch (const FbException& e) {
        rethrow(e);
    }
}

// Only integral values, Bool included, are accepted; any non-zero number binds as TRUE. Strings
// are rejected.
void bind_boolean(const Parameter& p)
{
    if (!is_integral(p.value))
        throw p.cannot();
    store<FB_BOOLEAN>(p.data, p.value.toLongLong() != 0 ? FB_TRUE : FB_FALSE);
}

}  // namespace

// ---- Statement::Impl

struct Statement::Impl {
    // Not owned. use_transaction may replace it, and active_transaction checks it before each
    // server call.
    Transaction* transaction = nullptr;
    IStatement* handle = nullptr;
    IMessageMetadata* in_meta = nullptr;
    IMessageMetadata* out_meta = nullptr;
    std::vector<Field> in_fields;
    std::vector<Field> out_fields;
    // Sized to the message lengths and zero-filled in the constructor. in_buf keeps bound values
    // between executions until they are bound again.
    std::vector<unsigned char> in_buf;
    std::vector<unsigned char> out_buf;
    unsigned flags = 0;

    IResultSet* cursor = nullptr;
    bool cursor_exhausted = false;  // fetched past the last row; fetch() stays false
    // The decoded current row. value() reads it only while has_row is true.
    std::vector<QVariant> row;
    bool has_row = false;

    ~Impl()
    {
        // The cursor is closed before the statement is freed. As with blobs, release is called
        // only when free fails.
        drop_cursor();
        if (in_meta)
            in_meta->release();
        if (out_meta)
            out_meta->release();
        if (handle) {
            QuietStatus st;
            handle->free(st.get());
            if (st.failed())
                handle->release();
        }
    }

    // Closing cannot fail in a way the caller could act on: a cursor whose
    // transaction has ended is already gone on the server.
    void drop_cursor() noexcept
    {
        if (!cursor)
            return;
        QuietStatus st;
        cursor->close(st.get());
        if (st.failed())
            cursor->release();
        cursor = nullptr;
    }

    // Called before each server request that needs the transaction, blob reads and writes
    // included. A transaction that has ended gives an fb::Error instead of a server failure.
    ITransaction* active_transaction() const
    {
        if (!transaction->active())
            throw Error(QStringLiteral("The statement's transaction is no longer active"));
        return transaction->handle();
    }

    // With no parameters or no columns, null metadata and a null buffer are passed to the server
    // instead of empty messages.
    IMessageMetadata* input() const { return in_fields.empty() ? nullptr : in_meta; }
    unsigned char* input_buffer() { return in_fields.empty() ? nullptr : in_buf.data(); }
    IMessageMetadata* output() const { return out_fields.empty() ? nullptr : out_meta; }
    unsigned char* output_buffer() { return out_fields.empty() ? nullptr : out_buf.data(); }

    void bind(int index, const QVariant& value);
    void read_row();
    // Used when execute's cursor yields no row. Every column reads as NULL, and has_row is set so
    // value() returns null instead of throwing.
    void null_row()
    {
        row.assign(out_fields.size(), QVariant());
        has_row = true;
    }
};

// A null value sets only the flag and leaves the data bytes as they were. A conversion that throws
// leaves the flag unchanged as well, because the flag is cleared to 0 only after binding succeeds.
void Statement::Impl::bind(int index, const QVariant& value)
{
    const Field& f = in_fields[index];
    unsigned char* null_flag = in_buf.data() + f.null_offset;
    if (value.isNull()) {
        store<short>(null_flag, -1);
        return;
    }
    const Parameter p{f, index, value, in_buf.data() + f.offset};
    switch (f.type) {
    case SQL_TEXT:
    case SQL_VARYING:
        bind_text(p);
        break;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        bind_integer(p);
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        bind_floating(p);
        break;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
        bind_date_time(p);
        break;
    case SQL_BLOB:
        // The blob is written at bind time, in whatever transaction is active then, and only its
        // id goes into the message.
        bind_blob(p, [&](const QByteArray& bytes) {
            return write_blob(transaction->attachment().handle(), active_transaction(), bytes);
        });
        break;
    case SQL_BOOLEAN:
        bind_boolean(p);
        break;
    case SQL_NULL:
        // "? is null": only the null flag travels.
        break;
    default:
        throw p.cannot(QStringLiteral("unsupported type"));
    }
    store<short>(null_flag, 0);
}

// Decodes every column of out_buf into row. Each non-null blob column is read from the server at
// this point, which requires the transaction to still be active.
void Statement::Impl::read_row()
{
    row.resize(out_fields.size());
    IUtil* util = detail::util();
    for (size_t i = 0; i < out_fields.size(); ++i) {
        const Field& f = out_fields[i];
        const unsigned char* data = out_buf.data() + f.offset;
        QVariant& v = row[i];
        // A non-zero null flag means NULL, whatever the data bytes hold.
        if (load<short>(out_buf.data() + f.null_offset) != 0) {
            v = QVariant();
            continue;
        }
        const auto date_of = [&](ISC_DATE d) {
            unsigned y = 0, m = 0, day = 0;
            util->decodeDate(d, &y, &m, &day);
            return QDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(day));
        };
        const auto time_of = [&](ISC_TIME t) {
            unsigned h = 0, m = 0, s = 0, fractions = 0;
            util->decodeTime(t, &h, &m, &s, &fractions);
            return QTime(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s),
                         static_cast<int>(fractions / 10));
        };
        // Divides by 10 to the number of decimals: 12345 with scale -2 gives 123.45. The cases
        // below call it only for a non-zero scale.
        const auto scaled = [&](qint64 n) {
            return f.scale == 0 ? QVariant() : QVariant(static_cast<double>(n) / power_of_ten(-f.scale));
        };
        switch (f.type) {
        case SQL_TEXT: {
            const char* chars = reinterpret_cast<const char*>(data);
            if (f.charset == charset_octets) {
                v = QByteArray(chars, f.length);
            } else {
                // CHAR comes padded with blanks to its full width.
                unsigned n = f.length;
                while (n > 0 && chars[n - 1] == ' ')
                    --n;
                v = QString::fromUtf8(chars, n);
            }
            break;
        }
        case SQL_VARYING: {
            // For VARCHAR, the two-byte length word gives how many of the following bytes are
            // valid.
            const unsigned short n = load<unsigned short>(data);
            const char* chars = reinterpret_cast<const char*>(data + sizeof(unsigned short));
            if (f.charset == charset_octets)
                v = QByteArray(chars, n);
            else
                v = QString::fromUtf8(chars, n);
            break;
        }
        case SQL_SHORT:
            // SMALLINT is widened to int; INT64 alone is returned as qlonglong.
            v = f.scale ? scaled(load<short>(data)) : QVariant(static_cast<int>(load<short>(data)));
            break;
        case SQL_LONG:
            v = f.scale ? scaled(load<ISC_LONG>(data)) : QVariant(static_cast<int>(load<ISC_LONG>(data)));
            break;
        case SQL_INT64:
            v = f.scale ? scaled(load<ISC_INT64>(data)) : QVariant(static_cast<qlonglong>(load<ISC_INT64>(data)));
            break;
        case SQL_FLOAT:
            v = static_cast<double>(load<float>(data));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            v = load<double>(data);
            break;
        case SQL_TYPE_DATE:
            v = date_of(load<ISC_DATE>(data));
            break;
        case SQL_TYPE_TIME:
            v = time_of(load<ISC_TIME>(data));
            break;
        case SQL_TIMESTAMP: {
            const ISC_TIMESTAMP ts = load<ISC_TIMESTAMP>(data);
            v = QDateTime(date_of(ts.timestamp_date), time_of(ts.timestamp_time));
            break;
        }
        case SQL_BLOB: {
            const QByteArray bytes =
                read_blob(transaction->attachment().handle(), active_transaction(), load<ISC_QUAD>(data));
            if (f.sub_type == blob_sub_type_text)
                v = QString::fromUtf8(bytes);
            else
                v = bytes;
            break;
        }
        case SQL_BOOLEAN:
            // Any value other than FB_FALSE reads as true.
            v = load<FB_BOOLEAN>(data) != FB_FALSE;
            break;
        default:
            // Types with no case above are returned as NULL.
            v = QVariant();
            break;
        }
    }
    has_row = true;
}

// ---- Statement

Statement::Statement(Transaction& transaction, const QString& sql) : impl_(std::make_unique<Impl>()), sql_(sql)
{
    // Every FbException raised while preparing and describing is turned into fb::Error. If the
    // constructor throws, impl_ is destroyed and ~Impl releases whatever was already acquired.
    Impl& d = *impl_;
    d.transaction = &transaction;
    try {
        Status st;
        const QByteArray text = sql.toUtf8();
        d.handle = transaction.attachment().handle()->prepare(st.get(), d.active_transaction(),
                                                              static_cast<unsigned>(text.size()), text.constData(),
                                                              SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        type_ = d.handle->getType(st.get());
        d.flags = d.handle->getFlags(st.get());
        d.in_meta = d.handle->getInputMetadata(st.get());
        d.out_meta = d.handle->getOutputMetadata(st.get());
        d.in_fields = describe(st.get(), d.in_meta);
        d.out_fields = describe(st.get(), d.out_meta);
        d.in_buf.assign(d.in_meta->getMessageLength(st.get()), 0);
        // The buffers must be allocated before the null flags below are written into in_buf.
        d.out_buf.assign(d.out_meta->getMessageLength(st.get()), 0);
        // A parameter nobody binds is NULL.
        for (const Field& f : d.in_fields)
            store<short>(d.in_buf.data() + f.null_offset, -1);

        columns_.reserve(d.out_fields.size());
        for (unsigned i = 0; i < d.out_fields.size(); ++i) {
            const Field& f = d.out_fields[i];
            Column c;
            // The alias is the name value(name) and column_index match against.
            c.name = QString::fromUtf8(d.out_meta->getAlias(st.get(), i));
            c.relation = QString::fromUtf8(d.out_meta->getRelation(st.get(), i));
            // The server names expressions too ("CONCATENATION", "COUNT"); only a
            // column of a table or procedure has a field.
            if (!c.relation.isEmpty())
                c.field = QString::fromUtf8(d.out_meta->getField(st.get(), i));
            c.type = column_type(f);
            // A CHAR of 40 bytes in UTF8 gets a char_length of 10; non-text columns get 0.
            c.char_length = is_text(f) ? static_cast<int>(f.length / bytes_per_char(f.charset)) : 0;
            c.nullable = d.out_meta->isNullable(st.get(), i);
            columns_.push_back(std::move(c));
        }
    } catch (const FbException& e) {
        rethrow(e);
    }
}

// A moved-from Statement holds a null impl_, so every call on it throws through impl().
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;
Statement::~Statement() = default;

Statement::Impl& Statement::impl() const
{
    if (!impl_)
        throw Error(QStringLiteral("The statement was moved away"));
    return *impl_;
}

// Any open cursor belongs to the old transaction, so it is closed. Bound parameter values stay in
// the input buffer.
void Statement::use_transaction(Transaction& transaction)
{
    Impl& d = impl();
    d.drop_cursor();
    d.cursor_exhausted = false;
    d.has_row = false;
    d.transaction = &transaction;
}

int Statement::parameter_count() const { return static_cast<int>(impl().in_fields.size()); }

// Tests the flag the server reported at prepare time.
bool Statement::has_cursor() const { return (impl().flags & IStatement::FLAG_HAS_CURSOR) != 0; }

// Takes a zero-based index, but the error message counts from 1.
void Statement::bind(int index, const QVariant& value)
{
    Impl& d = impl();
    if (index < 0 || index >= static_cast<int>(d.in_fields.size()))
        throw Error(QStringLiteral("Parameter %1 does not exist; the statement has %2")
                        .arg(index + 1)
                        .arg(d.in_fields.size()));
    d.bind(index, value);
}

// The count must match exactly. Values are bound in order, so a failure partway leaves the earlier
// parameters bound.
void Statement::bind_all(const std::vector<QVariant>& values)
{
    if (static_cast<int>(values.size()) != parameter_count())
        throw Error(QStringLiteral("The statement takes %1 parameters, %2 given")
                        .arg(parameter_count())
                        .arg(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        bind(static_cast<int>(i), values[i]);
}

// The transaction is checked before any state is reset, so an inactive transaction throws with the
// cursor and row left as they were.
void Statement::execute()
{
    Impl& d = impl();
    ITransaction* transaction = d.active_transaction();
    d.drop_cursor();
    d.cursor_exhausted = false;
    d.has_row = false;
    try {
        Status st;
        // A statement with a cursor and output columns is run as open, fetch one row, close. Any
        // other statement executes with its output message, and its single output row is decoded
        // when there are columns.
        if ((d.flags & IStatement::FLAG_HAS_CURSOR) && !d.out_fields.empty()) {
            // A selectable block (or a SELECT) run for its first row.
            IResultSet* rs = d.handle->openCursor(st.get(), transaction, d.input(), d.input_buffer(), d.out_meta, 0);
            d.cursor = rs;
            if (rs->fetchNext(st.get(), d.out_buf.data()) == IStatus::RESULT_OK)
                d.read_row();
            else
                d.null_row();
            // Only the first row is read; any further rows are discarded with the cursor.
            d.drop_cursor();
        } else {
            d.handle->execute(st.get(), transaction, d.input(), d.input_buffer(), d.output(), d.output_buffer());
            if (!d.out_fields.empty())
                d.read_row();
        }
    } catch (const FbException& e) {
        d.drop_cursor();
        rethrow(e);
    }
}

// Opens a cursor and leaves no current row; rows come from fetch().
void Statement::open()
{
    Impl& d = impl();
    ITransaction* transaction = d.active_transaction();
    d.drop_cursor();
    d.cursor_exhausted = false;
    d.has_row = false;
    try {
        Status st;
        d.cursor = d.handle->openCursor(st.get(), transaction, d.input(), d.input_buffer(), d.output(), 0);
    } catch (const FbException& e) {
        rethrow(e);
    }
}

bool Statement::fetch()
{
    Impl& d = impl();
    // Once the end has been reached, fetch() keeps returning false without touching the server.
    // open, execute, close_cursor and use_transaction clear this state.
    if (d.cursor_exhausted)
        return false;
    if (!d.cursor)
        throw Error(QStringLiteral("Fetch without an open cursor: %1").arg(sql_));
    try {
        Status st;
        if (d.cursor->fetchNext(st.get(), d.out_buf.data()) == IStatus::RESULT_OK) {
            d.read_row();
            return true;
        }
    } catch (const FbException& e) {
        // On an error the cursor stays open and only the current row is dropped.
        d.has_row = false;
        rethrow(e);
    }
    d.has_row = false;
    d.cursor_exhausted = true;
    d.drop_cursor();
    return false;
}

void Statement::close_cursor()
{
    Impl& d = impl();
    d.drop_cursor();
    d.cursor_exhausted = false;
    d.has_row = false;
}

// An exact match wins over a case-insensitive one, and the first match of each kind is taken. With
// columns "id" and "ID", asking for "ID" finds the second.
int Statement::column_index(const QString& name) const
{
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name == name)
            return static_cast<int>(i);
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

QVariant Statement::value(int column) const
{
    const Impl& d = impl();
    // Throws until execute or a successful fetch has produced a row.
    if (!d.has_row)
        throw Error(QStringLiteral("No current row: %1").arg(sql_));
    if (column < 0 || column >= static_cast<int>(d.row.size()))
        throw Error(QStringLiteral("Column %1 does not exist; the statement returns %2")
                        .arg(column + 1)
                        .arg(d.row.size()));
    return d.row[column];
}

QVariant Statement::value(const QString& name) const
{
    const int index = column_index(name);
    // An unknown name throws, naming the column and the statement, instead of returning a null
    // value.
    if (index < 0)
        throw Error(QStringLiteral("No column %1 in: %2").arg(name, sql_));
    return value(index);
}

}  // namespace qb::fb
