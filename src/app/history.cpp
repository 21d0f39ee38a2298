/*
 * Turns a cycle report into one compact JSON line, reads it back, and keeps the history file of
 * such lines. A table of counts maps each int member of CycleReport to its name in the file, so
 * writing and reading walk the same list. Zero counts, empty texts and false flags are left out
 * when writing, and read back as zero, empty or false. append adds one line durably, read walks
 * the lines from the end, and trim rewrites the file only when lines fall past the age or size
 * bound.
 */
#include "app/history.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "common/errors.h"
#include "common/file_tools.h"

namespace qb {
namespace {

QString time_text(const QDateTime& t)
{
    // The time is written with its UTC offset, so reading it back gives the same moment. An
    // invalid time becomes an empty text, which time_of reads back as invalid.
    return t.isValid() ? t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODateWithMs) : QString();
}

QDateTime time_of(const QJsonValue& v)
{
    // An empty or unparseable text gives an invalid QDateTime. ReadHistoryLine treats an invalid
    // start as a line that could not be read.
    return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
}

// Empty texts and zero counts are left out: a quiet cycle is a short line.
void put_text(QJsonObject& o, const char* name, const QString& value)
{
    if (!value.isEmpty())
        o.insert(QLatin1String(name), value);
}

QJsonArray problems_json(const QList<RecordProblem>& problems)
{
    QJsonArray list;
    for (const RecordProblem& p : problems) {
        // The line number is always written, even when it is 0. The other fields follow put_text's
        // rule.
        QJsonObject o{{QStringLiteral("line"), p.line}};
        put_text(o, "key", p.key);
        put_text(o, "field", p.field);
        // Only the first 80 characters of the value are kept, so a long field value cannot swell
        // the line.
        put_text(o, "value", p.value.left(80));
        put_text(o, "reason", p.reason);
        put_text(o, "page", p.page);
        list.append(o);
    }
    return list;
}

// The kind is not stored in the file. The caller passes it for each array ("customer" or "item"),
// and a missing array gives an empty list.
QList<RecordProblem> problems_of(const QJsonValue& v, const QString& kind)
{
    QList<RecordProblem> list;
    for (const QJsonValue& item : v.toArray()) {
        const QJsonObject o = item.toObject();
        // The initialiser follows RecordProblem's member order: page, line, kind, key, field,
        // value, reason.
        list.append({o.value(QStringLiteral("page")).toString(), o.value(QStringLiteral("line")).toInt(), kind,
                     o.value(QStringLiteral("key")).toString(), o.value(QStringLiteral("field")).toString(),
                     o.value(QStringLiteral("value")).toString(), o.value(QStringLiteral("reason")).toString()});
    }
    return list;
}

// The counts by their names in the file.
struct Count {
    const char* name;
    // A pointer to the int member, so one loop can both write r.*member and read it.
    int CycleReport::*member;
};
// A member listed here is both written and read. The file names can differ from the member names:
// reimported is stored as "imported_again" and customers_failed as "customers_refused".
const Count counts[] = {
    {"customers", &CycleReport::customers},
    {"products", &CycleReport::products},
    {"listed", &CycleReport::listed},
    {"imported", &CycleReport::imported},
    {"imported_again", &CycleReport::reimported},
    {"skipped", &CycleReport::skipped},
    {"waiting", &CycleReport::waiting},
    {"customers_refused", &CycleReport::customers_failed},
    {"products_refused", &CycleReport::products_failed},
    {"sent", &CycleReport::delivered},
    {"outbox_waiting", &CycleReport::outbox_waiting},
    {"confirmations_dropped", &CycleReport::dropped},
    {"held", &CycleReport::held},
    {"interrupted", &CycleReport::interrupted},
};

// A missing file gives empty bytes, which reads as no cycles. A file that exists but cannot be
// opened throws FileError.
QByteArray read_file(const QString& path)
{
    QFile f(path);
    if (!f.exists())
        return QByteArray();
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(path, f.errorString());
    return f.readAll();
}

}  // namespace

