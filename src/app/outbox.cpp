/*
 * Keeps pending sends to the shop, keyed by kind and key, in memory and in an append-only file of
 * JSON lines. Each change appends either a full entry line or a removal line. load replays the
 * lines in order, so a later line replaces or removes an earlier one with the same kind and key,
 * and in tidy mode it rewrites the file in compact form. When the last entry goes, the file is
 * removed instead of receiving a removal line. Sending goes through the send or send_together
 * callbacks, whose answers decide what stays, and a count of consecutive timeouts is kept.
 */
#include "app/outbox.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "common/errors.h"
#include "common/file_tools.h"

namespace qb {
namespace {

// The names the file keeps; the two the shop hears also name the work in the
// windows' wait captions, which translate them.
const QString confirmation_kind = QStringLiteral(QT_TRANSLATE_NOOP("qb::ExchangeView", "confirmation"));
const QString stock_kind = QStringLiteral(QT_TRANSLATE_NOOP("qb::ExchangeView", "stock figure"));
const QString items_kind = QStringLiteral("item figures");

// Kind and key together identify an entry. The search is linear and returns -1 when no entry
// matches.
qsizetype index_in(const QList<Outbox::Entry>& entries, Outbox::Kind kind, const QString& key)
{
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].kind == kind && entries[i].key == key)
            return i;
    return -1;
}

// An unknown kind name gives nullopt, which makes the line unreadable.
std::optional<Outbox::Kind> kind_of(const QString& name)
{
    if (name == confirmation_kind)
        return Outbox::Kind::Confirmation;
    if (name == stock_kind)
        return Outbox::Kind::StockFigure;
    if (name == items_kind)
        return Outbox::Kind::ItemFigures;
    return std::nullopt;
}

QByteArray line_of(const QJsonObject& object)
{
    // The line break is added here, so each entry takes exactly one line of the file.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray entry_line(const Outbox::Entry& e)
{
    // Item figures store their items as serial and code, with no URL. The other kinds store their
    // URL and the encoded flag.
    QJsonObject o{{QStringLiteral("kind"), Outbox::kind_name(e.kind)}, {QStringLiteral("key"), e.key}};
    if (e.kind == Outbox::Kind::ItemFigures) {
        QJsonArray items;
        for (const Outbox::Item& item : e.items)
            items.append(QJsonObject{{QStringLiteral("item"), item.serial}, {QStringLiteral("code"), item.code}});
        o.insert(QStringLiteral("items"), items);
    } else {
        o.insert(QStringLiteral("url"), e.url);
        o.insert(QStringLiteral("encoded"), e.encoded);
    }
    return line_of(o);
}

// A removal line carries only kind, key and removed:true. Replaying it takes out the entry with
// that kind and key.
QByteArray removal_line(Outbox::Kind kind, const QString& key)
{
    return line_of({{QStringLiteral("kind"), Outbox::kind_name(kind)}, {QStringLiteral("key"), key},
                    {QStringLiteral("removed"), true}});
}

// One line's entry, or why it is none. removed: the line takes the entry out.
std::optional<Outbox::Entry> read_entry(const QJsonObject& o, bool& removed, QString& problem)
{
    const std::optional<Outbox::Kind> kind = kind_of(o.value(QStringLiteral("kind")).toString());
    Outbox::Entry e;
    e.key = o.value(QStringLiteral("key")).toString();
    removed = o.value(QStringLiteral("removed")).toBool(false);
    // Kind and key are required even on a removal line. Without them nothing can be matched.
    if (!kind || e.key.isEmpty()) {
        problem = QStringLiteral("not an entry: no kind and key");
        return std::nullopt;
    }
    e.kind = *kind;
    if (removed)
        return e;
    if (e.kind == Outbox::Kind::ItemFigures) {
        for (const QJsonValue& v : o.value(QStringLiteral("items")).toArray()) {
            const QJsonObject item = v.toObject();
            const qint64 serial = item.value(QStringLiteral("item")).toInteger(0);
            // Every item needs a positive serial. One missing or zero serial makes the whole line
            // unreadable, not just that item.
            if (serial <= 0) {
                problem = QStringLiteral("an item without its serial");
                return std::nullopt;
            }
            e.items.append({serial, item.value(QStringLiteral("code")).toString()});
        }
        return e;
    }
    e.url = o.value(QStringLiteral("url")).toString();
    e.encoded = o.value(QStringLiteral("encoded")).toBool(false);
    // Entries other than item figures need a URL, or the line is unreadable.
    if (e.url.isEmpty()) {
        problem = QStringLiteral("an entry without its URL");
        return std::nullopt;
    }
    return e;
}

}  // namespace

