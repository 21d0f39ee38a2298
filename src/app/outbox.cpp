#include "app/outbox.h"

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

const QString confirmation_kind = QStringLiteral("confirmation");
const QString stock_kind = QStringLiteral("stock figure");

QString kind_name(Outbox::Kind kind)
{
    return kind == Outbox::Kind::Confirmation ? confirmation_kind : stock_kind;
}

}  // namespace

Outbox::Outbox(QString file) : file_(std::move(file)) {}

void Outbox::load()
{
    entries_.clear();
    QFile f(file_);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(file_, f.errorString());
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parse);
    f.close();
    QString problem;
    if (parse.error != QJsonParseError::NoError)
        problem = parse.errorString();
    else if (!doc.isObject() || !doc.object().value(QStringLiteral("entries")).isArray())
        problem = QStringLiteral("no list of entries");
    QList<Entry> read;
    if (problem.isEmpty()) {
        for (const QJsonValue& v : doc.object().value(QStringLiteral("entries")).toArray()) {
            const QJsonObject o = v.toObject();
            const QString kind = o.value(QStringLiteral("kind")).toString();
            Entry e{kind == confirmation_kind ? Kind::Confirmation : Kind::StockFigure,
                    o.value(QStringLiteral("key")).toString(), o.value(QStringLiteral("url")).toString(),
                    o.value(QStringLiteral("encoded")).toBool(false)};
            if ((kind != confirmation_kind && kind != stock_kind) || e.url.isEmpty()) {
                problem = QStringLiteral("an entry that is not a confirmation or stock figure with its URL");
                break;
            }
            read << e;
        }
    }
    if (!problem.isEmpty()) {
        // Kept for the operator: what it holds may still have to reach the shop.
        const QString aside = file_ + QStringLiteral(".damaged");
        QFile::remove(aside);
        if (!QFile::rename(file_, aside))
            throw FileError(file_, problem + QStringLiteral("; it could not be moved to ") + aside);
        throw FileError(file_, problem + QStringLiteral("; moved to ") + aside);
    }
    entries_ = read;
}

qsizetype Outbox::index_of(Kind kind, const QString& key) const
{
    for (qsizetype i = 0; i < entries_.size(); ++i)
        if (entries_[i].kind == kind && entries_[i].key == key)
            return i;
    return -1;
}

std::optional<Outbox::Entry> Outbox::find(Kind kind, const QString& key) const
{
    const qsizetype i = index_of(kind, key);
    return i < 0 ? std::nullopt : std::optional<Entry>(entries_[i]);
}

void Outbox::put(Kind kind, const QString& key, const QString& url)
{
    const QList<Entry> before = entries_;
    if (const qsizetype i = index_of(kind, key); i >= 0)
        entries_[i].url = url;
    else
        entries_.append(Entry{kind, key, url});
    try {
        save();
    } catch (...) {
        entries_ = before;  // what the file holds
        throw;
    }
}

void Outbox::remove(Kind kind, const QString& key)
{
    const qsizetype i = index_of(kind, key);
    if (i < 0)
        return;
    const Entry gone = entries_.takeAt(i);
    try {
        save();
    } catch (...) {
        entries_.insert(i, gone);
        throw;
    }
}

Outbox::Answer Outbox::attempt(const Entry& entry)
{
    if (stalled() || !send)
        return Answer::Deferred;
    const Answer answer = send(entry);
    if (answer == Answer::TimedOut)
        ++timeouts_in_a_row_;
    else
        timeouts_in_a_row_ = 0;
    return answer;
}

Outbox::Answer Outbox::deliver(Kind kind, const QString& key)
{
    const std::optional<Entry> entry = find(kind, key);
    if (!entry)
        return Answer::Delivered;  // nothing waits
    const Answer answer = attempt(*entry);
    if (answer == Answer::Delivered)
        remove(kind, key);
    return answer;
}

Outbox::Answer Outbox::offer(Kind kind, const QString& key, const QString& url)
{
    return offer_together({Entry{kind, key, url}}).constFirst();
}

QList<Outbox::Answer> Outbox::offer_together(const QList<Entry>& entries)
{
    QList<Answer> answers;
    if (stalled() || (!send_together && !send)) {
        answers.fill(Answer::Deferred, entries.size());
    } else if (!send_together) {
        for (const Entry& e : entries)
            answers << attempt(e);
    } else {
        answers = send_together(entries);
        while (answers.size() < entries.size())
            answers << Answer::Failed;  // not heard of: kept
        const auto timeouts = answers.count(Answer::TimedOut);
        timeouts_in_a_row_ = timeouts == answers.size() ? timeouts_in_a_row_ + static_cast<int>(timeouts) : 0;
    }
    const QList<Entry> before = entries_;
    bool changed = false;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const qsizetype at = index_of(entries[i].kind, entries[i].key);
        if (answers[i] == Answer::Delivered) {
            if (at >= 0) {
                entries_.removeAt(at);  // an older one waiting is out of date now
                changed = true;
            }
        } else if (at >= 0) {
            changed = changed || entries_[at].url != entries[i].url;
            entries_[at].url = entries[i].url;
        } else {
            entries_.append(entries[i]);
            changed = true;
        }
    }
    if (changed) {
        try {
            save();
        } catch (...) {
            entries_ = before;  // what the file holds
            throw;
        }
    }
    return answers;
}

void Outbox::save() const
{
    if (entries_.isEmpty()) {
        // An empty outbox is no file: nothing to read at the next start.
        if (QFile::exists(file_) && !QFile::remove(file_))
            throw FileError(file_, QStringLiteral("cannot remove the empty outbox"));
        return;
    }
    QJsonArray list;
    for (const Entry& e : entries_)
        list.append(QJsonObject{{QStringLiteral("kind"), kind_name(e.kind)},
                                {QStringLiteral("key"), e.key},
                                {QStringLiteral("url"), e.url},
                                {QStringLiteral("encoded"), e.encoded}});
    QDir().mkpath(QFileInfo(file_).absolutePath());
    WriteFileAtomically(file_, QJsonDocument(QJsonObject{{QStringLiteral("entries"), list}}).toJson());
}

}  // namespace qb