QString HistoryFile(const QString& personal_folder)
{
    return personal_folder + QStringLiteral("history.jsonl");
}

QByteArray HistoryLine(const CycleReport& r)
{
    // Start, end and mode are always written. An invalid time is written as an empty text.
    QJsonObject o{{QStringLiteral("start"), time_text(r.started)},
                  {QStringLiteral("end"), time_text(r.ended)},
                  {QStringLiteral("mode"), r.mode}};
    QJsonObject numbers;
    // Only non-zero counts go into the counts object.
    for (const Count& c : counts)
        if (r.*c.member != 0)
            numbers.insert(QLatin1String(c.name), r.*c.member);
    o.insert(QStringLiteral("counts"), numbers);
    put_text(o, "ended_early", r.fatal);
    put_text(o, "shop_error", r.shop_error);
    put_text(o, "outbox_unusable", r.outbox_unusable);
    if (r.shop_unreachable)
        o.insert(QStringLiteral("shop_unreachable"), true);
    if (r.connection_lost)
        o.insert(QStringLiteral("connection_lost"), true);
    if (r.no_document_type)
        o.insert(QStringLiteral("no_document_type"), true);
    QJsonArray orders;
    for (const CycleReport::Order& order : r.orders) {
        QJsonObject item{{QStringLiteral("id"), order.orderid}, {QStringLiteral("result"), order.result}};
        put_text(item, "document", order.document);
        put_text(item, "reason", order.reason);
        put_text(item, "field", order.field);
        put_text(item, "value", order.value);
        put_text(item, "confirmation", order.confirmation);
        orders.append(item);
    }
    if (!orders.isEmpty())
        o.insert(QStringLiteral("orders"), orders);
    if (!r.customers_refused.isEmpty())
        o.insert(QStringLiteral("customers_refused"), problems_json(r.customers_refused));
    if (!r.products_refused.isEmpty())
        o.insert(QStringLiteral("products_refused"), problems_json(r.products_refused));
    QJsonArray outbox;
    for (const CycleReport::Waiting& w : r.outbox)
        outbox.append(QJsonObject{{QStringLiteral("kind"), w.kind}, {QStringLiteral("key"), w.key},
                                  {QStringLiteral("reason"), w.reason}});
    if (!outbox.isEmpty())
        o.insert(QStringLiteral("outbox"), outbox);
    // Compact output has no line breaks, because line breaks inside strings are escaped. So one
    // cycle stays one line of the file.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

CycleReport ReadHistoryLine(const QByteArray& line)
{
    CycleReport r;
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &parse);
    // A line that does not parse, or is not an object, returns a default report with ran false.
    // Callers skip such lines.
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return r;
    const QJsonObject o = doc.object();
    r.started = time_of(o.value(QStringLiteral("start")));
    if (!r.started.isValid())
        return r;
    // ran is true once the start time parses. Every later field is optional and falls back to
    // zero, empty or false.
    r.ran = true;
    r.ended = time_of(o.value(QStringLiteral("end")));
    r.mode = o.value(QStringLiteral("mode")).toString();
    const QJsonObject numbers = o.value(QStringLiteral("counts")).toObject();
    for (const Count& c : counts)
        r.*c.member = numbers.value(QLatin1String(c.name)).toInt();
    r.fatal = o.value(QStringLiteral("ended_early")).toString();
    r.shop_error = o.value(QStringLiteral("shop_error")).toString();
    r.outbox_unusable = o.value(QStringLiteral("outbox_unusable")).toString();
    r.shop_unreachable = o.value(QStringLiteral("shop_unreachable")).toBool();
    r.connection_lost = o.value(QStringLiteral("connection_lost")).toBool();
    r.no_document_type = o.value(QStringLiteral("no_document_type")).toBool();
    for (const QJsonValue& v : o.value(QStringLiteral("orders")).toArray()) {
        const QJsonObject item = v.toObject();
        CycleReport::Order order{item.value(QStringLiteral("id")).toString(),
                                 item.value(QStringLiteral("result")).toString(),
                                 item.value(QStringLiteral("document")).toString(),
                                 item.value(QStringLiteral("reason")).toString(),
                                 item.value(QStringLiteral("field")).toString(),
                                 item.value(QStringLiteral("value")).toString(),
                                 item.value(QStringLiteral("confirmation")).toString()};
        // The failed list and the documents are rebuilt from the orders. A document is listed as
        // "document  orderid", with two spaces between.
        if (order.result == QLatin1String(CycleReport::failed_result))
            r.failed.append({order.orderid, order.reason});
        if (!order.document.isEmpty())
            r.documents << order.document + QStringLiteral("  ") + order.orderid;
        r.orders.append(order);
    }
    r.customers_refused = problems_of(o.value(QStringLiteral("customers_refused")), QStringLiteral("customer"));
    // Products are read back with the kind "item".
    r.products_refused = problems_of(o.value(QStringLiteral("products_refused")), QStringLiteral("item"));
    for (const QJsonValue& v : o.value(QStringLiteral("outbox")).toArray()) {
        const QJsonObject w = v.toObject();
        r.outbox.append({w.value(QStringLiteral("kind")).toString(), w.value(QStringLiteral("key")).toString(),
                         w.value(QStringLiteral("reason")).toString()});
    }
    return r;
}