QString Outbox::kind_name(Kind kind)
{
    switch (kind) {
    case Kind::Confirmation: return confirmation_kind;
    case Kind::StockFigure: return stock_kind;
    case Kind::ItemFigures: return items_kind;
    }
    return QString();
}

Outbox::Outbox(QString file) : file_(std::move(file)) {}

// entries_ is cleared first, so after a FileError the outbox holds nothing. A missing file means
// no entries and no error.
QList<Outbox::Unreadable> Outbox::load(Reading reading)
{
    entries_.clear();
    const QFileInfo info(file_);
    // A symbolic link is checked on its own because exists() follows the link. A dangling link
    // would otherwise pass as a missing file.
    if (!info.exists() && !info.isSymLink())
        return {};
    if (info.isSymLink())
        throw FileError(file_, QStringLiteral("a symbolic link stands where the outbox file belongs"));
    if (info.isDir())
        throw FileError(file_, QStringLiteral("a folder stands where the outbox file belongs"));
    QFile f(file_);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(file_, f.errorString());
    const QByteArray bytes = f.readAll();
    f.close();

    QList<Entry> read;
    QList<Unreadable> unreadable;
    bool rewrite = false;  // something in the file is no longer of use
    // Applying a line adds a new entry, replaces one with the same kind and key, or removes it. A
    // removal line or a repeated key marks the file for rewriting. For example, adding A, adding A
    // again with a new URL and then removing A leaves no A and sets rewrite.
    auto apply = [&](const Entry& e, bool removed) {
        const qsizetype at = index_in(read, e.kind, e.key);
        if (removed || at >= 0)
            rewrite = true;
        if (removed) {
            if (at >= 0)
                read.removeAt(at);
        } else if (at >= 0) {
            read[at] = e;
        } else {
            read.append(e);
        }
    };

    // An outbox of an earlier version: one document with its list of entries.
    const QJsonDocument whole = QJsonDocument::fromJson(bytes);
    // A file holding one object with an entries array is read item by item, and is always marked
    // for rewriting into lines. Its problems are numbered by position in the list.
    if (whole.isObject() && whole.object().value(QStringLiteral("entries")).isArray()) {
        rewrite = true;
        int n = 0;
        for (const QJsonValue& v : whole.object().value(QStringLiteral("entries")).toArray()) {
            ++n;
            bool removed = false;
            QString problem;
            if (const std::optional<Entry> e = read_entry(v.toObject(), removed, problem))
                apply(*e, removed);
            else
                unreadable.append({n, problem + QStringLiteral(" (entry %1 of the list)").arg(n)});
        }
    } else {
        // Problems are numbered from 1 by line of the file, and blank lines are counted in that
        // numbering.
        const QList<QByteArray> lines = bytes.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].trimmed().isEmpty())
                continue;
            QJsonParseError parse{};
            const QJsonDocument doc = QJsonDocument::fromJson(lines[i], &parse);
            bool removed = false;
            // A line is unreadable when it fails to parse or when it is not an object. Only then
            // is read_entry skipped.
            QString problem = parse.error != QJsonParseError::NoError ? parse.errorString()
                              : doc.isObject()                       ? QString()
                                                                     : QStringLiteral("not an object");
            std::optional<Entry> e;
            if (problem.isEmpty())
                e = read_entry(doc.object(), removed, problem);
            if (e)
                apply(*e, removed);
            else
                unreadable.append({static_cast<int>(i + 1), problem});
        }
    }
    entries_ = read;
    // Only Reading::tidy writes the file back, and only when lines were replaced, removed or
    // unreadable. Unreadable lines are dropped by that rewrite.
    if ((rewrite || !unreadable.isEmpty()) && reading == Reading::tidy)
        save_whole();
    return unreadable;
}