int History::trim(const QDateTime& now, int age_days, qint64 bytes) const
{
    // Read errors throw FileError. An empty or missing file drops nothing and leaves the file
    // untouched.
    const QByteArray all = read_file(file_);
    if (all.isEmpty())
        return 0;
    const QDateTime oldest = now.addDays(-age_days);
    QList<QByteArray> kept;
    int dropped = 0;
    // Lines are in file order, which is oldest first because cycles are appended. Blank lines are
    // skipped and not counted as dropped.
    for (const QByteArray& line : all.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const CycleReport cycle = ReadHistoryLine(line);
        if (!cycle.ran || cycle.started < oldest)
            ++dropped;  // too old, or a line a dead process left half written
        else
            kept.append(line);
    }
    // Beyond the size, the oldest go first.
    qint64 size = 0;
    // Each kept line counts one more byte for its line break, as it will be written.
    for (const QByteArray& line : kept)
        size += line.size() + 1;
    qsizetype first = 0;
    // Lines are dropped from the oldest until the rest fit. For example, a bound of 100 and three
    // 39-byte lines (120 bytes with breaks) drop the first and leave 80.
    while (size > bytes && first < kept.size())
        size -= kept[first++].size() + 1;
    dropped += static_cast<int>(first);
    // When nothing was dropped the file is not written again.
    if (dropped == 0)
        return 0;
    QByteArray text;
    for (qsizetype i = first; i < kept.size(); ++i)
        text += kept[i] + '\n';
    // The remaining lines replace the file atomically, so a crash leaves either the old file or
    // the new one.
    WriteFileAtomically(file_, text);
    return dropped;
}

void History::append(const CycleReport& report) const
{
    // The line break is added here because HistoryLine returns the line without it.
    AppendDurably(file_, HistoryLine(report) + '\n');
}

QList<CycleReport> History::read(int limit) const
{
    const QList<QByteArray> lines = read_file(file_).split('\n');
    QList<CycleReport> cycles;
    // The walk goes from the last line backwards and stops at limit cycles when limit is positive.
    // Blank lines, such as the empty piece after the final line break, and unreadable lines do not
    // count toward the limit.
    for (qsizetype i = lines.size() - 1; i >= 0 && (limit <= 0 || cycles.size() < limit); --i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        CycleReport cycle = ReadHistoryLine(lines[i]);
        if (cycle.ran)
            cycles.append(std::move(cycle));
    }
    return cycles;
}

}  // namespace qb