// Item figures are not counted. Only confirmations and stock figures count as waiting.
int Outbox::waiting() const
{
    return static_cast<int>(std::count_if(entries_.cbegin(), entries_.cend(),
                                          [](const Entry& e) { return e.kind != Kind::ItemFigures; }));
}

qsizetype Outbox::index_of(Kind kind, const QString& key) const
{
    return index_in(entries_, kind, key);
}

std::optional<Outbox::Entry> Outbox::find(Kind kind, const QString& key) const
{
    const qsizetype i = index_of(kind, key);
    return i < 0 ? std::nullopt : std::optional<Entry>(entries_[i]);
}

// The line is written first and memory changes afterwards. If the append throws, the entries stay
// as they were.
void Outbox::store(const Entry& entry)
{
    append(entry_line(entry));
    if (const qsizetype i = index_of(entry.kind, entry.key); i >= 0)
        entries_[i] = entry;
    else
        entries_.append(entry);
}

void Outbox::put(Kind kind, const QString& key, const QString& url)
{
    store(Entry{kind, key, url});
}

void Outbox::put_items(const QString& key, const QList<Item>& items)
{
    store(Entry{Kind::ItemFigures, key, QString(), true, items});
}

// An absent entry is a no-op. While other entries remain, a removal line is appended. For the last
// entry the file goes instead, and if that fails the entry is put back and the error rethrown.
void Outbox::remove(Kind kind, const QString& key)
{
    const qsizetype i = index_of(kind, key);
    if (i < 0)
        return;
    if (entries_.size() > 1) {
        append(removal_line(kind, key));
        entries_.removeAt(i);
        return;
    }
    const Entry gone = entries_.takeAt(i);
    try {
        save_whole();  // the last one: no file
    } catch (...) {
        entries_.insert(i, gone);
        throw;
    }
}

Outbox::Answer Outbox::attempt(const Entry& entry)
{
    // When stalled or without a send callback, the answer is Deferred and send is not called.
    // Otherwise the answer updates the timeout count.
    if (stalled() || !send)
        return Answer::Deferred;
    const Answer answer = send(entry);
    count(answer);
    return answer;
}

Outbox::Answer Outbox::deliver(Kind kind, const QString& key)
{
    const std::optional<Entry> entry = find(kind, key);
    // Nothing waiting counts as Delivered, so the caller needs no separate check.
    if (!entry)
        return Answer::Delivered;  // nothing waits
    const Answer answer = attempt(*entry);
    if (answer == Answer::Delivered)
        remove(kind, key);
    return answer;
}

Outbox::Answer Outbox::offer(Kind kind, const QString& key, const QString& url)
{
    // A single offer goes through the batch path. It therefore gets the same recording of
    // undelivered entries.
    return offer_together({Entry{kind, key, url}}).constFirst();
}

QList<Outbox::Answer> Outbox::offer_together(const QList<Entry>& entries)
{
    QList<Answer> answers;
    // With neither callback, or when stalled, every entry is answered Deferred, and all are still
    // recorded below as waiting.
    if (stalled() || (!send_together && !send)) {
        answers.fill(Answer::Deferred, entries.size());
    } else if (!send_together) {
        for (const Entry& e : entries)
            answers << attempt(e);
    } else {
        answers = send_together(entries);
        // Entries the callback gave no answer for are treated as Failed and kept.
        while (answers.size() < entries.size())
            answers << Answer::Failed;  // not heard of: kept
        const auto timeouts = answers.count(Answer::TimedOut);
        // The count grows only when every answer in the batch timed out, and any other mix resets
        // it. For example, 3 of 3 timeouts add 3, while 2 of 3 give 0.
        timeouts_in_a_row_ = timeouts == answers.size() ? timeouts_in_a_row_ + static_cast<int>(timeouts) : 0;
    }
    // The changes are worked out on a copy and committed together, so memory changes only if the
    // file write succeeds.
    QList<Entry> after = entries_;
    QByteArray lines;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const qsizetype at = index_in(after, entries[i].kind, entries[i].key);
        if (answers[i] == Answer::Delivered) {
            if (at >= 0) {
                after.removeAt(at);  // an older one waiting is out of date now
                lines += removal_line(entries[i].kind, entries[i].key);
            }
        } else if (at < 0 || after[at].url != entries[i].url) {
            if (at >= 0)
                after[at] = entries[i];
            else
                after.append(entries[i]);
            lines += entry_line(entries[i]);
        }
    }
    commit(std::move(after), lines);
    return answers;
}

void Outbox::commit(QList<Entry> after, const QByteArray& lines)
{
    // No lines means nothing changed, and the file is left alone.
    if (lines.isEmpty())
        return;
    // When nothing remains, entries_ is swapped first because save_whole reads it to decide to
    // remove the file. On failure the old entries are restored to match the file.
    if (after.isEmpty()) {
        const QList<Entry> before = std::exchange(entries_, std::move(after));
        try {
            save_whole();
        } catch (...) {
            entries_ = before;  // what the file holds
            throw;
        }
    } else {
        // The append happens before the assignment, so a failed write leaves the in-memory entries
        // matching the file.
        append(lines);
        entries_ = std::move(after);
    }
}

void Outbox::change(const QList<Change>& changes)
{
    QList<Entry> after = entries_;
    QByteArray lines;
    for (const Change& c : changes) {
        const qsizetype at = index_in(after, c.entry.kind, c.entry.key);
        // Removing an absent entry writes nothing. A put always writes a line, even when the same
        // entry already waits.
        if (c.removal) {
            if (at < 0)
                continue;
            after.removeAt(at);
            lines += removal_line(c.entry.kind, c.entry.key);
        } else {
            if (at >= 0)
                after[at] = c.entry;
            else
                after.append(c.entry);
            lines += entry_line(c.entry);
        }
    }
    commit(std::move(after), lines);
}

void Outbox::count(Answer answer)
{
    // Deferred leaves the count as it is, a timeout adds one, and any other answer resets it to 0.
    if (answer == Answer::TimedOut)
        ++timeouts_in_a_row_;
    else if (answer != Answer::Deferred)
        timeouts_in_a_row_ = 0;
}

void Outbox::append(const QByteArray& lines) const
{
    // The folder is created when missing, so the first append to a new personal folder succeeds.
    QDir().mkpath(QFileInfo(file_).absolutePath());
    AppendDurably(file_, lines);
}

void Outbox::save_whole() const
{
    // With no entries the file, or a link standing in its place, is removed. A failed removal
    // throws FileError.
    if (entries_.isEmpty()) {
        // An empty outbox is no file: nothing to read at the next start.
        if (QFileInfo(file_).isSymLink() || QFileInfo::exists(file_)) {
            if (!QFile::remove(file_))
                throw FileError(file_, QStringLiteral("cannot remove the empty outbox"));
        }
        return;
    }
    QByteArray lines;
    for (const Entry& e : entries_)
        lines += entry_line(e);
    QDir().mkpath(QFileInfo(file_).absolutePath());
    // Every remaining entry is written once, replacing the file atomically, so replaced and
    // removed lines are gone.
    WriteFileAtomically(file_, lines);
}

}  // namespace qb
